// The editor's handlers: the window's life, the enable buttons, the device and command choices,
// the typed fields, the unity buttons, Cancel, GPI Enable and the live audio levels.
#include <cmath>
#include <utility>

#include "core/settings.h"
#include "core/users.h"
#include "editor/event_editor_window.h"
#include "eventbase/eventbase_roles.h"
#include "router_labels/router_label_lists.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "server_link/server_reports.h"
#include "station/router_lists.h"
#include "station/station.h"
#include "vozavivav/clip_store_link.h"

namespace qvx {

namespace {

constexpr int kLevelRequestFirstMs = 20;
constexpr int kLevelRequestMs = 2000;
// Request tags of the level requests: 1 + the slot.
constexpr int LevelRequestTag(int slot) { return 1 + slot; }

}  // namespace

// --- Wiring -----------------------------------------------------------------------------------------

void frmAddEvent::WireEvents() {
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
    title.imgEXIT.OnClick = [this] { cmdCANCEL_Click(); };
    cmdCANCEL.OnClick = [this] { cmdCANCEL_Click(); };
    cmdOK.WireEach([this](int k, platform::CommandButton& b) { b.OnClick = [this, k] { cmdOK_Click(k); }; });
    timeCLOSE.OnTimer = [this] { timeCLOSE_Timer(); };
    timeFADREQ.OnTimer = [this] { timeFADREQ_Timer(); };
    for (int s = 1; s <= 2; ++s) timeFaders[static_cast<size_t>(s)]->OnTimer = [this, s] { timeFaders_Timer(s); };

    cmdSVENABLE.WireEach([this](int s, platform::CommandButton& b) { b.OnClick = [this, s] { cmdSVENABLE_Click(s); }; });
    cmdVTRENABLE.WireEach([this](int s, platform::CommandButton& b) { b.OnClick = [this, s] { cmdVTRENABLE_Click(s); }; });
    cmdRTRENABLE.WireEach([this](int s, platform::CommandButton& b) { b.OnClick = [this, s] { cmdRTRENABLE_Click(s); }; });
    cmdPROCENABLE.WireEach([this](int s, platform::CommandButton& b) { b.OnClick = [this, s] { cmdPROCENABLE_Click(s); }; });
    cmdALARMENABLE.OnClick = [this] { cmdALARMENABLE_Click(); };
    cmdGPIENABLE.OnClick = [this] { cmdGPIENABLE_Click(); };

    // The start times recompute the overall time; the cue and preset time codes do not.
    for (int s = 1; s <= 2; ++s) WireTimecodeBox(txtSVSTTIME(s), true);
    for (int s = 1; s <= 2; ++s) WireTimecodeBox(txtVTRSTTIME(s), true);
    for (int s = 1; s <= 4; ++s) WireTimecodeBox(txtRTRSTTIME(s), true);
    WireTimecodeBox(txtALARMSTTIME, true);
    WireTimecodeBox(txtGPISTTIME, true);
    for (int s = 1; s <= 2; ++s) WireTimecodeBox(txtPROCSTTIME(s), true);
    for (int s = 1; s <= 2; ++s) {
        WireTimecodeBox(txtPresetTimeCode(s), false);
        WireTimecodeBox(txtVTRSTTC(s), false);
        WireTimecodeBox(txtVTRENDTC(s), false);
    }
    for (int s = 1; s <= 2; ++s) WireDurationBox(cmbSVDUR(s));
    for (int s = 1; s <= 2; ++s) WireDurationBox(cmbVTRDUR(s));
    for (int s = 1; s <= 4; ++s) WireDurationBox(cmbRTRDUR(s));
    WireDurationBox(cmbALARMDUR);
    WireDurationBox(cmbGPIDUR);
    for (int s = 1; s <= 2; ++s) WireDurationBox(cmbPROCDUR(s));

    cmbSV.WireEach([this](int s, platform::ComboBox& c) { c.OnClick = [this, s] { cmbSV_Click(s); }; });
    cmbSVCMD.WireEach([this](int s, platform::ComboBox& c) { c.OnClick = [this, s] { cmbSVCMD_Click(s); }; });
    cmbTimeCodeType.WireEach([this](int s, platform::ComboBox& c) { c.OnClick = [this, s] { cmbTimeCodeType_Click(s); }; });
    cmbVTR.WireEach([this](int s, platform::ComboBox& c) { c.OnClick = [this, s] { cmbVTR_Click(s); }; });
    cmbVTRSTCMD.WireEach([this](int s, platform::ComboBox& c) {
        c.OnClick = [this, s] { cmbVTRCMD_Click(cmbVTRSTCMD(s), txtVTRSTTC(s)); };
    });
    cmbVTRENDCMD.WireEach([this](int s, platform::ComboBox& c) {
        c.OnClick = [this, s] { cmbVTRCMD_Click(cmbVTRENDCMD(s), txtVTRENDTC(s)); };
    });
    cmbRTR.WireEach([this](int s, platform::ComboBox& c) { c.OnClick = [this, s] { cmbRTR_Click(s); }; });
    // A source or destination chosen: the focus goes on to the commit button.
    for (EditorArray<platform::ImageCombo>* a : {&imgcmbSRC, &imgcmbDES})
        a->WireEach([this](int, platform::ImageCombo& c) { c.OnClick = [this] { cmdOK(1).SetFocus(); }; });
    cmbPROC.WireEach([this](int s, platform::ComboBox& c) { c.OnClick = [this, s] { cmbPROC_Click(s); }; });
    chkProcDef.WireEach([this](int s, platform::CheckBox& c) { c.OnMouseUp = [this, s](int, int, int, int) { chkProcDef_MouseUp(s); }; });
    chkProcSB.WireEach([this](int s, platform::CheckBox& c) { c.OnMouseUp = [this, s](int, int, int, int) { chkProcSB_MouseUp(s); }; });
    cmdProcGet.WireEach([this](int s, platform::CommandButton& b) { b.OnClick = [this, s] { cmdProcGet_Click(s); }; });
    cmdProcLoad.WireEach([this](int s, platform::CommandButton& b) { b.OnClick = [this, s] { cmdProcLoad_Click(s); }; });
    cmbGPI.OnClick = [this] { cmbGPI_Click(); };
    chkACTIVE.WireEach([this](int k, platform::CheckBox& c) { c.OnClick = [this, k] { chkACTIVE_Click(k); }; });

    // The option pairs: exactly one box of each pair is ticked.
    auto pair = [](platform::CheckBox& box, platform::CheckBox& partner) {
        box.OnClick = [&box, &partner] { partner.SetValue(box.Value() == 1 ? 0 : 1); };
    };
    for (int s = 1; s <= 2; ++s) {
        pair(chk169(s), chk43(s));
        pair(chk43(s), chk169(s));
        pair(chkINC(s), chkOVER(s));
        pair(chkOVER(s), chkINC(s));
        // Going on line asks the channel for its levels at once.
        chkONLINE(s).OnClick = [this, s] {
            chkOFFLINE(s).SetValue(chkONLINE(s).Value() == 1 ? 0 : 1);
            if (chkONLINE(s).Value() == 1) timeFADREQ.SetInterval(kLevelRequestFirstMs);
        };
        chkOFFLINE(s).OnClick = [this, s] {
            chkONLINE(s).SetValue(chkOFFLINE(s).Value() == 1 ? 0 : 1);
        };
        WireServerFields(s);
        for (int k = 1; k <= 16; ++k) {
            cmdAU(k, s).OnClick = [this, k, s] { cmdAU_Click(k, s); };
            platform::Slider& f = sldAudio(k, s);
            // Change comes once a move is over (the thumb let go, a click, a key): one block a drag.
            f.OnChange = [this, s] {
                if (quiet_fader_writes_ == 0) sldAudio_Moved(s);
            };
        }
    }

    // A press on a typed field or an enabled-devices label makes the editor the active window.
    auto activates = [this](platform::Control& c) {
        c.OnMouseDown = [this](int, int, int, int) { Activate(); };
    };
    for (platform::Control* c : std::initializer_list<platform::Control*>{&txtDESC, &txtSTALARM, &txtENDALARM, &lblENALARM, &lblENGPI})
        activates(*c);
    for (int s = 1; s <= 2; ++s) {
        for (EditorArray<platform::TextBox>* a : {&txtID, &txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU, &txtIDFRI, &txtIDSAT, &txtIDDESC})
            activates((*a)(s));
        activates(lblENSV(s));
        activates(lblENVTR(s));
        activates(lblENPROC(s));
    }
    for (int s = 1; s <= 4; ++s) activates(lblENRTR(s));
}

void frmAddEvent::WireTimecodeBox(platform::TextBox& box, bool overall) {
    box.OnGotFocus = [this, &box] { TimecodeEditText = box.Text(); };
    box.OnKeyDown = [](int& key, int) {
        if (key == platform::kKeyDelete) key = 0;
    };
    box.OnKeyPress = [this, &box](int& key) { TimecodeKeyPress(box, key); };
    box.OnChange = [this, &box, overall] {
        // A paste or cut is undone: only the key filter changes a time code.
        if (box.Text() != TimecodeEditText) box.SetText(TimecodeEditText);
        if (overall) OVERALLTIME();
    };
}

void frmAddEvent::WireDurationBox(platform::ComboBox& box) {
    box.OnGotFocus = [this, &box] {
        TimecodeEditText = box.Text();
        box.SetSelLength(0);
    };
    box.OnKeyDown = [](int& key, int) {
        if (key == platform::kKeyDelete) key = 0;
    };
    box.OnKeyPress = [this, &box](int& key) { DurationKeyPress(box, key); };
    box.OnChange = [this, &box] {
        // A preset picked from the list stands, even where the pick is also told as a text change.
        bool preset = false;
        for (const platform::ListItem& item : box.Items()) preset = preset || item.text == box.Text();
        if (preset) {
            TimecodeEditText = box.Text();
        } else if (box.Text() != TimecodeEditText) {
            box.SetText(TimecodeEditText);
        }
        OVERALLTIME();
    };
    box.OnClick = [this, &box] {
        // The picked preset is what the next key edits, and what a paste falls back to.
        TimecodeEditText = box.Text();
        OVERALLTIME();
    };
}

void frmAddEvent::WireServerFields(int s) {
    txtID(s).OnKeyPress = [this, s](int& key) { IdKeyPress(s, key); };
    txtID(s).OnChange = [this, s] { EveryDayIdChange(s); };
    for (EditorArray<platform::TextBox>* a : {&txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU, &txtIDFRI, &txtIDSAT})
        (*a)(s).OnKeyPress = [this, s](int& key) { IdKeyPress(s, key); };
    txtIDDESC(s).OnKeyPress = [this, s](int& key) { DescriptionKeyPress(s, key); };
    txtEXDAYS(s).OnKeyPress = [](int& key) { key = FilterKillDaysKey(key); };
    cmbAGENCY(s).OnKeyPress = [this, s](int& key) {
        FreeTextKeyPress(s, cmbAGENCY(s), AgencyLimit(DomainOfChannel(SlotChannel(s))), key);
    };
    cmbTYPE(s).OnKeyPress = [this, s](int& key) { FreeTextKeyPress(s, cmbTYPE(s), kTypeLengthLimit, key); };
}

// --- The window's life ------------------------------------------------------------------------------

EventBaseEditing* frmAddEvent::EventBase() const { return st_.roles().Find<EventBaseEditing>(); }

void frmAddEvent::Form_Load() {
    LOAD_LANGUAGE();
    FORM_PREP();
    if (EventBaseEditing* eb = EventBase()) eb->EditorMustReload();
    FONT_SET();
    TakeLoadedInput();
}

void frmAddEvent::Form_Activate() {
    title.ShowActive(true);
    EventBaseEditing* eb = EventBase();
    if (!eb) return;
    // Add chosen (in the list or the EventBase menu) while a stored event is open: the editor
    // keeps what it shows and stores it as a new event; the stored event stays as it is.
    if (eb->EditEventIndex() == 0 && bound_index_ != 0) ShowAsNewEvent();
    if (!eb->EditorReloadPending()) return;
    // The defaults a Cancel or a store asked for come first, should the closing timer not have
    // put them back yet.
    if (timeCLOSE.Enabled()) timeCLOSE_Timer();
    // The general settings' data-entry font as it stands when the editor opens again: the editor
    // is made once and only hidden between openings.
    FONT_SET();
    if (eb->CsvRowPending()) {
        // A waiting CSV row wins over an event chosen in the list. It is a new event: the panels
        // start from the defaults, so nothing of what the editor showed stays in it.
        eb->CsvRowTaken();
        const EventCsvRow row = eb->PendingCsvRow();
        FORM_PREP();
        LOAD_CSV(row);
        TakeLoadedInput();
    } else if (const int index = eb->EditEventIndex(); index > 0) {
        EventTable& table = eb->table();
        const EventRecord* chosen = std::as_const(table).Event(index);
        if (chosen && !chosen->IsFree()) {
            // The panels start from the defaults whatever the editor showed before, so nothing
            // of an earlier event stays on a panel the chosen one does not use.
            FORM_PREP();
            table.Working() = *chosen;
            BindEvent(index);
            LOAD_DATA();
            TakeLoadedInput();
        }
    }
    eb->EditorReloaded();
}

void frmAddEvent::Form_Deactivate() { title.ShowActive(false); }

void frmAddEvent::cmdCANCEL_Click() {
    timeCLOSE.SetEnabled(true);
    if (EventBaseEditing* eb = EventBase()) eb->EditorMustReload();
    Hide();
}

void frmAddEvent::timeCLOSE_Timer() {
    FORM_PREP();
    timeCLOSE.SetEnabled(false);
    TakeLoadedInput();
}

// --- Enable buttons ---------------------------------------------------------------------------------
// Each button counts its panel in or out of the overall time at once. The panel procedures put the
// slot's times back to 00:00:00;00, and a box that already reads so raises no change: without the
// recount a panel switched off with those times kept its start in the overall time, and the event
// was stored with it (start, duration and the list's order).

void frmAddEvent::cmdSVENABLE_Click(int s) {
    bool& on = ServerSlotEnabled[static_cast<size_t>(s)];
    on = !on;
    if (on) SV_ENABLE(s); else SV_DISABLE(s);
    OVERALLTIME();
}

void frmAddEvent::cmdVTRENABLE_Click(int s) {
    bool& on = VtrSlotEnabled[static_cast<size_t>(s)];
    on = !on;
    if (on) VTR_ENABLE(s); else VTR_DISABLE(s);
    OVERALLTIME();
}

void frmAddEvent::cmdRTRENABLE_Click(int s) {
    bool& on = RouterSlotEnabled[static_cast<size_t>(s)];
    on = !on;
    if (on) RTR_ENABLE(s); else RTR_DISABLE(s);
    OVERALLTIME();
}

void frmAddEvent::cmdPROCENABLE_Click(int s) {
    bool& on = ProcSlotEnabled[static_cast<size_t>(s)];
    on = !on;
    if (on) PROC_ENABLE(s); else PROC_DISABLE(s);
    OVERALLTIME();
}

void frmAddEvent::cmdALARMENABLE_Click() {
    AlarmSlotEnabled = !AlarmSlotEnabled;
    if (AlarmSlotEnabled) ALARM_ENABLE(); else ALARM_DISABLE();
    OVERALLTIME();
}

void frmAddEvent::cmdGPIENABLE_Click() {
    if (GpiSlotEnabled) {
        GpiSlotEnabled = false;
        GPI_DISABLE();
        OVERALLTIME();
        return;
    }
    // A GPI part can be taken off an event here, not put on.
    st_.services().MsgBox(st_.Text(783), platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st_.Text(206));
}

// --- Device and command choices ----------------------------------------------------------------

int frmAddEvent::SlotChannel(int s) { return cmbSV(s).ListIndex() + 1; }

int frmAddEvent::DomainOfChannel(int channel) const {
    if (channel < 0 || channel > 96) return 0;
    const int d = st_.settings().channels.ChannelDomain[static_cast<size_t>(channel)];
    return d >= 0 && d <= 8 ? d : 0;
}

bool frmAddEvent::UnicodeDomain(int domain) const {
    const ServerDomain* d = parts_.link.Domain(domain);
    return d && d->Unicode;
}

int frmAddEvent::AgencyLimit(int domain) const {
    if (domain < 1) return 0;
    const ServerDomain* d = parts_.link.Domain(domain);
    return d ? d->MaxAgencyLength : 15;
}

void frmAddEvent::cmbSV_Click(int s) {
    const int c = SlotChannel(s);
    const Settings& set = st_.settings();
    if (chkOFFLINE(s).Value() == 1 && c >= 1 && c <= 96) {
        for (int k = 1; k <= 16; ++k)
            SetFaderQuietly(k, s, 65535 - set.channels.ChannelAudioLevels[static_cast<size_t>(k)][static_cast<size_t>(c)]);
    }
    const ChannelReadings* r = parts_.decoders.View(c).readings;
    const bool wide = r && r->RecordWide;
    chk43(s).SetValue(wide ? 0 : 1);
    chk169(s).SetValue(wide ? 1 : 0);
    lblENSV(s).SetCaption(cmbSV(s).Text());

    // The chosen channel's domain gives the lengths of its IDs and description and the agency
    // and type lists (what is typed in the boxes stays).
    const int domain = DomainOfChannel(c);
    const ServerDomain* d = parts_.link.Domain(domain);
    const int id_length = d ? d->MaxIDLength : 8;
    for (EditorArray<platform::TextBox>* a : {&txtID, &txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU, &txtIDFRI, &txtIDSAT})
        (*a)(s).SetMaxLength(id_length);
    txtIDDESC(s).SetMaxLength(d ? d->MaxDescriptionLength : 25);
    const VozavIvavTable* lists = parts_.clip_store.store().Table(domain);
    auto refill = [&](platform::ComboBox& box, const std::vector<std::string>* entries) {
        const std::string typed = box.Text();
        box.Clear();
        if (entries)
            for (const std::string& e : *entries)
                if (!CleanIDText(e).empty()) box.AddItem(e);
        box.SetText(typed);
    };
    refill(cmbAGENCY(s), lists ? &lists->Agencies : nullptr);
    refill(cmbTYPE(s), lists ? &lists->Types : nullptr);
}

void frmAddEvent::cmbSVCMD_Click(int s) {
    const int p = cmbSVCMD(s).ListIndex();
    const bool record = p >= 1 && p <= 3;
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &fr13(s), &txtIDDESC(s), &fr14(s), &lblAGENCY(s), &lblEXPIRE(s), &lblTYPE(s), &cmbAGENCY(s), &txtEXDAYS(s),
             &lblDAYS(s), &cmbTYPE(s), &chkINC(s), &chkOVER(s), &chk43(s), &chk169(s), &lblTimeCodeType(s),
             &cmbTimeCodeType(s)})
        c->SetEnabled(record);
}

void frmAddEvent::cmbTimeCodeType_Click(int s) {
    const bool preset = cmbTimeCodeType(s).ListIndex() == 1;
    lblPresetTimeCode(s).SetEnabled(preset);
    txtPresetTimeCode(s).SetEnabled(preset);
}

void frmAddEvent::cmbVTR_Click(int s) { lblENVTR(s).SetCaption(cmbVTR(s).Text()); }

void frmAddEvent::cmbVTRCMD_Click(platform::ComboBox& command, platform::TextBox& timecode) {
    constexpr int kCueToTimecode = 6;
    if (command.ListIndex() == kCueToTimecode) {
        timecode.SetEnabled(true);
        return;
    }
    timecode.SetEnabled(false);
    SetTimeText(timecode, std::string(kEmptyTimecode));
}

void frmAddEvent::cmbRTR_Click(int s) {
    lblENRTR(s).SetCaption(cmbRTR(s).Text());
    const int r = cmbRTR(s).ListIndex() + 1;
    platform::ImageCombo& src = imgcmbSRC(s);
    platform::ImageCombo& des = imgcmbDES(s);
    src.Clear();
    des.Clear();
    bool found_source = false, found_destination = false;
    if (r >= 1 && r <= 8) {
        const StationRouterLists& lists = parts_.router_lists;
        const RouterLabelTables& tables = lists.tables();
        for (int i = 1; i <= kRouterRecords; ++i) {
            const RouterInputRecord* in = tables.Input(r, i);
            if (in && in->Show) {
                found_source = true;
                src.AddItem(EditorRouterItemText(in->Label, in->Description), "I" + std::to_string(i),
                            lists.IconPicture(in->Icon));
            }
            const RouterOutputRecord* out = tables.Output(r, i);
            if (out && out->Show) {
                found_destination = true;
                des.AddItem(EditorRouterItemText(out->Label, out->Description), "O" + std::to_string(i),
                            lists.IconPicture(out->Icon));
            }
        }
    }
    if (src.ListCount() > 0) src.SetListIndex(0);
    if (des.ListCount() > 0) des.SetListIndex(0);
    if (found_source && found_destination) return;
    // An unconfigured router falls back to router 1 once; when router 1 is not configured either,
    // the message is shown once and the (empty) lists stay. Resetting a panel for a new event
    // chooses router 1 itself and says nothing: the operator chose no router.
    if (router_fallback_ || resetting_router_) return;
    st_.services().MsgBox(st_.Text(476), 272, "ERROR");
    if (cmbRTR(s).ListIndex() == 0) return;
    router_fallback_ = true;
    cmbRTR(s).SetListIndex(0);
    router_fallback_ = false;
}

void frmAddEvent::cmbPROC_Click(int s) {
    lblENPROC(s).SetCaption(cmbPROC(s).Text());
    chkProcDef(s).SetValue(1);
    chkProcSB(s).SetValue(0);
    tabPROC(s).SetEnabled(false);
    tabPROC(s).SetTab(0);
    if (cmbPROC(s).ListIndex() > 15) {
        chkProcLock(s).SetVisible(false);
        chkProcRes(s).SetEnabled(false);
        for (platform::Control* c : std::initializer_list<platform::Control*>{&chkProcGimme(s), &cmdProcGet(s), &cmdProcLoad(s), &pgProc(s)})
            c->SetVisible(false);
        cmbPreset(s).Clear();
        for (int n = 1; n <= 10; ++n) cmbPreset(s).AddItem("Preset " + std::to_string(n));
        cmbPreset(s).SetListIndex(0);
        frPreset(s).SetVisible(true);
        cmbPreset(s).SetVisible(true);
        frPreset(s).SetEnabled(false);
        cmbPreset(s).SetEnabled(false);
        return;
    }
    for (platform::Control* c : std::initializer_list<platform::Control*>{&chkProcLock(s), &chkProcRes(s), &chkProcGimme(s),
                                                                          &cmdProcGet(s), &cmdProcLoad(s), &pgProc(s)})
        c->SetEnabled(false);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&chkProcLock(s), &chkProcGimme(s), &cmdProcGet(s),
                                                                          &cmdProcLoad(s), &pgProc(s)})
        c->SetVisible(true);
    frPreset(s).SetVisible(false);
    cmbPreset(s).SetVisible(false);
}

void frmAddEvent::SetProcState(int s, bool settings) {
    // The two boxes always say the same choice.
    chkProcDef(s).SetValue(settings ? 0 : 1);
    chkProcSB(s).SetValue(settings ? 1 : 0);
    tabPROC(s).SetEnabled(settings);
    if (!settings) tabPROC(s).SetTab(0);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&chkProcLock(s), &chkProcGimme(s), &chkProcRes(s),
                                                                          &cmdProcGet(s), &cmdProcLoad(s), &pgProc(s),
                                                                          &frPreset(s), &cmbPreset(s)})
        c->SetEnabled(settings);
    const bool amplifier = cmbPROC(s).ListIndex() < 16;
    if (settings && amplifier) cmdProcGet_Click(s);
    tabPROC(s).SetTabEnabled(1, amplifier);
    tabPROC(s).SetTabEnabled(2, amplifier);
}

void frmAddEvent::chkProcDef_MouseUp(int s) { SetProcState(s, chkProcDef(s).Value() != 1); }
void frmAddEvent::chkProcSB_MouseUp(int s) { SetProcState(s, chkProcSB(s).Value() == 1); }

int frmAddEvent::ProcDownloadsStarted(int s) const {
    return s >= 1 && s <= 2 ? proc_downloads_[static_cast<size_t>(s)] : 0;
}

void frmAddEvent::cmbGPI_Click() { lblENGPI.SetCaption(cmbGPI.Text()); }

void frmAddEvent::chkACTIVE_Click(int k) {
    if (chkACTIVE(k).Value() == 1) {
        for (int o = 1; o <= 4; ++o)
            if (o != k) chkACTIVE(o).SetValue(0);
    }
    bool any = false;
    for (int o = 1; o <= 4; ++o) any = any || chkACTIVE(o).Value() == 1;
    if (!any) chkACTIVE(1).SetValue(1);
}

// --- Typed fields -----------------------------------------------------------------------------------

void frmAddEvent::TimecodeKeyPress(platform::TextBox& box, int& key) {
    int16_t k = static_cast<int16_t>(key);
    int16_t caret = static_cast<int16_t>(box.SelStart());
    const VideoStandard vs = StandardOf(st_.settings().general.VideoStandardPal);
    const std::string next = FilterTimecodeKey(vs, box.Text(), k, caret, static_cast<int16_t>(box.SelLength()), TimecodeEditText);
    key = 0;
    box.SetText(next);
    box.SetSelStart(caret);
}

void frmAddEvent::DurationKeyPress(platform::ComboBox& box, int& key) {
    int16_t k = static_cast<int16_t>(key);
    int16_t caret = static_cast<int16_t>(box.SelStart());
    const VideoStandard vs = StandardOf(st_.settings().general.VideoStandardPal);
    const std::string next = FilterTimecodeKey(vs, box.Text(), k, caret, static_cast<int16_t>(box.SelLength()), TimecodeEditText);
    key = 0;
    box.SetText(next);
    box.SetSelStart(caret);
    box.SetSelLength(0);
}

void frmAddEvent::IdKeyPress(int s, int& key) {
    key = UpperCaseIDKey(key, st_.settings().general.IDUpperCase);
    if (UnicodeDomain(DomainOfChannel(SlotChannel(s)))) return;
    key = FilterIDKey(key);
}

void frmAddEvent::DescriptionKeyPress(int s, int& key) {
    if (UnicodeDomain(DomainOfChannel(SlotChannel(s)))) return;
    key = FilterDescriptionKey(key);
}

void frmAddEvent::FreeTextKeyPress(int s, platform::ComboBox& box, int limit, int& key) {
    if (!UnicodeDomain(DomainOfChannel(SlotChannel(s)))) key = FilterDescriptionKey(key);
    if (key == 0) return;
    // The servers keep no more than the limit: the box stops there.
    const int length = static_cast<int>(platform::TextEditState{box.Text(), 0, 0}.Length());
    if (!FreeTextKeyFits(key, length, box.SelLength(), limit)) key = 0;
}

void frmAddEvent::EveryDayIdChange(int s) {
    for (EditorArray<platform::TextBox>* a : {&txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU, &txtIDFRI, &txtIDSAT})
        (*a)(s).SetText(txtID(s).Text());
}

// --- Unity buttons and live levels -----------------------------------------------------------------

void frmAddEvent::SetFaderQuietly(int k, int s, int value) {
    ++quiet_fader_writes_;
    sldAudio(k, s).SetValue(value);
    --quiet_fader_writes_;
}

std::array<int, 17> frmAddEvent::FaderValues(int s) {
    std::array<int, 17> v{};
    for (int k = 1; k <= 16; ++k) v[static_cast<size_t>(k)] = sldAudio(k, s).Value();
    return v;
}

// A live change of a channel's levels needs an operator, as the channel panels' faders do: the
// event list opens the editor without anyone logged in.
void frmAddEvent::cmdAU_Click(int k, int s) {
    const int c = SlotChannel(s);
    if (!parts_.link.CheckChannelCommand(c, CommandCheck::Limited)) return;
    const bool live = chkOFFLINE(s).Value() != 1;
    if (live && !st_.privileges().MayProceed(kOperator)) return;
    const double level = c >= 1 && c <= 96
                             ? st_.settings().channels.ChannelAudioLevels[static_cast<size_t>(k)][static_cast<size_t>(c)]
                             : 32767;
    SetFaderQuietly(k, s, static_cast<int>(std::lround(65535 - level)));
    if (!live) return;
    levels_asked_since_move_[static_cast<size_t>(s)] = false;
    fader_channel_[static_cast<size_t>(s)] = c;
    timeFADREQ.Restart();
    timeFaders[static_cast<size_t>(s)]->Restart();
}

void frmAddEvent::sldAudio_Moved(int s) {
    const int c = SlotChannel(s);
    if (!parts_.link.CheckChannelCommand(c, CommandCheck::Limited)) return;
    if (chkOFFLINE(s).Value() == 1) return;
    if (!st_.privileges().MayProceed(kOperator)) return;
    levels_asked_since_move_[static_cast<size_t>(s)] = false;
    fader_channel_[static_cast<size_t>(s)] = c;
    timeFADREQ.Restart();
    timeFaders[static_cast<size_t>(s)]->Restart();
}

void frmAddEvent::timeFaders_Timer(int s) {
    // The levels were checked and set for the channel the slot showed at the move: another channel
    // chosen in the list within the tenth of a second never had them.
    const int c = fader_channel_[static_cast<size_t>(s)];
    const ChannelLinkRecord* r = parts_.decoders.View(c).record;
    if (r) {
        if (const std::optional<std::string> block = EditorLevelBlock(r->ChannelAudioCount, FaderValues(s)))
            parts_.link.SendChannelCommand(c, *block, 0, false);
    }
    timeFaders[static_cast<size_t>(s)]->SetEnabled(false);
}

void frmAddEvent::timeFADREQ_Timer() {
    if (!Visible()) return;
    for (int s = 1; s <= 2; ++s) {
        if (ServerSlotEnabled[static_cast<size_t>(s)] && chkONLINE(s).Value() == 1) {
            parts_.link.SendChannelCommand(SlotChannel(s), server_command::kLevelsSlowInput, LevelRequestTag(s), false);
            levels_asked_since_move_[static_cast<size_t>(s)] = true;
        }
    }
    if (timeFADREQ.Interval() != kLevelRequestMs) timeFADREQ.SetInterval(kLevelRequestMs);
}

void frmAddEvent::ShowReportedLevels(int s) {
    if (s < 1 || s > 2) return;
    const EditorSliderLevels& levels = parts_.reports.EditorLevels(s);
    // Only a slot still on line follows its server, and only its own channel's answer: a reply to
    // a request made before the slot went off line, before Cancel or Store put the defaults back,
    // or before another event was loaded would put the live levels where the operator's or the
    // event's own belong (and the commit stores the sliders).
    if (!Visible() || !ServerSlotEnabled[static_cast<size_t>(s)] || chkONLINE(s).Value() != 1 ||
        levels.Channel != SlotChannel(s))
        return;
    // Nor an answer asked before the operator's last move, or one that comes while that move still
    // waits to be sent: it reports the levels from before the move, and would put them back on the
    // fader and send them to the channel in place of the operator's.
    if (!levels_asked_since_move_[static_cast<size_t>(s)] || timeFaders[static_cast<size_t>(s)]->Enabled()) return;
    const int count = levels.Sliders < 0 ? 0 : levels.Sliders > 16 ? 16 : levels.Sliders;
    for (int k = 1; k <= count; ++k) SetFaderQuietly(k, s, levels.Levels[static_cast<size_t>(k)]);
}

}  // namespace qvx
