#include "id_editors/sub_clip_window.h"

#include "core/dates.h"
#include "core/settings.h"
#include "core/users.h"
#include "id_editors/id_editor_rules.h"
#include "server_link/clip_attributes.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "text/code_page.h"
#include "text/text_cut.h"
#include "text/utf8.h"

namespace qvx {

namespace {

constexpr int kSubClipWidth = 6960;
constexpr int kSubClipTitle = 238;
constexpr int kSubClipWarning = 206;
constexpr int kTagSubClip = 6;

// A shown point as the sub clip's operand, as its caption reads as one: its fields when they show
// eleven characters, else blank.
Timecode ShownOperand(VideoStandard vs, const Timecode& shown) {
    return shown.TextLength() == 11 ? Timecode::FromFields(vs, shown.Fields()) : Timecode::Blank(vs);
}

}  // namespace

frmSubClip::frmSubClip(Station& station)
    : platform::Form(station.desktop(), "frmSubClip"),
      date(*this, lblED, station.Text(182), station.Text(117)),
      st_(station),
      timeRoad_(station.loop(), 250, false) {
    title.UseFocusTimer(station.loop());
    title.DressWindow(kSubClipWidth);
    Image9.SetBorderStyle(1);
    for (platform::Label* l : {&lblPAR, &lblED, &times.lblSOM, &times.lblEOM, &times.lblDUR}) l->SetBorderStyle(1);
    Layout(false);
    WireIdField(*this, txtID, &cmdOK);
    WireDescriptionField(*this, description.txtDESC);
    WireAgencyField(*this, description.cmbAG);
    WireTypeField(*this, description.cmbTYPE);
    // A press in a field activates the window, which stays open when it loses the activation.
    for (platform::Control* c : std::initializer_list<platform::Control*>{&txtID, &description.txtDESC, &lblPAR})
        c->OnMouseDown = [this](int, int, int, int) { Activate(); };
    for (int n = 1; n <= 4; ++n) {
        long_fields.txtFIELD(n).OnMouseDown = [this](int, int, int, int) { Activate(); };
        long_fields.lblLANGFIELD(n).OnMouseDown = [this](int, int, int, int) { Activate(); };
    }
    description.cmbAG.OnGotFocus = [this] { Activate(); };
    description.cmbTYPE.OnGotFocus = [this] { Activate(); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    title.imgEXIT.OnClick = [this] { cmdCancel_Click(); };
    timeRoad_.OnTimer = [this] { timeRoad_Timer(); };
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { ShowTitle(true); };
    OnDeactivate = [this] { ShowTitle(false); };
    OnUnload = [this](int&) { date.Close(); };
}

frmSubClip::~frmSubClip() = default;

const ServerDomain* frmSubClip::Domain() const {
    ServerLink& link = st_.link();
    const LinkChannelConfig* cc = link.ChannelConfig(channel_);
    return cc ? link.Domain(cc->domain) : nullptr;
}

IdFieldRules frmSubClip::FieldRules() const { return IdFieldRulesOf(Domain(), st_.settings().general.IDUpperCase); }

void frmSubClip::ShowTitle(bool active) {
    title.ShowActive(active);
    const LinkChannelConfig* cc = st_.link().ChannelConfig(channel_);
    const std::string caption = st_.Text(kSubClipTitle) + " (" + (cc ? cc->label : std::string()) + ")";
    title.lblFORM.SetCaption(caption);
    SetCaption(caption);
}

void frmSubClip::Layout(bool compact) {
    compact_ = compact;
    const int t = IdEditorTitle::kHeight;
    lblLANGID.Move(240, t + 105, 3120, 240);
    txtID.Move(240, t + 345, 3120, 315);
    lblLANGPAR.Move(3600, t + 105, 3120, 240);
    lblPAR.Move(3600, t + 345, 3120, 315);
    description.lblLANGDESC.Move(240, t + 705, 3000, 240);
    description.txtDESC.Move(240, t + 945, 6480, compact ? 315 : 555);
    const int ag = compact ? 1800 : t + 1575;
    description.PlaceAgencyType(ag, 2160, 2520, 1680);
    lblLANGED.Move(4320, ag, 2400, 240);
    lblED.Move(4320, ag + 240, 2400, 315);
    const int tm = compact ? 2460 : ag + 660;
    times.Place(tm);
    const int uf = tm + 660;
    long_fields.Place(uf, !compact);
    const int buttons = compact ? 3360 : uf + 1920;
    PlaceOkCancel(cmdOK, cmdCancel, buttons);
    Image9.Move(120, t + 60, kSubClipWidth - 240, compact ? 2715 : buttons - t - 120);
    const int height = compact ? 3930 : buttons + 570;
    SetClientSize(kSubClipWidth, height);
    date.Place(3180, ag + 570, height);
}

void frmSubClip::Form_Load() {
    IdConversations& conv = st_.conversations();
    const Settings& settings = st_.settings();
    const GeneralSettings& g = settings.general;
    TakeOpening();
    const ServerDomain* d = Domain();
    const bool long_ids = d && d->LongIDs;
    const std::pair<platform::Label*, int> captions[] = {
        {&lblLANGID, 236},  {&lblLANGPAR, 237}, {&description.lblLANGDESC, 208}, {&description.lblLANGAG, 209}, {&description.lblLANGTYPE, 210},
        {&lblLANGED, 212},  {&times.lblLANGSOM, 213}, {&times.lblLANGEOM, 214},  {&times.lblLANGDUR, 215},
    };
    for (const auto& [label, number] : captions) label->SetCaption(st_.Text(number));
    long_fields.lblLANGDEPARTMENT.SetCaption("Department");
    long_fields.lblLANGTITLE.SetCaption("Title");
    for (int n = 1; n <= 4; ++n) long_fields.lblLANGFIELD(n).SetCaption(g.UserFieldTitles[static_cast<size_t>(n)]);
    cmdOK.SetCaption(st_.Text(182));
    cmdCancel.SetCaption(st_.Text(117));
    description.cmbAG.SetText("");
    description.cmbTYPE.SetText("");
    description.txtDESC.SetText("");
    for (int n = 1; n <= 4; ++n) long_fields.txtFIELD(n).SetText("");
    long_fields.txtDepartment.SetText("");
    long_fields.txtTitle.SetText("");
    if (!Trim(conv.RememberedSubClipKillDate()).empty())
        lblED.SetCaption(conv.RememberedSubClipKillDate());
    else
        lblED.SetCaption(KillDateText(OneMonthOn(st_.loop().clock().LocalNow().ToDate())));
    const IdConversations::SubClipVariables last = conv.SubClip();
    txtID.SetText(ProposeNextId(long_ids ? last.id32 : last.id, d ? d->MaxIDLength : 8));
    cmdOK.SetEnabled(!Trim(txtID.Text()).empty());
    for (platform::Control* f : std::initializer_list<platform::Control*>{&txtID, &description.txtDESC, &lblPAR})
        ApplyEntryFont(settings, *f, false);
    ApplyEntryFonts(settings, description, long_fields);
}

void frmSubClip::FitToDomain() {
    const ServerDomain* d = Domain();
    const LinkChannelConfig* cc = st_.link().ChannelConfig(channel_);
    // An 8-byte domain takes eight characters: a longer ID typed for a channel of another domain
    // would otherwise go to the server cut, unseen, and ask about (and offer to replace) a clip
    // of that cut name.
    const int id_limit = d && d->LongIDs ? d->MaxIDLength : 8;
    const int description_limit = d ? d->MaxDescriptionLength : 25;
    txtID.SetMaxLength(id_limit);
    description.txtDESC.SetMaxLength(description_limit);
    if (static_cast<int>(CharCount(txtID.Text())) > id_limit) txtID.SetText(CutToChars(txtID.Text(), id_limit));
    if (static_cast<int>(CharCount(description.txtDESC.Text())) > description_limit)
        description.txtDESC.SetText(CutToChars(description.txtDESC.Text(), description_limit));
    const std::string agency = description.cmbAG.Text(), type = description.cmbTYPE.Text();
    FillDomainLists(st_, cc ? cc->domain : 0, description.cmbAG, description.cmbTYPE);
    description.cmbAG.SetText(agency);
    description.cmbTYPE.SetText(type);
    // The user fields, department and title are text attributes, which only the clips of domains
    // taking IDs of 33 characters or more carry.
    Layout(!(d && d->ExtendedIDs));
}

void frmSubClip::TakeOpening() {
    const IdConversations& conv = st_.conversations();
    const IdConversations::SubClipVariables opening = conv.SubClip();
    channel_ = opening.channel;
    parent_id_ = opening.parent_id;
    shown_som_ = opening.som;
    shown_eom_ = opening.eom;
    ShowTitle(true);
    const VideoStandard vs = StandardOf(st_.settings().general.VideoStandardPal);
    times.lblSOM.SetCaption(shown_som_.Text());
    times.lblEOM.SetCaption(shown_eom_.Text());
    times.lblDUR.SetCaption(CalcTimecode(vs, shown_eom_, shown_som_, TimecodeOp::Subtract).Text());
    const ServerDomain* d = Domain();
    const ChannelLinkRecord* rec = st_.decoders().View(channel_).record;
    // The parent's ClipID8 is the server's Windows-1252 bytes (the key the sub clip is made from).
    // A parent picked by another domain's long ID (the QC channel's) is shown by that name.
    const bool loaded_parent = rec && PadID8(rec->ChannelLoadedID) == PadID8(parent_id_);
    lblPAR.SetCaption(d && d->LongIDs ? (rec ? CleanIDText(rec->ChannelLoadedID32) : std::string())
                                      : (loaded_parent ? ShownLoadedID8(*rec) : ShownID8(parent_id_)));
    FitToDomain();
}

void frmSubClip::Warn(const std::string& text) {
    st_.services().MsgBox(platform::MessageBoxRequest{text, st_.Text(kSubClipWarning), platform::MsgButtons::OK,
                                                      platform::MsgIcon::Exclamation, 1});
}

void frmSubClip::cmdOK_Click() {
    if (st_.privileges().CheckPrivilege(1) == kPrivilegeStop) return;
    IdConversations& conv = st_.conversations();
    ServerLink& link = st_.link();
    const VideoStandard vs = StandardOf(st_.settings().general.VideoStandardPal);
    switch (CheckSubClip(vs, txtID.Text(), lblPAR.Caption(), times.lblSOM.Caption(), times.lblEOM.Caption(), times.lblDUR.Caption())) {
        case SubClipRefusal::EmptyId: Warn(st_.Text(231)); return;
        case SubClipRefusal::SameAsParent: Warn(st_.Text(241)); return;
        case SubClipRefusal::BadTimecode: Warn(st_.Text(239)); return;
        case SubClipRefusal::None: break;
    }
    const ServerDomain* d = Domain();
    const bool long_ids = d && d->LongIDs;
    const std::string name = long_ids ? CutToChars(WithoutTrailingBlanks(txtID.Text()), 32) : ShownID8(PadShownID8(txtID.Text()));
    // An ID the channel's server cannot store (a letter outside Western European ones, pasted
    // into the box on a single-byte domain) is refused before the road is taken: nothing would be
    // sent, and the road would be held for a creation its server never heard of.
    if (const std::string text = long_ids ? LongIdNotStoredText(link, channel_, name) : std::string(); !text.empty()) {
        st_.WriteLog(text);
        Warn(text);
        return;
    }
    // A text the sub clip's server cannot keep (a letter outside Western European ones in a field
    // its domain sends single-byte) is refused now, while the operator can put it right: the
    // attributes written with the new sub clip would leave it out.
    if (const std::string unkept = UnkeptTextOf(d, TypedClipTexts(description, compact_ ? nullptr : &long_fields));
        !unkept.empty()) {
        Warn(unkept);
        return;
    }
    // The road's variables belong to one creation at a time.
    SubClipRoad& road = conv.SubClipBusy();
    if (!road.Take(kSubClipWindowRequester, name)) {
        Warn(road.BusyText());
        return;
    }
    if (!road.AbandonedText().empty()) st_.WriteLog(road.AbandonedText());
    const int ch = channel_;
    // The sub-clip variables as this window sets them, handed to the conversation before the
    // first question goes out.
    IdConversations::SubClipVariables v = conv.SubClip();
    v.channel = channel_;
    v.parent_id = parent_id_;
    if (long_ids) v.id32 = name;
    else v.id = PadShownID8(txtID.Text());   // the server's code page, one byte a letter
    const auto trimmed = [](const std::string& s) { return std::string(Trim(s)); };
    v.description = trimmed(description.txtDESC.Text());
    v.agency = trimmed(description.cmbAG.Text());
    v.type = trimmed(description.cmbTYPE.Text());
    v.kill_date = trimmed(lblED.Caption());
    v.som = ShownOperand(vs, shown_som_);
    v.eom = ShownOperand(vs, shown_eom_);
    for (int n = 1; n <= 4; ++n) v.user_fields[static_cast<size_t>(n)] = compact_ ? std::string() : trimmed(long_fields.txtFIELD(n).Text());
    v.department = compact_ ? std::string() : trimmed(long_fields.txtDepartment.Text());
    v.title = compact_ ? std::string() : trimmed(long_fields.txtTitle.Text());
    v.restripe = false;
    conv.SetSubClip(v);
    if (long_ids) {
        if (d->Unicode) link.SendChannelCommand(ch, server_command::kUnicodeMode, 0, false);
        conv.AwaitCreationLookup(ch, kTagSubClip, LongIdLookupBlock(v.id32));
        link.SendChannelCommand(ch, LongIdLookupBlock(v.id32), kTagSubClip, false);
    } else {
        st_.decoders().AwaitClipInfo({kClipInfoSubClip, v.id});
        conv.AwaitSubClipCheck(ch, server_command::kClipInformation + v.id);
        link.SendChannelCommand(ch, server_command::kClipInformation + v.id, kTagSubClip, false);
    }
    waiting_ = true;
    timeRoad_.SetEnabled(true);
}

// The road has ended (the window stays open after a refusal) or has run past its bound.
void frmSubClip::timeRoad_Timer() {
    SubClipRoad& road = st_.conversations().SubClipBusy();
    if (!waiting_ || !road.Carries(kSubClipWindowRequester)) {
        waiting_ = false;
        timeRoad_.SetEnabled(false);
        return;
    }
    if (!road.Abandoned()) return;
    waiting_ = false;
    timeRoad_.SetEnabled(false);
    const std::string text = road.GivenUpText();
    st_.WriteLog(text);
    if (Loaded()) Warn(text);
}

bool frmSubClip::OwnsCreation() const {
    return Loaded() && st_.conversations().SubClipBusy().Carries(kSubClipWindowRequester);
}

void frmSubClip::cmdCancel_Click() { Close(); }

void frmSubClip::Close() {
    timeRoad_.SetEnabled(false);
    waiting_ = false;
    if (Loaded()) Unload();
}

}  // namespace qvx
