// The numbered pictures of the station's windows. The forms model only carries the numbers; the
// front end draws each one (gui/picture_catalog.cpp). Picture files registered at run time (the
// router icons) get numbers from Desktop::kFirstFilePicture up.
#pragma once

#include "platform/colors_fonts.h"

namespace platform {

// The strip of a view's painted title bar beyond its title picture (under the size arrows and the
// close box): the title pictures fade into it, so that the bar reads as one piece however wide
// the window is.
inline constexpr Color kTitleBarBack = Rgb(24, 26, 30);

enum Picture : int {
    kPicNone = 0,
    // Transport buttons.
    kPicPlay = 1,
    kPicStop = 2,
    kPicPause = 3,
    kPicRecord = 4,
    kPicRewind = 5,
    kPicFastForward = 6,
    kPicEject = 7,
    kPicStepBack = 8,
    kPicStepForward = 9,
    kPicCue = 10,
    kPicLoop = 11,
    // Lamps.
    kPicLampOff = 20,
    kPicLampGreen = 21,
    kPicLampRed = 22,
    kPicLampAmber = 23,
    kPicLampBlue = 24,
    // Pills (rounded status tags), lit and unlit.
    kPicPillOff = 30,
    kPicPillGreen = 31,
    kPicPillRed = 32,
    kPicPillAmber = 33,
    kPicPillBlue = 34,
    // Title bars of view windows and their exit image.
    kPicTitleActive = 40,
    kPicTitleInactive = 41,
    kPicExit = 42,
    kPicExitPressed = 43,
    // The clip catalogue's own title pictures (also the ID information window's active picture
    // when the catalogue opened it), so that the catalogue and its editor read apart from the
    // data-entry windows and server views.
    kPicTitleSpotBaseInactive = 44,
    kPicTitleSpotBaseActive = 45,
    // Arrows.
    kPicArrowLeft = 50,
    kPicArrowRight = 51,
    kPicArrowUp = 52,
    kPicArrowDown = 53,
    // Faders.
    kPicFaderKnob = 60,
    kPicFaderTrack = 61,
    kPicGangOn = 62,
    kPicGangOff = 63,
    kPicFaderBank = 64,   // the button that shows a panel's audio fader bank
    // Icons and logos.
    kPicStationLogo = 70,
    kPicMakerLogo = 71,
    kPicDeviceServerLogo = 72,
    kPicLabelEditorLogo = 73,
    kPicInformation = 80,
    kPicWarning = 81,
    kPicError = 82,
    kPicQuestion = 83,
    kPicFolder = 84,
    kPicClip = 85,
    kPicServer = 86,
    kPicTapeDeck = 87,
    kPicRouter = 88,
    kPicLock = 89,
    kPicUser = 90,
    kPicKnob = 91,
    kPicMeterOn = 92,
    kPicMeterOff = 93,
    // Toolbar buttons of the main window.
    kPicToolQC = 100,
    kPicToolServer = 101,
    kPicToolSegment = 102,
    kPicToolTapeDeck = 103,
    kPicToolDigitize = 104,
    kPicToolRouter = 105,
    kPicToolProcAmp = 106,
    kPicToolClipStore = 107,
    kPicToolEventBase = 108,
    kPicToolLogin = 109,
    kPicToolConverter = 110,
    // The search knob turned to each of its 20 steps, 18 degrees apart clockwise from the top:
    // kPicKnobStep1 + n - 1 shows step n (step 1, pointer straight up, is the knob at rest).
    kPicKnobStep1 = 120,
    kPicKnobStep20 = 139,
    // The drag-and-wait pointer: kPicDragFrame1 + n - 1 is frame n of its turning animation (1..8),
    // shown while the station sets records up; kPicDragClip is the pointer of a clip being moved.
    kPicDragFrame1 = 140,
    kPicDragFrame8 = 147,
    kPicDragClip = 148,
};

// Picture n of the drag pointer list: frames 1..8 of the drag-and-wait animation, 9 the clip being
// moved; kPicNone for any other n.
constexpr int DragPointerPicture(int n) {
    return n >= 1 && n <= 8 ? kPicDragFrame1 + n - 1 : n == 9 ? kPicDragClip : kPicNone;
}

}  // namespace platform
