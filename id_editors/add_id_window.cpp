#include "id_editors/add_id_window.h"

#include "core/dates.h"
#include "core/settings.h"
#include "core/users.h"
#include "forms/forms_pictures.h"
#include "id_editors/id_editor_rules.h"
#include "id_editors/id_editors.h"
#include "text/text_cut.h"
#include "server_link/clip_attributes.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/reply_follow_up.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "text/utf8.h"

#include <algorithm>

namespace qvx {

namespace {

constexpr int kWidth = 6960;
constexpr int kTextAddId = 222;
constexpr int kTextWarning = 206;
constexpr int kTagCreation = 3;
const char* const kTimecodeModes[] = {"Disabled", "Preset", "Time Of Day", "VITC 1", "VITC 2", "LTC"};

}  // namespace

frmAddID::frmAddID(Station& station, AddIdMemory& memory)
    : platform::Form(station.desktop(), "frmAddID"),
      date(*this, lblED, station.Text(182), station.Text(117)),
      st_(station),
      memory_(memory),
      timecodes_(StandardOf(station.settings().general.VideoStandardPal)),
      timeFirm_(station.loop(), 60, false) {
    title.UseFocusTimer(station.loop());
    title.DressWindow(kWidth);
    Image9.SetBorderStyle(1);
    for (platform::Label* l : {&lblED}) l->SetBorderStyle(1);
    cmbTC.SetStyle(platform::ComboStyle::DropdownList);
    for (const char* mode : kTimecodeModes) cmbTC.AddItem(mode);
    notice.proREC.Move(120, 330, 3000, 240);
    date.CoverWhileOpen(&long_fields.lblLANGFIELD(1));
    Layout(false);

    WireIdField(*this, txtID, &cmdOK);
    WireDescriptionField(*this, description.txtDESC);
    WireAgencyField(*this, description.cmbAG);
    WireTypeField(*this, description.cmbTYPE);
    timecodes_.Wire(cmbDUR);
    timecodes_.Wire(txtPreset);
    imgOE.OnClick = [this] { ToggleOpenEnded(); };
    lblLANGOE.OnClick = [this] { ToggleOpenEnded(); };
    imgLOOP.OnClick = [this] { ToggleLoop(); };
    lblLANGLOOP.OnClick = [this] { ToggleLoop(); };
    cmbTC.OnClick = [this] {
        const bool preset = cmbTC.ListIndex() == 1;
        lblPreset.SetEnabled(preset);
        txtPreset.SetEnabled(preset);
    };
    // Exactly one aspect is ticked; a label ticks its box.
    const auto aspect = [this](bool wide) {
        chk169.SetValue(wide ? 1 : 0);
        chk43.SetValue(wide ? 0 : 1);
    };
    chk169.OnClick = [this, aspect] { aspect(chk169.Value() != 0 || chk43.Value() == 0); };
    chk43.OnClick = [this, aspect] { aspect(!(chk43.Value() != 0 || chk169.Value() == 0)); };
    lbl169.OnClick = [aspect] { aspect(true); };
    lbl43.OnClick = [aspect] { aspect(false); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    title.imgEXIT.OnClick = [this] { cmdCancel_Click(); };
    timeFirm_.OnTimer = [this] { timeFirm_Timer(); };
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { title.ShowActive(true); };
    // Another station window became active: the window closes as Cancel does, unless it is
    // one of its own boxes that took the activation. A creation already sent goes on.
    OnDeactivate = [this] {
        title.ShowActive(false);
        if (box_depth_ == 0) Close();
    };
    OnUnload = [this](int&) {
        timeFirm_.SetEnabled(false);
        date.Close();
    };
}

frmAddID::~frmAddID() = default;

const ServerDomain* frmAddID::DomainOf(int ch) const {
    ServerLink& link = st_.link();
    const LinkChannelConfig* cc = link.ChannelConfig(ch);
    return cc ? link.Domain(cc->domain) : nullptr;
}

IdFieldRules frmAddID::FieldRules() const { return IdFieldRulesOf(DomainOf(channel), st_.settings().general.IDUpperCase); }

void frmAddID::Layout(bool compact) {
    compact_ = compact;
    const int t = IdEditorTitle::kHeight;
    // The compact window keeps the agency row at 2070 twips: its upper rows sit closer (boxes a
    // little lower), their captions inside the frame.
    const int gap = 240;                    // a caption's height, its box below it
    const int box = compact ? 300 : 315;    // the one-line boxes
    const int id_row = compact ? t + 75 : t + 105;
    lblLANGID.Move(240, id_row, 3000, gap);
    txtID.Move(240, id_row + gap, 6480, box);
    const int desc_row = compact ? t + 630 : t + 705;
    description.lblLANGDESC.Move(240, desc_row, 3000, gap);
    description.txtDESC.Move(240, desc_row + gap, 6480, compact ? 315 : 555);
    const int row = compact ? t + 1185 : t + 1575;   // kill date, duration and the toggles
    lblLANGED.Move(240, row, 1500, gap);
    lblED.Move(240, row + gap, 1500, box);
    lblLANGDUR.Move(1860, row, 1620, gap);
    cmbDUR.Move(1860, row + gap, 1620, box);
    imgOE.Move(3660, row + gap + 30, 255, 255);
    lblLANGOE.Move(3960, row + gap + 60, 1440, 240);
    imgLOOP.Move(5460, row + gap + 30, 255, 255);
    lblLANGLOOP.Move(5760, row + gap + 60, 1020, 240);   // clear of the frame's right edge
    const int ag = compact ? 2070 : t + 2175;
    description.PlaceAgencyType(ag, 3120, 3600, 3120, 3000);
    // The long layout's further fields.
    const int tc = t + 2775;
    lblLANGTimeCode.Move(240, tc, 1800, 240);
    cmbTC.Move(240, tc + 240, 1800, 315);
    lblPreset.Move(2160, tc, 1560, 240);
    txtPreset.Move(2160, tc + 240, 1560, 315);
    chk169.Move(3960, tc + 270, 255, 255);
    lbl169.Move(4260, tc + 300, 900, 240);
    chk43.Move(5280, tc + 270, 255, 255);
    lbl43.Move(5580, tc + 300, 900, 240);
    long_fields.Place(tc + 660, !compact);
    const int rec = compact ? 2910 : tc + 2550;
    const int buttons = compact ? 3000 : tc + 2640;
    const int height = compact ? 3570 : buttons + 570;
    notice.picREC.Move(240, rec, 4320, 630);
    PlaceOkCancel(cmdOK, cmdCancel, buttons);
    Image9.Move(120, t + 60, kWidth - 240, compact ? 2385 : buttons - t - 120);
    SetClientSize(kWidth, height);
    // The compact window is too low for the panel under the kill date: it opens on the right.
    if (compact) date.Place(3180, row, height);
    else date.Place(240, row + 570, height);
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &lblLANGTimeCode, &cmbTC, &lblPreset, &txtPreset, &chk169, &lbl169, &chk43, &lbl43})
        c->SetVisible(!compact);
}

void frmAddID::Form_Load() {
    // Each opening starts with nothing sent: a recording an earlier opening set going on this
    // channel neither shows its notice here nor closes this one at its end.
    awaits_set_up_ = false;
    ServerLink& link = st_.link();
    const Settings& settings = st_.settings();
    const GeneralSettings& g = settings.general;
    const LinkChannelConfig* cc = link.ChannelConfig(channel);
    const ServerDomain* d = DomainOf(channel);
    const ChannelConversation* c = st_.conversations().Channel(channel);
    timecodes_.SetStandard(StandardOf(g.VideoStandardPal));
    const std::string caption = st_.Text(kTextAddId) + " (" + (cc ? cc->label : std::string()) + ")";
    title.lblFORM.SetCaption(caption);
    SetCaption(caption);
    const std::pair<platform::Label*, int> captions[] = {
        {&lblLANGID, 207}, {&description.lblLANGDESC, 208}, {&description.lblLANGAG, 209},  {&description.lblLANGTYPE, 210}, {&lblLANGED, 212},
        {&lblLANGDUR, 215}, {&lblLANGOE, 223}, {&lblLANGLOOP, 224}, {&notice.lblREC, 280},     {&lblLANGTimeCode, 815},
    };
    for (const auto& [label, number] : captions) label->SetCaption(st_.Text(number));
    lblPreset.SetCaption("Preset");
    lbl169.SetCaption("16:9");
    lbl43.SetCaption("4:3");
    long_fields.lblLANGDEPARTMENT.SetCaption("Department");
    long_fields.lblLANGTITLE.SetCaption("Title");
    for (int n = 1; n <= 4; ++n) long_fields.lblLANGFIELD(n).SetCaption(g.UserFieldTitles[static_cast<size_t>(n)]);
    cmdOK.SetCaption(st_.Text(182));
    cmdCancel.SetCaption(st_.Text(117));

    txtID.SetMaxLength(d && d->LongIDs ? d->MaxIDLength : 8);
    description.txtDESC.SetMaxLength(d ? d->MaxDescriptionLength : 25);
    FillDomainLists(st_, d ? cc->domain : 0, description.cmbAG, description.cmbTYPE);
    // The window is opened again on the same controls: the entry boxes start empty, as a freshly
    // loaded window's, not with what was typed at an earlier opening (perhaps for another channel).
    description.txtDESC.SetText("");
    for (int n = 1; n <= 4; ++n) long_fields.txtFIELD(n).SetText("");
    long_fields.txtDepartment.SetText("");
    long_fields.txtTitle.SetText("");
    const bool wide = st_.conversations().FollowUp().Channel(channel) &&
                      st_.conversations().FollowUp().Channel(channel)->ChannelRecordWide;
    chk169.SetValue(wide ? 1 : 0);
    chk43.SetValue(wide ? 0 : 1);
    cmbTC.SetListIndex(c ? std::clamp(c->AddIDTimecodeMode, 0, 5) : 0);
    cmbTC.OnClick();

    // The toggles start from the station's setting; the channel's tables change only at OK.
    open_ended_ = g.AddIDOpenEnded;
    loop_ = false;
    cmbDUR.Clear();
    for (int n = 1; n <= 16; ++n)
        if (!g.DefaultDurations[static_cast<size_t>(n)].empty()) cmbDUR.AddItem(g.DefaultDurations[static_cast<size_t>(n)]);
    if (CharCount(memory_.LastDuration) != 11) memory_.LastDuration = "00:00:30;00";
    // The last duration shows even while open ended (greyed), so that switching open ended off
    // offers it and an OK keeps it for the next recording.
    timecodes_.Set(cmbDUR, memory_.LastDuration);
    timecodes_.Set(txtPreset, c ? std::string(c->AddIDPresetTimecode) : std::string(kEmptyTimecode));
    ShowToggles();

    const platform::Date today = st_.loop().clock().LocalNow().ToDate();
    if (g.AddIDKillDays != 0)
        lblED.SetCaption(KillDateText(today + std::chrono::days(g.AddIDKillDays)));
    else if (!Trim(memory_.LastKillDate).empty())
        lblED.SetCaption(memory_.LastKillDate);
    else
        lblED.SetCaption(KillDateText(OneMonthOn(today)));

    // The last ClipID8 is the server's code-page bytes; the box proposes from its text.
    const std::string previous = c ? (d && d->LongIDs ? c->AddIDNewID32 : ShownID8(c->AddIDNewID)) : std::string();
    txtID.SetText(ProposeNextId(previous, d ? d->MaxIDLength : 8));
    cmdOK.SetEnabled(!Trim(txtID.Text()).empty());
    memory_.FirmwareWaitTicks = 0;
    notice.picREC.SetVisible(false);
    // A notice that ran when the window last closed leaves no busy pointer on the new opening.
    SetMouseIcon(platform::kPicNone);
    SetMousePointer(platform::kPointerDefault);
    for (platform::Control* f : std::initializer_list<platform::Control*>{&txtID, &description.txtDESC}) ApplyEntryFont(settings, *f, false);
    ApplyEntryFonts(settings, description, long_fields);
    Layout(!(d && d->ExtendedIDs));
}

void frmAddID::ShowToggles() {
    imgOE.SetPicture(open_ended_ ? platform::kPicPillGreen : platform::kPicPillOff);
    imgLOOP.SetPicture(loop_ ? platform::kPicPillGreen : platform::kPicPillOff);
    cmbDUR.SetEnabled(!open_ended_);
}

void frmAddID::ToggleOpenEnded() {
    if (!open_ended_) {
        open_ended_ = true;
        loop_ = false;
        timecodes_.Set(cmbDUR, std::string(kEmptyTimecode));
    } else {
        open_ended_ = false;
        timecodes_.Set(cmbDUR, memory_.LastDuration);
    }
    ShowToggles();
}

void frmAddID::ToggleLoop() {
    if (!loop_) {
        loop_ = true;
        if (open_ended_) {
            open_ended_ = false;
            timecodes_.Set(cmbDUR, memory_.LastDuration);
        }
    } else {
        loop_ = false;
    }
    ShowToggles();
}

void frmAddID::Warn(const std::string& text) {
    platform::OwnBoxScope scope(*this, box_depth_);
    st_.services().MsgBox(platform::MessageBoxRequest{text, st_.Text(kTextWarning), platform::MsgButtons::OK,
                                                      platform::MsgIcon::Exclamation, 1});
}

void frmAddID::cmdOK_Click() {
    {
        platform::OwnBoxScope scope(*this, box_depth_);
        if (st_.privileges().CheckPrivilege(1) == kPrivilegeStop) return;
    }
    ServerLink& link = st_.link();
    IdConversations& conv = st_.conversations();
    const GeneralSettings& g = st_.settings().general;
    const LinkChannelConfig* cc = link.ChannelConfig(channel);
    const ChannelConversation* c = conv.Channel(channel);
    const ChannelLinkRecord* rec = st_.decoders().View(channel).record;
    if (!cc || !c) return;
    const int d_number = cc->domain;
    const ServerDomain* d = link.Domain(d_number);

    AddIdEntry entry;
    entry.id = txtID.Text();
    // An open-ended recording has no length: the greyed duration it shows is only the one offered
    // for the next fixed one, so neither the space nor the maximum is checked against it.
    entry.duration = open_ended_ ? std::string(kEmptyTimecode) : cmbDUR.Text();
    entry.remaining = rec ? rec->ChannelRecordTimeLeft.Text() : std::string();
    entry.loop = loop_;
    entry.open_ended = open_ended_;
    entry.max_record_hours = g.SVMaxRecordDuration;
    entry.standard = StandardOf(g.VideoStandardPal);
    const AddIdVerdict verdict = CheckAddId(entry);
    if (verdict.becomes_open_ended) ToggleOpenEnded();
    if (verdict.refusal != AddIdRefusal::None) {
        Warn(AddIdRefusalText(verdict.refusal, entry, [this](int n) { return st_.Text(n); }));
        return;
    }
    // A creation is still under way on the channel (this window's, the gang's, a digitizing
    // row's): a second one would overwrite the tables the first still reads.
    if (conv.CreationUnderWay(channel)) {
        Warn(CreationUnderWayText(cc->label, conv.RunningCreationId(channel, d && d->LongIDs)));
        return;
    }
    // The protect partner's ID, where it gets one: refused before anything goes when it would be
    // the main ID itself.
    const int p = cc->protect_server;
    const LinkChannelConfig* pc = p >= 1 && p != channel ? link.ChannelConfig(p) : nullptr;
    const bool protect_records = pc && (cc->protect_record == 1 || cc->protect_record == 3 || cc->protect_record == 5) &&
                                 link.CheckChannelCommand(p, CommandCheck::Record | CommandCheck::Limited | CommandCheck::Quiet);
    std::string protect_id;
    if (protect_records) {
        const ServerDomain* pd = link.Domain(pc->domain);
        // The partner's own creation (a gang member's, a digitizing row's, this window's on the
        // partner) still reads the partner's tables the set-up would write.
        if (conv.Channel(p) && conv.CreationUnderWay(p)) {
            Warn(CreationUnderWayText(pc->label, conv.RunningCreationId(p, pd && pd->LongIDs)));
            return;
        }
        const bool ext = pd && pd->LongIDs;
        protect_id = link.ProtectChannelID(d_number, pc->domain, ext ? WithoutTrailingBlanks(txtID.Text()) : txtID.Text());
        // 8-byte IDs in the server's code page, as StartCreation sends them.
        protect_id = ext ? CutToChars(WithoutTrailingBlanks(protect_id), 32) : PadShownID8(protect_id);
        const std::string main_id = d && d->LongIDs ? CutToChars(WithoutTrailingBlanks(txtID.Text()), 32) : PadShownID8(txtID.Text());
        if (pc->domain == d_number && protect_id == main_id) {
            const std::string shown = d && d->LongIDs ? CleanIDText(main_id) : ShownID8(main_id);
            Warn("The protect channel " + pc->label + " would record the same ID " + shown + ".  Please enter a shorter ID.");
            return;
        }
    }

    // An ID its server cannot store (a letter outside Western European ones, pasted into the box
    // on a single-byte domain) is refused before anything is stored: the link would send nothing,
    // and the channel would wait for the answer to a question its server never got.
    if (d && d->LongIDs && !LookupReachesServer(channel, CutToChars(WithoutTrailingBlanks(txtID.Text()), 32))) return;
    if (protect_records) {
        const ServerDomain* pd = link.Domain(pc->domain);
        if (pd && pd->LongIDs && !LookupReachesServer(p, protect_id)) return;
    }

    // A text the new clip's server cannot keep (a letter outside Western European ones in a field
    // its domain sends single-byte) is refused now, while the operator can put it right: the
    // attributes written once the recording is set up would leave it out.
    {
        const ClipAttributes texts = TypedClipTexts(description, &long_fields);
        std::string unkept = UnkeptTextOf(d, texts);
        if (unkept.empty() && protect_records) unkept = UnkeptTextOf(link.Domain(pc->domain), texts);
        if (!unkept.empty()) {
            Warn(unkept);
            return;
        }
    }

    StartCreation(channel, txtID.Text(), d_number);
    awaits_set_up_ = true;
    const std::string duration = open_ended_ ? std::string(kEmptyTimecode) : std::string(Trim(cmbDUR.Text()));
    const auto store = [&](int ch) {
        IdConversations::AddIdVariables t = conv.AddId(ch);
        t.description = std::string(Trim(description.txtDESC.Text()));
        t.agency = std::string(Trim(description.cmbAG.Text()));
        t.type = std::string(Trim(description.cmbTYPE.Text()));
        t.kill_date = std::string(Trim(lblED.Caption()));
        t.duration = duration;
        t.aspect169 = chk169.Value() != 0;
        t.timecode_mode = std::max(0, cmbTC.ListIndex());
        t.preset_timecode = std::string(Trim(txtPreset.Text()));
        // The window writes no start time code: one another creation left on the channel (a
        // digitizing row whose ID its server refused) must not go onto this clip.
        t.start_timecode.clear();
        for (int n = 1; n <= 4; ++n) t.user_fields[static_cast<size_t>(n)] = std::string(Trim(long_fields.txtFIELD(n).Text()));
        t.department = std::string(Trim(long_fields.txtDepartment.Text()));
        t.title = std::string(Trim(long_fields.txtTitle.Text()));
        t.open_ended = open_ended_;
        t.loop = loop_;
        t.by_add_id_window = true;
        t.by_gang_add = false;
        t.await_answer = true;
        conv.SetAddId(ch, t);
    };
    store(channel);
    link.SetRecordDuration(channel, duration);
    memory_.LastKillDate = c->AddIDKillDate;
    // The kill date confirmed here is the one a crash recording takes next (when no kill days
    // are set).
    conv.FollowUp().Settings.add_id_last_kill_date = c->AddIDKillDate;
    // An open-ended recording keeps the last fixed duration for the next one (a zero duration
    // would make every later recording open ended).
    if (!open_ended_) memory_.LastDuration = duration;
    conv.FollowUp().SetNewIdWide(channel, c->AddIDAspect169);
    if (protect_records) {
        const ChannelConversation* pcv = conv.Channel(p);
        if (pcv) {
            StartCreation(p, protect_id, -1);
            store(p);
            link.SetRecordDuration(p, duration);
            conv.FollowUp().SetNewIdWide(p, c->AddIDAspect169);
        }
    }
}

// True when the long ID's lookup goes to the channel's server; else the operator and the activity
// log are told, and false.
bool frmAddID::LookupReachesServer(int ch, const std::string& long_id) {
    const std::string text = LongIdNotStoredText(st_.link(), ch, long_id);
    if (text.empty()) return true;
    st_.WriteLog(text);
    Warn(text);
    return false;
}

// The first request of a creation: CF C4 with the long ID (after the Unicode block where the
// domain sends UTF-16), or C8 4A with the ClipID8. `id` is the ID as typed for the main channel,
// or the partner's ID already made (main_domain -1).
bool frmAddID::StartCreation(int ch, const std::string& id, int main_domain) {
    ServerLink& link = st_.link();
    IdConversations& conv = st_.conversations();
    const ChannelConversation* c = conv.Channel(ch);
    const ServerDomain* d = DomainOf(ch);
    if (!c) return false;
    IdConversations::AddIdVariables v = conv.AddId(ch);
    if (d && d->LongIDs) {
        v.new_id32 = CutToChars(WithoutTrailingBlanks(id), 32);
        conv.SetAddId(ch, v);
        if (d->Unicode) link.SendChannelCommand(ch, server_command::kUnicodeMode, 0, false);
        conv.AwaitCreationLookup(ch, kTagCreation, LongIdLookupBlock(c->AddIDNewID32));
        link.SendChannelCommand(ch, LongIdLookupBlock(c->AddIDNewID32), kTagCreation, false);
    } else {
        // The ClipID8 in the server's code page, one byte a letter, as its clip list names it.
        v.new_id = PadShownID8(id);
        conv.SetAddId(ch, v);
        st_.decoders().AwaitClipInfo({kClipInfoCreation, c->AddIDNewID});
        link.SendChannelCommand(ch, server_command::kClipInformation + c->AddIDNewID, kTagCreation, false);
    }
    (void)main_domain;
    return true;
}

void frmAddID::StartFirmwareNotice() {
    memory_.FirmwareWaitTicks = 0;
    timeFirm_.SetEnabled(true);
}

void frmAddID::StopFirmwareNotice() {
    timeFirm_.SetEnabled(false);
    memory_.FirmwareWaitTicks = 0;
    notice.picREC.SetVisible(false);
    SetMouseIcon(platform::kPicNone);
    SetMousePointer(platform::kPointerArrow);
}

void frmAddID::timeFirm_Timer() {
    notice.picREC.SetVisible(true);
    SetMousePointer(platform::kPointerArrowHourglass);
    ++memory_.FirmwareWaitTicks;
    if (memory_.FirmwareWaitTicks <= 100) {
        notice.proREC.SetValue(memory_.FirmwareWaitTicks);
        memory_.FirmwareWaitIcon = memory_.FirmwareWaitIcon % 8 + 1;
        SetMouseIcon(platform::DragPointerPicture(memory_.FirmwareWaitIcon));
    }
}

void frmAddID::cmdCancel_Click() { Close(); }

void frmAddID::Close() {
    timeFirm_.SetEnabled(false);
    if (Loaded()) Unload();
}

}  // namespace qvx
