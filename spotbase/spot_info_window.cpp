#include "spotbase/spot_info_window.h"

#include <optional>

#include "core/text_utils.h"
#include "core/users.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_blocks.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_link.h"
#include "spotbase/spotbase_window.h"
#include "station/station.h"
#include "text/code_page.h"
#include "text/text_cut.h"
#include "text/utf8.h"
#include "vozavivav/clip_record.h"
#include "forms/forms_pictures.h"
#include "spotbase/afd_combo.h"

namespace qvx {

namespace {

constexpr int kSpotInfoWidth = 6960;
constexpr int kTextTitle = 217;
constexpr int kTextWarning = 206;
constexpr int kTextOk = 182;
constexpr int kTextCancel = 117;
constexpr int kTextEnterValidId = 231;
constexpr int kTextRenameFrom = 284;
constexpr int kTextRenameTo = 285;
constexpr int kTextProceed = 286;
constexpr int kTextDescription = 208;
constexpr int kTextAgency = 209;
constexpr int kTextType = 210;

std::string Trimmed(std::string_view text) { return std::string(Trim(text)); }

std::string WithoutTrailingBlanksOf(std::string text) {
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
    : platform::Form(station.desktop(), "frmSpotInfo"),
      date(*this, lblED, station.Text(kTextOk), station.Text(kTextCancel)),
      st_(station),
      presenter_(station.conversations().Information(), *this) {
    title.DressWindow(kSpotInfoWidth);
    Image9.SetBorderStyle(1);
    lblAT.SetWordWrap(true);
    for (platform::Label* l : {&lblRD, &lblED, &times.lblSOM, &times.lblEOM, &times.lblDUR, &lblOWNER, &lblAT}) l->SetBorderStyle(1);
    Layout(false);

    WireIdField(*this, txtID, nullptr);
    WireDescriptionField(*this, description.txtDESC);
    WireAgencyField(*this, description.cmbAG);
    WireTypeField(*this, description.cmbTYPE);
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    title.imgEXIT.OnClick = [this] { cmdCancel_Click(); };
    OnLoad = [this] { Form_Load(); };
    OnUnload = [this](int&) { Form_Unload(); };
    // Opened from a channel the first activation shows the server views' active picture; opened
    // from the catalogue, and on every later activation, the catalogue's.
    OnActivate = [this] {
        title.imgFORM.SetPicture(from_channel ? platform::kPicTitleActive : platform::kPicTitleSpotBaseActive);
        from_channel = false;
    };
    // Another station window became active: the window closes and sends nothing, unless one of
    // its own boxes took the activation.
    OnDeactivate = [this] {
        title.ShowActive(false);
        if (box_depth_ == 0) Close();
    };
}

frmSpotInfo::~frmSpotInfo() = default;

const ServerDomain* frmSpotInfo::Domain() const {
    const LinkChannelConfig* cc = st_.link().ChannelConfig(clip_.channel);
    return cc ? st_.link().Domain(cc->domain) : nullptr;
}

IdFieldRules frmSpotInfo::FieldRules() const { return IdFieldRulesOf(Domain(), st_.settings().general.IDUpperCase); }

void frmSpotInfo::Layout(bool compact) {
    compact_ = compact;
    const int t = IdEditorTitle::kHeight;
    lblLANGID.Move(240, t + 105, 3000, 240);
    txtID.Move(240, t + 345, 6480, 315);
    description.lblLANGDESC.Move(240, t + 705, 3000, 240);
    description.txtDESC.Move(240, t + 945, 6480, compact ? 315 : 555);
    const int ag = compact ? 1920 : t + 1575;
    description.PlaceAgencyType(ag, 2160, 2520, 1320);
    lblLANGRD.Move(3960, ag, 1320, 240);
    lblLANGED.Move(5400, ag, 1320, 240);
    lblRD.Move(3960, ag + 240, 1320, 315);
    lblED.Move(5400, ag + 240, 1320, 315);
    const int tm = compact ? 2550 : ag + 630;
    times.Place(tm);
    const int at = compact ? 3210 : tm + 660;
    lblLANGAT.Move(240, at, 3120, 240);
    // The compact frame ends at the label's row: the label stops short of it, so that its own
    // border shows.
    lblAT.Move(240, at + 240, compact ? 6480 : 3120, compact ? 720 : 780);
    lblLANGOWNER.Move(3600, at, 3120, 240);
    lblOWNER.Move(3600, at + 240, 3120, 315);
    lblLANGARC.Move(3600, at + 600, 1080, 240);
    cmbARC.Move(4680, at + 555, 2040, 315);
    const int uf = at + 1140;
    long_fields.Place(uf, !compact);
    const int buttons = compact ? 4470 : uf + 1920;
    PlaceOkCancel(cmdOK, cmdCancel, buttons);
    Image9.Move(120, t + 60, kSpotInfoWidth - 240, compact ? 3855 : buttons - t - 120);
    const int height = compact ? 5085 : buttons + 570;
    SetClientSize(kSpotInfoWidth, height);
    date.Place(3180, ag + 570, height);
    for (platform::Control* ctl : std::initializer_list<platform::Control*>{&lblLANGOWNER, &lblOWNER, &lblLANGARC, &cmbARC})
        ctl->SetVisible(!compact);
}

void frmSpotInfo::Form_Load() {
    IdConversations& c = st_.conversations();
    const Settings& settings = st_.settings();
    clip_ = c.TakeSpotInfo();
    const ServerDomain* d = Domain();
    // IDs longer than 8 characters can be renamed; the domains of 32-character IDs keep the
    // description, the agency and the extra fields as text attributes.
    const bool long_ids = d && d->LongIDs;
    const bool extra_fields = d && d->ExtendedIDs;
    SetCaption(st_.Text(kTextTitle));
    title.lblFORM.SetCaption(st_.Text(kTextTitle));
    const std::pair<platform::Label*, int> captions[] = {
        {&lblLANGID, 207},  {&description.lblLANGDESC, 208}, {&description.lblLANGAG, 209},  {&description.lblLANGTYPE, 210},
        {&lblLANGRD, 211},  {&lblLANGED, 212},   {&times.lblLANGSOM, 213}, {&times.lblLANGEOM, 214},
        {&times.lblLANGDUR, 215}, {&lblLANGAT, 216},   {&lblLANGOWNER, 706},
    };
    for (const auto& [label, number] : captions) label->SetCaption(st_.Text(number));
    long_fields.lblLANGDEPARTMENT.SetCaption("Department");
    long_fields.lblLANGTITLE.SetCaption("Title");
    lblLANGARC.SetCaption("Arc");
    for (int n = 1; n <= 4; ++n) long_fields.lblLANGFIELD(n).SetCaption(settings.general.UserFieldTitles[static_cast<size_t>(n)]);
    cmdOK.SetCaption(st_.Text(kTextOk));
    cmdCancel.SetCaption(st_.Text(kTextCancel));

    // The clip is read again from its server; the replies fill the fields as they come, and
    // nothing of the clip edited before stands in for a value not read yet.
    for (platform::Label* l : {&lblRD, &lblED, &times.lblSOM, &times.lblEOM, &times.lblDUR, &lblAT, &lblOWNER}) l->SetCaption("");
    for (platform::TextBox* t : {&description.txtDESC, &long_fields.txtDepartment, &long_fields.txtTitle}) t->SetText("");
    for (int n = 1; n <= 4; ++n) long_fields.txtFIELD(n).SetText("");
    description.cmbAG.SetText("");
    description.cmbTYPE.SetText("");
    cmbARC.Clear();
    presenter_.Start();
    st_.decoders().AwaitClipInfo({kClipInfoSpotInfo, clip_.id8, clip_.channel});
    st_.link().SendChannelCommand(clip_.channel, server_command::kClipInformation + clip_.id8, 2, false);

    if (long_ids) {
        txtID.SetText(WithoutTrailingBlanksOf(clip_.id32));
        txtID.SetEnabled(true);
        txtID.SetMaxLength(d->MaxIDLength);
    } else {
        // The ClipID8 is the server's Windows-1252 bytes; the box only shows it (no rename here).
        txtID.SetText(ShownID8(clip_.id8));
        txtID.SetEnabled(false);
    }
    description.txtDESC.SetMaxLength(d ? d->MaxDescriptionLength : 25);
    const LinkChannelConfig* cc = st_.link().ChannelConfig(clip_.channel);
    FillDomainLists(st_, cc ? cc->domain : 0, description.cmbAG, description.cmbTYPE);
    // A text attribute's count byte holds at most 255: the fields stop where their text fits.
    const int limit = TextAttributeLimit(d && d->Unicode);
    for (platform::TextBox* t : {&long_fields.txtDepartment, &long_fields.txtTitle}) t->SetMaxLength(limit);
    for (int n = 1; n <= 4; ++n) long_fields.txtFIELD(n).SetMaxLength(limit);
    for (platform::Control* f : std::initializer_list<platform::Control*>{&txtID, &description.txtDESC}) ApplyEntryFont(settings, *f, false);
    ApplyEntryFonts(settings, description, long_fields);
    Layout(!extra_fields);
}

void frmSpotInfo::FillAfd(bool four_three, std::string_view value) {
    cmbARC.Clear();
    FillAfdCombo(cmbARC, four_three, value);
}

void frmSpotInfo::Form_Unload() {
    // The answers still to come of the clip's chain reach nothing.
    st_.conversations().EndSpotInfo();
    presenter_.Stop();
    date.Close();
}

void frmSpotInfo::cmdOK_Click() {
    {
        platform::OwnBoxScope scope(*this, box_depth_);
        if (st_.privileges().CheckPrivilege(1) == kPrivilegeStop) return;
    }
    IdConversations& c = st_.conversations();
    ServerLink& link = st_.link();
    // The clip this window loaded; a box below may let an opener load another in it meanwhile.
    const IdConversations::SpotInfoRequest clip = clip_;
    const int ch = clip.channel;
    const ServerDomain* d = Domain();
    const bool long_ids = d && d->LongIDs;
    const bool extra_fields = d && d->ExtendedIDs;
    const bool unicode = d && d->Unicode;
    // What the clip's chain has read (it may still be reading while a box below is open).
    const IdConversations::SpotInfoAnswers& heard = c.SpotInfoAnswered();
    const bool block_read = (heard.read & 1u) != 0;
    const auto attribute_read = [&heard](int number) { return (heard.read & (1u << number)) != 0; };
    const std::string title_text = st_.Text(kTextWarning);
    const auto warn = [&](const std::string& text) {
        platform::OwnBoxScope scope(*this, box_depth_);
        st_.services().MsgBox(platform::MessageBoxRequest{text, title_text, platform::MsgButtons::OK,
                                                          platform::MsgIcon::Exclamation, 2});
    };

    // The fixed fields the operator changed, of a clip whose information has been read.
    std::string area(59, '\0');
    int mask = 0;
    const auto changed = [](const std::string& now, const std::string& read) { return CleanIDText(now) != CleanIDText(read); };
    const std::string kill_date = Trimmed(lblED.Caption());
    if (block_read && changed(kill_date, heard.kill_date)) {
        const std::optional<platform::Date> day = KillDateOf(kill_date);
        const std::string word = day ? PackServerDate(day->Year(), day->Month(), day->Day()) : std::string();
        if (word.size() != 2) {
            // The server keeps kill dates of 1900..2027 only: no date goes rather than 00 00.
            warn("The kill date " + kill_date + " cannot be kept by the server (years 1900 to 2027 only).");
            return;
        }
        area.replace(12, 2, word);
        mask += 8;
    }
    // Where the clip has no text attributes, its description and agency are fixed fields.
    // A fixed field keeps single-byte text: a text it cannot keep is refused with a word, and the
    // window stays open, rather than closing as if it had been saved.
    const auto put_fixed = [&](size_t pos1, const std::string& text, size_t width, int bit, int caption) {
        if (PutField(area, pos1, text, width)) {
            mask += bit;
            return true;
        }
        warn(st_.Text(caption) + " \"" + text + "\" has characters the server cannot keep in that field.");
        return false;
    };
    if (block_read && !extra_fields) {
        if (changed(Trimmed(description.txtDESC.Text()), heard.description) &&
            !put_fixed(15, Trimmed(description.txtDESC.Text()), 25, 16, kTextDescription))
            return;
        if (changed(Trimmed(description.cmbAG.Text()), heard.agency) &&
            !put_fixed(40, Trimmed(description.cmbAG.Text()), 15, 32, kTextAgency))
            return;
    }
    if (block_read && changed(Trimmed(description.cmbTYPE.Text()), heard.type) &&
        !put_fixed(55, Trimmed(description.cmbTYPE.Text()), 5, 64, kTextType))
        return;
    // What the operator left, as the rename's end or the writes below take it.
    IdConversations::SpotInfoRenameRequest edits;
    edits.channel = ch;
    edits.id8 = clip.id8;
    edits.id32 = clip.id32;
    edits.description = Trimmed(description.txtDESC.Text());
    edits.agency = Trimmed(description.cmbAG.Text());
    edits.department = Trimmed(long_fields.txtDepartment.Text());
    edits.title = Trimmed(long_fields.txtTitle.Text());
    for (int n = 1; n <= 4; ++n) edits.user_fields[static_cast<size_t>(n)] = Trimmed(long_fields.txtFIELD(n).Text());
    edits.read = heard.read;
    const std::string body = clip.id8 + std::string(1, static_cast<char>(mask)) + area;
    // The text attributes, with the fields that hold them.
    const GeneralSettings& g = st_.settings().general;
    struct TextAttribute {
        int number;
        const std::string* text;
        std::string read;
        std::string caption;
    };
    const TextAttribute texts[] = {
        {12, &edits.description, heard.description, st_.Text(kTextDescription)},
        {13, &edits.agency, heard.agency, st_.Text(kTextAgency)},
        {8, &edits.department, heard.department, "Department"},
        {9, &edits.title, heard.title, "Title"},
        {14, &edits.user_fields[1], heard.user_fields[1], g.UserFieldTitles[1]},
        {15, &edits.user_fields[2], heard.user_fields[2], g.UserFieldTitles[2]},
        {16, &edits.user_fields[3], heard.user_fields[3], g.UserFieldTitles[3]},
        {17, &edits.user_fields[4], heard.user_fields[4], g.UserFieldTitles[4]},
    };
    // Only what the operator changed of a value the server gave goes; a text cleared goes as an
    // empty value. A text too long for the one-byte count (as it goes on the wire: a character
    // beyond the basic plane takes two UTF-16 units) is left as the server has it.
    const auto goes = [&](const TextAttribute& a) {
        return extra_fields && attribute_read(a.number) && changed(*a.text, a.read) && TextAttributeFits(*a.text, unicode);
    };
    // A changed text its server cannot store (a letter outside Western European ones on a domain
    // without Unicode) is refused with a word and the window stays open, as for a fixed field:
    // the link would drop it alone, after the other changes, and the window would close as if it
    // were saved.
    for (const TextAttribute& a : texts) {
        if (!goes(a) || link.TakesBlock(ch, TextAttributeBlock(clip.id8, a.number, *a.text))) continue;
        warn(a.caption + " \"" + *a.text + "\" has characters the server cannot keep in that field.");
        return;
    }

    const std::string old_id = WithoutTrailingBlanksOf(clip.id32);
    const std::string new_id = WithoutTrailingBlanksOf(txtID.Text());
    if (long_ids && new_id != old_id) {
        // The old name goes back after a box only where the window still shows the clip it asked
        // about: an opener may have shown it on another clip meanwhile.
        const auto put_back_old_name = [&] {
            if (Loaded() && clip_.id8 == clip.id8 && clip_.channel == clip.channel) txtID.SetText(old_id);
        };
        if (Trimmed(new_id).empty()) {
            warn(st_.Text(kTextEnterValidId));
            put_back_old_name();
            return;
        }
        // The lookup of the name in use takes its first 32 characters; with Pellam the clip is
        // renamed to the whole name, which must fit the rename's one-byte count (a clip named
        // longer by its server, shortened by a letter here, may not): such a name is refused, never
        // cut short on its way to the server. The operator keeps it to shorten further.
        const bool pellam = st_.settings().general.PellamMode;
        edits.new_id = pellam ? new_id : CutToChars(new_id, 32);
        if (!RenameFits(edits.new_id, unicode)) {
            warn("The new ID " + new_id + " is too long for the server.  Please enter a shorter ID.");
            return;
        }
        // A name its server cannot store (a letter outside Western European ones, pasted into the
        // box on a single-byte domain) is refused before the question: the link would send none of
        // the rename, which would be logged as done and left running, holding up the next one.
        if (!link.TakesBlock(ch, RenameBlock(clip.id8, edits.new_id))) {
            const std::string text = TextNotStoredText(ch, edits.new_id, "ID");
            st_.WriteLog(text);
            warn(text);
            return;
        }
        const std::string question = st_.Text(kTextRenameFrom) + " " + old_id + " " + st_.Text(kTextRenameTo) + " " +
                                     new_id + ". " + st_.Text(kTextProceed);
        platform::MsgAnswer answer;
        {
            platform::OwnBoxScope scope(*this, box_depth_);
            answer = st_.services().MsgBox(platform::MessageBoxRequest{question, title_text, platform::MsgButtons::YesNo,
                                                                       platform::MsgIcon::Exclamation, 2});
        }
        if (answer != platform::MsgAnswer::Yes) {
            put_back_old_name();
            return;
        }
        if (mask != 0) edits.pending_fields = body;
        const IdConversations::SpotInfoRenameRequest running = c.Rename();
        if (!c.AskRename(edits)) {
            warn("The rename of " + WithoutTrailingBlanksOf(running.id32) + " to " + running.new_id +
                 " is still running.  Please try again when it is done.");
            return;
        }
        if (unicode) link.SendChannelCommand(ch, server_command::kUnicodeMode, 0, false);
        // Its answer carries the rename on only while this is the rename's step (its ticket).
        const std::string check = pellam ? server_command::kIdStatus + clip.id8 : LongIdLookupBlock(edits.new_id);
        const int check_tag = pellam ? 8 : 2;
        c.AwaitRenameAnswer(ch, check_tag, check);
        link.SendChannelCommand(ch, check, check_tag, false);
        st_.WriteLog("Rename!  User renamed ID from " + old_id + " to " + new_id);
        return;   // the rename's end writes the rest and closes the window
    }
    if (mask != 0) link.SendChannelCommand(ch, server_command::kClipFields + body, 2, false);
    if (extra_fields) {
        if (unicode) link.SendChannelCommand(ch, server_command::kUnicodeMode, 0, false);
        for (const TextAttribute& a : texts)
            if (goes(a)) link.SendChannelCommand(ch, TextAttributeBlock(clip.id8, a.number, *a.text), 0, false);
        // The AFD goes on every OK once the clip's value has been read and a choice is shown.
        if (attribute_read(19) && cmbARC.ListIndex() >= 0) {
            const int choice = cmbARC.ItemData(cmbARC.ListIndex());
            std::string value = BuildAfdCode(choice);
            if (choice == 10 && heard.arc.size() == 14 && heard.arc[0] == '\x01') value = heard.arc;
            if (value.size() == 14)
                link.SendChannelCommand(ch, server_command::kTextAttribute + server_command::kAfdAttributeCount + clip.id8 +
                                                server_command::kAfdAttributeNumber + value, 0, false);
        }
    }
    // Every channel panel that shows this clip reads its information again at its next
    // loaded-ID reply.
    for (int slot = 1; slot <= 12; ++slot) {
        const int shown = link.WindowChannel[static_cast<size_t>(slot)];
        if (const ChannelLinkRecord* rec = st_.decoders().View(shown).record; rec && rec->ChannelLoadedID == clip.id8)
            link.ForgetCachedID(shown);
    }
    Close();
}

void frmSpotInfo::cmdCancel_Click() { Close(); }

void frmSpotInfo::Close() {
    if (Loaded()) Unload();
}

// --- The subsystem --------------------------------------------------------------------------------

IdInformationEditor::~IdInformationEditor() {
    if (st_) {
        st_->roles().Unregister<SpotBaseSpotInfo>(*this);
        st_->link().roles().Unregister<SpotInfoWindowClosing>(*this);
        st_->link().roles().Unregister<AfdChoiceView>(*this);
    }
}

void IdInformationEditor::Attach(Station& st) {
    st_ = &st;
    st.roles().Register<SpotInfoWindow>(*this);
    st.roles().Register<SpotBaseSpotInfo>(*this);
    st.link().roles().Register<SpotInfoWindowClosing>(*this);
    st.link().roles().Register<AfdChoiceView>(*this);
}

void IdInformationEditor::ShowSpotInfo(bool from_channel) {
    if (!st_) return;
    if (!window_) window_ = std::make_unique<frmSpotInfo>(*st_);
    // A window already open reads the new clip: it loads afresh.
    if (window_->Loaded()) window_->Unload();
    // Each opening says where it came from: a channel opening the catalogue refused never
    // leaves its mark on the catalogue's next one.
    window_->from_channel = from_channel;
    window_->Show();
    window_->Activate();
}

}  // namespace qvx
