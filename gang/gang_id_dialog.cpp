#include "gang/gang_id_dialog.h"

#include <algorithm>

#include "core/dates.h"
#include "core/string_table.h"
#include "core/timecode_settings.h"
#include "forms/forms_pictures.h"
#include "id_editors/id_editor_rules.h"
#include "id_editors/id_editors.h"
#include "gang/gang_control.h"
#include "gang/gang_window.h"
#include "panel_kit/panel_parts.h"
#include "text/text_cut.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_blocks.h"
#include "server_link/id_conversations.h"
#include "server_link/reply_follow_up.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"
#include "text/utf8.h"

namespace qvx {

namespace {

using platform::Rgb;

constexpr int kGA_TextTitle = 800;
constexpr int kGA_TextWarning = 206;
constexpr int kGA_TextDuplicate = 813;
constexpr int kGA_TextPreset = 804;
constexpr int kGA_TextRegen = 805;
constexpr int kGA_TextRegenFrom = 806;
constexpr int kGA_TagSetUp = 3;
constexpr int kGA_Width = 9840;
// The page tabs, and under them the "New ID(s)" heading and then the rows: the controls of a page
// are placed from the top of the whole page control, tab row included, and the tab row the front
// end draws for its captions (28 pixels) is taller than the design's, so the heading stands below
// a tab row of 30 pixels, and the last of 24 or 32 rows still ends on its page.
constexpr int kGA_TabRowHeight = 450;
constexpr int kGA_HeadTop = kGA_TabRowHeight + 30;
constexpr int kGA_HeadHeight = 255;
constexpr int kGA_RowTop = kGA_HeadTop + kGA_HeadHeight + 30;
constexpr int kGA_RowPitch = 315;
constexpr int kGA_DescriptionHigh = 630;   // the description box while domain 1 has extended IDs
constexpr int kGA_DescriptionLow = 315;
constexpr int kGA_Right = 4560;   // the metadata column
constexpr platform::Color kGA_Grey = Rgb(128, 128, 128);
constexpr int kGA_PictureOpenOn = 71;
constexpr int kGA_PictureOpenOff = 72;

std::string GangAddText(int number) { return std::string(StringTable::Station().Text(number)); }
int GangAddTabOf(int row) { return 2 - (row - 1) / kGangRowsPerTab; }

}  // namespace

// The field family of one row: its own domain's rules, Enter runs OK. The shared metadata
// (description, agency, type; row -1) takes the rules of domain 1.
class frmGangAdd::RowFields final : public IdFieldsOwner {
public:
    RowFields(frmGangAdd& dialog, int row) : dialog_(dialog), row_(row) {}
    IdFieldRules FieldRules() const override {
        const ServerDomain* d = row_ < 0 ? dialog_.st_.link().Domain(1) : dialog_.DomainOfChannel(row_);
        return IdFieldRulesOf(d, dialog_.st_.settings().general.IDUpperCase);
    }
    void RunOk() override { dialog_.cmdOK_Click(); }

private:
    frmGangAdd& dialog_;
    int row_;
};

std::string GangKeptId(std::string_view text, const ServerDomain* domain) {
    if (domain && domain->LongIDs) {
        const int longest = std::clamp(domain->MaxIDLength, 9, 32);
        return CutToChars(WithoutTrailingBlanks(std::string(text)), static_cast<size_t>(longest));
    }
    return ShownID8(PadShownID8(text));
}

std::vector<GangSourceItem> GangSourceItems(const GangState& gang, const std::array<std::string, kChannelCount>& labels) {
    std::vector<GangSourceItem> items{{GangAddText(kGA_TextPreset), kGangSourcePreset}, {GangAddText(kGA_TextRegen), kGangSourceRegen}};
    for (int c = 1; c <= kMaxChannel; ++c)
        if (gang.IsPlayer(c)) items.push_back({GangAddText(kGA_TextRegenFrom) + " " + labels[static_cast<size_t>(c)], c});
    return items;
}

frmGangAdd::frmGangAdd(Station& station, GangControl& gang)
    : platform::Form(station.desktop(), "frmGangAdd"),
      title(*this),
      date(*this, lblED, GangAddText(182), GangAddText(117)),
      timeFirm(station.loop(), kGangAddProgressMs, false),
      st_(station),
      gang_(gang),
      timecodes_(StandardOf(station.settings().general.VideoStandardPal)) {
    SetBorderStyle(platform::BorderStyle::None);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    SetStartPosition(platform::StartPosition::Manual);
    SetBackColor(panel_colour::kPanelBack);

    SSTab1.SetBackColor(panel_colour::kPanelBack);
    SSTab1.SetTabHeight(kGA_TabRowHeight);
    const char* const pages[3] = {"65-96", "33-64", "1-32"};
    for (int t = 0; t < 3; ++t) {
        SSTab1.SetTabCaption(t, pages[t]);
        Label1(t).SetContainer(SSTab1, t);
        StylePanelText(Label1(t), 8, panel_colour::kCaptionGrey, true, platform::Alignment::Left);
        Label1(t).SetCaption("New ID(s)");
        Label1(t).Move(1500, kGA_HeadTop, 2400, kGA_HeadHeight);
    }
    for (int n = 0; n <= kMaxChannel; ++n) {
        rows_.push_back(std::make_unique<RowFields>(*this, n));
        platform::Label& l = lblServer(n);
        platform::TextBox& t = txtID(n);
        StylePanelText(l, 8, panel_colour::kValueText, true, platform::Alignment::Left);
        if (n == 0) {
            // The fast-naming row stands above the pages.
            l.SetContainer(*this);
            t.SetContainer(*this);
            l.SetCaption("All");
            l.Move(240, 720, 1200, 255);
            t.Move(1500, 690, 2700, 315);
        } else {
            const int tab = GangAddTabOf(n), top = kGA_RowTop + ((n - 1) % kGangRowsPerTab) * kGA_RowPitch;
            l.SetContainer(SSTab1, tab);
            t.SetContainer(SSTab1, tab);
            l.Move(120, top + 30, 1320, 255);
            t.Move(1500, top, 2700, 300);
        }
        WireIdField(*rows_.back(), t, nullptr);
        t.OnChange = [this, n] { txtID_Change(n); };
    }
    StylePanelText(Label2, 8, panel_colour::kCaptionGrey, true, platform::Alignment::Left);
    Label2.SetCaption("Fast ID Naming");
    Label2.Move(240, 420, 3000, 255);

    // The shared metadata in the right column.
    const int x = kGA_Right, lw = 1440, fx = x + 1500, fw = 3600;
    StylePanelText(Label5, 9, platform::kWhite, true, platform::Alignment::Left);
    Label5.SetCaption("Other Meta Data");
    Label5.Move(x, 420, 4000, 255);
    int y = 720;
    const auto row = [&](platform::Label& caption, platform::Control& field, int height = 315) {
        StylePanelText(caption, 8, panel_colour::kCaptionGrey, true, platform::Alignment::Left);
        caption.Move(x, y + 30, lw, 255);
        field.Move(fx, y, fw, height);
        y += height + 90;
    };
    row(description.lblLANGDESC, description.txtDESC, kGA_DescriptionHigh);
    description.txtDESC.SetMultiLine(true);
    row(description.lblLANGAG, description.cmbAG);
    row(description.lblLANGTYPE, description.cmbTYPE);
    row(lblLANGED, lblED);
    lblED.SetBorderStyle(1);
    lblED.SetBackColor(platform::kWhite);
    StylePanelText(lblLANGOE, 8, panel_colour::kCaptionGrey, true, platform::Alignment::Left);
    lblLANGOE.SetCaption("Open Ended");
    lblLANGOE.Move(x, y + 30, lw, 255);
    imgOE.SetStretch(true);
    imgOE.Move(fx, y, 600, 315);
    imgOE.SetMousePointer(platform::kPointerHand);
    chkOE.Move(fx + 720, y, 1200, 315);
    chkOE.SetVisible(false);   // it only holds the state behind the picture
    y += 405;
    row(lblLANGDUR, cmbDur);
    row(lblLANGTC, cmbTC);
    row(lblLANGSOM, cmbSOM);
    row(lblLANGPR, cmbPR);
    const char* const som_captions[3] = {"Actual SOM", "-", "="};
    for (int i = 0; i <= 3; ++i) {
        StylePanelText(lblSOM(i), 8, i == 3 ? panel_colour::kTimecodeText : panel_colour::kCaptionGrey, true,
                       platform::Alignment::Left);
        if (i < 3) lblSOM(i).SetCaption(som_captions[i]);
    }
    lblSOM(0).Move(x, y + 30, lw, 255);
    lblSOM(3).Move(fx, y + 30, 1800, 255);
    lblSOM(1).SetVisible(false);
    lblSOM(2).SetVisible(false);
    y += 405;
    for (int i = 1; i <= 4; ++i) row(long_fields.lblLANGFIELD(i), long_fields.txtFIELD(i));
    long_fields.lblLANGDEPARTMENT.SetCaption("Department");
    row(long_fields.lblLANGDEPARTMENT, long_fields.txtDepartment);
    long_fields.lblLANGTITLE.SetCaption("Title");
    row(long_fields.lblLANGTITLE, long_fields.txtTitle);
    for (platform::ComboBox* c : {&cmbTC, &cmbDur, &cmbSOM, &cmbPR}) {
        c->SetBackColor(platform::kBlack);
        c->SetForeColor(platform::kWhite);
    }
    notice.proREC.SetMin(0);
    notice.proREC.SetMax(100);
    notice.proREC.Move(120, 360, 4200, 240);
    cmdOK.SetEnabled(false);

    shared_fields_ = std::make_unique<RowFields>(*this, -1);
    WireDescriptionField(*shared_fields_, description.txtDESC);
    WireAgencyField(*shared_fields_, description.cmbAG);
    WireTypeField(*shared_fields_, description.cmbTYPE);
    // Enter in the description runs OK as in an ID row; the agency and type fields do not.
    for (platform::ComboBox* c : {&cmbDur, &cmbSOM, &cmbPR}) timecodes_.Wire(*c);
    for (platform::ComboBox* c : {&cmbSOM, &cmbPR}) {
        const auto previous = c->OnChange;
        c->OnChange = [this, previous] {
            if (previous) previous();
            UpdateActualSom();
        };
        c->OnClick = [this] { UpdateActualSom(); };
    }
    cmbTC.OnClick = [this] { cmbTC_Click(); };
    chkOE.OnClick = [this] { ApplyOpenEnded(); };
    imgOE.OnClick = [this] { imgOE_Click(); };
    lblLANGOE.OnClick = [this] { imgOE_Click(); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
    title.imgEXIT.OnClick = [this] { Close(); };
    timeFirm.OnTimer = [this] { timeFirm_Timer(); };
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { title.ShowActive(true); };
    OnDeactivate = [this] {
        title.ShowActive(false);
        // Another window of the station became active: the dialog closes, keeping what was typed.
        if (box_depth_ == 0) Close();
    };
    OnUnload = [this](int&) { Form_Unload(); };
}

frmGangAdd::~frmGangAdd() = default;

// --- Domains and the shared memory -----------------------------------------------------------------

int frmGangAdd::DomainNumber(int channel) const {
    const auto& d = st_.settings().channels.ChannelDomain;
    return channel >= 0 && channel < static_cast<int>(d.size()) ? d[static_cast<size_t>(channel)] : 1;
}

const ServerDomain* frmGangAdd::DomainOfChannel(int channel) const { return st_.link().Domain(DomainNumber(channel)); }

int frmGangAdd::MaxIdLength(int channel) const {
    const ServerDomain* d = DomainOfChannel(channel);
    return d && d->LongIDs ? std::max(8, d->MaxIDLength) : 8;
}

AddIdMemory* frmGangAdd::memory() {
    AddIdMemoryHolder* editors = st_.roles().Find<AddIdMemoryHolder>();
    return editors ? &editors->SharedAddIdMemory() : nullptr;
}

std::string frmGangAdd::LastDuration() {
    AddIdMemory* m = memory();
    return m ? m->LastDuration : std::string();
}

std::string frmGangAdd::RecordedDuration() const {
    const std::string typed(Trim(cmbDur.Text()));
    const VideoStandard vs = StandardOf(st_.settings().general.VideoStandardPal);
    if (OpenEnded() || Timecode::FromTextFields(vs, typed).Frames() == 0) return std::string(kEmptyTimecode);
    return typed;
}

std::string frmGangAdd::LastKillDate() {
    AddIdMemory* m = memory();
    return m ? m->LastKillDate : std::string();
}

// --- Opening ---------------------------------------------------------------------------------------

void frmGangAdd::Form_Load() {
    GangState& g = gang_.state();
    const Settings& settings = st_.settings();
    const GeneralSettings& gs = settings.general;
    // The time-code fields take the frames of the station's standard as it is now: the general
    // settings may have switched it since the dialog was built.
    timecodes_.SetStandard(StandardOf(gs.VideoStandardPal));
    SSTab1.SetTab(2);
    g.GangAddOpen = true;
    st_.conversations().GangAddWindowShown(true);
    completed_ = false;
    Layout();
    title.lblFORM.SetCaption(GangAddText(kGA_TextTitle));
    description.lblLANGDESC.SetCaption(GangAddText(208));
    description.lblLANGAG.SetCaption(GangAddText(209));
    description.lblLANGTYPE.SetCaption(GangAddText(210));
    lblLANGED.SetCaption(GangAddText(212));
    lblLANGTC.SetCaption(GangAddText(801));
    lblLANGSOM.SetCaption(GangAddText(802));
    lblLANGPR.SetCaption(GangAddText(803));
    lblLANGDUR.SetCaption(GangAddText(215));
    notice.lblREC.SetCaption(GangAddText(280));
    cmdOK.SetCaption(GangAddText(182));
    cmdCancel.SetCaption(GangAddText(117));
    const auto& labels = settings.channels.ChannelLabel;
    for (int n = 1; n <= kMaxChannel; ++n) {
        lblServer(n).SetCaption(labels[static_cast<size_t>(n)]);
        const bool member = g.IsRecorder(n);
        lblServer(n).SetEnabled(member);
        txtID(n).SetEnabled(member);
        txtID(n).SetMaxLength(MaxIdLength(n));
    }
    for (int i = 1; i <= 4; ++i) long_fields.lblLANGFIELD(i).SetCaption(gs.UserFieldTitles[static_cast<size_t>(i)]);
    // The description fits every member's domain: the smallest limit among them, 0 (not yet
    // reported) lifting it.
    int limit = 120;
    for (int n = 1; n <= kMaxChannel; ++n)
        if (const ServerDomain* d = DomainOfChannel(n))
            if (d->MaxDescriptionLength < limit) limit = d->MaxDescriptionLength;
    description.txtDESC.SetMaxLength(std::max(0, limit));
    description.txtDESC.SetText(g.GangLastDescription);
    FillDomainLists(st_, 1, description.cmbAG, description.cmbTYPE);
    description.cmbAG.SetText(g.GangLastAgency);
    description.cmbTYPE.SetText(g.GangLastType);
    // The duration lists first: filling a list empties its text.
    for (platform::ComboBox* c : {&cmbSOM, &cmbDur, &cmbPR}) {
        c->Clear();
        for (int n = 1; n <= 16; ++n) c->AddItem(gs.DefaultDurations[static_cast<size_t>(n)]);
    }
    chkOE.SetValue(1);
    ApplyOpenEnded();
    sources_ = GangSourceItems(g, labels);
    cmbTC.Clear();
    for (const GangSourceItem& s : sources_) cmbTC.AddItem(s.text);
    cmbTC.SetListIndex(g.GangLastTCIndex >= 0 && g.GangLastTCIndex < static_cast<int>(sources_.size()) ? g.GangLastTCIndex : 0);
    cmbTC_Click();
    if (AddIdMemory* m = memory(); m && CharCount(m->LastDuration) != 11) m->LastDuration = "00:00:30;00";
    // Open ended is on at every opening; the duration field shows the last duration greyed, which
    // switching open ended off offers and an open-ended OK leaves as it is.
    timecodes_.Set(cmbDur, LastDuration().empty() ? "00:00:30;00" : LastDuration());
    const platform::Date today = st_.loop().clock().LocalNow().ToDate();
    if (gs.AddIDKillDays != 0) lblED.SetCaption(KillDateText(today + std::chrono::days(gs.AddIDKillDays)));
    else if (!Trim(LastKillDate()).empty()) lblED.SetCaption(LastKillDate());
    else lblED.SetCaption(KillDateText(OneMonthOn(today)));

    // The fast-naming row starts empty at every opening, as a freshly loaded dialog's; emptied
    // before the rows are filled, since its change writes into every recorder row.
    txtID(0).SetText("");
    // The rows: what was typed when the dialog last closed without creating, else the proposals.
    const auto proposals = ProposeGangIds(g, [this](int c) { return MaxIdLength(c); });
    for (int n = 1; n <= kMaxChannel; ++n) {
        const size_t i = static_cast<size_t>(n);
        txtID(n).SetText(g.IsRecorder(n) ? (g.GangDraftKept ? g.GangDraftIDs[i] : proposals[i]) : std::string());
    }
    txtID_Change(1);
    ApplyEntryFont(settings, description.txtDESC, false);
    for (int n = 1; n <= kMaxChannel; ++n) ApplyEntryFont(settings, txtID(n), false);
    ApplyEntryFonts(settings, description, long_fields);
    const ServerDomain* d1 = st_.link().Domain(1);
    const bool extended = d1 && d1->ExtendedIDs;
    // Without extended IDs the description takes one line (a box of one line, without the
    // scroll arrows of two); every opening sizes it afresh, as domain 1 may have changed since.
    description.txtDESC.SetMultiLine(extended);
    description.txtDESC.SetHeight(extended ? kGA_DescriptionHigh : kGA_DescriptionLow);
    for (platform::Control* c : std::initializer_list<platform::Control*>{&long_fields.lblLANGDEPARTMENT, &long_fields.txtDepartment, &long_fields.lblLANGTITLE, &long_fields.txtTitle})
        c->SetVisible(extended);
    for (int i = 1; i <= 4; ++i) {
        long_fields.lblLANGFIELD(i).SetVisible(extended);
        long_fields.txtFIELD(i).SetVisible(extended);
        long_fields.txtFIELD(i).SetText(extended ? std::string() : g.GangLastUserFields[static_cast<size_t>(i)]);
    }
    long_fields.txtDepartment.SetText("");
    long_fields.txtTitle.SetText("");
    progress_ = 0;
    icon_frame_ = 0;
    notice.picREC.SetVisible(false);
    SetMouseIcon(platform::kPicNone);
    SetMousePointer(platform::kPointerDefault);
}

void frmGangAdd::Layout() {
    const int rows = st_.settings().general.GangChannels;
    rows_shown_ = rows == 16 ? 16 : rows == 24 ? 24 : kMaxChannel;
    const bool one_page = rows_shown_ < kMaxChannel;
    const int height = one_page ? 9510 : 12300;
    const int page_height = one_page ? 8385 : 11025;
    const int rec_top = one_page ? 8850 : 11520;
    const int button_top = one_page ? 8910 : 11580;
    // Every opening lays the pages out afresh from the designed three: an earlier opening under
    // 16 or 24 rows hid two of them, and the setting may have changed since.
    const char* const pages[3] = {"65-96", "33-64", "1-32"};
    for (int t = 0; t <= 2; ++t) {
        const bool shown = !one_page || t == 2;
        SSTab1.SetTabCaption(t, !shown ? "" : t < 2 ? pages[t] : rows_shown_ == 16 ? "1-16" : rows_shown_ == 24 ? "1-24" : pages[t]);
        SSTab1.SetTabEnabled(t, shown);
        SSTab1.SetTabVisible(t, shown);
    }
    for (int n = 1; n <= kMaxChannel; ++n) {
        lblServer(n).SetVisible(n <= rows_shown_);
        txtID(n).SetVisible(n <= rows_shown_);
    }
    PlaceOverMainWindow(kGA_Width, height);
    title.Layout(kGA_Width);
    SSTab1.Move(120, 1080, 4320, page_height);
    notice.picREC.Move(kGA_Right, rec_top - 600, 4500, 660);
    cmdOK.Move(kGA_Width - 2640, button_top, 1200, 375);
    cmdCancel.Move(kGA_Width - 1320, button_top, 1200, 375);
    date.Place(kGA_Right + 1500, 2400, height);
}

// Centred on the station's main window, as the station's other dialogs open, and kept on the
// screen: at the screen's corner it covered the main window's menu bar.
void frmGangAdd::PlaceOverMainWindow(int width, int height) {
    const platform::Desktop& d = desktop();
    const platform::Form* main = d.MdiParent();
    int left = (d.ScreenWidth() - width) / 2, top = (d.ScreenHeight() - height) / 2;
    if (main && main != this && main->Visible()) {
        left = main->Left() + (main->Width() - width) / 2;
        top = main->Top() + (main->Height() - height) / 2;
    }
    left = std::clamp(left, 0, std::max(0, d.ScreenWidth() - width));
    top = std::clamp(top, 0, std::max(0, d.ScreenHeight() - height));
    Move(left, top, width, height);
}

void frmGangAdd::Form_Unload() {
    GangState& g = gang_.state();
    g.GangAddOpen = false;
    st_.conversations().GangAddWindowShown(false);
    timeFirm.SetEnabled(false);
    // A month panel left open goes with the dialog: the next opening shows the fields.
    date.Close();
    if (!completed_) {
        // Closed before its IDs were created: what was typed comes back at the next opening.
        for (int n = 1; n <= kMaxChannel; ++n) g.GangDraftIDs[static_cast<size_t>(n)] = txtID(n).Text();
        g.GangDraftKept = true;
    }
}

// --- Rows and fields -------------------------------------------------------------------------------

void frmGangAdd::txtID_Change(int row) {
    const GangState& g = gang_.state();
    if (row == 0) {
        const std::string base = txtID(0).Text();
        const bool blank = Trim(base).empty();
        for (int c = 1; c <= kMaxChannel; ++c)
            if (g.IsRecorder(c)) txtID(c).SetText(blank ? base : base + "-" + std::to_string(c));
    }
    bool all = true;
    for (int c = 1; c <= kMaxChannel && all; ++c)
        if (g.IsRecorder(c) && Trim(txtID(c).Text()).empty()) all = false;
    cmdOK.SetEnabled(all);
}

Timecode frmGangAdd::ActualSom() const {
    const VideoStandard vs = StandardOf(st_.settings().general.VideoStandardPal);
    return CalcTimecode(vs, TimecodeOperand(vs, cmbSOM.Text()), TimecodeOperand(vs, cmbPR.Text()), TimecodeOp::Subtract);
}

void frmGangAdd::UpdateActualSom() { lblSOM(3).SetCaption(ActualSom().Text()); }

void frmGangAdd::cmbTC_Click() {
    GangState& g = gang_.state();
    const bool preset = cmbTC.ListIndex() <= 0;
    for (platform::Control* c : std::initializer_list<platform::Control*>{&lblLANGSOM, &lblLANGPR, &lblSOM(0), &lblSOM(1),
                                                                          &lblSOM(2), &lblSOM(3), &cmbSOM, &cmbPR})
        c->SetEnabled(preset);
    cmbSOM.SetBackColor(preset ? platform::kBlack : kGA_Grey);
    cmbPR.SetBackColor(preset ? platform::kBlack : kGA_Grey);
    if (!preset) return;
    const VideoStandard vs = StandardOf(st_.settings().general.VideoStandardPal);
    if (g.GangLastSOM.TextLength() != 11) g.GangLastSOM = Timecode();
    // The pre-roll of the last set-up, else the station's Gang_Preroll.
    if (g.GangLastPreroll.TextLength() != 11) g.GangLastPreroll = GangPrerollOf(st_.settings().general, vs);
    const std::string preroll = g.GangLastPreroll.Text();
    timecodes_.Set(cmbSOM, g.GangLastSOM.Text());
    timecodes_.Set(cmbPR, preroll);
    UpdateActualSom();
}

void frmGangAdd::imgOE_Click() {
    chkOE.SetValue(chkOE.Value() == 0 ? 1 : 0);
    ApplyOpenEnded();
}

void frmGangAdd::ApplyOpenEnded() {
    const bool on = OpenEnded();
    imgOE.SetPicture(on ? platform::kPicPillGreen : platform::kPicPillOff);
    imgOE.SetTag(std::to_string(on ? kGA_PictureOpenOn : kGA_PictureOpenOff));
    if (on) {
        timecodes_.Set(cmbDur, std::string(kEmptyTimecode));
        cmbDur.SetEnabled(false);
    } else {
        const std::string last = LastDuration();
        timecodes_.Set(cmbDur, CharCount(last) == 11 ? last : std::string("00:00:30;00"));
        cmbDur.SetEnabled(true);
    }
}

// --- OK ------------------------------------------------------------------------------------------------

void frmGangAdd::Warn(const std::string& text) {
    platform::OwnBoxScope scope(*this, box_depth_);
    st_.services().MsgBox(platform::MessageBoxRequest{text, GangAddText(kGA_TextWarning), platform::MsgButtons::OK,
                                                      platform::MsgIcon::Exclamation, 1});
}

bool frmGangAdd::CheckMembers() {
    const GangState& g = gang_.state();
    const GeneralSettings& gs = st_.settings().general;
    ServerLink& link = st_.link();
    const auto under_way = [&](int c) {
        if (!st_.conversations().CreationUnderWay(c)) return false;
        const ServerDomain* d = DomainOfChannel(c);
        Warn(CreationUnderWayText(st_.settings().channels.ChannelLabel[static_cast<size_t>(c)],
                                  st_.conversations().RunningCreationId(c, d && d->LongIDs)));
        return true;
    };
    for (int e = 1; e <= kMaxChannel; ++e) {
        if (!g.IsRecorder(e)) continue;
        // A creation still under way on the member reads the channel's tables the set-up writes.
        if (under_way(e)) return false;
        AddIdEntry entry;
        entry.id = txtID(e).Text();
        entry.duration = RecordedDuration();
        const ChannelView v = st_.decoders().View(e);
        entry.remaining = v.Valid() ? v.record->ChannelRecordTimeLeft.Text() : std::string();
        entry.open_ended = entry.duration == kEmptyTimecode;
        entry.max_record_hours = gs.SVMaxRecordDuration;
        entry.standard = StandardOf(gs.VideoStandardPal);
        const AddIdVerdict verdict = CheckAddId(entry);
        if (verdict.refusal != AddIdRefusal::None) {
            Warn(AddIdRefusalText(verdict.refusal, entry, [](int n) { return GangAddText(n); }));
            return false;
        }
        // A protect partner in the member's own domain records the ID with the protect suffix;
        // where the domain's ID length cuts the suffix off again, both would record one ID.
        const int p = st_.settings().channels.ChannelProtectServer[static_cast<size_t>(e)];
        const int mode = st_.settings().channels.ChannelProtectRecord[static_cast<size_t>(e)];
        if (p < 1 || p > kMaxChannel || p == e || !(mode == 1 || mode == 3 || mode == 5)) continue;
        if (!link.CheckChannelCommand(p, CommandCheck::Record | CommandCheck::Limited | CommandCheck::Quiet | CommandCheck::EndsRecording)) continue;
        if (under_way(p)) return false;
        if (DomainNumber(p) != DomainNumber(e)) continue;
        const ServerDomain* d = DomainOfChannel(e);
        const bool ext = d && d->LongIDs;
        const std::string typed = ext ? WithoutTrailingBlanks(txtID(e).Text()) : txtID(e).Text();
        const std::string mine = ext ? CutToChars(typed, 32) : PadShownID8(typed);
        std::string theirs = link.ProtectChannelID(DomainNumber(e), DomainNumber(p), typed);
        theirs = ext ? CutToChars(WithoutTrailingBlanks(theirs), 32) : PadShownID8(theirs);
        if (theirs == mine) {
            Warn("The protect channel " + st_.settings().channels.ChannelLabel[static_cast<size_t>(p)] +
                 " would record the same ID " + (ext ? CleanIDText(mine) : ShownID8(mine)) + ".  Please enter a shorter ID.");
            return false;
        }
    }
    return true;
}

void frmGangAdd::cmdOK_Click() {
    {
        // The privilege box is the dialog's own: it closes nothing.
        platform::OwnBoxScope scope(*this, box_depth_);
        if (!st_.privileges().MayProceed(1)) return;
    }
    GangState& g = gang_.state();
    // Duplicates: two rows alike as typed (trimmed), or two rows of one domain alike once cut to
    // what their servers keep. A fast-naming base too long for the domain leaves every row the
    // same ID after the cut, and two recorders would record into one clip.
    std::array<std::string, kChannelCount> typed, kept;
    for (int i = 1; i <= kMaxChannel; ++i) {
        typed[static_cast<size_t>(i)] = std::string(Trim(txtID(i).Text()));
        kept[static_cast<size_t>(i)] = GangKeptId(txtID(i).Text(), DomainOfChannel(i));
    }
    for (int i = 1; i <= kMaxChannel; ++i) {
        const size_t a = static_cast<size_t>(i);
        if (typed[a].empty()) continue;
        for (int j = i + 1; j <= kMaxChannel; ++j) {
            const size_t b = static_cast<size_t>(j);
            if (typed[b].empty()) continue;
            if (typed[a] == typed[b]) {
                Warn(GangAddText(kGA_TextDuplicate));
                return;
            }
            if (kept[a] == kept[b] && DomainNumber(i) == DomainNumber(j)) {
                // Rows typed apart that the cut makes one: the operator is told which, and what
                // their server would keep, or the refusal reads as a fault of the dialog.
                std::string rows;
                for (int k = i; k <= kMaxChannel; ++k) {
                    const size_t c = static_cast<size_t>(k);
                    if (typed[c].empty() || kept[c] != kept[a] || DomainNumber(k) != DomainNumber(i)) continue;
                    rows += (rows.empty() ? "" : ", ") + typed[c];
                }
                Warn(GangAddText(kGA_TextDuplicate) + "\r\rOn their server these IDs are all kept as " + kept[a] + ": " +
                     rows + ".");
                return;
            }
        }
    }
    // Every member is checked before anything is stored or sent: a refusal leaves the servers
    // and the gang as they were.
    if (!CheckMembers()) return;
    const bool zero =
        Timecode::FromTextFields(StandardOf(st_.settings().general.VideoStandardPal), cmbDur.Text()).Frames() == 0;
    if (zero && !OpenEnded()) {
        // A zero duration records open-ended; the check box keeps the operator's choice.
        imgOE.SetPicture(platform::kPicPillGreen);
        imgOE.SetTag(std::to_string(kGA_PictureOpenOn));
        timecodes_.Set(cmbDur, std::string(kEmptyTimecode));
        cmbDur.SetEnabled(false);
    }

    // The time-code source.
    const int index = std::max(0, cmbTC.ListIndex());
    const int code = index < static_cast<int>(sources_.size()) ? sources_[static_cast<size_t>(index)].code : kGangSourcePreset;
    g.GangTCSource = static_cast<uint8_t>(code);
    g.GangLastTCIndex = index;
    std::string som_caption;
    if (code >= 1 && code <= kMaxChannel) {
        som_caption = "SOM= " + st_.settings().channels.ChannelLabel[static_cast<size_t>(code)];
    } else if (code == kGangSourcePreset) {
        // The actual SOM the dialog shows: the typed SOM less the pre-roll.
        g.GangSOM = ActualSom();
        g.GangLastSOM = g.GangSOM;
        g.GangLastPreroll = TimecodeOperand(StandardOf(st_.settings().general.VideoStandardPal), Trim(cmbPR.Text()));
        som_caption = "SOM= " + g.GangSOM.Text();
    } else {
        som_caption = "SOM= " + GangAddText(kGA_TextRegen);
    }
    if (frmGang* w = gang_.Window()) w->lblSOM.SetCaption(som_caption);
    g.GangLastIDs[0] = "GANG";
    for (int n = 1; n <= kMaxChannel; ++n) g.GangLastIDs[static_cast<size_t>(n)] = std::string(Trim(txtID(n).Text()));

    // From here the members' answers drive this opening's progress and close it; an opening made
    // afresh while they still come starts with nothing sent.
    st_.conversations().GangAddSetUpSent();
    ServerLink& link = st_.link();
    for (int e = 1; e <= kMaxChannel; ++e) {
        if (!g.IsRecorder(e)) continue;
        SetUp(e, txtID(e).Text(), DomainNumber(e), false, e);
        StoreTables(e, e);
        const int p = st_.settings().channels.ChannelProtectServer[static_cast<size_t>(e)];
        const int mode = st_.settings().channels.ChannelProtectRecord[static_cast<size_t>(e)];
        if (p >= 1 && p <= kMaxChannel && p != e && (mode == 1 || mode == 3 || mode == 5) &&
            link.CheckChannelCommand(p, CommandCheck::Record | CommandCheck::Limited | CommandCheck::Quiet | CommandCheck::EndsRecording)) {
            SetUp(p, txtID(e).Text(), DomainNumber(e), true, e);
            StoreTables(p, e);
        }
    }
    g.GangLastDescription = std::string(Trim(description.txtDESC.Text()));
    g.GangLastAgency = std::string(Trim(description.cmbAG.Text()));
    g.GangLastType = std::string(Trim(description.cmbTYPE.Text()));
    for (int i = 1; i <= 4; ++i) g.GangLastUserFields[static_cast<size_t>(i)] = std::string(Trim(long_fields.txtFIELD(i).Text()));
    // The kill date confirmed here is the one a crash recording takes next (when no kill days
    // are set).
    st_.conversations().FollowUp().Settings.add_id_last_kill_date = std::string(Trim(lblED.Caption()));
    if (AddIdMemory* m = memory()) {
        m->LastKillDate = std::string(Trim(lblED.Caption()));
        // Open-ended recordings leave the last fixed duration for the next creation.
        if (RecordedDuration() != kEmptyTimecode) m->LastDuration = RecordedDuration();
    }
    // The IDs are on their way: the next opening proposes the ones after them.
    g.GangDraftKept = false;
    completed_ = true;
}

void frmGangAdd::SetUp(int channel, const std::string& id_text, int main_domain, bool as_partner, int) {
    ServerLink& link = st_.link();
    IdConversations& conv = st_.conversations();
    const ChannelConversation* cv = conv.Channel(channel);
    const ServerDomain* d = DomainOfChannel(channel);
    if (!cv) return;
    IdConversations::AddIdVariables v = conv.AddId(channel);
    // The gang chooses no aspect: the member records as its server is set, not in the aspect an
    // earlier creation on the channel asked for.
    conv.FollowUp().KeepNewIdAspect(channel);
    if (d && d->LongIDs) {
        std::string id = WithoutTrailingBlanks(id_text);
        if (as_partner) id = link.ProtectChannelID(main_domain, DomainNumber(channel), id);
        v.new_id32 = CutToChars(WithoutTrailingBlanks(id), 32);
        conv.SetAddId(channel, v);
        if (d->Unicode) link.SendChannelCommand(channel, server_command::kUnicodeMode, request_tag::kOrdinary, false);
        conv.AwaitCreationLookup(channel, kGA_TagSetUp, LongIdLookupBlock(cv->AddIDNewID32));
        link.SendChannelCommand(channel, LongIdLookupBlock(cv->AddIDNewID32), kGA_TagSetUp, false);
    } else {
        std::string id = id_text;
        if (as_partner) id = link.ProtectChannelID(main_domain, DomainNumber(channel), id);
        v.new_id = PadShownID8(id);   // the server's code page, one byte a letter
        conv.SetAddId(channel, v);
        st_.decoders().AwaitClipInfo({kClipInfoCreation, cv->AddIDNewID});
        link.SendChannelCommand(channel, server_command::kClipInformation + cv->AddIDNewID, kGA_TagSetUp, false);
    }
}

void frmGangAdd::StoreTables(int channel, int member) {
    IdConversations& conv = st_.conversations();
    if (!conv.Channel(channel)) return;
    const std::string duration = RecordedDuration();
    IdConversations::AddIdVariables v = conv.AddId(channel);
    v.description = std::string(Trim(description.txtDESC.Text()));
    v.agency = std::string(Trim(description.cmbAG.Text()));
    v.type = std::string(Trim(description.cmbTYPE.Text()));
    v.kill_date = std::string(Trim(lblED.Caption()));
    v.duration = duration;
    for (int i = 1; i <= 4; ++i) v.user_fields[static_cast<size_t>(i)] = std::string(Trim(long_fields.txtFIELD(i).Text()));
    v.department = std::string(Trim(long_fields.txtDepartment.Text()));
    v.title = std::string(Trim(long_fields.txtTitle.Text()));
    v.timecode_mode = 0;
    // The gang writes no start time code of its own (the countdown re-stripes the recordings):
    // one another creation left on the channel (a digitizing row its server refused) must not go
    // onto this member's clip alone.
    v.start_timecode.clear();
    v.loop = false;   // gang recordings never loop
    v.open_ended = duration == kEmptyTimecode;
    v.by_add_id_window = false;
    v.by_gang_add = true;
    v.await_answer = true;
    conv.SetAddId(channel, v);
    st_.link().SetRecordDuration(channel, duration);
    (void)member;
}

// --- Progress and closing ------------------------------------------------------------------------------

void frmGangAdd::StartProgress() {
    progress_ = 0;
    timeFirm.SetEnabled(true);
}

void frmGangAdd::StopProgress() {
    timeFirm.SetEnabled(false);
    progress_ = 0;
    notice.picREC.SetVisible(false);
    SetMouseIcon(platform::kPicNone);
    SetMousePointer(platform::kPointerArrow);
}

void frmGangAdd::timeFirm_Timer() {
    notice.picREC.SetVisible(true);
    SetMousePointer(platform::kPointerArrowHourglass);
    if (progress_ >= kGangAddProgressCap) return;
    ++progress_;
    if (progress_ > 100) return;
    icon_frame_ = icon_frame_ % 8 + 1;
    SetMouseIcon(platform::DragPointerPicture(icon_frame_));
    notice.proREC.SetValue(progress_);
}

void frmGangAdd::cmdCancel_Click() { Close(); }

void frmGangAdd::Close() {
    timeFirm.SetEnabled(false);
    if (Loaded()) Unload();
}

}  // namespace qvx
