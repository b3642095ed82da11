// The editor's commit buttons: the controls read into an EventInput, the checks, the assembly
// into the EventTable's working copy and the store. From the conflict check's answer to the
// hiding of the window nothing waits for the operator, so the scheduler and the mirroring see the
// table before the store or after it, never between.
#include <cmath>

#include "core/number_reading.h"
#include "core/settings.h"
#include "device_link/router_takes.h"
#include "editor/event_editor_window.h"
#include "eventbase/eventbase_roles.h"
#include "router_labels/router_label_lists.h"
#include "server_link/server_link.h"
#include "station/router_lists.h"
#include "station/station.h"

namespace qvx {

namespace {

// The privilege cmdOK_Click asks for before it reads any control.
constexpr int16_t kCommitPrivilege = 1;

// The channel guard and the domains, as the checks ask them.
class EditorChannelChecks final : public CommitChannelChecks {
public:
    // Keeps references only, so the link and the settings must outlive it; cmdOK_Click builds one
    // on its stack for a single ValidateEvent call.
    EditorChannelChecks(ServerLink& link, const Settings& settings) : link_(link), settings_(settings) {}
    // Limited is asked for whatever `record` says; the flag bears only on the Record part.
    bool CheckChannelCommand(int channel, bool record) override {
        return link_.CheckChannelCommand(channel, CheckOf(record, CommandCheck::Record) | CommandCheck::Limited);
    }
    // Goes from the channel to its domain number in the settings, then to the link's entry for
    // that domain. The range test comes first because the channel indexes an array; a channel
    // without a known domain counts as not extended.
    bool ExtendedDomain(int channel) const override {
        if (channel < 0 || channel > 96) return false;
        const int d = settings_.channels.ChannelDomain[static_cast<size_t>(channel)];
        const ServerDomain* domain = link_.Domain(d);
        return domain && domain->ExtendedIDs;
    }
    // 0 means that no short length applies: the channel is out of range, or its domain has LongIDs
    // set, whatever its MaxIDLength says. A channel whose domain the link doesn't know falls back
    // to 8.
    int ShortIdLength(int channel) const override {
        if (channel < 0 || channel > 96) return 0;
        const int d = settings_.channels.ChannelDomain[static_cast<size_t>(channel)];
        const ServerDomain* domain = link_.Domain(d);
        if (domain && domain->LongIDs) return 0;
        return domain ? domain->MaxIDLength : 8;
    }

private:
    ServerLink& link_;
    const Settings& settings_;
};

// Any value other than 1, not just 0, counts as not ticked.
bool Ticked(const platform::CheckBox& box) { return box.Value() == 1; }

// The record number a router item's key names ("I12": record 12); nothing for a key without one.
std::optional<int> KeyRecord(const std::string& key) {
    // The first character is dropped without being looked at, so a key needs at least two; a
    // number CInt16 refuses gives nothing rather than a wrong record.
    if (key.size() < 2) return std::nullopt;
    const std::optional<int16_t> n = CInt16(Val(std::string_view(key).substr(1)));
    if (!n) return std::nullopt;
    return *n;
}

}  // namespace

// Ties the window to a stored event by position and identity together. The position alone could
// later hold another event, so cmdOK_Click compares both before it writes over anything. An index
// below 1, a free entry or no store leaves the window unbound with its captions untouched.
void frmAddEvent::BindEvent(int index) {
    const EventBaseEditing* store = EventBase();
    const EventRecord* e = store ? store->table().Event(index) : nullptr;
    if (index < 1 || !e || e->IsFree()) {
        bound_index_ = 0;
        bound_identity_ = 0;
        return;
    }
    bound_index_ = index;
    bound_identity_ = store->table().Identity(index);
    // A stored event open: "Update Event", and Insert Event to store a copy.
    title.lblFORM.SetCaption(st_.Text(294));
    SetCaption(st_.Text(294));
    cmdOK(1).SetCaption(st_.Text(294));
    cmdOK(0).SetVisible(true);
}

// With the binding at 0, cmdOK_Click stores a new event whichever button is pressed; the insert
// button is hidden because it would do the same as the other.
void frmAddEvent::ShowAsNewEvent() {
    bound_index_ = 0;
    bound_identity_ = 0;
    title.lblFORM.SetCaption(st_.Text(293));
    SetCaption(st_.Text(293));
    cmdOK(1).SetCaption(st_.Text(293));
    cmdOK(0).SetVisible(false);
}

// Blanks the sixteen levels of a slot whose ONLINE box is ticked, so sliders moved while it stays
// ticked don't count as unsaved changes. The commit reads through ReadEventInput instead and so
// keeps the levels.
EventInput frmAddEvent::EditedInput() {
    EventInput in = ReadEventInput();
    for (int s = 1; s <= 2; ++s)
        if (Ticked(chkONLINE(s))) in.server[static_cast<size_t>(s - 1)].audio = {};
    return in;
}

// To be called once the controls are filled: whatever is set after this snapshot counts as the
// operator's change.
void frmAddEvent::TakeLoadedInput() { loaded_input_ = EditedInput(); }

// Compares the contents, not whether a control was touched, so a text changed and then put back is
// no change. Before the first snapshot the answer is no.
bool frmAddEvent::HoldsUnsavedChanges() { return loaded_input_ && !(EditedInput() == *loaded_input_); }

// Takes the controls as they stand, texts unparsed and lists as positions, and judges nothing;
// that is left to ValidateEvent. Slots are numbered from 1 on the form and from 0 in the input,
// hence the s - 1 throughout.
EventInput frmAddEvent::ReadEventInput() {
    EventInput in;
    in.from = dateFROM.Value();
    in.to = dateTO.Value();
    const platform::CheckBox* days[] = {&chkSUN, &chkMON, &chkTUE, &chkWED, &chkTHU, &chkFRI, &chkSAT};
    for (size_t d = 0; d < 7; ++d) in.days[d] = Ticked(*days[d]);
    // Unlike the slot arrays, `active` is indexed by the control's own number, so its element 0
    // isn't set here.
    for (int k = 1; k <= 4; ++k) in.active[static_cast<size_t>(k)] = Ticked(chkACTIVE(k));
    in.description = txtDESC.Text();
    in.overall_start = lblST.Caption();
    in.overall_end = lblEND.Caption();
    in.overall_duration = lblDURATION.Caption();

    for (int s = 1; s <= 2; ++s) {
        ServerSlotInput& v = in.server[static_cast<size_t>(s - 1)];
        // Whether a slot is in use comes from the form's own flags, not from a control. A slot
        // switched off is read all the same, so its texts still count in the comparison for
        // unsaved changes.
        v.time = {ServerSlotEnabled[static_cast<size_t>(s)], txtSVSTTIME(s).Text(), cmbSVDUR(s).Text()};
        v.channel_pos = cmbSV(s).ListIndex();
        v.command_pos = cmbSVCMD(s).ListIndex();
        v.every_day_id = txtID(s).Text();
        // Must keep the order of `days` above, Sunday first, since both are indexed by the same
        // day number.
        EditorArray<platform::TextBox>* ids[] = {&txtIDSUN, &txtIDMON, &txtIDTUE, &txtIDWED, &txtIDTHU, &txtIDFRI, &txtIDSAT};
        for (size_t d = 0; d < 7; ++d) v.day_ids[d] = (*ids[d])(s).Text();
        v.description = txtIDDESC(s).Text();
        v.agency = cmbAGENCY(s).Text();
        v.type = cmbTYPE(s).Text();
        v.timecode_type_pos = cmbTimeCodeType(s).ListIndex();
        v.preset_timecode = txtPresetTimeCode(s).Text();
        v.kill_days = txtEXDAYS(s).Text();
        v.increment = Ticked(chkINC(s));
        v.aspect_4_3 = Ticked(chk43(s));
        for (int k = 1; k <= 16; ++k) v.audio[static_cast<size_t>(k - 1)] = sldAudio(k, s).Value();
    }
    for (int s = 1; s <= 2; ++s) {
        VtrSlotInput& v = in.vtr[static_cast<size_t>(s - 1)];
        v.time = {VtrSlotEnabled[static_cast<size_t>(s)], txtVTRSTTIME(s).Text(), cmbVTRDUR(s).Text()};
        v.vtr_pos = cmbVTR(s).ListIndex();
        v.start_command_pos = cmbVTRSTCMD(s).ListIndex();
        v.end_command_pos = cmbVTRENDCMD(s).ListIndex();
        v.start_timecode = txtVTRSTTC(s).Text();
        v.end_timecode = txtVTRENDTC(s).Text();
    }
    const RouterLabelTables& tables = parts_.router_lists.tables();
    for (int s = 1; s <= 4; ++s) {
        RouterSlotInput& v = in.router[static_cast<size_t>(s - 1)];
        v.time = {RouterSlotEnabled[static_cast<size_t>(s)], txtRTRSTTIME(s).Text(), cmbRTRDUR(s).Text()};
        v.router_pos = cmbRTR(s).ListIndex();
        // The list counts from 0 and the label tables from 1: the first entry, position 0, is
        // router 1.
        const int router = v.router_pos + 1;
        const platform::ImageCombo& src = imgcmbSRC(s);
        const platform::ImageCombo& des = imgcmbDES(s);
        v.source_items = src.ListCount();
        v.destination_items = des.ListCount();
        const int si = src.ListIndex(), di = des.ListIndex();
        // Both ends are tested because the position indexes Items below; a negative one cast to
        // size_t would point far outside the list.
        v.source_selected = si >= 0 && si < src.ListCount();
        v.destination_selected = di >= 0 && di < des.ListCount();
        if (v.source_selected) {
            const platform::ListItem& item = src.Items()[static_cast<size_t>(si)];
            v.source_text = EditorRouterItemLabel(item.text);
            // The label's text is taken even if the key names no record in the tables; `source`
            // then stays empty, which keeps an item without facts distinct from a real input
            // number.
            if (const std::optional<int> rec = KeyRecord(item.key))
                if (const RouterInputRecord* r = tables.Input(router, *rec)) {
                    RouterSourceFacts f;
                    f.number = r->Number;
                    for (size_t k = 0; k < 8; ++k) f.levels[k] = r->Level[k];
                    v.source = f;
                }
        }
        if (v.destination_selected) {
            const platform::ListItem& item = des.Items()[static_cast<size_t>(di)];
            v.destination_text = EditorRouterItemLabel(item.text);
            if (const std::optional<int> rec = KeyRecord(item.key))
                if (const RouterOutputRecord* r = tables.Output(router, *rec)) v.destination = r->Number;
        }
    }
    in.alarm.time = {AlarmSlotEnabled, txtALARMSTTIME.Text(), cmbALARMDUR.Text()};
    in.alarm.start_type_pos = cmbSTALARM.ListIndex();
    in.alarm.start_message = txtSTALARM.Text();
    in.alarm.end_type_pos = cmbENDALARM.ListIndex();
    in.alarm.end_message = txtENDALARM.Text();
    in.gpi.time = {GpiSlotEnabled, txtGPISTTIME.Text(), cmbGPIDUR.Text()};
    in.gpi.gpi_pos = cmbGPI.ListIndex();
    in.gpi.start_output_pos = cmbGPIST.ListIndex();
    in.gpi.end_output_pos = cmbGPIEND.ListIndex();
    for (int s = 1; s <= 2; ++s) {
        ProcSlotInput& v = in.proc[static_cast<size_t>(s - 1)];
        v.time = {ProcSlotEnabled[static_cast<size_t>(s)], txtPROCSTTIME(s).Text(), cmbPROCDUR(s).Text()};
        v.proc_pos = cmbPROC(s).ListIndex();
        v.use_default = Ticked(chkProcDef(s));
        v.restore_after = Ticked(chkProcRes(s));
        v.lock_keypad = Ticked(chkProcLock(s));
        v.gimme_bars = Ticked(chkProcGimme(s));
        v.preset_pos = cmbPreset(s).ListIndex();
        // The settings are held by the form rather than read from controls, so they must be up to
        // date before this is called.
        v.settings = EventProcSettings[static_cast<size_t>(s)];
    }
    return in;
}

// Button 1 updates the bound event, or stores a new one when nothing is bound; button 0 always
// stores a new one. Each step that refuses returns with the window still open and no stored event
// changed.
void frmAddEvent::cmdOK_Click(int index) {
    auto warn = [this](const std::string& text) {
        st_.services().MsgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, st_.Text(206));
    };
    if (!st_.privileges().MayProceed(kCommitPrivilege)) return;
    if (!st_.CheckMasterStation(true)) return;
    EventBaseEditing* store = EventBase();
    if (!store) return;

    // The clock is read once, so the checks and the assembly work with the same date even if
    // midnight passes between them.
    const platform::LocalDateTime now = st_.loop().clock().LocalNow();
    const platform::Date today = now.ToDate();
    const Settings& set = st_.settings();
    const VideoStandard vs = StandardOf(set.general.VideoStandardPal);
    EventInput in = ReadEventInput();
    EditorChannelChecks checks(parts_.link, set);
    const ValidationOutcome v =
        ValidateEvent(in, {today, vs, set.general.SVMaxRecordDuration, st_.Text(commit_text::kLongRecordText)}, checks);
    // The corrections are applied before the outcome is tested, so the operator sees them on the
    // form even when the event is refused.
    if (v.from_to_today) dateFROM.SetValue(today);
    for (int s = 1; s <= 2; ++s) {
        if (!v.time_of_day[static_cast<size_t>(s - 1)]) continue;
        cmbTimeCodeType(s).SetListIndex(kTimeCodeTypeTimeOfDay);
        // The input was read before the control changed, and AssembleEvent works from the input,
        // so it has to be changed as well.
        in.server[static_cast<size_t>(s - 1)].timecode_type_pos = kTimeCodeTypeTimeOfDay;
    }
    if (!v.passed) {
        // A refusal without a text ends the commit with no message box.
        if (!v.message.empty()) warn(v.message);
        return;
    }

    EventTable& table = store->table();
    // The time of day in seconds with its fraction: 13:30:15.250 gives 48615.25.
    const AssemblyMoment moment{DateOf(now), now.hour * 3600.0 + now.minute * 60.0 + now.second + now.millisecond / 1000.0, vs};
    AssembleEvent(table.Working(), in, moment);

    // Update Event writes over the event the editor shows, and only while the table still holds
    // it; Insert Event, a new event and a CSV row store as new events.
    const int bound = index == 1 ? bound_index_ : 0;
    if (bound != 0) {
        // If the event was deleted and its position taken by another while the window was open,
        // the identity differs and the update is refused, not written over the newcomer.
        const EventRecord* shown = table.Event(bound);
        if (!shown || shown->IsFree() || table.Identity(bound) != bound_identity_) {
            warn(commit_text::kEventGone);
            return;
        }
    }
    const int target = StoreTargetIndex(table, bound);
    if (target == 0) {
        warn(commit_text::kEventBaseFull);
        return;
    }
    // CheckConflicts is handed no event, only the bound index, so the working copy has to be
    // assembled before this call. An empty table has nothing to conflict with and skips it; any
    // answer but "OK" ends the commit.
    if (table.UBound() >= 1 && store->CheckConflicts(bound) != "OK") return;

    // From here on nothing yields until the window is hidden.
    const EventRecord stored = table.Working();
    // Stores from the copy just taken, so the record written doesn't alias the table's working
    // copy.
    const int at = table.Store(stored, target);
    // After a new event or an inserted copy the window lets go of the event it showed, so a later
    // commit can't write over that one by its old binding.
    if (bound == 0) {
        bound_index_ = 0;
        bound_identity_ = 0;
    }
    (void)at;
    // Told only after the store, and with the bound index: 0 stands for a new event, anything else
    // for the one written over.
    store->EditorStoredEvent(bound);
    timeCLOSE.SetEnabled(true);
    Hide();
}

}  // namespace qvx
