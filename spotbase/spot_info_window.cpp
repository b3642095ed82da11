#include "spotbase/spot_info_window.h"

#include <optional>

#include "core/text_utils.h"
#include "core/users.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_blocks.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "spotbase/spotbase_window.h"
#include "station/station.h"
#include "text/code_page.h"

namespace qvx {

namespace {

constexpr int kTextTitle = 217;
constexpr int kTextWarning = 206;
constexpr int kTextOk = 182;
constexpr int kTextCancel = 117;
constexpr int kTextEnterValidId = 231;
constexpr int kTextRenameFrom = 284;
constexpr int kTextRenameTo = 285;
constexpr int kTextProceed = 286;

std::string Trimmed(std::string_view text) { return std::string(Trim(text)); }

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A fixed field of the clip information block: Windows-1252 bytes, cut to the field. A text the
// code page cannot hold leaves the field as the server has it.
bool PutField(std::string& area, size_t pos1, std::string_view text, size_t width) {
    const std::optional<std::string> wire = Utf8ToWindows1252Exact(text);
    if (!wire) return false;
    area.replace(pos1 - 1, std::min(width, wire->size()), wire->substr(0, width));
    return true;
}

}  // namespace

frmSpotInfo::frmSpotInfo(Station& station)
    : platform::Form(station.desktop(), "frmSpotInfo"), st_(station), presenter_(station.conversations().Information(), *this) {
    SetBorderStyle(platform::BorderStyle::FixedDialog);
    SetMaxButton(false);
    SetMinButton(false);
    SetStartPosition(platform::StartPosition::CenterScreen);
    SetClientSize(6960, 7575);

    // The full layout of a long-ID domain; Form_Load compacts it for the others.
    lblLANGID.Move(240, 180, 3000, 240);
    txtID.Move(240, 420, 6480, 315);
    lblLANGDESC.Move(240, 840, 3000, 240);
    txtDESC.Move(240, 1080, 6480, 315);
    lblLANGAG.Move(240, 1500, 3000, 240);
    cmbAG.Move(240, 1740, 3120, 315);
    lblLANGTYPE.Move(3600, 1500, 3000, 240);
    cmbTYPE.Move(3600, 1740, 3120, 315);
    lblLANGRD.Move(240, 2160, 2000, 240);
    lblRD.Move(240, 2400, 2000, 285);
    lblLANGED.Move(2400, 2160, 2000, 240);
    lblED.Move(2400, 2400, 2000, 285);
    lblLANGSOM.Move(240, 2790, 2000, 240);
    lblSOM.Move(240, 3030, 2000, 285);
    lblLANGEOM.Move(2400, 2790, 2000, 240);
    lblEOM.Move(2400, 3030, 2000, 285);
    lblLANGDUR.Move(4560, 2790, 2000, 240);
    lblDUR.Move(4560, 3030, 2000, 285);
    lblLANGAT.Move(240, 3420, 3000, 240);
    lblAT.Move(240, 3660, 3120, 720);
    lblAT.SetWordWrap(true);
    lblLANGOWNER.Move(3600, 3420, 3000, 240);
    lblOWNER.Move(3600, 3660, 3120, 285);
    lblLANGDEPARTMENT.Move(240, 4440, 3000, 240);
    txtDepartment.Move(240, 4680, 3120, 315);
    lblLANGTITLE.Move(3600, 4440, 3000, 240);
    txtTitle.Move(3600, 4680, 3120, 315);
    for (int n = 1; n <= 4; ++n) {
        const int col = (n - 1) % 2, row = (n - 1) / 2;
        lblLANGFIELD(n).Move(240 + col * 3360, 5100 + row * 660, 3000, 240);
        txtFIELD(n).Move(240 + col * 3360, 5340 + row * 660, 3120, 315);
    }
    for (platform::Label* l : {&lblRD, &lblED, &lblSOM, &lblEOM, &lblDUR, &lblOWNER}) l->SetBorderStyle(1);
    lblAT.SetBorderStyle(1);
    cmdOK.Move(3600, 6960, 1500, 420);
    cmdCancel.Move(5220, 6960, 1500, 420);
    cmdOK.SetDefault(true);
    cmdCancel.SetCancel(true);
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
}

frmSpotInfo::~frmSpotInfo() = default;

const ServerDomain* frmSpotInfo::Domain() const {
    const LinkChannelConfig* cc = st_.link().ChannelConfig(st_.conversations().SpotInfoChannel);
    return cc ? st_.link().Domain(cc->domain) : nullptr;
}

void frmSpotInfo::Form_Load() {
    IdConversations& c = st_.conversations();
    const ServerDomain* d = Domain();
    const bool extended = d && d->ExtendedIDs;
    const bool long_ids = d && d->LongIDs;
    SetCaption(st_.Text(kTextTitle));
    const std::pair<platform::Label*, int> captions[] = {
        {&lblLANGID, 207},  {&lblLANGDESC, 208}, {&lblLANGAG, 209},  {&lblLANGTYPE, 210},
        {&lblLANGRD, 211},  {&lblLANGED, 212},   {&lblLANGSOM, 213}, {&lblLANGEOM, 214},
        {&lblLANGDUR, 215}, {&lblLANGAT, 216},   {&lblLANGOWNER, 706},
    };
    for (const auto& [label, number] : captions) label->SetCaption(st_.Text(number));
    lblLANGDEPARTMENT.SetCaption("Department");
    lblLANGTITLE.SetCaption("Title");
    for (int n = 1; n <= 4; ++n) lblLANGFIELD(n).SetCaption(st_.settings().general.UserFieldTitles[static_cast<size_t>(n)]);
    cmdOK.SetCaption(st_.Text(kTextOk));
    cmdCancel.SetCaption(st_.Text(kTextCancel));

    // The clip is read again from its server; the replies fill the fields as they come.
    for (platform::Label* l : {&lblRD, &lblED, &lblSOM, &lblEOM, &lblDUR, &lblAT, &lblOWNER}) l->SetCaption("");
    for (platform::TextBox* t : {&txtDESC, &txtDepartment, &txtTitle}) t->SetText("");
    for (int n = 1; n <= 4; ++n) txtFIELD(n).SetText("");
    cmbAG.SetText("");
    cmbTYPE.SetText("");
    c.SpotInfoDescription.clear();
    c.SpotInfoAgency.clear();
    c.SpotInfoType.clear();
    c.SpotInfoKillDate.clear();
    c.SpotInfoDepartment.clear();
    c.SpotInfoTitle.clear();
    c.SpotInfoARC.clear();
    for (std::string& f : c.SpotInfoUserFields) f.clear();
    c.SpotInfoPendingAttributes.clear();
    c.ReplyMessageText.clear();
    c.SpotInfoID = PadID8(c.SpotInfoID);
    presenter_.Start();
    if (ClipInfoSlot* slot = st_.decoders().ClipInfo(kClipInfoSpotInfo)) slot->ClipInfoRequestedID = c.SpotInfoID;
    st_.link().SendChannelCommand(c.SpotInfoChannel, id_block::kClipInformation + c.SpotInfoID, 2, false);

    if (extended) {
        txtID.SetText(WithoutTrailingBlanks(c.SpotInfoID32));
        txtID.SetEnabled(true);
        txtID.SetMaxLength(d->MaxIDLength);
    } else {
        txtID.SetText(CleanIDText(c.SpotInfoID));
        txtID.SetEnabled(false);
    }
    txtDESC.SetMaxLength(d ? d->MaxDescriptionLength : 25);

    // Without long IDs the clip has none of the text attributes: the compact layout.
    const bool full = long_ids;
    for (platform::Control* ctl : std::initializer_list<platform::Control*>{
             &lblLANGOWNER, &lblOWNER, &lblLANGDEPARTMENT, &txtDepartment, &lblLANGTITLE, &txtTitle})
        ctl->SetVisible(full);
    for (int n = 1; n <= 4; ++n) {
        lblLANGFIELD(n).SetVisible(full);
        txtFIELD(n).SetVisible(full);
    }
    const int button_top = full ? 6960 : 4560;
    cmdOK.Move(3600, button_top, 1500, 420);
    cmdCancel.Move(5220, button_top, 1500, 420);
    SetClientSize(6960, button_top + 600);
}

void frmSpotInfo::Form_Unload() { presenter_.Stop(); }

void frmSpotInfo::cmdOK_Click() {
    if (st_.privileges().CheckPrivilege(1) == kPrivilegeStop) return;
    IdConversations& c = st_.conversations();
    ServerLink& link = st_.link();
    const int ch = c.SpotInfoChannel;
    const ServerDomain* d = Domain();
    const bool extended = d && d->ExtendedIDs;
    const bool long_ids = d && d->LongIDs;
    const bool unicode = d && d->Unicode;

    // The fixed fields the operator changed (the kill date stays as the server has it).
    std::string area(59, '\0');
    int mask = 0;
    const auto changed = [](const std::string& now, const std::string& read) { return now != CleanIDText(read); };
    if (!long_ids) {
        if (changed(Trimmed(txtDESC.Text()), c.SpotInfoDescription) && PutField(area, 15, Trimmed(txtDESC.Text()), 25))
            mask += 16;
        if (changed(Trimmed(cmbAG.Text()), c.SpotInfoAgency) && PutField(area, 40, Trimmed(cmbAG.Text()), 15)) mask += 32;
    }
    if (changed(Trimmed(cmbTYPE.Text()), c.SpotInfoType) && PutField(area, 55, Trimmed(cmbTYPE.Text()), 5)) mask += 64;
    c.SpotInfoNewDescription = Trimmed(txtDESC.Text());
    c.SpotInfoNewAgency = Trimmed(cmbAG.Text());
    c.SpotInfoNewDepartment = Trimmed(txtDepartment.Text());
    c.SpotInfoNewTitle = Trimmed(txtTitle.Text());
    for (int n = 1; n <= 4; ++n) c.SpotInfoNewUserFields[static_cast<size_t>(n)] = Trimmed(txtFIELD(n).Text());
    c.SpotInfoPendingAttributes.clear();
    const std::string body = c.SpotInfoID + std::string(1, static_cast<char>(mask)) + area;

    const std::string old_id = WithoutTrailingBlanks(c.SpotInfoID32);
    const std::string new_id = WithoutTrailingBlanks(txtID.Text());
    if (extended && new_id != old_id) {
        const std::string title = st_.Text(kTextWarning);
        if (Trimmed(new_id).empty()) {
            st_.services().MsgBox(platform::MessageBoxRequest{st_.Text(kTextEnterValidId), title,
                                                              platform::MsgButtons::OK, platform::MsgIcon::Exclamation, 2});
            txtID.SetText(old_id);
            return;
        }
        const std::string question = st_.Text(kTextRenameFrom) + " " + old_id + " " + st_.Text(kTextRenameTo) + " " +
                                     new_id + ". " + st_.Text(kTextProceed);
        if (st_.services().MsgBox(platform::MessageBoxRequest{question, title, platform::MsgButtons::YesNo,
                                                              platform::MsgIcon::Exclamation, 2}) != platform::MsgAnswer::Yes) {
            txtID.SetText(old_id);
            return;
        }
        if (unicode) link.SendChannelCommand(ch, id_block::kUnicodeMode, 0, false);
        c.SpotInfoRenameID = CutToChars(new_id, 32);
        if (st_.settings().general.PellamMode) {
            link.SendChannelCommand(ch, id_block::kIdStatus + c.SpotInfoID, 8, false);
        } else {
            link.SendChannelCommand(ch, LongIdLookupBlock(c.SpotInfoRenameID), 2, false);
        }
        if (mask != 0) c.SpotInfoPendingAttributes = body;
        st_.WriteLog("Rename!  User renamed ID from " + old_id + " to " + new_id);
        return;   // the rename's end writes the rest and closes the window
    }
    if (mask != 0) link.SendChannelCommand(ch, std::string("\xCF\x44", 2) + body, 2, false);
    if (long_ids) {
        if (unicode) link.SendChannelCommand(ch, id_block::kUnicodeMode, 0, false);
        const std::pair<int, std::pair<const std::string*, std::string>> texts[] = {
            {12, {&c.SpotInfoNewDescription, c.SpotInfoDescription}},
            {13, {&c.SpotInfoNewAgency, c.SpotInfoAgency}},
            {8, {&c.SpotInfoNewDepartment, c.SpotInfoDepartment}},
            {9, {&c.SpotInfoNewTitle, c.SpotInfoTitle}},
            {14, {&c.SpotInfoNewUserFields[1], c.SpotInfoUserFields[1]}},
            {15, {&c.SpotInfoNewUserFields[2], c.SpotInfoUserFields[2]}},
            {16, {&c.SpotInfoNewUserFields[3], c.SpotInfoUserFields[3]}},
            {17, {&c.SpotInfoNewUserFields[4], c.SpotInfoUserFields[4]}},
        };
        for (const auto& [number, pair] : texts) {
            const std::string& text = *pair.first;
            // Only what the operator changed; a text cleared goes as an empty value. A text too
            // long for the one-byte count is left as the server has it.
            if (!changed(text, pair.second) || text.size() + 9 > 0xFF) continue;
            link.SendChannelCommand(ch, TextAttributeBlock(c.SpotInfoID, number, text), 0, false);
        }
    }
    // A channel that shows this clip reads its information again at its next loaded-ID reply.
    for (int slot = 1; slot <= 8; ++slot)
        if (ChannelLinkRecord* rec = link.Channel(link.WindowChannel[static_cast<size_t>(slot)]);
            rec && rec->ChannelLoadedID == c.SpotInfoID)
            rec->ChannelCachedID.clear();
    Close();
}

void frmSpotInfo::cmdCancel_Click() { Close(); }

void frmSpotInfo::Close() {
    if (Loaded()) Unload();
}

// --- The subsystem --------------------------------------------------------------------------------

IdInformationEditor::~IdInformationEditor() {
    if (st_) {
        if (SpotBase* sb = st_->FindSubsystem<SpotBase>()) sb->ShowSpotInfo = nullptr;
        st_->link().roles().Unregister<SpotInfoWindowClosing>(*this);
    }
}

void IdInformationEditor::Attach(Station& st) {
    st_ = &st;
    st.roles().Register<SpotInfoWindow>(*this);
    if (SpotBase* sb = st.FindSubsystem<SpotBase>()) sb->ShowSpotInfo = [this] { ShowSpotInfo(); };
    st.link().roles().Register<SpotInfoWindowClosing>(*this);
}

void IdInformationEditor::ShowSpotInfo() {
    if (!st_) return;
    if (!window_) window_ = std::make_unique<frmSpotInfo>(*st_);
    // A window already open reads the new clip: it loads afresh.
    if (window_->Loaded()) window_->Unload();
    window_->Show();
    window_->Activate();
}

}  // namespace qvx
