#include "settings_ui/general_settings.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/number_reading.h"
#include "core/text_utils.h"
#include "core/timecode.h"
#include "core/timecode_settings.h"
#include "platform/serial_port.h"
#include "platform/services.h"
#include "settings_ui/settings_dialogs.h"
#include "station/dialog_windows.h"
#include "station/station.h"

namespace qvx {

namespace {

enum Tab { kTabColors = 0, kTabEventBase = 1, kTabDurations = 2, kTabOther = 3, kTabFonts = 4, kTabGang = 5 };

// After a port or a save that failed: the controller back on the port the settings in force
// name, as it was before the Apply. A port that cannot be opened again is off for this run, as a
// port that fails at start-up (the operator's setting stays); the text of the box telling it, or
// "" when the port is back.
std::string PutControllerPortBack(Station& st, platform::SerialPort& port, GeneralSettings& in_force, bool was_open,
                                  int number) {
    if (port.PortOpen() == was_open && (!was_open || port.CommPort() == number)) return {};
    port.Close();
    if (!was_open) return {};
    platform::SerialStatus status = port.SetCommPort(number);
    if (status) status = port.Open();
    if (!status) {
        st.WriteLog("Search knob com Port " + std::to_string(number) + " could not be opened again: " + status.error);
        in_force.SearchKnobPortFailed = true;
        return status.error + " (Search knob com Port " + SignedNumberText(number) + ").  Search knob will be disabled.";
    }
    port.SetSettings("38400,n,8,1");
    return {};
}

std::string HourEntry(int h) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:00:00;00", h);
    return b;
}

// The position a list shows for a stored value, or no entry when it has none for it.
int PositionIn(const platform::ComboBox& list, int position) {
    return position >= 0 && position < list.ListCount() ? position : -1;
}

// The whole number a kill-day box holds: its trimmed text a number through and through (a sign,
// digits, a decimal part) that fits 16 bits; nothing for an empty box or a pasted text that is no
// number ("abc", "12abc", "1 2"), which then leaves its setting as it was.
std::optional<int16_t> KillDaysOf(std::string_view text) {
    const std::string_view t = Trim(text);
    std::size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
    std::size_t digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
    if (digits == 0 || i != t.size()) return std::nullopt;
    return ValInt16(t);
}

platform::Color ToColor(double stored) { return static_cast<platform::Color>(static_cast<int64_t>(stored)); }

// A colour sample shows its caption in black or white, whichever reads on the colour.
void ShowSampleColor(platform::Label& sample, platform::Color c) {
    sample.SetBackColor(c);
    const int luminance = (299 * platform::RedOf(c) + 587 * platform::GreenOf(c) + 114 * platform::BlueOf(c)) / 1000;
    sample.SetForeColor(luminance < 128 ? platform::kWhite : platform::kBlack);
}

}  // namespace

frmSetGen::frmSetGen(Station& station, const StationParts& parts)
    : platform::Form(station.desktop(), "frmSetGen"),
      st_(station),
      settings_(parts.settings),
      comSearch_(parts.comSearch) {
    MakeSettingsDialogWindow(*this, 9600, 7500);
    SSTab1.Move(120, 120, 9360, 6720);
    SSTab1.SetTabCaption(kTabEventBase, "EventBase");
    SSTab1.SetTabCaption(kTabGang, "Gang");
    auto place = [this](platform::Frame& f, int tab, int left, int top, int width, int height) {
        f.SetContainer(SSTab1, tab);
        f.Move(left, top, width, height);
    };

    // VozavIvav Colors.
    place(fraSBColors, kTabColors, 120, 480, 9120, 6060);
    for (int n = 1; n <= 9; ++n) {
        const int top = 300 + (n - 1) * 540;
        lblSBCOLOR(n).Move(240, top, 2400, 375);
        lblSBCOLOR(n).SetAlignment(platform::Alignment::Center);
        lblSBCOLOR(n).SetBorderStyle(1);
        cmdSBCOLOR(n).Move(2760, top, 1095, 375);
    }
    const int custom_top = 300 + 8 * 540 + 30;
    cmbCustomColor.Move(4080, custom_top, 1920, 315);
    cmbCustomColor.SetToolTipText("Select the field to search.");
    lblCustomEquals.Move(6120, custom_top + 45, 240, 255);
    txtCustomColor.Move(6420, custom_top, 2400, 315);

    // EventBase.
    place(fraEject, kTabEventBase, 120, 480, 4440, 720);
    fraEject.SetToolTipText(
        "if Enabled, this will stop and eject the loaded clip 10 seconds before the event starts.  Only if "
        "event starting is a record.");
    chkEBEject.Move(240, 300, 2400, 315);
    place(fraRedundancy, kTabEventBase, 120, 1320, 4440, 2760);
    chkEBRedEnable.Move(240, 300, 2400, 315);
    const char* const roles[3] = {"Redundant System", "Master System", "Client System"};
    const char* const role_tips[3] = {"This QVX is the redundant (backup) QVX.", "This QVX is the master QVX.",
                                      "This QVX is the client QVX (view but not control)."};
    for (int i = 0; i <= 2; ++i) {
        optEBRedundancy(i).Move(480, 660 + i * 330, 2400, 285);
        optEBRedundancy(i).SetCaption(roles[i]);
        optEBRedundancy(i).SetToolTipText(role_tips[i]);
    }
    for (int i = 1; i <= 2; ++i) {
        lblEBMaster(i).Move(240, 1740 + (i - 1) * 420, 2280, 255);
        lblEBMaster(i).SetCaption("Master QVX IP Address " + std::to_string(i) + ":");
        txtEBMaster(i).Move(2580, 1695 + (i - 1) * 420, 1680, 315);
        txtEBMaster(i).SetToolTipText("IP Address of the Master QVX");
    }
    place(fraWarning, kTabEventBase, 120, 4200, 4440, 1260);
    lblEBYellow.Move(240, 375, 2400, 255);
    cmbEBYellow.Move(2700, 330, 1560, 315);
    lblEBRed.Move(240, 795, 2400, 255);
    cmbEBRed.Move(2700, 750, 1560, 315);
    place(fraEBColors, kTabEventBase, 4680, 480, 4560, 4740);
    for (int n = 1; n <= 8; ++n) {
        const int top = 300 + (n - 1) * 540;
        lblEVCOLOR(n).Move(240, top, 2640, 375);
        lblEVCOLOR(n).SetAlignment(platform::Alignment::Center);
        lblEVCOLOR(n).SetBorderStyle(1);
        cmdEVCOLOR(n).Move(3000, top, 1095, 375);
    }

    // Durations.
    place(fraPreCue, kTabDurations, 120, 480, 2880, 780);
    txtPC.Move(240, 330, 1440, 315);
    place(fraSplit, kTabDurations, 120, 1380, 2880, 2520);
    for (int i = 1; i <= 5; ++i) txtSEGDur(i).Move(240, 330 + (i - 1) * 420, 1440, 315);
    place(fraDurations, kTabDurations, 3120, 480, 6120, 3840);
    for (int i = 1; i <= 16; ++i) {
        const int col = (i - 1) / 8, row = (i - 1) % 8;
        txtDur(i).Move(240 + col * 2880, 330 + row * 420, 1440, 315);
    }

    // Other: three columns of frames.
    const int a = 120, b = 3180, c = 6240, w = 2940;
    place(fraAddKill, kTabOther, a, 480, w, 660);
    fraAddKill.SetToolTipText(
        "Default Add ID Kill Days.  Place to zero to use last kill date used.  If greater than zero it will "
        "default kill date calendar to current date plus number specified.");
    txtAddKillDays.Move(240, 270, 900, 315);
    txtAddKillDays.SetToolTipText(fraAddKill.ToolTipText());
    place(fraOpenEnded, kTabOther, a, 1200, w, 660);
    chkOpenEnded.Move(240, 270, 2400, 315);
    chkOpenEnded.SetToolTipText("If checked, the \"Add ID\" form defaults to open ended.");
    place(fraQC, kTabOther, a, 1920, w, 1440);
    chkQCVer.Move(240, 270, 1200, 315);
    chkQCHor.Move(1440, 270, 1380, 315);
    lblQCCount.Move(240, 675, 1200, 255);
    cmbQCCount.Move(1440, 630, 1200, 315);
    cmbQCCount.SetToolTipText("# of channels to show.");
    lblQCRotate.Move(240, 1035, 1200, 255);
    cmbQCRotate.Move(1440, 990, 1200, 315);
    cmbQCRotate.SetToolTipText("Auto rotate duration (in seconds).");
    place(fraCrash, kTabOther, a, 3420, w, 2220);
    chkCrashOn.Move(240, 270, 2580, 315);
    chkCrashDay.Move(240, 600, 2580, 315);
    chkCrashDay.SetToolTipText("Adds the day of the month. e.g \"02\"");
    chkCrashEject.Move(240, 930, 2580, 315);
    chkCrashEject.SetToolTipText(
        "If checked, this will present the operator with a message that they must first eject the server "
        "channel before a crash record is allowed.");
    lblCrashPrefix.Move(240, 1365, 840, 255);
    txtCrashPrefix.Move(1080, 1320, 1680, 315);
    lblCrashAppend.Move(240, 1755, 840, 255);
    txtCrashAppend.Move(1080, 1710, 1680, 315);
    place(fraSVMax, kTabOther, b, 480, w, 660);
    cmbSVMAX.Move(240, 270, 1680, 315);
    place(fraUDP, kTabOther, b, 1200, w, 660);
    cmbUDP.Move(240, 270, 1680, 315);
    place(fraSearch, kTabOther, b, 1920, w, 1440);
    chkSEARCH.Move(240, 270, 1680, 315);
    cmbSEARCH.Move(240, 630, 1680, 315);
    cmbSearchType.Move(240, 990, 1680, 315);
    place(fraVideo, kTabOther, b, 3420, w, 660);
    chkNTSC.Move(240, 270, 1080, 315);
    chkPAL.Move(1440, 270, 1080, 315);
    place(fraCrashDur, kTabOther, b, 4140, w, 660);
    txtCrashDur.Move(240, 270, 1440, 315);
    place(fraKillDays, kTabOther, b, 4860, w, 660);
    txtKillDays.Move(240, 270, 900, 315);
    txtKillDays.SetToolTipText("Default EventBase Kill Days");
    place(fraLowTime, kTabOther, c, 480, w, 660);
    cmbLowTime.Move(240, 270, 1680, 315);
    place(fraRecTerm, kTabOther, c, 1200, w, 660);
    chkRecTerm.Move(240, 270, 2400, 315);
    place(fraLayoutNames, kTabOther, c, 1920, w, 1440);
    for (int n = 1; n <= 4; ++n) {
        const int col = (n - 1) / 2, row = (n - 1) % 2;
        lblSLN(n).Move(240 + col * 1380, 375 + row * 480, 240, 255);
        lblSLN(n).SetCaption(std::to_string(n));
        txtSLN(n).Move(480 + col * 1380, 330 + row * 480, 1080, 315);
    }
    place(fraUpperID, kTabOther, c, 3420, w, 660);
    chkUpperID.Move(240, 270, 2400, 315);
    place(fraAutoLoad, kTabOther, c, 4140, w, 660);
    chkEBAutoLoad.Move(240, 270, 2400, 315);
    for (platform::CheckBox* e : {&chkEBEject, &chkRecTerm, &chkUpperID, &chkEBAutoLoad, &chkGangPro})
        e->SetToolTipText("Check to enable.");

    // Fonts.
    const char* const font_frames[3] = {"SV / VTR Time Code Window Fonts", "EventBase / VozavIvav Fonts",
                                        "Data Entry Fonts (ID and Description)"};
    for (int n = 1; n <= 3; ++n) {
        platform::Frame& f = fraFONT(n);
        place(f, kTabFonts, 120, 480 + (n - 1) * 1440, 9120, 1320);
        f.SetCaption(font_frames[n - 1]);
        lblFONT(n).SetContainer(f);
        lblFONT(n).Move(240, 300, 6960, 855);
        lblFONT(n).SetBorderStyle(1);
        lblFONT(n).SetBackColor(platform::kWhite);
        cmdFONT(n).SetContainer(f);
        cmdFONT(n).Move(7440, 540, 1455, 375);
        cmdFONT(n).SetCaption("Change Font");
    }

    // Gang.
    place(fraGangProtect, kTabGang, 120, 480, 3600, 660);
    chkGangPro.Move(240, 270, 2400, 315);
    place(fraGangPreroll, kTabGang, 120, 1200, 3600, 660);
    txtGang.Move(240, 270, 1440, 315);
    place(fraGangChannels, kTabGang, 120, 1920, 3600, 660);
    cmbGangChannels.Move(240, 270, 1200, 315);

    cmdOK.Move(6480, 6990, 1575, 375);
    cmdCancel.Move(8160, 6990, 1320, 375);
    cmdCancel.SetCancel(true);

    // Events.
    OnLoad = [this] { Form_Load(); };
    CloseOnDeactivate(*this, box_depth_);
    chkEBRedEnable.OnClick = [this] { ApplyRedundancyRule(); };
    optEBRedundancy.WireEach([this](int, platform::OptionButton& o) { o.OnClick = [this] { ApplyRedundancyRule(); }; });
    chkNTSC.OnClick = [this] { PairClick(chkNTSC, chkPAL); };
    chkPAL.OnClick = [this] { PairClick(chkPAL, chkNTSC); };
    chkQCVer.OnClick = [this] { PairClick(chkQCVer, chkQCHor); };
    chkQCHor.OnClick = [this] { PairClick(chkQCHor, chkQCVer); };
    cmdSBCOLOR.WireEach([this](int n, platform::CommandButton& btn) { btn.OnClick = [this, n] { PickColor(lblSBCOLOR(n)); }; });
    cmdEVCOLOR.WireEach([this](int n, platform::CommandButton& btn) { btn.OnClick = [this, n] { PickColor(lblEVCOLOR(n)); }; });
    cmdFONT.WireEach([this](int n, platform::CommandButton& btn) { btn.OnClick = [this, n] { PickFont(n); }; });
    for (int i = 1; i <= 16; ++i) WireTimecodeBox(txtDur(i));
    for (int i = 1; i <= 5; ++i) WireTimecodeBox(txtSEGDur(i));
    WireTimecodeBox(txtPC);
    WireTimecodeBox(txtCrashDur);
    WireTimecodeBox(txtGang);
    txtKillDays.OnKeyPress = [](int& key) { FilterDigitKey(key); };
    txtAddKillDays.OnKeyPress = [](int& key) { FilterDigitKey(key); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Unload(); };
}

void frmSetGen::WireTimecodeBox(platform::TextBox& box) {
    box.SetMaxLength(11);
    box.OnGotFocus = [this, &box] { accepted_[&box] = box.Text(); };
    box.OnKeyDown = [](int& key_code, int) {
        if (key_code == platform::kKeyDelete) key_code = 0;
    };
    box.OnKeyPress = [this, &box](int& key_ascii) {
        int16_t key = static_cast<int16_t>(key_ascii);
        int16_t caret = static_cast<int16_t>(box.SelStart());
        std::string& accepted = accepted_[&box];
        const std::string text =
            FilterTimecodeKey(StandardOf(settings_.general.VideoStandardPal), box.Text(), key, caret,
                              static_cast<int16_t>(box.SelLength()), accepted);
        key_ascii = 0;
        box.SetText(text);
        box.SetSelStart(caret);
    };
    box.OnChange = [this, &box] {
        const std::string& accepted = accepted_[&box];
        if (box.Text() != accepted) box.SetText(accepted);
    };
}

void frmSetGen::FillTimecodeBox(platform::TextBox& box, const std::string& text) {
    accepted_[&box] = text;
    box.SetText(text);
}

void frmSetGen::PairClick(platform::CheckBox& self, platform::CheckBox& other) {
    const int want = self.Value() == 1 ? 0 : 1;
    if (other.Value() != want) other.SetValue(want);
}

void frmSetGen::ApplyRedundancyRule() {
    const bool on = chkEBRedEnable.Value() == 1;
    for (int i = 0; i <= 2; ++i) optEBRedundancy(i).SetEnabled(on);
    const bool addresses = on && !optEBRedundancy(1).Value();
    for (int i = 1; i <= 2; ++i) {
        lblEBMaster(i).SetEnabled(addresses);
        txtEBMaster(i).SetEnabled(addresses);
    }
}

void frmSetGen::PickColor(platform::Label& sample) {
    // The picker opens on the colour chosen last in this dialog; before the first choice, on the
    // sample's own colour.
    const platform::Color start = picked_color_ ? last_color_ : sample.BackColor();
    const std::optional<platform::Color> chosen = st_.services().ChooseColor(start);
    if (!chosen) return;
    picked_color_ = true;
    last_color_ = *chosen;
    ShowSampleColor(sample, *chosen);
}

void frmSetGen::PickFont(int n) {
    platform::Label& sample = lblFONT(n);
    const std::optional<platform::Font> chosen = st_.services().ChooseFont(sample.Font());
    if (!chosen) return;
    sample.SetCaption(chosen->name);
    sample.SetFont(*chosen);
}

void frmSetGen::Form_Load() {
    const GeneralSettings& g = settings_.general;

    // 1. Captions.
    SetCaption(st_.Text(247));
    cmdOK.SetCaption(st_.Text(116));
    cmdCancel.SetCaption(st_.Text(117));
    SSTab1.SetTabCaption(kTabColors, st_.Text(242));
    SSTab1.SetTabCaption(kTabDurations, st_.Text(244));
    SSTab1.SetTabCaption(kTabOther, st_.Text(612));
    SSTab1.SetTabCaption(kTabFonts, st_.Text(704));
    fraSVMax.SetCaption(st_.Text(609));
    fraCrashDur.SetCaption(st_.Text(775));
    fraLowTime.SetCaption(st_.Text(776));
    fraUDP.SetCaption(st_.Text(610));
    fraSearch.SetCaption(st_.Text(611));
    fraVideo.SetCaption(st_.Text(701));
    chkNTSC.SetCaption(st_.Text(702));
    chkPAL.SetCaption(st_.Text(703));
    SSTab1.SetTab(kTabColors);

    // 2. Colour captions and the custom field list.
    const std::string sb_captions[10] = {"", st_.Text(249), st_.Text(250), st_.Text(252), st_.Text(251),
                                         st_.Text(254), st_.Text(255), st_.Text(256), "Not Ready", "Custom Accept"};
    for (int n = 1; n <= 9; ++n) {
        cmdSBCOLOR(n).SetCaption(st_.Text(246));
        lblSBCOLOR(n).SetCaption(sb_captions[n]);
    }
    for (int n = 1; n <= 8; ++n) {
        cmdEVCOLOR(n).SetCaption(st_.Text(246));
        lblEVCOLOR(n).SetCaption(n <= 7 ? st_.Text(534 + n) : "");
    }
    cmbCustomColor.Clear();
    for (const char* f : {"Disabled", "Agency", "User Field 1", "User Field 2", "User Field 3", "User Field 4"})
        cmbCustomColor.AddItem(f);

    // 3. Warning hours.
    for (platform::ComboBox* list : {&cmbEBYellow, &cmbEBRed}) {
        list->Clear();
        list->AddItem(st_.Text(352));
        for (int h = 1; h <= 24; ++h) list->AddItem(HourEntry(h));
    }
    cmbEBYellow.SetListIndex(PositionIn(cmbEBYellow, g.EventBaseYellowTime));
    cmbEBRed.SetListIndex(PositionIn(cmbEBRed, g.EventBaseRedTime));

    // 4. Eject and redundancy.
    chkEBEject.SetValue(g.EjectStart ? 1 : 0);
    chkEBRedEnable.SetValue(g.EventBaseRedundancy ? 1 : 0);
    if (g.EventBaseMaster <= 2) optEBRedundancy(g.EventBaseMaster).SetValue(true);
    ApplyRedundancyRule();
    txtEBMaster(1).SetText(g.EventBaseMasterIp[1]);
    txtEBMaster(2).SetText(g.EventBaseMasterIp[2]);

    // 5. Frames, colours, custom field.
    fraDurations.SetCaption(st_.Text(253));
    fraSplit.SetCaption(st_.Text(503));
    for (int n = 1; n <= 9; ++n) ShowSampleColor(lblSBCOLOR(n), ToColor(g.SpotBaseColors[static_cast<size_t>(n)]));
    for (int n = 1; n <= 8; ++n) ShowSampleColor(lblEVCOLOR(n), ToColor(g.EventBaseColors[static_cast<size_t>(n)]));
    cmbCustomColor.SetListIndex(PositionIn(cmbCustomColor, g.SpotBaseColor9Field));
    txtCustomColor.SetText(g.SpotBaseColor9Text);

    // 6. Durations.
    for (int i = 1; i <= 16; ++i) FillTimecodeBox(txtDur(i), g.DefaultDurations[static_cast<size_t>(i)]);
    for (int i = 1; i <= 5; ++i) FillTimecodeBox(txtSEGDur(i), g.SegmentingSplitDurations[static_cast<size_t>(i)]);
    // The pre-cue and the gang's pre-roll show what the station counts by, a blank key's default
    // included.
    const VideoStandard vs = StandardOf(g.VideoStandardPal);
    FillTimecodeBox(txtPC, PreCueOf(g, vs).Text());

    // 7. Record limits, layout names, crash recording.
    cmbSVMAX.Clear();
    for (int h = 1; h <= 24; ++h) cmbSVMAX.AddItem(HourEntry(h));
    cmbSVMAX.SetListIndex(PositionIn(cmbSVMAX, g.SVMaxRecordDuration - 1));
    cmbLowTime.Clear();
    cmbLowTime.AddItem(st_.Text(352));
    for (int h = 1; h <= 24; ++h) cmbLowTime.AddItem(HourEntry(h));
    cmbLowTime.SetListIndex(PositionIn(cmbLowTime, g.SVLowTimeWarning));
    chkRecTerm.SetValue(g.RecordTermination ? 1 : 0);
    for (int n = 1; n <= 4; ++n) txtSLN(n).SetText(g.SpecialLayoutNames[static_cast<size_t>(n)]);
    chkUpperID.SetValue(g.IDUpperCase ? 1 : 0);
    chkEBAutoLoad.SetValue(g.EventBaseAutoLoad ? 1 : 0);
    FillTimecodeBox(txtCrashDur, g.SVCrashRecordDuration);
    txtCrashPrefix.SetText(g.SVCrashRecordPrefix);
    txtCrashAppend.SetText(g.SVCrashRecordAppend);
    chkCrashOn.SetValue(g.CrashRecordPrefix ? 1 : 0);
    chkCrashDay.SetValue(g.CrashDayPrefix ? 1 : 0);
    chkCrashEject.SetValue(g.CrashRecordEject ? 1 : 0);

    // 8. QC view.
    chkQCVer.SetValue(g.QCVertical ? 1 : 0);
    chkQCHor.SetValue(g.QCVertical ? 0 : 1);
    cmbQCCount.Clear();
    for (int n = 4; n <= 28; n += 4) cmbQCCount.AddItem(std::to_string(n));
    cmbQCCount.AddItem("32+");
    cmbQCCount.SetText(g.QCChannels == 32 ? std::string("32+") : std::to_string(g.QCChannels));
    cmbQCRotate.Clear();
    for (int s = 5; s <= 60; s += 5) cmbQCRotate.AddItem(std::to_string(s));
    cmbQCRotate.SetListIndex(PositionIn(cmbQCRotate, g.QCRotate));

    // 9. UDP code, video standard, kill days.
    cmbUDP.Clear();
    for (int n = 1; n <= 9; ++n) cmbUDP.AddItem("UDP " + std::to_string(n));
    const std::string udp(Trim(g.SVUDPAddress));
    cmbUDP.SetListIndex(udp.size() == 1 ? PositionIn(cmbUDP, static_cast<int>(Val(udp)) - 1) : -1);
    chkPAL.SetValue(g.VideoStandardPal ? 1 : 0);
    chkNTSC.SetValue(g.VideoStandardPal ? 0 : 1);
    txtKillDays.SetText(std::to_string(g.EventBaseKillDays));
    txtAddKillDays.SetText(std::to_string(g.AddIDKillDays));
    chkOpenEnded.SetValue(g.AddIDOpenEnded ? 1 : 0);

    // 10. The external controller.
    cmbSEARCH.Clear();
    for (int n = 1; n <= 24; ++n) cmbSEARCH.AddItem("Com Port " + std::to_string(n));
    cmbSEARCH.SetListIndex(PositionIn(cmbSEARCH, g.SearchKnobComPort - 1));
    cmbSearchType.Clear();
    cmbSearchType.AddItem("QK-310");
    cmbSearchType.AddItem("ORC-200");
    cmbSearchType.SetListIndex(PositionIn(cmbSearchType, g.SearchKnobType - 1));
    chkSEARCH.SetValue(g.SearchKnobEnabled ? 1 : 0);

    // 11. Font samples.
    bool font_problem = false;
    for (int n = 1; n <= 3; ++n) {
        const auto k = static_cast<size_t>(n);
        platform::Font f;
        f.name = g.FontNames[k];
        f.size = g.FontSizes[k];
        f.bold = g.FontBold[k];
        f.italic = g.FontItalic[k];
        if (f.name.empty() || f.size <= 0) {
            font_problem = true;
            continue;
        }
        lblFONT(n).SetCaption(f.name);
        lblFONT(n).SetFont(f);
    }

    // 12. Gang.
    FillTimecodeBox(txtGang, GangPrerollOf(g, vs).Text());
    chkGangPro.SetValue(g.GangProtect ? 1 : 0);
    cmbGangChannels.Clear();
    for (const char* e : {"16", "24", "32+"}) cmbGangChannels.AddItem(e);
    cmbGangChannels.SetListIndex(g.GangChannels == 16 ? 0 : g.GangChannels == 24 ? 1 : 2);

    // 13.
    if (font_problem) {
        st_.services().MsgBox(st_.Text(794), platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st_.Text(793));
    }
}

std::string frmSetGen::ApplyControllerPort(GeneralSettings& g) {
    platform::SerialPort& port = comSearch_;
    if (!g.SearchKnobEnabled) {
        if (port.PortOpen()) port.Close();
        return {};
    }
    if (port.PortOpen()) port.Close();
    platform::SerialStatus status = port.SetCommPort(g.SearchKnobComPort);
    if (status) status = port.Open();
    if (!status) {
        return status.error + " (Search knob com Port " + SignedNumberText(g.SearchKnobComPort) +
               ").  Search knob will be disabled.";
    }
    port.SetSettings("38400,n,8,1");
    g.SearchKnobPortFailed = false;
    if (SearchKnob* knob = st_.roles().Find<SearchKnob>()) knob->StartControllerPoll();
    return {};
}

void frmSetGen::cmdOK_Click() {
    // One Apply at a time: a click while QVX.INI is being written saves nothing more.
    if (saving_) return;
    // The new settings, put in force once QVX.INI holds them; until then the station runs by the
    // settings in force.
    GeneralSettings g = settings_.general;
    auto flag = [](const platform::CheckBox& box) { return box.Value() == 1; };
    // A list showing no entry (its stored value has none) keeps that value.
    auto position = [](const platform::ComboBox& list, auto& field, int offset) {
        if (list.ListIndex() >= 0) field = static_cast<std::remove_reference_t<decltype(field)>>(list.ListIndex() + offset);
    };

    // 1. and 2. Colours.
    for (int n = 1; n <= 9; ++n) g.SpotBaseColors[static_cast<size_t>(n)] = lblSBCOLOR(n).BackColor();
    for (int n = 1; n <= 8; ++n) g.EventBaseColors[static_cast<size_t>(n)] = lblEVCOLOR(n).BackColor();
    position(cmbCustomColor, g.SpotBaseColor9Field, 0);
    g.SpotBaseColor9Text = txtCustomColor.Text();
    // 3. and 4.
    position(cmbEBYellow, g.EventBaseYellowTime, 0);
    position(cmbEBRed, g.EventBaseRedTime, 0);
    g.EjectStart = flag(chkEBEject);
    g.EventBaseRedundancy = flag(chkEBRedEnable);
    for (int i = 0; i <= 2; ++i)
        if (optEBRedundancy(i).Value()) g.EventBaseMaster = static_cast<uint8_t>(i);
    g.EventBaseMasterIp[1] = txtEBMaster(1).Text();
    g.EventBaseMasterIp[2] = txtEBMaster(2).Text();
    // 5. The station's role: with the settings, once they are written (below).
    // 6. Durations.
    for (int i = 1; i <= 16; ++i) g.DefaultDurations[static_cast<size_t>(i)] = txtDur(i).Text();
    for (int i = 1; i <= 5; ++i) g.SegmentingSplitDurations[static_cast<size_t>(i)] = txtSEGDur(i).Text();
    g.PreCue = txtPC.Text();
    // 7.
    position(cmbSVMAX, g.SVMaxRecordDuration, 1);
    position(cmbLowTime, g.SVLowTimeWarning, 0);
    if (cmbUDP.ListIndex() >= 0) g.SVUDPAddress = std::to_string(cmbUDP.ListIndex() + 1);
    // 8. A kill-day box that does not hold a 16-bit number keeps its setting.
    for (auto [box, field] : {std::pair{&txtKillDays, &g.EventBaseKillDays}, std::pair{&txtAddKillDays, &g.AddIDKillDays}}) {
        if (const std::optional<int16_t> v = KillDaysOf(box->Text())) *field = *v;
    }
    // 9. Crash recording.
    g.SVCrashRecordDuration = std::string(Trim(txtCrashDur.Text()));
    g.SVCrashRecordPrefix = std::string(Trim(txtCrashPrefix.Text()));
    g.SVCrashRecordAppend = std::string(Trim(txtCrashAppend.Text()));
    g.CrashRecordPrefix = flag(chkCrashOn);
    g.CrashDayPrefix = flag(chkCrashDay);
    g.CrashRecordEject = flag(chkCrashEject);
    // 10. QC view.
    g.QCVertical = flag(chkQCVer);
    if (cmbQCCount.ListIndex() >= 0) g.QCChannels = ValInt16(cmbQCCount.Text()).value_or(32);
    position(cmbQCRotate, g.QCRotate, 0);
    // 11. The frame rate of the station's timecode arithmetic changes from this moment.
    g.VideoStandardPal = chkNTSC.Value() != 1;
    // 12.
    g.RecordTermination = flag(chkRecTerm);
    for (int n = 1; n <= 4; ++n) g.SpecialLayoutNames[static_cast<size_t>(n)] = std::string(Trim(txtSLN(n).Text()));
    g.IDUpperCase = flag(chkUpperID);
    g.EventBaseAutoLoad = flag(chkEBAutoLoad);
    g.AddIDOpenEnded = flag(chkOpenEnded);
    // 13. Fonts.
    for (int n = 1; n <= 3; ++n) {
        const auto k = static_cast<size_t>(n);
        const platform::Font& f = lblFONT(n).Font();
        g.FontNames[k] = f.name;
        g.FontSizes[k] = CInt16(f.size).value_or(g.FontSizes[k]);
        g.FontBold[k] = f.bold;
        g.FontItalic[k] = f.italic;
    }
    // 14. Gang.
    g.GangPreroll = txtGang.Text();
    g.GangProtect = flag(chkGangPro);
    if (cmbGangChannels.ListIndex() >= 0) g.GangChannels = static_cast<uint8_t>(16 + 8 * cmbGangChannels.ListIndex());
    // 15. and 16. The external controller.
    position(cmbSEARCH, g.SearchKnobComPort, 1);
    position(cmbSearchType, g.SearchKnobType, 1);
    g.SearchKnobEnabled = flag(chkSEARCH);
    const bool port_was_open = comSearch_.PortOpen();
    const int port_was_number = comSearch_.CommPort();
    if (const std::string port_failed = ApplyControllerPort(g); !port_failed.empty()) {
        // Nothing is saved, so the station keeps what QVX.INI holds, the controller on the port
        // it had: a Cancel, an alarm or a click on another window that closes the dialog now
        // leaves no unsaved value in force for the next save of another dialog to write. "Enable"
        // is cleared for the next Apply.
        const std::string not_put_back =
            PutControllerPortBack(st_, comSearch_, settings_.general, port_was_open, port_was_number);
        st_.services().MsgBox(port_failed, platform::MsgButtons::OK, platform::MsgIcon::Critical, st_.Text(206));
        if (!not_put_back.empty()) {
            st_.services().MsgBox(not_put_back, platform::MsgButtons::OK, platform::MsgIcon::Critical, st_.Text(206));
        }
        chkSEARCH.SetValue(0);
        return;
    }
    // 17. QVX.INI is written beside the loop, so that the automation's starts go out on time
    // meanwhile; the steps after it come once it is written, the dialog open until then.
    saving_ = true;
    const auto colours_before = settings_.general.EventBaseColors;
    st_.SaveSettingsBesideLoop(
        [g](Settings& copy) { copy.general = g; },
        // The new values put in force together, in one turn: no timer sees them half applied.
        [&st = st_, &settings = settings_, g](bool written) {
            if (!written) return;
            // 5. The station's role takes effect now, by the start-up's rule; but a Redundant
            // System that runs the automation because its master is silent goes on running it
            // while it stays a Redundant System with the link on: its link hands the automation
            // back when the master answers again.
            const GeneralSettings& before = settings.general;
            const bool taken_over = st.run.MasterActive && before.EventBaseRedundancy &&
                                    before.EventBaseMaster == 0 && g.EventBaseRedundancy && g.EventBaseMaster == 0;
            st.run.MasterActive = true;
            if (g.EventBaseRedundancy && g.EventBaseMaster != 1) st.run.MasterActive = taken_over;
            settings.general = g;
            // The server link and the recordings the server replies set going read the saved
            // values from now on.
            st.ApplyLinkStationSettings();
            st.clip_store().FollowStationStandard();
            st.ApplyReplySettings();
        },
        [this, alive = std::weak_ptr<int>(alive_), &st = st_, &settings = settings_, &port = comSearch_,
         port_was_open, port_was_number, colours_before](const platform::IniStatus& status) {
            // The dialog may have been closed meanwhile (Cancel, another window, an alarm): the
            // outcome is told and shown all the same, and only a dialog still open is closed.
            const bool open = !alive.expired();
            if (open) saving_ = false;
            if (!status.ok()) {
                // Nothing the file does not keep was put in force: the station goes on with the
                // settings it had, the controller on the port it had (put back before the
                // operator is told: the automation runs while the box is up), and the dialog
                // keeps the operator's edits.
                const std::string not_put_back =
                    PutControllerPortBack(st, port, settings.general, port_was_open, port_was_number);
                std::optional<platform::OwnBoxScope> scope;
                if (open) scope.emplace(*this, box_depth_);
                SettingsFileSaved(st, status, "QVX.INI");
                if (!not_put_back.empty()) {
                    st.services().MsgBox(not_put_back, platform::MsgButtons::OK, platform::MsgIcon::Critical,
                                         st.Text(206));
                }
                return;
            }
            // 18. to 20. The windows that show these settings now.
            if (auto* menus = st.roles().Find<MainMenuCaptions>()) menus->SetSpecialLayoutCaptions();
            for (SettingsListener* l : std::vector(st.dialogs().SettingsListeners())) {
                l->FontsChanged();
                l->GeneralSettingsChanged();
            }
            if (auto* sb = st.roles().Find<SpotBaseCommands>()) {
                sb->RefreshSpotBaseGrid(false, st.spotbase.SpotBaseDomain);
            }
            // The event list shows these settings only in its status colours (its font came
            // above): its tens of thousands of rows are listed again only for a change of colours.
            if (auto* eb = st.roles().Find<EventBaseCommands>();
                eb && settings.general.EventBaseColors != colours_before) {
                eb->FillEventGrid();
            }
            if (open) Unload();
        });
}

}  // namespace qvx
