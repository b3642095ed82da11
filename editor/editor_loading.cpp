// What the editor shows without the operator typing it: a stored event (LOAD_DATA), a CSV import
// row (LOAD_CSV), a processing-amplifier slot's settings as texts (PROC_PRINT), and the settings
// read from the unit itself (Download Current Settings) with the panel to adjust it (Make
// Adjustments).
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/text_utils.h"
#include "devices/procamp/procamp_download.h"
#include "devices/procamp/procamp_protocol.h"
#include "devices/procamp/procamp_replies.h"
#include "devices/procamp/procamp_roles.h"
#include "devices/procamp/procamp_values.h"
#include "editor/event_editor_window.h"
#include "eventbase/event_csv.h"
#include "eventbase/eventbase_roles.h"
#include "router_labels/router_label_lists.h"
#include "station/router_lists.h"
#include "station/station.h"
#include "station/view_windows.h"
#include "text/text_order.h"
#include "text/utf8.h"

namespace qvx {

namespace {

// A stored code shown as a list position (code 1 the first entry, 0 nothing chosen). A code the
// list does not reach leaves the list as it was.
void ShowCode(platform::ComboBox& box, int code) { box.SetListIndex(code - 1); }

int Flag(bool on) { return on ? 1 : 0; }
int16_t Switch(bool on) { return on ? -1 : 0; }

// The record number an item's key names ("I12": 12), 0 for none.
int KeyNumber(const std::string& key) {
    if (key.size() < 2) return 0;
    int n = 0;
    for (size_t i = 1; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9' || n > 100000) return 0;
        n = n * 10 + (key[i] - '0');
    }
    return n;
}

// The item whose key names record n, -1 when none does.
int ItemOfRecord(const platform::ImageCombo& box, int n) {
    if (n < 1) return -1;
    const auto& items = box.Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (KeyNumber(items[i].key) == n) return static_cast<int>(i);
    return -1;
}

std::string FoldedTrim(std::string_view text) { return FoldForOrder(Trim(text)); }

}  // namespace

// --- A stored event ---------------------------------------------------------------------------------

void frmAddEvent::LoadRouterChoice(int s, const RouterPart& part) {
    const RouterLabelTables& tables = parts_.router_lists.tables();
    const int r = part.Router;
    int source_row = 0, destination_row = 0;
    if (r >= 0 && r <= 8) {
        for (int n = 1; n <= kRouterRecords && source_row == 0; ++n) {
            const RouterInputRecord* in = tables.Input(r, n);
            if (in && in->Number == part.Source && in->Level == part.Levels) source_row = n;
        }
        for (int n = 1; n <= kRouterRecords && destination_row == 0; ++n) {
            const RouterOutputRecord* out = tables.Output(r, n);
            if (out && out->Number == part.Destination) destination_row = n;
        }
    }
    // A source or destination no longer in the lists (or no longer shown) is chosen by nobody:
    // the slot shows no choice, and the commit refuses it rather than store the list's first
    // entry in its place.
    imgcmbSRC(s).SetListIndex(ItemOfRecord(imgcmbSRC(s), source_row));
    imgcmbDES(s).SetListIndex(ItemOfRecord(imgcmbDES(s), destination_row));
}

void frmAddEvent::LOAD_DATA() {
    EndProcDownloads();
    const EventBaseEditing* eventbase = EventBase();
    if (!eventbase) return;
    const EventRecord e = eventbase->table().Working();
    const OverallPart& o = e.overall;

    title.lblFORM.SetCaption(st_.Text(294));
    cmdOK(1).SetCaption(st_.Text(294));
    cmdOK(0).SetVisible(true);
    // A stored date further ahead than the pickers' ten years (an EventBase file or the other
    // station's copy may hold one) moves their limit to it: a picker that refused it would show
    // today, and Update would store today as the event's date.
    const platform::Date from = DayOf(o.FromDate), to = DayOf(o.ToDate);
    const platform::Date latest = std::max({dateTO.MaxDate(), from, to});
    dateFROM.SetMaxDate(latest);
    dateTO.SetMaxDate(latest);
    dateFROM.SetValue(from);
    dateTO.SetValue(to);
    platform::CheckBox* days[] = {&chkSUN, &chkMON, &chkTUE, &chkWED, &chkTHU, &chkFRI, &chkSAT};
    for (platform::CheckBox* d : days) d->SetValue(0);
    for (size_t d = 0; d < 7; ++d)
        if (o.Days[d]) days[d]->SetValue(1);
    lblST.SetCaption(o.StartTime);
    lblEND.SetCaption(o.EndTime);
    lblDURATION.SetCaption(o.Duration);
    txtDESC.SetText(o.Description);
    for (int k = 1; k <= 4; ++k) chkACTIVE(k).SetValue(0);
    if (o.Active >= 1 && o.Active <= 4) chkACTIVE(o.Active).SetValue(1);

    for (int s = 1; s <= 2; ++s) {
        const ServerPart& p = e.server[static_cast<size_t>(s - 1)];
        ServerSlotEnabled[static_cast<size_t>(s)] = p.head.Enabled;
        ShowCode(cmbSV(s), p.Server);
        if (p.head.Enabled) SV_ENABLE(s);
        SetTimeText(txtSVSTTIME(s), p.head.StartTime);
        SetDurationText(cmbSVDUR(s), p.head.Duration);
        txtID(s).SetText(p.EveryDayID);
        EditorArray<platform::TextBox>* ids[] = {&txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU, &txtIDFRI, &txtIDSAT};
        for (size_t d = 0; d < 7; ++d) (*ids[d])(s).SetText(p.DayIDs[d]);
        ShowCode(cmbSVCMD(s), p.Command);
        txtIDDESC(s).SetText(p.Description);
        cmbAGENCY(s).SetText(p.Agency);
        cmbTYPE(s).SetText(p.Type);
        cmbTimeCodeType(s).SetListIndex(p.TimecodeType);
        SetTimeText(txtPresetTimeCode(s), p.PresetTimecode);
        txtEXDAYS(s).SetText(std::to_string(p.ExpireDays));
        chkINC(s).SetValue(Flag(p.Increment));
        if (p.Aspect == 2) {
            chk43(s).SetValue(0);
            chk169(s).SetValue(1);
        } else {
            chk43(s).SetValue(1);
            chk169(s).SetValue(0);
        }
        // Halves go to the even level, as the station has always rounded them.
        for (int k = 1; k <= 16; ++k)
            SetFaderQuietly(k, s, static_cast<int>(std::nearbyint(p.AudioLevels[static_cast<size_t>(k - 1)])));
    }

    for (int s = 1; s <= 2; ++s) {
        const VtrPart& p = e.vtr[static_cast<size_t>(s - 1)];
        VtrSlotEnabled[static_cast<size_t>(s)] = p.head.Enabled;
        ShowCode(cmbVTR(s), p.VTR);
        if (p.head.Enabled) VTR_ENABLE(s);
        SetTimeText(txtVTRSTTIME(s), p.head.StartTime);
        SetDurationText(cmbVTRDUR(s), p.head.Duration);
        ShowCode(cmbVTRSTCMD(s), p.StartCommand);
        SetTimeText(txtVTRSTTC(s), p.StartCueTC);
        ShowCode(cmbVTRENDCMD(s), p.EndCommand);
        SetTimeText(txtVTRENDTC(s), p.EndCueTC);
    }

    for (int s = 1; s <= 4; ++s) {
        const RouterPart& p = e.router[static_cast<size_t>(s - 1)];
        RouterSlotEnabled[static_cast<size_t>(s)] = p.head.Enabled;
        // A stored router the settings no longer configure is not the operator's choice: no
        // message, no other router.
        resetting_router_ = true;
        ShowCode(cmbRTR(s), p.Router);
        resetting_router_ = false;
        if (p.head.Enabled) RTR_ENABLE(s);
        SetTimeText(txtRTRSTTIME(s), p.head.StartTime);
        SetDurationText(cmbRTRDUR(s), p.head.Duration);
        LoadRouterChoice(s, p);
    }

    AlarmSlotEnabled = e.alarm.head.Enabled;
    if (AlarmSlotEnabled) ALARM_ENABLE();
    SetTimeText(txtALARMSTTIME, e.alarm.head.StartTime);
    SetDurationText(cmbALARMDUR, e.alarm.head.Duration);
    ShowCode(cmbSTALARM, e.alarm.StartAlarmType);
    txtSTALARM.SetText(e.alarm.StartMsg);
    ShowCode(cmbENDALARM, e.alarm.EndAlarmType);
    txtENDALARM.SetText(e.alarm.EndMsg);

    GpiSlotEnabled = e.gpi.head.Enabled;
    ShowCode(cmbGPI, e.gpi.GPI);
    if (GpiSlotEnabled) GPI_ENABLE();
    SetTimeText(txtGPISTTIME, e.gpi.head.StartTime);
    SetDurationText(cmbGPIDUR, e.gpi.head.Duration);
    ShowCode(cmbGPIST, e.gpi.StartOutput);
    ShowCode(cmbGPIEND, e.gpi.EndOutput);

    for (int s = 1; s <= 2; ++s) {
        const ProcPart& p = e.proc[static_cast<size_t>(s - 1)];
        ProcSlotEnabled[static_cast<size_t>(s)] = p.head.Enabled;
        ShowCode(cmbPROC(s), p.Proc);
        if (p.head.Enabled) PROC_ENABLE(s);
        SetTimeText(txtPROCSTTIME(s), p.head.StartTime);
        SetDurationText(cmbPROCDUR(s), p.head.Duration);
        // The stored choice, without the download a "Use Settings Below" of the operator starts.
        const bool settings = !p.Default;
        chkProcDef(s).SetValue(Flag(p.Default));
        chkProcSB(s).SetValue(Flag(!p.Default));
        tabPROC(s).SetEnabled(settings);
        for (platform::Control* c : std::initializer_list<platform::Control*>{&chkProcLock(s), &chkProcGimme(s), &chkProcRes(s),
                                                                              &cmdProcGet(s), &cmdProcLoad(s), &pgProc(s),
                                                                              &frPreset(s), &cmbPreset(s)})
            c->SetEnabled(settings);
        // The settings pages open for an amplifier's settings, not for a converter's preset, as
        // "Use Settings Below" leaves them: the editor is made once, and the last slot shown
        // before (a converter, or an amplifier) must not decide which pages this slot opens.
        const bool amplifier = cmbPROC(s).ListIndex() < 16;
        tabPROC(s).SetTabEnabled(1, amplifier);
        tabPROC(s).SetTabEnabled(2, amplifier);
        chkProcRes(s).SetValue(Flag(p.EndUnity));
        chkProcLock(s).SetValue(Flag(p.LockKeys));
        chkProcGimme(s).SetValue(Flag(p.GimmeBars));
        EventProcRow& v = EventProcSettings[static_cast<size_t>(s)];
        v[0] = p.VideoSource;
        if (p.Proc > 16 && p.VideoSource >= 1 && p.VideoSource <= 10) cmbPreset(s).SetListIndex(p.VideoSource - 1);
        v[1] = p.Luma;
        v[2] = p.Black;
        v[3] = p.Chroma;
        v[4] = p.Hue;
        v[5] = Switch(p.KelvoLink);
        v[6] = Switch(p.NoiseReduction);
        v[7] = Switch(p.VideoAgc);
        v[8] = p.Audio1Source;
        v[9] = p.Audio2Source;
        v[10] = p.Gain1Right;
        v[11] = p.Gain1Left;
        v[12] = p.Gain2Right;
        v[13] = p.Gain2Left;
        v[14] = Switch(p.BrevoSync);
        v[15] = p.Delay1A;
        v[16] = p.Delay1B;
        v[17] = p.Delay2A;
        v[18] = p.Delay2B;
        PROC_PRINT(s);
    }
}

// --- A CSV import row -------------------------------------------------------------------------------

void frmAddEvent::LOAD_CSV(const EventCsvRow& row) {
    namespace f = csv_field;
    // The row becomes a new event whatever the editor showed before.
    EndProcDownloads();
    ShowAsNewEvent();

    platform::Date d = EventCsvDate(row[f::kStartDate]);
    // A date before the earliest day the pickers show reads as a date that cannot be read: the
    // pickers would refuse it and keep today beside the row's weekday.
    if (d < dateFROM.MinDate()) d = DayOf(DateValue{});
    // A recording planned further ahead than the pickers' ten years moves their limit to it, as
    // a stored event's dates do: a picker that refused it would show today beside the row's
    // weekday. The next new event is offered the ten years again.
    if (d > dateTO.MaxDate()) {
        dateFROM.SetMaxDate(d);
        dateTO.SetMaxDate(d);
    }
    dateFROM.SetValue(d);
    dateTO.SetValue(d);
    platform::CheckBox* days[] = {&chkSUN, &chkMON, &chkTUE, &chkWED, &chkTHU, &chkFRI, &chkSAT};
    const int weekday = d.Weekday();
    for (int i = 0; i < 7; ++i) days[i]->SetValue(i == weekday ? 1 : 0);
    txtDESC.SetText(row[f::kDescription]);
    for (int k = 1; k <= 3; ++k) chkACTIVE(k).SetValue(0);
    chkACTIVE(4).SetValue(1);

    auto time_field = [this](const std::string& text, auto& box, auto set) {
        TimecodeEditText = text;
        if (CharCount(text) == 11) (this->*set)(box, text);
    };
    const int channel = EventCsvNumber(row[f::kServerChannel]);
    if (channel > 0) {
        ServerSlotEnabled[1] = true;
        cmbSV(1).SetListIndex(channel - 1);
        SV_ENABLE(1);
        time_field(row[f::kServerStart], txtSVSTTIME(1), &frmAddEvent::SetTimeText);
        time_field(row[f::kServerDuration], cmbSVDUR(1), &frmAddEvent::SetDurationText);
        txtID(1).SetText(row[f::kServerId]);
        cmbSVCMD(1).SetListIndex(kSvCmdRecord);
        txtIDDESC(1).SetText(row[f::kServerDescription]);
        cmbAGENCY(1).SetText(row[f::kServerAgency]);
    }
    const int router = EventCsvNumber(row[f::kRouterNumber]);
    if (router < 1) return;
    RouterSlotEnabled[1] = true;
    cmbRTR(1).SetListIndex(router - 1);
    RTR_ENABLE(1);
    time_field(row[f::kRouterStart], txtRTRSTTIME(1), &frmAddEvent::SetTimeText);
    const RouterLabelTables& tables = parts_.router_lists.tables();
    const std::string source = FoldedTrim(row[f::kRouterSource]);
    const std::string destination = FoldedTrim(row[f::kRouterDestination]);
    int source_row = 0, destination_row = 0;
    // Only the named router's labels are searched, and only while the slot shows that router: a
    // router the editor would not take (the slot fell back to router 1) finds nothing.
    if (router <= 8 && cmbRTR(1).ListIndex() + 1 == router) {
        for (int i = 1; i <= kRouterRecords && source_row == 0; ++i)
            if (const RouterInputRecord* in = tables.Input(router, i); in && FoldedTrim(in->Label) == source) source_row = i;
        for (int i = 1; i <= kRouterRecords && destination_row == 0; ++i)
            if (const RouterOutputRecord* out = tables.Output(router, i); out && FoldedTrim(out->Label) == destination)
                destination_row = i;
    }
    // A label that matches no shown record leaves the list's choice as it was.
    if (const int item = ItemOfRecord(imgcmbSRC(1), source_row); item >= 0) imgcmbSRC(1).SetListIndex(item);
    if (const int item = ItemOfRecord(imgcmbDES(1), destination_row); item >= 0) imgcmbDES(1).SetListIndex(item);
}

// --- The settings as texts --------------------------------------------------------------------------

void frmAddEvent::PROC_PRINT(int s) {
    if (s < 1 || s > 2) return;
    const EventProcRow& v = EventProcSettings[static_cast<size_t>(s)];
    // Video source codes 0..5: strings 450..455. Audio source codes 0..6.
    static constexpr int kAudioSourceText[] = {456, 457, 453, 454, 455, 458, 459};
    if (v[0] >= 0 && v[0] <= 5) lblProcVidIn(s).SetCaption(st_.Text(450 + v[0]));
    lblProcLuma(s).SetCaption(FormatProcGainDb(v[1]));
    lblProcBlack(s).SetCaption(FormatBlackLevelIre(v[2]));
    lblProcChroma(s).SetCaption(FormatProcGainDb(v[3]));
    lblProcHue(s).SetCaption(FormatHueDegrees(v[4]));
    auto on_off = [this](int16_t value) { return st_.Text(value == -1 ? 321 : 462); };
    lblProcDD(s).SetCaption(on_off(v[5]));
    lblProcNR(s).SetCaption(on_off(v[6]));
    lblProcAGC(s).SetCaption(on_off(v[7]));
    if (v[8] >= 0 && v[8] <= 6) lblProcA1SRC(s).SetCaption(st_.Text(kAudioSourceText[v[8]]));
    if (v[9] >= 0 && v[9] <= 6) lblProcA2SRC(s).SetCaption(st_.Text(kAudioSourceText[v[9]]));
    lblProcAudGain1R(s).SetCaption(FormatAudioGainDb(v[10]));
    lblProcAudGain1L(s).SetCaption(FormatAudioGainDb(v[11]));
    lblProcAudGain2R(s).SetCaption(FormatAudioGainDb(v[12]));
    lblProcAudGain2L(s).SetCaption(FormatAudioGainDb(v[13]));
    auto delay = [this](int16_t a, int16_t b) { return st_.Text(a > 0 || b > 0 ? 463 : 464); };
    lblProcA1DLY(s).SetCaption(delay(v[15], v[16]));
    lblProcA2DLY(s).SetCaption(delay(v[17], v[18]));
}

// --- The settings read from the unit ----------------------------------------------------------------

void frmAddEvent::cmdProcGet_Click(int s) {
    if (s < 1 || s > 2) return;
    ++proc_downloads_[static_cast<size_t>(s)];
    pgProc(s).SetValue(0);
    const int unit = cmbPROC(s).ListIndex() + 1;
    ProcSettingsDownloads* procs = st_.roles().Find<ProcSettingsDownloads>();
    // A converter has no settings to read: its list entries lie after the 16 amplifiers.
    if (!procs || unit < 1 || unit > kProcUnitCount) return;
    std::unique_ptr<ProcDownload>& d = proc_download_[static_cast<size_t>(s)];
    if (!d) {
        d = std::make_unique<ProcDownload>(st_.loop(), procs->link(), procs->decoder());
        d->OnProgress = [this, s](int replies) { pgProc(s).SetValue(replies); };
        d->OnEnd = [this, s] {
            // What arrived is in the slot's settings already; what did not keeps its value, and
            // an answer still on its way is stored when it comes, shown at the next rewrite.
            PROC_PRINT(s);
            pgProc(s).SetValue(0);
        };
    }
    // A second press starts again from the first request. Each slot's download keeps its own
    // step and reply count, so the other slot's (or the settings dialog's) runs on undisturbed.
    d->Stop();
    static_assert(std::is_same_v<EventProcRow, ProcSettingValues>, "the unit's answers fill the slot's settings");
    procs->HandEventProcSettings(s, &EventProcSettings[static_cast<size_t>(s)]);
    proc_settings_handed_ = true;
    d->Start(unit, kProcTagEditorSlot1 + s - 1);
}

void frmAddEvent::EndProcDownloads() {
    for (int s = 1; s <= 2; ++s) {
        ProcDownload* d = SettingsDownload(s);
        if (!d || !d->Running()) continue;
        d->Stop();
        pgProc(s).SetValue(0);
    }
    if (!proc_settings_handed_) return;
    proc_settings_handed_ = false;
    if (ProcSettingsDownloads* procs = st_.roles().Find<ProcSettingsDownloads>())
        for (int s = 1; s <= 2; ++s) procs->HandEventProcSettings(s, nullptr);
}

void frmAddEvent::timePROC_Timer(int s) {
    if (ProcDownload* d = SettingsDownload(s)) d->timePROC_Timer();
}

ProcDownload* frmAddEvent::SettingsDownload(int s) const {
    return s >= 1 && s <= 2 ? proc_download_[static_cast<size_t>(s)].get() : nullptr;
}

void frmAddEvent::cmdProcLoad_Click(int s) {
    if (s < 1 || s > 2) return;
    const int unit = cmbPROC(s).ListIndex() + 1;
    if (unit < 1 || unit > kProcUnitCount) return;
    ViewWindows& views = st_.views();
    views.SetSelection(ViewKindId::ProcPanel, 0, static_cast<int16_t>(unit));
    // A panel already open on another unit turns to this one at once.
    if (ViewForm* open = views.Window(ViewKindId::ProcPanel, 0)) open->SelectionChanged();
    views.ShowView(ViewKindId::ProcPanel, true);
}

}  // namespace qvx
