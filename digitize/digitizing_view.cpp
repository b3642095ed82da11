#include "digitize/digitizing_view.h"

#include <algorithm>
#include <cstdlib>

#include "core/device_link_protocol.h"
#include "devices/deck/vtr_panel_blocks.h"
#include "device_link/device_link.h"
#include "device_link/device_roles.h"
#include "digitize/digitizing.h"
#include "forms/forms_pictures.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "station/main_window.h"
#include "station/station.h"
#include "station/station_roles.h"

namespace qvx {

namespace {

using namespace panel_colour;
using platform::Rgb;

const std::vector<std::string> kHeaders = {"",     "ID",     "Description", "Start TC", "End TC", "Duration", "Kill Date",
                                           "Agency", "Type", "Status",      "Tape #",   "Store Room", "Bin"};
const std::vector<int> kWidths = {250, 2000, 2000, 1000, 1000, 1000, 1000, 1000, 1000, 0, 1000, 1000, 1000};
// Opened wide, the window shows every column of the list whole, Bin included: the columns
// (13250 twips, a pixel more each once on screen), the grid's frame and its vertical scroll bar,
// and the margins around the grid.
constexpr int kDigitizeWideWidth = 14000;

const SegmentListWindowShape kShape{ViewKindId::DigitizingView,
                                    "frmVTRDIG",
                                    "VTR Digitizing",
                                    7380,
                                    kDigitizingSlots,
                                    seg_col::kDigitizeColumns,
                                    ListOrder::ByStart,
                                    "Digitize List",
                                    "",
                                    16,
                                    2,
                                    900,
                                    3150,
                                    6390,
                                    6660,
                                    kDigitizeWideWidth};

}  // namespace

frmVTRDIG::frmVTRDIG(Station& station, Digitizing& digitizing)
    : SegmentListWindow(station, kShape), dig_(digitizing) {
    run_ = std::make_unique<DigitizeRun>(station.loop(), digitizing, *this, *this);
    for (platform::Label* l : {&lblVTRCap, &lblStatusCap, &lblDIG, &lbl169, &lbl43}) StylePanelText(*l, 8, kCaptionGrey, true);
    for (platform::Label* l : {&lblVTR, &lblSTATUS, &lblCUETIME}) StylePanelText(*l, 8, kValueText, true);
    for (int i = 0; i <= 1; ++i) StylePanelText(lblDIGTC(i), 8, kCaptionGrey, true);
    lblDIGTC(0).SetCaption("Use VTR Time Code (DF)");
    lblDIGTC(1).SetCaption("Use VTR Time Code (NDF)");
    const char* pills[] = {"Route", "Digitize", "Done"};
    for (int i = 0; i <= 2; ++i) {
        StyleUnitPill(imgVTRPill(i), lblVTRPill(i), 120 + i * 1440, 2790, 330, 60);
        lblVTRPill(i).SetCaption(pills[i]);
        imgVTRPill(i).OnClick = [this, i] { Pill_Click(i); };
        lblVTRPill(i).OnClick = [this, i] { Pill_Click(i); };
    }
    cmbSV.SetStyle(platform::ComboStyle::DropdownList);
    cmbSV.OnClick = [this] { cmbSV_Click(); };
    cmbSV.OnKeyPress = [this](int& key) {
        HiddenKeyPress(key);
        key = 0;
    };
    chk169.OnClick = [this] { chk169_Click(); };
    chk43.OnClick = [this] { chk43_Click(); };
    lbl169.OnClick = [this] {
        chk169.SetValue(1);
        chk169_Click();
    };
    lbl43.OnClick = [this] {
        chk43.SetValue(1);
        chk43_Click();
    };
    for (int i = 0; i <= 1; ++i) chkTC(i).OnClick = [this, i] { chkTC_Click(i); };
    for (platform::CheckBox* c : {&chk169, &chk43, &chkTC(0), &chkTC(1)}) {
        c->SetCaption("");
        c->SetBackColor(kPanelBack);
    }
    lblVTR.OnClick = [this] { list.txtHIDE.SetFocus(); };
    FinishControls();
}

frmVTRDIG::~frmVTRDIG() {
    if (DeviceLink* l = dig_.Link()) l->Events().UnsubscribeAll(*this);
}

int frmVTRDIG::Channel() const {
    const int v = Slot();
    return v >= 1 && v <= kDigitizingSlots ? dig_.DigitizeViewChannel[static_cast<size_t>(v)] : 1;
}

int frmVTRDIG::Deck() const { return st_.views().Selection(ViewKindId::DigitizingView, Slot()); }

int frmVTRDIG::MenuPage() const {
    const int v = Slot();
    return v >= 1 && v <= kDigitizingSlots ? dig_.DigitizeMenuPage[static_cast<size_t>(v)] : 1;
}

VideoStandard frmVTRDIG::Standard() const { return dig_.Standard(); }

std::string frmVTRDIG::SourceLabel(int vtr) const { return dig_.Deck(vtr).label; }

Timecode frmVTRDIG::SourceTimecode() const { return dig_.Deck(Deck()).timecode; }

ListChannelFacts frmVTRDIG::ChannelIdForm() const { return dig_.Channel(Channel()); }

void frmVTRDIG::LayoutOwnControls(int w) {
    lblVTRCap.Move(120, 450, 500, 240);
    lblVTR.Move(650, 450, 2300, 240);
    lblStatusCap.Move(120, 1650, 800, 240);
    lblSTATUS.Move(900, 1650, std::max(0, w - 1020), 240);
    lblCUETIME.Move(120, 1890, 3000, 240);
    lblWARNING.Move(3300, 1890, 2600, 240);
    lblDIG.Move(120, 2190, 1600, 240);
    cmbSV.Move(1750, 2130, 2200, 315);
    chk169.Move(4150, 2175, 220, 220);
    lbl169.Move(4400, 2190, 500, 240);
    chk43.Move(5000, 2175, 220, 220);
    lbl43.Move(5250, 2190, 500, 240);
    chkTC(0).Move(120, 2505, 220, 220);
    lblDIGTC(0).Move(370, 2520, 2600, 240);
    chkTC(1).Move(3050, 2505, 220, 220);
    lblDIGTC(1).Move(3300, 2520, 2700, 240);
    lblVIRT.Move(4500, 2850, 1500, 240);
}

// --- Loading and start-up --------------------------------------------------------------------------------

void frmVTRDIG::LoadOwnControls() {
    switch (st_.settings().general.DigitizeTimecodeMode) {
        case 0: chkTC(0).SetValue(0), chkTC(1).SetValue(0); break;
        case 1: chkTC(0).SetValue(1), chkTC(1).SetValue(0); break;
        case 2: chkTC(0).SetValue(0), chkTC(1).SetValue(1); break;
        default: break;
    }
    chk43.SetValue(1);
}

void frmVTRDIG::timeStart_Timer() {
    timeStart.SetEnabled(false);
    const int n = Slot();
    if (n < 1 || n > kDigitizingSlots) return;
    dig_.DigitizeMenuPage[static_cast<size_t>(n)] = 1;
    RunDigitizeMenuCommand(1);
    list.SetUp(kHeaders, kWidths);
    int vtr = Deck();
    if (vtr < 1) {
        vtr = 1;
        st_.views().SetSelection(ViewKindId::DigitizingView, n, 1);
    }
    SelectVtr(vtr);
    cmbSV.Clear();
    for (int c = 1; c <= 96; ++c) cmbSV.AddItem(st_.settings().channels.ChannelLabel[static_cast<size_t>(c)]);
    cmbSV.SetListIndex(0);
    dig_.DigitizeViewChannel[static_cast<size_t>(n)] = 1;
    ViewHandOver& h = st_.views().handover();
    const VideoStandard std = Standard();
    // A mark the deck could not give (it reported no time code) makes no row: a row without a
    // start would be out of the list.
    if (MarksTake(h.DigitizeMarkIn) && MarksTake(h.DigitizeMarkOut) &&
        h.DigitizeMarkOut.FramesAt(std) > h.DigitizeMarkIn.FramesAt(std)) {
        lblMarkIn.Show(h.DigitizeMarkIn);
        lblMarkOut.Show(h.DigitizeMarkOut);
        const DigitizeChannelFacts cf = dig_.Channel(Channel());
        std::string& next = dig_.DigitizeNextID[static_cast<size_t>(n)];
        next = IncrementID(next, cf.max_id_length);
        AddDigitizeRow(next);
        // The list holds a row nobody saved yet.
        modified_ = true;
    }
    started_ = true;
}

void frmVTRDIG::SelectSource(int vtr) {
    // The run cues, rolls and stops the view's deck, and the station polls the status of the decks
    // its views show: a deck changed under the run would leave the rolled one playing, its row
    // waiting for a cue the new deck never had. The deck is held for the run, as the channel is.
    if (run_->Running() && vtr != Deck()) {
        Warn("The VTR cannot be changed while the list is being digitized.  Please press Stop All first.");
        return;
    }
    SelectVtr(vtr);
}

void frmVTRDIG::SelectionChanged() {
    // The restore has written the slot's deck already: while the run goes it is put back.
    if (run_->Running() && shown_vtr_ > 0 && Deck() != shown_vtr_)
        st_.views().SetSelection(ViewKindId::DigitizingView, Slot(), static_cast<int16_t>(shown_vtr_));
    SegmentListWindow::SelectionChanged();
}

void frmVTRDIG::SelectVtr(int vtr) {
    const int n = Slot();
    // Turned to another deck, the view shows that deck's time or none: the deck it showed before
    // keeps running, and its time is not the new deck's (a deck the link already knows as silent
    // sends no notice that would empty it). At start-up the labels keep their "00:" captions until
    // the deck answers.
    const bool other_deck = shown_vtr_ > 0 && shown_vtr_ != vtr;
    shown_vtr_ = vtr;
    st_.views().SetSelection(ViewKindId::DigitizingView, n, static_cast<int16_t>(vtr));
    lblVTR.SetCaption(SourceLabel(vtr));
    MakeSourceActive(vtr);
    if (DeviceLink* l = dig_.Link()) {
        if (watched_vtr_ > 0) l->Events().Unsubscribe(kDeviceKindVtr, watched_vtr_, *this);
        l->Events().Subscribe(kDeviceKindVtr, vtr, *this);
        watched_vtr_ = vtr;
    }
    ShowDeckTime(vtr, other_deck);
}

void frmVTRDIG::DeviceChanged(int kind, int device, DeviceChange what) {
    if (kind != kDeviceKindVtr || device != Deck()) return;
    // A time shown now, an empty one included (the deck stopped answering or sent no time field):
    // the view never keeps a frozen time. The device server's "no time" is not shown.
    if (Names(what, DeviceChange::Timecode) && Names(what, DeviceChange::Shown)) ShowDeckTime(device, true);
}

void frmVTRDIG::ShowDeckTime(int vtr, bool blank_too) {
    const Timecode time = dig_.Deck(vtr).timecode;
    if (time.TextLength() < 11) {
        if (blank_too)
            for (int i = 1; i <= 4; ++i) lblTC(i).SetCaption("");
        return;
    }
    const std::string tc = time.Text();
    lblTC(1).SetCaption(tc.substr(0, 2) + ":");
    lblTC(2).SetCaption(tc.substr(3, 2) + ":");
    lblTC(3).SetCaption(tc.substr(6, 2) + ";");
    lblTC(4).SetCaption(tc.substr(9, 2));
}

void frmVTRDIG::ChannelLabelsChanged() {
    for (int c = 1; c <= 96; ++c) cmbSV.SetList(c - 1, st_.settings().channels.ChannelLabel[static_cast<size_t>(c)]);
}

void frmVTRDIG::DeviceSettingsChanged() {
    lblVTR.SetCaption(SourceLabel(Deck()));
    RepaintSourceLabels();
}

// --- Choices ------------------------------------------------------------------------------------------------

void frmVTRDIG::cmbSV_Click() {
    const int n = Slot();
    const int p = cmbSV.ListIndex();
    if (n < 1 || n > kDigitizingSlots || p < 0) return;
    dig_.DigitizeViewChannel[static_cast<size_t>(n)] = p + 1;
    const bool wide = dig_.Channel(p + 1).wide;
    chk169.SetValue(wide ? 1 : 0);
    chk43.SetValue(wide ? 0 : 1);
    list.txtHIDE.SetFocus();
}

void frmVTRDIG::chk169_Click() { chk43.SetValue(chk169.Value() == 1 ? 0 : 1); }
void frmVTRDIG::chk43_Click() { chk169.SetValue(chk43.Value() == 1 ? 0 : 1); }

void frmVTRDIG::chkTC_Click(int i) {
    if (chkTC(i).Value() == 1) chkTC(1 - i).SetValue(0);
}

void frmVTRDIG::Pill_Click(int pill) {
    imgVTRPill(pill).SetPicture(platform::kPicPillGreen);
    list.PillPressed(pill);
}

void frmVTRDIG::RunningChanged(bool running) {
    lblVTRPill(1).SetCaption(running ? "Stop All" : "Digitize");
    cmbSV.SetEnabled(!running);
    chkTC(0).SetEnabled(!running);
    chkTC(1).SetEnabled(!running);
}

// --- Pills -------------------------------------------------------------------------------------------------

void frmVTRDIG::RunPill(int pill) {
    if (pill >= 0 && pill <= 2) imgVTRPill(pill).SetPicture(platform::kPicPillOff);
    switch (pill) {
        case 0: Route(); break;
        case 1: DigitizeOrStop(); break;
        case 2: Unload(); break;
        default: break;
    }
}

bool frmVTRDIG::AskRoute(int channel, bool protect) {
    platform::Services& sv = st_.services();
    const DigitizeDeckFacts deck = dig_.Deck(Deck());
    const DigitizeChannelFacts cf = dig_.Channel(channel);
    const std::string q = "Would you like to send a command to the router to route " + deck.label + " to " +
                          cf.label + (protect ? " (Protect Server)?" : "?");
    if (sv.MsgBox(q, platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Send Router Command?", 2) !=
        platform::MsgAnswer::Yes)
        return false;
    if (cf.destination_router != deck.source_router) {
        sv.MsgBox("A router command cannot be sent because the source and destination are not on the same router.  "
                  "Please check your configurations.",
                  platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Router Error");
        return true;
    }
    DigitizingDecks* d = dig_.Decks();
    if (!d || !d->TakeFromLists(cf.destination_router, deck.source_input, cf.destination_output)) {
        // The label lists have no entry for the deck's source or the channel's output: nothing
        // was sent, and the router still carries whatever it had.
        sv.MsgBox("A router command cannot be sent because the label lists of router " +
                      std::to_string(cf.destination_router) + " have no entry for the source of " + deck.label +
                      " (input " + std::to_string(deck.source_input) + ") or the output to " + cf.label + " (output " +
                      std::to_string(cf.destination_output) + ").  Please check your configurations.",
                  platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Router Error");
    }
    return true;
}

void frmVTRDIG::Route() {
    if (!st_.privileges().MayProceed(kOperator)) return;
    const int ch = Channel();
    // The partner is asked whatever the answer for the recording channel.
    (void)AskRoute(ch, false);
    const int p = run_->ProtectTakingPart(ch);
    if (p > 0) (void)AskRoute(p, true);
}

DigitizeRow frmVTRDIG::RowValues(int row) const {
    std::vector<std::string> cells(static_cast<size_t>(seg_col::kDigitizeColumns));
    for (int c = 0; c < seg_col::kDigitizeColumns; ++c) cells[static_cast<size_t>(c)] = Cell(row, c);
    return DigitizeRowFromCells(Standard(), cells);
}

void frmVTRDIG::DrawRow(int row, const DigitizeRow& values) {
    SetCell(row, seg_col::kStatus, DigitizeStateText(values.state));
    SetCell(row, seg_col::kDescription, values.description);
}

bool frmVTRDIG::CheckDigitizeRow(int row) {
    const DigitizeChannelFacts cf = dig_.Channel(Channel());
    const RowCells cells{Cell(row, seg_col::kId), Cell(row, seg_col::kSom), Cell(row, seg_col::kEom),
                         Cell(row, seg_col::kDuration), Cell(row, seg_col::kDescription)};
    const RowCheck r = CheckDigitizeRowCells(cells, dig_.Deck(Deck()).preroll, Standard(), !cf.unicode);
    if (r == RowCheck::Good) return true;
    st_.services().MsgBox(RowCheckMessage(r, cells.id), platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                          "Warning!");
    return false;
}

void frmVTRDIG::DigitizeOrStop() {
    platform::Services& sv = st_.services();
    const int ch = Channel();
    const int vtr = Deck();
    if (run_->Running()) {
        if (!st_.privileges().MayProceed(kOperator)) return;
        if (sv.MsgBox("Are you sure you want to stop this digitizing session?", platform::MsgButtons::YesNo,
                      platform::MsgIcon::Exclamation, "Warning!", 2) != platform::MsgAnswer::Yes)
            return;
        // The run may have ended while the question was up: its stops would reach whatever the
        // channel and the deck do now.
        if (!run_->Running()) return;
        run_->StopAll(true);
        return;
    }
    if (!st_.privileges().MayProceed(kOperator)) return;
    if (!st_.link().CheckChannelCommand(ch, CommandCheck::Record | CommandCheck::Limited)) return;
    const VideoStandard standard = Standard();
    Timecode total(standard, 0);
    bool any = false;
    for (int r = 1; r < RowCount(); ++r) {
        const DigitizeRow row = RowValues(r);
        if (!row.selected) continue;
        if (!CheckDigitizeRow(r)) return;
        any = true;
        // The durations' sum as a count of frames: a day-bounded sum fell back to 00:00:00;00 once the
        // list reached 24 hours, and a list far beyond the server's time left then passed the check.
        total = total + row.duration;
    }
    if (!any) {
        sv.MsgBox("There are no valid ID's selected for digitizing.", platform::MsgButtons::OK,
                  platform::MsgIcon::Exclamation, "Warning!");
        return;
    }
    const int p = run_->ProtectTakingPart(ch);
    for (int c : {ch, p}) {
        if (c <= 0) continue;
        const Timecode left = dig_.Channel(c).remaining;
        if (StorageShort(left, total, standard)) {
            sv.MsgBox("There is not enough storage space to digitize all the selected ID's. " + left.Text(),
                      platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Warning!");
            return;
        }
    }
    // A creation still under way on the channel or its partner (an Add ID, a gang member's) reads
    // the channel's tables the run's rows write: the run waits for it, before and after the question.
    const auto creation_under_way = [&] {
        for (int c : {ch, run_->ProtectTakingPart(ch)}) {
            if (c <= 0 || !st_.conversations().CreationUnderWay(c)) continue;
            sv.MsgBox(CreationUnderWayText(st_.settings().channels.ChannelLabel[static_cast<size_t>(c)],
                                           st_.conversations().RunningCreationId(c, dig_.Channel(c).long_ids)),
                      platform::MsgButtons::OK, platform::MsgIcon::Exclamation, "Warning!");
            return true;
        }
        return false;
    };
    if (creation_under_way()) return;
    if (!st_.link().ConfirmInterruptChannel(ch)) return;
    if (sv.MsgBox("Digitizing is ready to start.  Please verify the server selected is available.  Press \"Yes\" to "
                  "start digitizing.",
                  platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Warning!", 2) != platform::MsgAnswer::Yes)
        return;
    if (run_->Running() || creation_under_way()) return;
    // The rows, the storage and the guard were checked for this channel and deck, and the answer
    // given for them: a view moved to another server or deck while the question was up starts nothing.
    if (Channel() != ch || Deck() != vtr) return;
    run_->Start();
}

void frmVTRDIG::timeWARNING_Timer() {
    const DigitizeDeckFacts d = dig_.Deck(Deck());
    bool warning = false;
    if (d.cassette_out) lblWARNING.SetCaption("NO-TAPE"), warning = true;
    if (d.local) lblWARNING.SetCaption("LOCAL"), warning = true;
    if (d.timecode.IsBlank()) lblWARNING.SetCaption("NO COMMUNICATION"), warning = true;
    if (warning) lblWARNING.SetVisible(!lblWARNING.Visible());
    else if (lblWARNING.Visible()) lblWARNING.SetVisible(false);
}

// --- Soft menu ------------------------------------------------------------------------------------------------

void frmVTRDIG::RunMenuButton(int button) { RunDigitizeMenuCommand(button); }

std::array<std::string, 7> frmVTRDIG::MenuCaptions(int page) const {
    switch (page) {
        case 1: return {"Main Menu", "Main", "VTR", "Mark", "Split", "File", "Caption"};
        case 2: return {"VTR Menu", "Main", "", "", "", "", ""};
        case 3: return {"Mark Menu", "Main", "In", "Out", "Add", "Update", "Fast Cue"};
        case 4: return {"Split Menu", "Main", "", "", "", "", ""};
        case 5: return {"File Menu", "Main", "Open", "Save", "Clear", "Open TXT", "Open ZTA"};
        case 6: return {"Caption Menu", "Main", "View", "Open", "", "", ""};
        default: return {};
    }
}

void frmVTRDIG::OpenFastCue() {
    if (DeckFastCue* cue = st_.roles().Find<DeckFastCue>()) cue->OpenDeckFastCue(Deck());
}

void frmVTRDIG::RunDigitizeMenuCommand(int button) {
    const int n = Slot();
    if (n < 1 || n > kDigitizingSlots || button < 1 || button > 6) return;
    int& page = dig_.DigitizeMenuPage[static_cast<size_t>(n)];
    // Main, the VTR page's deck window and the Mark page.
    if (RunSharedMenuPage(page, button)) return;
    if (page != 5) return;   // the Split and Caption pages do nothing here
    // The File page. The list a run digitizes stays under it: a list cleared or replaced would
    // leave the row being recorded unstopped and end the run as complete.
    if ((button == 2 || button == 4 || button == 5 || button == 6) && run_->Running()) {
        Warn("The list cannot be cleared or replaced while it is being digitized.  Please press Stop All first.");
        return;
    }
    if (button == 4) {
        modified_ = false;
        ClearLabels();
        list.SetUp(kHeaders, kWidths);
        return;
    }
    if (DigitizeListFiles* files = st_.roles().Find<DigitizeListFiles>()) {
        if (button == 2) files->OpenDigitizeList(n, false);
        if (button == 3 && files->SaveDigitizeList(n)) modified_ = false;
        if (button == 5 || button == 6) files->OpenDigitizeList(n, true);
    }
}

// --- Rows ------------------------------------------------------------------------------------------------

std::vector<std::string> frmVTRDIG::NewRowCells(const std::string& id) const {
    return {"1", id, lblDes.Caption(), lblMarkIn.Caption(), lblMarkOut.Caption(), MarkedDuration(), dig_.DefaultKillDate(),
            "", "", "0", "", "", ""};
}

void frmVTRDIG::AddDigitizeRow(const std::string& id) { list.AddRowSorted(NewRowCells(id), id); }

void frmVTRDIG::AddRowFromMarks() {
    modified_ = true;
    std::string& next = dig_.DigitizeNextID[static_cast<size_t>(Slot())];
    next = IncrementID(next, dig_.Channel(Channel()).max_id_length);
    AddDigitizeRow(next);
}

bool frmVTRDIG::TakeUnusedRow(int r) {
    // A row not in use takes a new row's cells first: the row typed into, not row 1.
    const std::vector<std::string> cells = {"1", "", "", std::string(kEmptyTimecode), std::string(kEmptyTimecode),
                                            std::string(kEmptyTimecode), dig_.LastKillDate, "", "", "0", "", "", ""};
    for (int i = 0; i < seg_col::kDigitizeColumns; ++i) SetCell(r, i, cells[static_cast<size_t>(i)]);
    list.SyncChecks();
    return true;
}

void frmVTRDIG::IdTyped(int r, const std::string& id) {
    const int n = Slot();
    if (n >= 1 && n <= kDigitizingSlots) dig_.DigitizeNextID[static_cast<size_t>(n)] = id;
    lblID.SetCaption(id);
    lblDes.SetCaption(Cell(r, seg_col::kDescription));
}

void frmVTRDIG::OpenGridPopup() {
    dig_.DigitizePopupView = Slot();
    PopupMenu(st_.main_window().menuVTRPop);
}

void frmVTRDIG::OpenSegmentInfo() {
    if (SegmentInfoDialog* d = st_.roles().Find<SegmentInfoDialog>())
        d->ShowSegmentInfo(true, Slot(), list.Grid.Row(), list.Grid.Col(), dig_.Channel(cmbSV.ListIndex() + 1).domain);
}

void frmVTRDIG::SetUpDigitizeGrid() { list.SetUp(kHeaders, kWidths); }

void frmVTRDIG::SegmentInfoAccepted(const std::string& id, const std::string& description,
                                    const std::string& kill_date) {
    const int n = Slot();
    if (n >= 1 && n <= kDigitizingSlots) dig_.DigitizeNextID[static_cast<size_t>(n)] = id;
    lblID.SetCaption(id);
    lblDes.SetCaption(description);
    dig_.LastKillDate = kill_date;
    // The row changed: a close or an open asks to save it.
    modified_ = true;
    list.SyncChecks();
}

// --- The grid's pop-up menu ------------------------------------------------------------------------------

bool frmVTRDIG::DeckGuard() {
    const DigitizeDeckFacts d = dig_.Deck(Deck());
    if (d.recording || d.key_locked) return false;
    return st_.privileges().MayProceed(kOperator);
}

void frmVTRDIG::PopupAddBlank() {
    const std::string z(kEmptyTimecode);
    const std::string line = "1\t\t\t" + z + "\t" + z + "\t" + z + "\t" + dig_.LastKillDate + "\t\t\t0\t\t\t";
    list.InsertRow(line, std::max(1, list.Grid.Row()));
    list.SyncChecks();
}

int frmVTRDIG::HeldRow() const { return run_->Running() ? run_->Row() : 0; }

void frmVTRDIG::MoveHeldRow(int row) { run_->MoveRow(row); }

bool frmVTRDIG::MayDeleteRow(int row) {
    // The channel and the deck work on the row the run is on: it stays until the run has left it.
    if (!run_->Running() || row != run_->Row()) return true;
    Warn("The row being digitized cannot be deleted.  Please wait until it is done or press Stop All.");
    return false;
}

void frmVTRDIG::PopupPlayPause() {
    if (!DeckGuard()) return;
    const int d = Deck();
    if (!dig_.Deck(d).playing) {
        dig_.SendDeckCommand(d, vtr_block::kPlay, 0);
        return;
    }
    // A playing deck pauses at speed 0 in the knob mode of the tape-deck view numbered like the
    // deck (shuttle when none is set, which it then becomes). The views are numbered 1..8: decks
    // 9..16 have no such entry and pause in shuttle.
    DigitizingDecks* decks = dig_.Decks();
    const int mode = decks ? decks->DeckPauseKnobMode(d) : kVtrKnobShuttle;
    const std::string_view block = mode == kVtrKnobJog   ? vtr_block::kJogStill
                                   : mode == kVtrKnobVar ? vtr_block::kVarStill
                                                         : vtr_block::kShuttleStill;
    dig_.SendDeckCommand(d, block, 0);
}

void frmVTRDIG::PopupGoto(bool out) {
    if (!DeckGuard()) return;
    const std::string t = Cell(list.Grid.Row(), out ? seg_col::kEom : seg_col::kSom);
    if (DigTrim(t).empty()) return;
    dig_.SendDeckCommand(Deck(), DeckCueBlock(t), 0);
}

// A deck without a time code gives nothing to take: the row keeps its points (never an empty
// start, which would take the row out of the list).
bool frmVTRDIG::MarksTake(const Timecode& deck_tc) const { return deck_tc.TextLength() == 11; }

// --- Closing ----------------------------------------------------------------------------------------------

void frmVTRDIG::QueryUnload(int& cancel) {
    // A list without a row in use has nothing to save, whatever keys touched it.
    if (!modified_ || !list.AnyRowInUse()) return;
    const platform::MsgAnswer a =
        st_.services().MsgBox("Would you like to save this digitize session as a virtual subclip file?  (" +
                                  lblVTR.Caption() + ")",
                              platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation, "Warning!");
    if (a == platform::MsgAnswer::Yes) {
        DigitizeListFiles* files = st_.roles().Find<DigitizeListFiles>();
        if (!files || !files->SaveDigitizeList(Slot())) {
            // Not saved (cancelled, failed, or no list files yet): the list stays with its view.
            if (!files)
                st_.services().MsgBox("The digitize list could not be saved.", platform::MsgButtons::OK,
                                      platform::MsgIcon::Exclamation, "Warning!");
            cancel = 1;
            return;
        }
    }
    modified_ = false;
}

void frmVTRDIG::Form_Unload() {
    // A view closed during a run stops it as Stop All does: nothing of it runs on unseen.
    if (run_->Running()) run_->StopAll(true);
    timeWARNING.SetEnabled(false);
    timeStart.SetEnabled(false);
    ReleaseSearchKnob();
    if (DeviceLink* l = dig_.Link()) l->Events().UnsubscribeAll(*this);
    watched_vtr_ = 0;
}

}  // namespace qvx
