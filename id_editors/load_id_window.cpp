#include "id_editors/load_id_window.h"

#include "core/users.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "text/utf8.h"

namespace qvx {

namespace {

constexpr int kLoadIdWidth = 4320;
// On a domain of long IDs the box and the window grow by this much, so that a whole long ID
// (32 wide letters in the entry font) is seen while it is typed.
constexpr int kLongIdExtraWidth = 3000;
constexpr int kLoadIdHeight = 1935;
constexpr int kTextLoadId = 227;
constexpr int kTextEnterId = 228;
constexpr int kTextOk = 182;
constexpr int kTextCancel = 117;
constexpr int kLoadIdWarning = 206;
constexpr int kTextEnterValidId = 231;
constexpr int kLoadTag = 5;

}  // namespace

frmLoadID::frmLoadID(Station& station)
    : platform::Form(station.desktop(), "frmLoadID"), st_(station), timeAnswer_(station.loop(), 500, false) {
    Place(kLoadIdWidth);
    title.UseFocusTimer(station.loop());
    Image9.SetBorderStyle(1);
    lblLANGID.Move(180, IdEditorTitle::kHeight + 180, 1320, 255);
    cmdOK.SetEnabled(false);

    WireIdField(*this, txtID, &cmdOK);
    txtID.OnMouseDown = [this](int, int, int, int) { Activate(); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    title.imgEXIT.OnClick = [this] { cmdCancel_Click(); };
    timeAnswer_.OnTimer = [this] { timeAnswer_Timer(); };
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { Form_Activate(true); };
    OnDeactivate = [this] { Form_Activate(false); };
    OnUnload = [this](int&) {
        timeAnswer_.SetEnabled(false);
        asked_.clear();
    };
}

frmLoadID::~frmLoadID() = default;

const ServerDomain* frmLoadID::DomainOf(int ch) const {
    ServerLink& link = st_.link();
    const LinkChannelConfig* cc = link.ChannelConfig(ch);
    return cc ? link.Domain(cc->domain) : nullptr;
}

void frmLoadID::Place(int width) {
    title.DressWindow(width);
    SetClientSize(width, kLoadIdHeight);
    Image9.Move(60, IdEditorTitle::kHeight + 60, width - 120, 840);
    txtID.Move(1560, IdEditorTitle::kHeight + 135, width - 1740, 315);
    cmdOK.Move(width - 2880, kLoadIdHeight - 540, 1320, 390);
    cmdCancel.Move(width - 1440, kLoadIdHeight - 540, 1320, 390);
}

IdFieldRules frmLoadID::FieldRules() const { return IdFieldRulesOf(DomainOf(channel), st_.settings().general.IDUpperCase); }

void frmLoadID::Form_Load() {
    const ServerDomain* d = DomainOf(channel);
    Place(d && d->LongIDs ? kLoadIdWidth + kLongIdExtraWidth : kLoadIdWidth);
    Form_Activate(true);
    txtID.SetText("");
    lblLANGID.SetCaption(st_.Text(kTextEnterId));
    cmdOK.SetCaption(st_.Text(kTextOk));
    cmdCancel.SetCaption(st_.Text(kTextCancel));
    txtID.SetMaxLength(d && d->LongIDs ? d->MaxIDLength : 8);
    ApplyEntryFont(st_.settings(), txtID, false);
}

void frmLoadID::Form_Activate(bool active) {
    title.ShowActive(active);
    const LinkChannelConfig* cc = st_.link().ChannelConfig(channel);
    const std::string caption = st_.Text(kTextLoadId) + " (" + (cc ? cc->label : std::string()) + ")";
    title.lblFORM.SetCaption(caption);
    SetCaption(caption);
}

void frmLoadID::cmdOK_Click() {
    platform::OwnBoxScope scope(*this, box_depth_);
    if (st_.privileges().CheckPrivilege(1) == kPrivilegeStop) return;
    if (Trim(txtID.Text()).empty()) {
        st_.services().MsgBox(platform::MessageBoxRequest{st_.Text(kTextEnterValidId), st_.Text(kLoadIdWarning),
                                                          platform::MsgButtons::OK, platform::MsgIcon::Exclamation, 2});
        return;
    }
    ServerLink& link = st_.link();
    // An ID the channel's server cannot store (a letter outside Western European ones, pasted
    // into the box on a single-byte domain) is refused here: nothing would be sent, and the dialog
    // would tell later of an answer its server was never asked for.
    if (!LoadReachesServer(channel)) {
        const std::string text = TextNotStoredText(channel, txtID.Text(), "ID");
        st_.WriteLog(text);
        st_.services().MsgBox(platform::MessageBoxRequest{text, st_.Text(kLoadIdWarning), platform::MsgButtons::OK,
                                                          platform::MsgIcon::Exclamation, 2});
        return;
    }
    asked_.clear();
    SendLoad(channel);
    // The protect partner follows the channel's loads when its play protection is on; only its
    // key lock refuses it, without a word.
    if (const LinkChannelConfig* cc = link.ChannelConfig(channel)) {
        const int p = cc->protect_server;
        if (p >= 1 && p != channel && cc->protect_play >= 1 && link.ChannelConfig(p) &&
            link.CheckChannelCommand(p, CommandCheck::Play | CommandCheck::Limited | CommandCheck::Quiet))
            SendLoad(p);
    }
    asked_ms_ = st_.loop().clock().NowMs();
    timeAnswer_.SetEnabled(true);
}

// The long ID's lookup goes to the channel's server (an 8-byte ID always does).
bool frmLoadID::LoadReachesServer(int ch) const {
    const ServerDomain* d = DomainOf(ch);
    return !(d && d->LongIDs) || st_.link().TakesBlock(ch, LongIdLookupBlock(txtID.Text()));
}

void frmLoadID::SendLoad(int ch) {
    ServerLink& link = st_.link();
    const ChannelConversation* c = st_.conversations().Channel(ch);
    if (!c) return;
    const ServerDomain* d = DomainOf(ch);
    // A protect partner whose server cannot store the ID is told of and left out; the channel's
    // own load goes on.
    if (!LoadReachesServer(ch)) {
        link.RefuseText(ch, txtID.Text(), "ID");
        return;
    }
    if (d && d->LongIDs) {
        st_.conversations().AskLoad(ch, txtID.Text());
        if (d->Unicode) link.SendChannelCommand(ch, server_command::kUnicodeMode, 0, false);
        link.SendChannelCommand(ch, LongIdLookupBlock(c->LoadIDRequestedID), kLoadTag, false);
    } else {
        // The typed ID as the server keeps its 8-byte IDs: its letters in Windows-1252.
        st_.conversations().AskLoad(ch, PadShownID8(txtID.Text()));
        link.SendChannelCommand(ch, server_command::kIdExistence + c->LoadIDRequestedID, kLoadTag, false);
    }
    const std::string& id = c->LoadIDRequestedID;
    asked_.push_back({ch, id, d && d->LongIDs ? CleanIDText(id) : ShownID8(id)});
}

bool frmLoadID::AwaitsLoadOn(int ch, const std::string& id) const {
    if (!Loaded()) return false;
    for (const AskedLoad& a : asked_)
        if (a.channel == ch && a.id == id && !a.answered) return true;
    return false;
}

void frmLoadID::LoadIdLookedUp(int ch, const std::string& long_id, const std::string& id8) {
    for (AskedLoad& a : asked_) {
        if (a.channel != ch || a.id != long_id || a.answered) continue;
        a.id = id8;
        return;
    }
}

void frmLoadID::LoadWaitEnded(int ch, const std::string& id) {
    for (AskedLoad& a : asked_) {
        if (a.channel != ch || a.id != id || a.answered) continue;
        a.answered = true;
        return;
    }
}

const frmLoadID::AskedLoad* frmLoadID::OwnLoad() const {
    return !asked_.empty() && asked_.front().channel == channel ? &asked_.front() : nullptr;
}

// The answer to the load never came: the dialog says so rather than waiting without end. Only
// the answer to its own load ends the wait, not another asker's load answered on the channel.
void frmLoadID::timeAnswer_Timer() {
    const AskedLoad* own = OwnLoad();
    if (!Loaded() || !own || own->answered) {
        timeAnswer_.SetEnabled(false);
        return;
    }
    if (st_.loop().clock().NowMs() - asked_ms_ < kAnswerLimitMs) return;
    timeAnswer_.SetEnabled(false);
    const LinkChannelConfig* cc = st_.link().ChannelConfig(channel);
    const std::string text = "Load ID: the server of " + (cc ? cc->label : std::string()) +
                             " did not answer the load of " + own->asked_as + ".";
    st_.WriteLog(text);
    platform::OwnBoxScope scope(*this, box_depth_);
    st_.services().MsgBox(platform::MessageBoxRequest{text, st_.Text(kLoadIdWarning), platform::MsgButtons::OK,
                                                      platform::MsgIcon::Exclamation, 1});
}

void frmLoadID::cmdCancel_Click() { Close(); }

void frmLoadID::Close() {
    timeAnswer_.SetEnabled(false);
    if (Loaded()) Unload();
}

}  // namespace qvx
