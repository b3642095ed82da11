// The editor's preparation: its captions, its font, the new-event defaults, the overall time and
// the twelve panels' ENABLE and DISABLE procedures.
#include <chrono>

#include "core/settings.h"
#include "editor/event_editor_window.h"
#include "forms/forms_pictures.h"
#include "server_link/id_utilities.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "vozavivav/clip_store_link.h"

namespace qvx {

namespace {

// The enabled-devices label of a panel that takes part: green.
constexpr platform::Color kEnabledGreen = 0x00C000;

}  // namespace

// --- Captions -------------------------------------------------------------------------------------

void frmAddEvent::LOAD_LANGUAGE() {
    // Texts are looked up by number at the moment of the call, so captions change only when this
    // method runs again. The number runs used in the loops below must stay unbroken in the text
    // table.
    auto t = [this](int n) { return st_.Text(n); };
    fr1.SetCaption(t(290));
    fr8.SetCaption(t(291));
    fr2.SetCaption(t(295));
    fr3.SetCaption(t(296));
    fr4.SetCaption(t(297));
    fr6.SetCaption(t(298));
    fr7.SetCaption(t(299));
    fr5.SetCaption(t(761));
    lblFROM.SetCaption(t(300));
    lblTO.SetCaption(t(301));
    platform::CheckBox* days[] = {&chkSUN, &chkMON, &chkTUE, &chkWED, &chkTHU, &chkFRI, &chkSAT};
    // Texts 302 to 308 are the weekday names from Sunday to Saturday, in the order of the array: i
    // = 3 gives text 305 on chkWED.
    for (int i = 0; i < 7; ++i) days[i]->SetCaption(t(302 + i));
    // Index 0 is the overall time row, 1 to 12 are the panels: servers 1 and 2, tape decks 3 and
    // 4, routers 5 to 8, alarm 9, GPI 10, processing amplifiers 11 and 12. The ENABLE and DISABLE
    // procedures below rely on the same numbering.
    for (int n = 0; n <= 12; ++n) {
        lblSTTIME(n).SetCaption(t(309));
        lblDUR(n).SetCaption(t(215));
    }
    lblENDTIME.SetCaption(t(310));
    // k runs from 1, so the four boxes take texts 311 to 314; text 310 is the end-time label's.
    for (int k = 1; k <= 4; ++k) chkACTIVE(k).SetCaption(t(310 + k));
    for (int s = 1; s <= 2; ++s) lblENSV(s).SetCaption(t(315));
    for (int s = 1; s <= 2; ++s) lblENVTR(s).SetCaption(t(316));
    for (int s = 1; s <= 4; ++s) lblENRTR(s).SetCaption(t(317));
    lblENALARM.SetCaption(t(318));
    lblENGPI.SetCaption(t(422));
    for (int s = 1; s <= 2; ++s) lblENPROC(s).SetCaption(t(319));
    lblNEXTDAY.SetCaption(t(375));
    for (int n = 1; n <= 12; ++n) fr12(n).SetCaption(t(320));
    // Text 352 is the button's caption while its panel is disabled. CommonEnable replaces it with
    // text 321 and CommonDisable puts it back.
    for (int s = 1; s <= 2; ++s) cmdSVENABLE(s).SetCaption(t(352));
    for (int s = 1; s <= 2; ++s) cmdVTRENABLE(s).SetCaption(t(352));
    for (int s = 1; s <= 4; ++s) cmdRTRENABLE(s).SetCaption(t(352));
    cmdALARMENABLE.SetCaption(t(352));
    for (int s = 1; s <= 2; ++s) cmdPROCENABLE(s).SetCaption(t(352));
    // The device pages in panel order.
    const int page_texts[12] = {315, 315, 316, 316, 317, 317, 317, 317, 318, 422, 319, 319};
    // Tabs count from 0 and panels from 1, so tab p belongs to panel p + 1: p = 8 is the alarm,
    // panel 9, with text 318.
    for (int p = 0; p < 12; ++p) tabDEVICE.SetTabCaption(p, t(page_texts[p]));

    EditorArray<platform::Label>* day_labels[] = {&lblSUN, &lblMON, &lblTUE, &lblWED, &lblTHU, &lblFRI, &lblSAT};
    for (int s = 1; s <= 2; ++s) {
        lblSV(s).SetCaption(t(315));
        tabSV(s).SetTabCaption(0, t(322));
        tabSV(s).SetTabCaption(1, t(323));
        tabSV(s).SetTabCaption(2, t(324));
        lblSVCMD(s).SetCaption(t(323));
        fr10(s).SetCaption(t(325));
        fr11(s).SetCaption(t(326));
        for (int i = 0; i < 7; ++i) (*day_labels[i])(s).SetCaption(t(302 + i));
        fr13(s).SetCaption(t(327));
        fr14(s).SetCaption(t(328));
        lblAGENCY(s).SetCaption(t(209));
        lblTYPE(s).SetCaption(t(210));
        lblEXPIRE(s).SetCaption(t(212));
        lblDAYS(s).SetCaption(t(329));
        chkINC(s).SetCaption(t(330));
        chkOVER(s).SetCaption(t(331));
        chkONLINE(s).SetCaption(t(332));
        chkOFFLINE(s).SetCaption(t(333));
        lblAudIn(s).SetCaption(t(465));
    }
    for (int s = 1; s <= 2; ++s) {
        fr16(s).SetCaption(t(316));
        fr17(s).SetCaption(t(339));
        fr18(s).SetCaption(t(340));
        lblVTRSTCMD(s).SetCaption(t(341));
        lblVTRENDCMD(s).SetCaption(t(342));
        lblVTRSTTC(s).SetCaption(t(272));
        lblVTRENDTC(s).SetCaption(t(272));
    }
    for (int s = 1; s <= 4; ++s) {
        fr20(s).SetCaption(t(317));
        fr21(s).SetCaption(t(111));
        fr22(s).SetCaption(t(112));
    }
    fr24(1).SetCaption(t(343));
    fr25(1).SetCaption(t(344));
    fr24(2).SetCaption(t(420));
    fr25(2).SetCaption(t(421));
    for (int s = 1; s <= 2; ++s) {
        fr26(s).SetCaption(t(319));
        chkProcDef(s).SetCaption(t(423));
        chkProcSB(s).SetCaption(t(424));
        tabPROC(s).SetTabCaption(0, t(425));
        tabPROC(s).SetTabCaption(1, t(426));
        tabPROC(s).SetTabCaption(2, t(427));
        chkProcLock(s).SetCaption(t(428));
        chkProcRes(s).SetCaption(t(429));
        cmdProcGet(s).SetCaption(t(430));
        // Labels 1 to 12 take texts 431 to 442 in order. The four after them are set one by one
        // because 14 and 15 are crossed: label 14 has text 445 and label 15 has text 444, so the
        // loop cannot simply run on to 16.
        for (int k = 1; k <= 12; ++k) lblProc(k, s).SetCaption(t(430 + k));
        lblProc(13, s).SetCaption(t(443));
        lblProc(15, s).SetCaption(t(444));
        lblProc(14, s).SetCaption(t(445));
        lblProc(16, s).SetCaption(t(446));
        frProc1(s).SetCaption(t(111));
        frProc2(s).SetCaption(t(447));
        frProc3(s).SetCaption(t(111));
        frProc4(s).SetCaption(t(448));
        cmdProcLoad(s).SetCaption(t(449));
        chkProcGimme(s).SetCaption(t(606));
    }
    cmdCANCEL.SetCaption(t(117));
}

// --- Font -------------------------------------------------------------------------------------------

void frmAddEvent::FONT_SET() {
    // Entry 3 of the font settings is the one for the editor's text entry boxes; the font tables
    // are read at that index throughout this method.
    const GeneralSettings& g = st_.settings().general;
    platform::Font entry;
    // An empty name in the settings keeps the name a fresh platform::Font has, and a size of zero
    // or less becomes 8, so settings that were never filled in still give a usable font.
    entry.name = g.FontNames[3].empty() ? entry.name : g.FontNames[3];
    entry.size = g.FontSizes[3] > 0 ? g.FontSizes[3] : 8;
    entry.bold = g.FontBold[3];
    entry.italic = g.FontItalic[3];
    // Each control gets its own copy of the font. Without with_size the copy takes over the size
    // the control has now, which must be read before SetFont replaces it.
    auto apply = [&](platform::Control& c, bool with_size) {
        platform::Font f = entry;
        if (!with_size) f.size = c.Font().size;
        c.SetFont(f);
    };
    apply(txtDESC, true);
    for (int s = 1; s <= 2; ++s) {
        for (EditorArray<platform::TextBox>* a : {&txtID, &txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU,
                                                   &txtIDFRI, &txtIDSAT, &txtIDDESC})
            apply((*a)(s), true);
        apply(cmbAGENCY(s), true);
    }
    // The type box keeps its designed size: five characters always fit it.
    for (int s = 1; s <= 2; ++s) apply(cmbTYPE(s), false);
    apply(txtSTALARM, true);
    apply(txtENDALARM, true);
}

// --- New-event defaults -------------------------------------------------------------------------

void frmAddEvent::FORM_PREP() {
    // The new-event defaults show no stored event, nor what a download asked for the one before.
    EndProcDownloads();
    // This comes after the downloads are ended, so a running download can no longer write into the
    // slot settings while the editor turns to a new event.
    ShowAsNewEvent();
    cmdOK(0).SetCaption(st_.Text(782));

    const platform::Date today = st_.loop().clock().LocalNow().ToDate();
    // The value is set before the limit below. A picker may still show a date far ahead from a
    // stored event or an import row, and lowering the limit first would leave it holding a date
    // beyond its own maximum.
    dateFROM.SetValue(today);
    dateTO.SetValue(today);
    // Ten years on; from 29 February, the last day of that February (the year has no 29th).
    const platform::Date latest = platform::Date::FromExact(today.Year() + 10, today.Month(), today.Day())
                                      .value_or(platform::Date::FromCivil(today.Year() + 10, today.Month() + 1, 0));
    // From 29 February 2028, FromExact(2038, 2, 29) gives nothing, and day 0 of month 3 gives 28
    // February 2038. Setting the limit here also takes back one that LOAD_DATA or LOAD_CSV moved
    // further ahead.
    dateFROM.SetMaxDate(latest);
    dateTO.SetMaxDate(latest);

    platform::CheckBox* days[] = {&chkSUN, &chkMON, &chkTUE, &chkWED, &chkTHU, &chkFRI, &chkSAT};
    const int weekday = today.Weekday();   // 0 Sunday
    // Just one box ends up checked: on a Wednesday the weekday is 3 and only chkWED gets 1. The
    // others are written too, which clears what an earlier event left.
    for (int i = 0; i < 7; ++i) days[i]->SetValue(i == weekday ? 1 : 0);

    // All twelve duration lists are refilled on each preparation, so changed default durations in
    // the settings show up in the next new event. The DISABLE calls further down then set the text
    // of each box to the empty time code.
    for (platform::ComboBox* b : {&cmbSVDUR(1), &cmbSVDUR(2), &cmbVTRDUR(1), &cmbVTRDUR(2), &cmbRTRDUR(1),
                                  &cmbRTRDUR(2), &cmbRTRDUR(3), &cmbRTRDUR(4), &cmbALARMDUR, &cmbGPIDUR,
                                  &cmbPROCDUR(1), &cmbPROCDUR(2)})
        FillDurations(*b);

    // These captions are more than display: CommonEnable copies the start and the duration from
    // them into a panel when it is enabled. They therefore have to be reset along with the panels,
    // or the first panel enabled would take over the previous event's times.
    lblST.SetCaption(std::string(kEmptyTimecode));
    lblEND.SetCaption(std::string(kEmptyTimecode));
    lblDURATION.SetCaption(std::string(kEmptyTimecode));
    lblNEXTDAY.SetVisible(false);
    txtDESC.SetText("");
    chkACTIVE(1).SetValue(1);
    for (int k = 2; k <= 4; ++k) chkACTIVE(k).SetValue(0);
    tabDEVICE.SetTab(0);

    // The DISABLE procedures reset the controls but do not write the slot flags, which OVERALLTIME
    // reads. Each flag is cleared here ahead of its panel's reset, so a time box changing during
    // that reset already belongs to a slot that takes no part.
    for (int s = 1; s <= 2; ++s) ServerSlotEnabled[static_cast<size_t>(s)] = false;
    for (int s = 1; s <= 2; ++s) SV_DISABLE(s);
    for (int s = 1; s <= 2; ++s) VtrSlotEnabled[static_cast<size_t>(s)] = false;
    for (int s = 1; s <= 2; ++s) VTR_DISABLE(s);
    for (int s = 1; s <= 4; ++s) RouterSlotEnabled[static_cast<size_t>(s)] = false;
    for (int s = 1; s <= 4; ++s) RTR_DISABLE(s);
    AlarmSlotEnabled = false;
    ALARM_DISABLE();
    GpiSlotEnabled = false;
    GPI_DISABLE();
    for (int s = 1; s <= 2; ++s) ProcSlotEnabled[static_cast<size_t>(s)] = false;
    for (int s = 1; s <= 2; ++s) PROC_DISABLE(s);
}

// Rebuilds one duration list from the settings: the empty time code always stands first, at
// position 0, and the presets follow. The video standard is passed along because time codes count
// frames, and PAL and NTSC have different frame rates.
void frmAddEvent::FillDurations(platform::ComboBox& box) {
    box.Clear();
    box.AddItem(std::string(kEmptyTimecode));
    const GeneralSettings& g = st_.settings().general;
    const VideoStandard vs = StandardOf(g.VideoStandardPal);
    // Entry 0 of DefaultDurations is not used: subspan(1, 16) takes entries 1 to 16, so the table
    // must hold at least 17 entries.
    for (const std::string& p : DurationPresets(vs, std::span<const std::string>(g.DefaultDurations).subspan(1, 16)))
        box.AddItem(p);
}

// Fills a list with count consecutive texts beginning at first_text and chooses one by its
// position from 0. The choice comes last because Clear has emptied the list. index has to be below
// count: the call with 353, 11 and 10 adds texts 353 to 363 and chooses the last one, 363.
void frmAddEvent::FillTexts(platform::ComboBox& box, int first_text, int count, int index) {
    box.Clear();
    for (int i = 0; i < count; ++i) box.AddItem(st_.Text(first_text + i));
    box.SetListIndex(index);
}

// --- Overall time ---------------------------------------------------------------------------------

void frmAddEvent::OVERALLTIME() {
    // Collects the twelve slots in panel order, each with its flag, start and duration exactly as
    // the boxes show them. Disabled slots are passed as well, marked by a false flag, and
    // ComputeOverallTime turns the set into one start, end and duration.
    std::vector<OverallSlotTimes> slots;
    for (int s = 1; s <= 2; ++s) slots.push_back({ServerSlotEnabled[static_cast<size_t>(s)], txtSVSTTIME(s).Text(), cmbSVDUR(s).Text()});
    for (int s = 1; s <= 2; ++s) slots.push_back({VtrSlotEnabled[static_cast<size_t>(s)], txtVTRSTTIME(s).Text(), cmbVTRDUR(s).Text()});
    for (int s = 1; s <= 4; ++s) slots.push_back({RouterSlotEnabled[static_cast<size_t>(s)], txtRTRSTTIME(s).Text(), cmbRTRDUR(s).Text()});
    slots.push_back({AlarmSlotEnabled, txtALARMSTTIME.Text(), cmbALARMDUR.Text()});
    slots.push_back({GpiSlotEnabled, txtGPISTTIME.Text(), cmbGPIDUR.Text()});
    for (int s = 1; s <= 2; ++s) slots.push_back({ProcSlotEnabled[static_cast<size_t>(s)], txtPROCSTTIME(s).Text(), cmbPROCDUR(s).Text()});
    const OverallTimes o = ComputeOverallTime(StandardOf(st_.settings().general.VideoStandardPal), slots);
    lblST.SetCaption(o.start);
    lblDURATION.SetCaption(o.duration);
    lblEND.SetCaption(o.end);
    lblNEXTDAY.SetVisible(o.next_day);
    // The rows move with the next-day label: OverallRows gives their positions for the label shown
    // or hidden. Each title and its value get the same top, so the pairs stay on one line.
    const OverallRowTops rows = OverallRows(o.next_day);
    lblSTTIME(0).SetTop(rows.start);
    lblST.SetTop(rows.start);
    lblENDTIME.SetTop(rows.end);
    lblEND.SetTop(rows.end);
    lblDUR(0).SetTop(rows.duration);
    lblDURATION.SetTop(rows.duration);
}

// --- Panel parts every kind shares ------------------------------------------------------------

void frmAddEvent::SetTimeText(platform::TextBox& box, const std::string& text) {
    // The box's change handling puts the shared edit text back: store it first so the text stands.
    TimecodeEditText = text;
    box.SetText(text);
}

// The counterpart of SetTimeText for a duration box, with the same order: the shared edit text
// first, then the box. All time and duration boxes use the one TimecodeEditText, so after a call
// it holds the text of the box set last.
void frmAddEvent::SetDurationText(platform::ComboBox& box, const std::string& text) {
    TimecodeEditText = text;
    box.SetText(text);
}

// Switches off what every kind of panel has: the frame, the start and duration boxes and their
// labels. The device name in the enabled-devices label gives way to the general name of the kind,
// kind_text. Neither the times nor the slot's flag are changed here; the callers see to those.
// panel must be 1 to 12, since label 0 is the overall row's.
void frmAddEvent::CommonDisable(int panel, platform::TextBox& start, platform::ComboBox& duration,
                                platform::CommandButton& enable, platform::Label& enabled_label, int kind_text) {
    enable.SetCaption(st_.Text(352));
    fr12(panel).SetEnabled(false);
    start.SetEnabled(false);
    duration.SetEnabled(false);
    lblSTTIME(panel).SetEnabled(false);
    lblDUR(panel).SetEnabled(false);
    enabled_label.SetBackColor(platform::kButtonFace);
    enabled_label.SetCaption(st_.Text(kind_text));
}

// Switches the shared controls on and gives the panel the overall start and duration as its first
// times, overwriting what the boxes held. A caller with times of its own must write them
// afterwards, as LOAD_DATA does with a stored event: ENABLE first, then SetTimeText and
// SetDurationText.
void frmAddEvent::CommonEnable(int panel, platform::TextBox& start, platform::ComboBox& duration,
                               platform::CommandButton& enable, platform::Label& enabled_label,
                               const std::string* device_text) {
    fr12(panel).SetEnabled(true);
    start.SetEnabled(true);
    SetTimeText(start, lblST.Caption());
    duration.SetEnabled(true);
    SetDurationText(duration, lblDURATION.Caption());
    lblSTTIME(panel).SetEnabled(true);
    lblDUR(panel).SetEnabled(true);
    enabled_label.SetBackColor(kEnabledGreen);
    // A null device_text leaves the label's caption alone. The alarm uses this, having no device
    // list to take a name from.
    if (device_text) enabled_label.SetCaption(*device_text);
    enable.SetCaption(st_.Text(321));
}

// --- Server panels --------------------------------------------------------------------------------

void frmAddEvent::SV_DISABLE(int s) {
    // A move still waiting for its tenth of a second goes now, to the channel it was made on: the
    // reset below shows channel 1 and its default levels, which the wait would otherwise send to
    // channel 1 in place of the operator's levels.
    if (timeFaders[static_cast<size_t>(s)] && timeFaders[static_cast<size_t>(s)]->Enabled()) timeFaders_Timer(s);
    const Settings& set = st_.settings();
    SetTimeText(txtSVSTTIME(s), std::string(kEmptyTimecode));
    SetDurationText(cmbSVDUR(s), std::string(kEmptyTimecode));
    tabSV(s).SetTab(0);

    // The panel is reset as if channel 1 were chosen: channel 1's domain gives the lengths.
    const int domain = DomainOfChannel(1);
    // A channel without a known domain gives null here; the ID boxes then allow 8 characters and
    // the description 25.
    const ServerDomain* d = parts_.link.Domain(domain);
    const int id_length = d ? d->MaxIDLength : 8;
    const int desc_length = d ? d->MaxDescriptionLength : 25;
    for (EditorArray<platform::TextBox>* a : {&txtID, &txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU, &txtIDFRI, &txtIDSAT}) {
        (*a)(s).SetText("");
        (*a)(s).SetMaxLength(id_length);
    }

    // The tab control is hidden while its page is switched to 1 and back to 0 around the filling
    // of the channel list, so the switching does not show on the screen.
    tabSV(s).SetVisible(false);
    tabSV(s).SetTab(1);
    cmbSV(s).Clear();
    // Every channel gets an entry, even with an empty label, because the position stands for the
    // channel: channel c is at position c - 1. Leaving out blank ones would make ShowCode and
    // LOAD_CSV choose the wrong channel.
    for (int c = 1; c <= 96; ++c) cmbSV(s).AddItem(set.channels.ChannelLabel[static_cast<size_t>(c)]);
    cmbSV(s).SetListIndex(0);
    tabSV(s).SetTab(0);
    tabSV(s).SetVisible(true);

    cmbSVCMD(s).Clear();
    for (int i = 0; i < 10; ++i) cmbSVCMD(s).AddItem(st_.Text(363 + i));
    // The ten commands are texts 363 to 372, and position 1, text 364, is the default.
    cmbSVCMD(s).SetListIndex(1);

    txtIDDESC(s).SetText("");
    txtIDDESC(s).SetMaxLength(desc_length);
    // The lists follow the chosen channel's domain (cmbSV_Click refills them); this is channel 1's.
    const VozavIvavTable* lists = parts_.clip_store.store().Table(domain);
    cmbAGENCY(s).Clear();
    cmbTYPE(s).Clear();
    // Without a table for the domain both lists stay empty.
    if (lists) {
        // An entry that CleanIDText reduces to nothing is skipped, while the others are added as
        // they are stored. Positions in the list can thus differ from those in the table, so an
        // agency or type has to be matched by its text, not its position.
        for (const std::string& a : lists->Agencies)
            if (!CleanIDText(a).empty()) cmbAGENCY(s).AddItem(a);
    }
    txtEXDAYS(s).SetText(std::to_string(set.general.EventBaseKillDays));
    if (lists) {
        for (const std::string& ty : lists->Types)
            if (!CleanIDText(ty).empty()) cmbTYPE(s).AddItem(ty);
    }
    cmbTimeCodeType(s).Clear();
    // The order is part of the stored data: LOAD_DATA uses TimecodeType directly as the position
    // from 0, unlike the codes from 1 that go through ShowCode. Position 2, "Time Of Day", is the
    // default. Inserting an entry in the middle would change the meaning of stored events.
    for (const char* k : {"Disabled", "Preset", "Time Of Day", "VITC 1", "VITC 2", "LTC"}) cmbTimeCodeType(s).AddItem(k);
    cmbTimeCodeType(s).SetListIndex(2);
    SetTimeText(txtPresetTimeCode(s), std::string(kEmptyTimecode));
    chkINC(s).SetValue(1);
    chkOVER(s).SetValue(0);
    chk43(s).SetValue(1);
    chk169(s).SetValue(0);
    tabSV(s).SetTab(0);
    for (int k = 1; k <= 16; ++k) {
        // The first index is the audio fader, the second the channel, here 1 to match the channel
        // chosen above. The configured level runs opposite to the fader value: level 0 sets the
        // fader to 65535, and level 65535 sets it to 0.
        const int level = set.channels.ChannelAudioLevels[static_cast<size_t>(k)][1];
        SetFaderQuietly(k, s, 65535 - level);
    }
    chkONLINE(s).SetValue(0);
    chkOFFLINE(s).SetValue(1);

    CommonDisable(s, txtSVSTTIME(s), cmbSVDUR(s), cmdSVENABLE(s), lblENSV(s), 315);
    tabSV(s).SetEnabled(false);
    fr10(s).SetEnabled(false);
    fr11(s).SetEnabled(false);
    for (EditorArray<platform::Label>* a : {&lblSUN, &lblMON, &lblTUE, &lblWED, &lblTHU, &lblFRI, &lblSAT}) (*a)(s).SetEnabled(false);
}

// The channel has to be chosen before this is called, because its label becomes the text of the
// enabled-devices label and its readings decide the aspect.
void frmAddEvent::SV_ENABLE(int s) {
    const std::string device = cmbSV(s).Text();
    CommonEnable(s, txtSVSTTIME(s), cmbSVDUR(s), cmdSVENABLE(s), lblENSV(s), &device);
    tabSV(s).SetEnabled(true);
    fr10(s).SetEnabled(true);
    fr11(s).SetEnabled(true);
    for (EditorArray<platform::Label>* a : {&lblSUN, &lblMON, &lblTUE, &lblWED, &lblTHU, &lblFRI, &lblSAT}) (*a)(s).SetEnabled(true);
    // The aspect boxes start from what the chosen channel's decoder reports; with no readings the
    // 4:3 box is checked. LOAD_DATA calls this first and sets the stored aspect afterwards, so the
    // event's own choice wins.
    const ChannelReadings* r = parts_.decoders.View(SlotChannel(s)).readings;
    const bool wide = r && r->RecordWide;
    chk43(s).SetValue(wide ? 0 : 1);
    chk169(s).SetValue(wide ? 1 : 0);
}

// --- Tape-deck panels -----------------------------------------------------------------------------

void frmAddEvent::VTR_DISABLE(int s) {
    SetTimeText(txtVTRSTTIME(s), std::string(kEmptyTimecode));
    SetDurationText(cmbVTRDUR(s), std::string(kEmptyTimecode));
    cmbVTR(s).Clear();
    // Labels count from 1 and list positions from 0: deck 1 is at position 0, which fits the
    // stored codes ShowCode turns into positions.
    for (int n = 1; n <= 16; ++n) cmbVTR(s).AddItem(st_.settings().vtrs.VTRLabel[static_cast<size_t>(n)]);
    cmbVTR(s).SetListIndex(0);
    // Start and end command share the same eleven texts, 353 to 363. The start defaults to the
    // first and the end, two lines down, to the last.
    FillTexts(cmbVTRSTCMD(s), 353, 11, 0);
    SetTimeText(txtVTRSTTC(s), std::string(kEmptyTimecode));
    FillTexts(cmbVTRENDCMD(s), 353, 11, 10);
    SetTimeText(txtVTRENDTC(s), std::string(kEmptyTimecode));
    CommonDisable(s + 2, txtVTRSTTIME(s), cmbVTRDUR(s), cmdVTRENABLE(s), lblENVTR(s), 316);
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &fr16(s), &fr17(s), &fr18(s), &cmbVTR(s), &lblVTRSTCMD(s), &lblVTRSTTC(s), &cmbVTRSTCMD(s),
             &txtVTRSTTC(s), &lblVTRENDCMD(s), &lblVTRENDTC(s), &cmbVTRENDCMD(s), &txtVTRENDTC(s)})
        c->SetEnabled(false);
}

// The deck must already be chosen, since its label is read here for the enabled-devices label. The
// two time-code text boxes that VTR_DISABLE switched off are not switched on again by this method.
void frmAddEvent::VTR_ENABLE(int s) {
    const std::string device = cmbVTR(s).Text();
    CommonEnable(s + 2, txtVTRSTTIME(s), cmbVTRDUR(s), cmdVTRENABLE(s), lblENVTR(s), &device);
    // The time-code boxes follow their commands (enabled only for "Cue To Timecode").
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &fr16(s), &fr17(s), &fr18(s), &cmbVTR(s), &lblVTRSTCMD(s), &lblVTRSTTC(s), &cmbVTRSTCMD(s),
             &lblVTRENDCMD(s), &lblVTRENDTC(s), &cmbVTRENDCMD(s)})
        c->SetEnabled(true);
}

// --- Router panels --------------------------------------------------------------------------------

void frmAddEvent::RTR_DISABLE(int s) {
    SetTimeText(txtRTRSTTIME(s), std::string(kEmptyTimecode));
    SetDurationText(cmbRTRDUR(s), std::string(kEmptyTimecode));
    cmbRTR(s).Clear();
    for (int n = 1; n <= 8; ++n) cmbRTR(s).AddItem(st_.settings().routers.RTRLabel[static_cast<size_t>(n)]);
    // The flag is up only around the selection, marking it as a reset and not the operator's
    // choice; LOAD_DATA does the same for a stored router. It must come down again right after, or
    // the operator's next choice would be taken for a reset too.
    resetting_router_ = true;
    cmbRTR(s).SetListIndex(0);
    resetting_router_ = false;
    CommonDisable(s + 4, txtRTRSTTIME(s), cmbRTRDUR(s), cmdRTRENABLE(s), lblENRTR(s), 317);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&fr20(s), &fr21(s), &fr22(s), &cmbRTR(s), &imgcmbSRC(s), &imgcmbDES(s)})
        c->SetEnabled(false);
}

// Works on the router chosen at the time of the call, whose label is copied to the enabled-devices
// label. The source and destination lists are only switched on here; their choices are made by the
// caller afterwards.
void frmAddEvent::RTR_ENABLE(int s) {
    const std::string device = cmbRTR(s).Text();
    CommonEnable(s + 4, txtRTRSTTIME(s), cmbRTRDUR(s), cmdRTRENABLE(s), lblENRTR(s), &device);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&fr20(s), &fr21(s), &fr22(s), &cmbRTR(s), &imgcmbSRC(s), &imgcmbDES(s)})
        c->SetEnabled(true);
}

// --- Alarm panel ------------------------------------------------------------------------------------

void frmAddEvent::ALARM_DISABLE() {
    SetTimeText(txtALARMSTTIME, std::string(kEmptyTimecode));
    SetDurationText(cmbALARMDUR, std::string(kEmptyTimecode));
    // Texts 520 to 522 fill both alarm lists. The start defaults to the first, 520, and the end to
    // the last, 522.
    FillTexts(cmbSTALARM, 520, 3, 0);
    txtSTALARM.SetText("");
    FillTexts(cmbENDALARM, 520, 3, 2);
    txtENDALARM.SetText("");
    CommonDisable(9, txtALARMSTTIME, cmbALARMDUR, cmdALARMENABLE, lblENALARM, 318);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&fr24(1), &fr25(1), &cmbSTALARM, &txtSTALARM,
                                                                          &fr24(2), &fr25(2), &cmbENDALARM, &txtENDALARM})
        c->SetEnabled(false);
}

void frmAddEvent::ALARM_ENABLE() {
    // With nullptr the label keeps the caption ALARM_DISABLE gave it, text 318, and only its
    // colour shows that the alarm takes part.
    CommonEnable(9, txtALARMSTTIME, cmbALARMDUR, cmdALARMENABLE, lblENALARM, nullptr);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&fr24(1), &fr25(1), &cmbSTALARM, &txtSTALARM,
                                                                          &fr24(2), &fr25(2), &cmbENDALARM, &txtENDALARM})
        c->SetEnabled(true);
}

// --- GPI panel --------------------------------------------------------------------------------------

void frmAddEvent::GPI_DISABLE() {
    const GPISettings& g = st_.settings().gpis;
    SetTimeText(txtGPISTTIME, std::string(kEmptyTimecode));
    SetDurationText(cmbGPIDUR, std::string(kEmptyTimecode));
    cmbGPI.Clear();
    // Position u - 1 stands for unit u, so all four units are listed whether or not they have a
    // label.
    for (int u = 1; u <= 4; ++u) cmbGPI.AddItem(g.GpiLabel[static_cast<size_t>(u)]);
    cmbGPI.SetListIndex(0);
    // The output lists are unit 1's, whichever unit is chosen: only the output number is stored.
    for (platform::ComboBox* b : {&cmbGPIST, &cmbGPIEND}) {
        b->Clear();
        for (int o = 1; o <= kGpiOutputCount; ++o) b->AddItem(g.GpiOutputLabels[1][static_cast<size_t>(o)]);
        b->SetListIndex(0);
    }
    CommonDisable(10, txtGPISTTIME, cmbGPIDUR, cmdGPIENABLE, lblENGPI, 422);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&frGPI1, &frGPI2, &frGPI3, &cmbGPI, &cmbGPIST, &cmbGPIEND})
        c->SetEnabled(false);
}

void frmAddEvent::GPI_ENABLE() {
    const std::string device = cmbGPI.Text();
    CommonEnable(10, txtGPISTTIME, cmbGPIDUR, cmdGPIENABLE, lblENGPI, &device);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&frGPI1, &frGPI2, &frGPI3, &cmbGPI, &cmbGPIST, &cmbGPIEND})
        c->SetEnabled(true);
}

// --- Processing-amplifier panels --------------------------------------------------------------------

void frmAddEvent::PROC_DISABLE(int s) {
    const Settings& set = st_.settings();
    SetTimeText(txtPROCSTTIME(s), std::string(kEmptyTimecode));
    SetDurationText(cmbPROCDUR(s), std::string(kEmptyTimecode));
    cmbPROC(s).Clear();
    // Amplifiers take positions 0 to 15 and converters 16 to 31, so one stored code covers both:
    // the third converter is at position 18 and has code 19. LOAD_DATA, cmdProcGet_Click and
    // cmdProcLoad_Click tell the two apart by this border at 16, so neither the order nor the
    // count of the first group can change alone.
    for (int n = 1; n <= 16; ++n) cmbPROC(s).AddItem(set.procs.ProcLabel[static_cast<size_t>(n)]);
    for (int n = 1; n <= 16; ++n) cmbPROC(s).AddItem(set.kv2s.KV2Label[static_cast<size_t>(n)]);
    cmbPROC(s).SetListIndex(0);
    // The two boxes are a pair, one the opposite of the other. The default choice goes with the
    // settings pages being disabled below.
    chkProcDef(s).SetValue(1);
    chkProcSB(s).SetValue(0);
    tabPROC(s).SetTab(0);
    chkProcLock(s).SetValue(1);
    chkProcRes(s).SetValue(0);
    chkProcGimme(s).SetValue(0);
    // Only the texts are blanked; the values in EventProcSettings stay as they are, and PROC_PRINT
    // writes the texts from them. PROC_PRINT skips a source label whose code is out of range, so
    // that label stays blank after this reset.
    for (EditorArray<platform::Label>* a : {&lblProcVidIn, &lblProcNR, &lblProcDD, &lblProcAGC, &lblProcLuma, &lblProcBlack,
                                            &lblProcChroma, &lblProcHue, &lblProcA1SRC, &lblProcA2SRC, &lblProcA1DLY,
                                            &lblProcA2DLY, &lblProcAudGain1R, &lblProcAudGain1L, &lblProcAudGain2R,
                                            &lblProcAudGain2L})
        (*a)(s).SetCaption("");
    CommonDisable(s + 10, txtPROCSTTIME(s), cmbPROCDUR(s), cmdPROCENABLE(s), lblENPROC(s), 319);
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &fr26(s), &cmbPROC(s), &chkProcDef(s), &chkProcSB(s), &tabPROC(s), &chkProcLock(s), &chkProcRes(s),
             &chkProcGimme(s), &cmdProcGet(s), &cmdProcLoad(s), &pgProc(s)})
        c->SetEnabled(false);
}

// Switches on only the device list and the choice between default and own settings. The settings
// pages, their boxes and the download buttons stay off, because PROC_DISABLE leaves the default
// chosen; LOAD_DATA switches them itself according to the stored choice.
void frmAddEvent::PROC_ENABLE(int s) {
    const std::string device = cmbPROC(s).Text();
    CommonEnable(s + 10, txtPROCSTTIME(s), cmbPROCDUR(s), cmdPROCENABLE(s), lblENPROC(s), &device);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&fr26(s), &cmbPROC(s), &chkProcDef(s), &chkProcSB(s)})
        c->SetEnabled(true);
}

}  // namespace qvx
