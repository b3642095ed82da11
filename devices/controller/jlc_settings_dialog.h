// frmSetJLC, "External Controller Settings": which function each of the controller's 20 keys
// performs, on four pages (server channel, tape deck, router, processing amplifier; the last also
// serves the converters). Each page shows a drawing of the controller with a caption-less button
// over every key: pointing at a key shows its function in the drawing's display, clicking it opens
// the page's function list. "Apply And Save" writes the four tables to QVX.INI and only then puts
// them in force (a file that cannot be written is told, and nothing changes but the message);
// "Cancel" and losing the focus close the dialog unsaved.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/settings.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"

namespace qvx {

class Station;

inline constexpr int kJlcPages = 4;   // server channel, tape deck, router, processing amplifier

class StringTable;

// The captions of a page's function list: entry i is function number i (0 "Button Disabled"),
// the devices' labels at the end (their labels now).
std::vector<std::string> JlcFunctionCaptions(int page, const Settings& settings, const StringTable& strings);

class frmSetJLC : public platform::Form {
public:
    frmSetJLC(Station& station, Settings& settings);

    platform::TabStrip SSTab1{*this, "SSTab1", kJlcPages};
    platform::ControlArray<platform::PictureBox> Image1{*this, "Image1", 0, kJlcPages - 1};
    platform::ControlArray<platform::PictureBox> Image2{*this, "Image2", 0, kJlcPages - 1};
    platform::ControlArray<platform::CommandButton> cmdSVKey{*this, "cmdSVKey", 0, kSearchKnobKeyCount - 1};
    platform::ControlArray<platform::CommandButton> cmdVTRKey{*this, "cmdVTRKey", 0, kSearchKnobKeyCount - 1};
    platform::ControlArray<platform::CommandButton> cmdRTRKey{*this, "cmdRTRKey", 0, kSearchKnobKeyCount - 1};
    platform::ControlArray<platform::CommandButton> cmdPROCKey{*this, "cmdPROCKey", 0, kSearchKnobKeyCount - 1};
    platform::Label lblSVDISP{*this, "lblSVDISP"};
    platform::Label lblVTRDISP{*this, "lblVTRDISP"};
    platform::Label lblRTRDISP{*this, "lblRTRDISP"};
    platform::Label lblPROCDISP{*this, "lblPROCDISP"};
    platform::CommandButton cmdOK{*this, "cmdOK", "Apply And Save"};
    platform::CommandButton cmdCANCEL{*this, "cmdCANCEL", "Cancel"};
    // The pop-up lists (never in a menu bar): item i is function i of the page.
    platform::Menu SV{*this, "SV", "SV"};
    platform::Menu VTR{*this, "VTR", "VTR"};
    platform::Menu RTR{*this, "RTR", "RTR"};
    platform::Menu PROC{*this, "PROC", "PROC"};
    platform::ControlArray<platform::Menu> menuSV{SV, "menuSV", 0, 0};
    platform::ControlArray<platform::Menu> menuVTR{VTR, "menuVTR", 0, 0};
    platform::ControlArray<platform::Menu> menuRTR{RTR, "menuRTR", 0, 0};
    platform::ControlArray<platform::Menu> menuPROC{PROC, "menuPROC", 0, 0};

    // The page's key buttons, hint label, pop-up menu and its items, by page 0..3.
    platform::ControlArray<platform::CommandButton>& KeyButtons(int page);
    platform::Label& HintLabel(int page);
    platform::Menu& PagePopup(int page);
    platform::ControlArray<platform::Menu>& PageItems(int page);

    // The events.
    void KeyClick(int page, int key_index);
    void KeyMouseMove(int page, int key_index);
    void MenuClick(int page, int item);
    void Image1_MouseMove();
    // The key (0..19) whose button lies at (x, y) of the page's picture, -1 for none.
    int KeyAt(int page, int x, int y);
    void cmdOK_Click();
    void cmdCancel_Click();

    // The working tables (what "Apply And Save" puts in force) and the key last clicked.
    const std::array<std::array<int16_t, kSearchKnobKeyCount>, kJlcPages>& Working() const { return working_; }
    int CurrentKey() const { return current_key_; }
    // The caption of function `number` on the page ("Button Disabled" for a number outside the list).
    std::string FunctionCaption(int page, int number) const;

private:
    void Form_Load();
    void DrawController(platform::PictureBox& picture);
    void DrawHints(platform::PictureBox& picture, int page);
    // The key table of one page in `settings`.
    static std::array<int16_t, kSearchKnobKeyCount>& Table(Settings& settings, int page);

    Station& st_;
    Settings& settings_;
    int box_depth_ = 0;   // boxes of its own up (platform::OwnBoxScope)
    std::array<std::vector<std::string>, kJlcPages> captions_;
    std::array<std::array<int16_t, kSearchKnobKeyCount>, kJlcPages> working_{};
    int current_key_ = 0;
};

}  // namespace qvx
