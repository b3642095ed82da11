#include "station/view_windows.h"

#include <algorithm>

#include "platform/event_loop.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

size_t KindIndex(ViewKindId kind) { return static_cast<size_t>(kind); }

// The highest selection of a slot kind's Channel: 96 server channels, 16 tape decks, 16 units.
int16_t SelectionLimit(const ViewKind& kind) { return kind.channel_limit > 0 ? kind.channel_limit : 1; }

}  // namespace

// --- ViewForm ---------------------------------------------------------------------------------

ViewForm::ViewForm(Station& station, ViewKindId kind, std::string name)
    : platform::Form(station.desktop(), std::move(name)), st_(station), kind_(kind) {
    SetMdiChild(true);
}

int ViewForm::Slot() const {
    const auto n = ValInt16(Tag());
    return n ? *n : 0;
}

// --- Titles and sizes -------------------------------------------------------------------------

std::string ViewTitle(ViewKindId kind) {
    switch (kind) {
        case ViewKindId::ServerView: return "Server View";
        case ViewKindId::VtrView: return "VTR View";
        case ViewKindId::RouterView: return "Router View";
        case ViewKindId::ProcPanel: return "TBX 410/510 View";
        case ViewKindId::Kv2Panel: return "KV1 / KV2 / KV3 View";
        case ViewKindId::SegmentingView: return "Server Segmenting View";
        case ViewKindId::DigitizingView: return "VTR Digitizing View";
        case ViewKindId::OverallServerView: return "Overall Server View";
        case ViewKindId::OverallVtrView: return "Overall VTR View";
        case ViewKindId::RemSpaceView: return "Remaining Space";
        case ViewKindId::RemSpaceTwoView: return "Remaining Space (Data)";
        case ViewKindId::SpotBaseView: return "VozavIvav";
        case ViewKindId::EventView: return "EventBase";
        case ViewKindId::GangView: return "Gang Control View";
        case ViewKindId::QcView: return "Quality Control View";
    }
    return "View";
}

std::string ViewWindowName(ViewKindId kind) {
    static const ViewRegistry registry;
    return std::string(registry.Kind(kind).window);
}

ViewSize DefaultViewSize(ViewKindId kind) {
    switch (kind) {
        case ViewKindId::ServerView: return {7785, 4300};
        case ViewKindId::VtrView: return {7785, 4300};
        case ViewKindId::RouterView: return {6600, 3900};
        case ViewKindId::ProcPanel: return {7800, 5600};
        case ViewKindId::Kv2Panel: return {7800, 5600};
        case ViewKindId::SegmentingView: return {10200, 6600};
        case ViewKindId::DigitizingView: return {10200, 6600};
        case ViewKindId::OverallServerView: return {10800, 6000};
        case ViewKindId::OverallVtrView: return {10800, 4200};
        case ViewKindId::RemSpaceView: return {6000, 3300};
        case ViewKindId::RemSpaceTwoView: return {7200, 3300};
        case ViewKindId::SpotBaseView: return {13200, 7200};
        case ViewKindId::EventView: return {13200, 6000};
        case ViewKindId::GangView: return {7800, 4500};
        case ViewKindId::QcView: return {12000, 8400};
    }
    return {6000, 4000};
}

// --- PlaceholderView ----------------------------------------------------------------------------

PlaceholderView::PlaceholderView(Station& station, ViewKindId kind, int slot)
    : ViewForm(station, kind, ViewWindowName(kind)) {
    const ViewSize size = DefaultViewSize(kind);
    std::string title = ViewTitle(kind);
    if (slot > 0) title += " " + std::to_string(slot);
    SetCaption(title);
    SetBorderStyle(platform::BorderStyle::Sizable);
    Move(0, 0, size.width, size.height);
    lblTITLE.SetCaption(title);
    lblTITLE.Move(240, 240, std::max(1200, size.width - 600), 375);
    platform::Font f = lblTITLE.Font();
    f.size = 12;
    f.bold = true;
    lblTITLE.SetFont(f);
    lblSHOWS.Move(240, 720, std::max(1200, size.width - 600), 600);
    OnLoad = [this] { ShowSelection(); };
    OnActivate = [this] { ShowSelection(); };
}

void PlaceholderView::SelectionChanged() { ShowSelection(); }

void PlaceholderView::ShowSelection() {
    const int16_t sel = st_.views().Selection(kind(), Slot());
    switch (kind()) {
        case ViewKindId::ServerView:
        case ViewKindId::SegmentingView:
            lblSHOWS.SetCaption(sel > 0 ? "Server channel " + std::to_string(sel) + "  " +
                                              st_.settings().channels.ChannelLabel[static_cast<size_t>(
                                                  std::min<int>(sel, kServerChannelCount - 1))]
                                        : "No server channel chosen");
            break;
        case ViewKindId::VtrView:
        case ViewKindId::DigitizingView:
            lblSHOWS.SetCaption(sel > 0 ? "VTR " + std::to_string(sel) : "No VTR chosen");
            break;
        case ViewKindId::ProcPanel:
        case ViewKindId::Kv2Panel:
            lblSHOWS.SetCaption("Unit " + std::to_string(sel));
            break;
        default:
            lblSHOWS.SetCaption("");
            break;
    }
}

// --- ViewWindows --------------------------------------------------------------------------------

ViewWindows::ViewWindows(Station& station) : st_(station) {
    for (const ViewKind& k : st_.view_registry().Kinds()) {
        slots_[KindIndex(k.id)].resize(static_cast<size_t>(k.slot_count) + 1);
    }
}

ViewWindows::~ViewWindows() {
    // Windows go before the station's desktop; no event of theirs reaches us any more.
    for (auto& kind : slots_) {
        for (Slot& s : kind) {
            if (s.window) s.window->AfterUnload = nullptr;
        }
    }
}

void ViewWindows::SetFactory(ViewKindId kind, ViewFactory factory) {
    factories_[KindIndex(kind)] = std::move(factory);
}

void ViewWindows::RegisterWithLayouts() {
    ViewRegistry& registry = st_.view_registry();
    for (const ViewKind& k : registry.Kinds()) {
        const ViewKindId id = k.id;
        registry.SetReporter(id, [this, id](int slot) { return ReportView(id, slot); });
        registry.SetRestorer(id, [this, id](int slot, const ScreenLayoutEntry& entry) {
            for (const LayoutView& v : st_.view_registry().SaveOrder()) {
                if (v.kind->id == id && v.slot == slot) {
                    RestoreView(v, entry);
                    return;
                }
            }
        });
    }
}

int ViewWindows::SlotCount(ViewKindId kind) const {
    return static_cast<int>(slots_[KindIndex(kind)].size()) - 1;
}

ViewWindows::Slot* ViewWindows::SlotOf(ViewKindId kind, int slot) {
    auto& v = slots_[KindIndex(kind)];
    if (slot < 0 || static_cast<size_t>(slot) >= v.size()) return nullptr;
    return &v[static_cast<size_t>(slot)];
}

const ViewWindows::Slot* ViewWindows::SlotOf(ViewKindId kind, int slot) const {
    const auto& v = slots_[KindIndex(kind)];
    if (slot < 0 || static_cast<size_t>(slot) >= v.size()) return nullptr;
    return &v[static_cast<size_t>(slot)];
}

bool ViewWindows::IsOpen(ViewKindId kind, int slot) const {
    const Slot* s = SlotOf(kind, slot);
    return s && s->open;
}

ViewForm* ViewWindows::Window(ViewKindId kind, int slot) const {
    const Slot* s = SlotOf(kind, slot);
    return s ? s->window.get() : nullptr;
}

int16_t ViewWindows::Selection(ViewKindId kind, int slot) const {
    const Slot* s = SlotOf(kind, slot);
    return s ? s->selection : 0;
}

void ViewWindows::SetSelection(ViewKindId kind, int slot, int16_t selection) {
    if (Slot* s = SlotOf(kind, slot)) {
        s->selection = selection;
        SyncLink();
    }
}

ViewForm& ViewWindows::Create(ViewKindId kind, int slot) {
    Slot& s = *SlotOf(kind, slot);
    std::unique_ptr<ViewForm> w;
    if (const ViewFactory& make = factories_[KindIndex(kind)]) w = make(st_, slot);
    if (!w) w = std::make_unique<PlaceholderView>(st_, kind, slot);
    ViewForm* raw = w.get();
    if (slot > 0) raw->SetTag(std::to_string(slot));
    raw->AfterUnload = [this, kind, slot, raw] { Unloaded(kind, slot, raw); };
    // Views that stay loaded while closed hide on their close box instead of unloading.
    const RestoreHandling handling = st_.view_registry().Kind(kind).handling;
    if (handling == RestoreHandling::ShownHidden) {
        raw->OnQueryUnload = [this, kind, raw](int& cancel, platform::UnloadMode mode) {
            if (mode == platform::UnloadMode::ControlMenu) {
                cancel = 1;
                CloseView(kind, 0);
                (void)raw;
            }
        };
    }
    // What a view's own start-up does with the station's tables: the units of the processing-
    // amplifier and converter panels start at 1, the segmenting and digitizing views take the
    // channel or deck handed over to them (or number 1).
    switch (kind) {
        case ViewKindId::ProcPanel:
        case ViewKindId::Kv2Panel:
            if (s.selection == 0) s.selection = 1;
            break;
        case ViewKindId::SegmentingView:
            if (s.selection == 0) {
                s.selection = handover_.SegmentingStartChannel > 0 ? handover_.SegmentingStartChannel : 1;
            }
            handover_.SegmentingStartChannel = 0;
            break;
        case ViewKindId::DigitizingView:
            if (s.selection == 0) {
                s.selection = handover_.DigitizeStartVTR > 0 ? handover_.DigitizeStartVTR : 1;
            }
            handover_.DigitizeStartVTR = 0;
            break;
        default:
            break;
    }
    s.window = std::move(w);
    return *raw;
}

void ViewWindows::Unloaded(ViewKindId kind, int slot, ViewForm* window) {
    Slot* s = SlotOf(kind, slot);
    if (!s || s->window.get() != window) return;
    s->open = false;
    // Unloading empties the slot: its selection goes with it (WindowChannel(tag) = 0, the units
    // of the panels back to 0).
    if (slot > 0 || kind == ViewKindId::ProcPanel || kind == ViewKindId::Kv2Panel) s->selection = 0;
    if (kind == ViewKindId::EventView) st_.eventbase.EventViewOpen = false;
    // Not destroyed from inside its own events: kept until the loop's next turn, and past it
    // while a handler of the window still runs (its message box up).
    graveyard_.push_back(std::move(s->window));
    st_.loop().Post([this] { st_.desktop().DestroyAllLater(graveyard_); });
    SyncLink();
}

void ViewWindows::SyncLink() {
    ServerLink& link = st_.link();
    for (int n = 1; n <= 12; ++n) {
        const Slot* sv = SlotOf(ViewKindId::ServerView, n);
        link.WindowChannel[static_cast<size_t>(n)] = sv && sv->open ? sv->selection : 0;
        const Slot* seg = SlotOf(ViewKindId::SegmentingView, n);
        link.SegmentingViewChannel[static_cast<size_t>(n)] = seg && seg->open ? seg->selection : 0;
    }
    link.QCViewChannel = IsOpen(ViewKindId::QcView) ? 0 : -1;
    // A window opened or turned to a channel, deck or unit wants its polls now, not at the
    // resting pump's next look.
    link.Wake();
}

void ViewWindows::Place(ViewForm& w, int left, int top, int width, int height) {
    // A layout names the place: the window opens there, not where new windows cascade to. A
    // minimized or maximized window is brought back to its normal state first, so that the
    // stored place and size are what the operator sees.
    w.SetStartPosition(platform::StartPosition::Manual);
    if (w.WindowState() != platform::WindowState::Normal) w.SetWindowState(platform::WindowState::Normal);
    w.Move(left, top, width, height);
}

int ViewWindows::OpenNewView(ViewKindId kind) {
    const int count = SlotCount(kind);
    int slot = 0;
    for (int n = 1; n <= count; ++n) {
        if (!SlotOf(kind, n)->open) {
            slot = n;
            break;
        }
    }
    if (slot == 0) {
        // Refused: the channel or deck its opener handed over is not left for the next view
        // opened from the tool bar or the View menu, which would start on it unasked.
        if (kind == ViewKindId::SegmentingView) handover_.SegmentingStartChannel = 0;
        if (kind == ViewKindId::DigitizingView) handover_.DigitizeStartVTR = 0;
        return 0;
    }
    if (kind == ViewKindId::SegmentingView) {
        handover_.SubClipSOM = Timecode();
        handover_.SubClipEOM = Timecode();
    } else if (kind == ViewKindId::DigitizingView) {
        handover_.DigitizeMarkIn = Timecode();
        handover_.DigitizeMarkOut = Timecode();
    }
    ViewForm& w = Create(kind, slot);
    w.Show();
    if (w.WindowState() == platform::WindowState::Minimized) w.SetWindowState(platform::WindowState::Normal);
    w.Activate();
    SlotOf(kind, slot)->open = true;
    SyncLink();
    w.SelectionChanged();
    return slot;
}

void ViewWindows::ShowView(ViewKindId kind, bool focus) {
    if (SlotCount(kind) > 0) return;
    Slot& s = *SlotOf(kind, 0);
    ViewForm* w = s.window.get();
    if (!w) w = &Create(kind, 0);
    s.open = true;
    if (kind == ViewKindId::EventView) st_.eventbase.EventViewOpen = true;
    if (kind == ViewKindId::SpotBaseView) {
        if (auto* sb = st_.roles().Find<SpotBaseCommands>()) sb->UpdateSpotBaseExtraColumns();
    }
    w->Show();
    if (focus) w->Activate();
    SyncLink();
}

void ViewWindows::LoadHidden(ViewKindId kind) {
    if (SlotCount(kind) > 0) return;
    Slot& s = *SlotOf(kind, 0);
    if (!s.window) Create(kind, 0);
    s.window->Load();
}

void ViewWindows::CloseView(ViewKindId kind, int slot) {
    Slot* s = SlotOf(kind, slot);
    if (!s || !s->window) {
        if (s) s->open = false;
        return;
    }
    if (st_.view_registry().Kind(kind).handling == RestoreHandling::ShownHidden) {
        s->open = false;
        if (kind == ViewKindId::EventView) st_.eventbase.EventViewOpen = false;
        s->window->Hide();
        return;
    }
    // The window's own close may ask (an unsaved list) and be refused: the slot stays open with it.
    // A close that goes through frees the slot in Unloaded.
    ViewForm* w = s->window.get();
    if (w->Unload() && s->window.get() == w) Unloaded(kind, slot, w);   // one never shown
}

// --- Layout restore -------------------------------------------------------------------------------

void ViewWindows::RestoreView(const LayoutView& view, const ScreenLayoutEntry& entry) {
    if (!view.kind) return;
    switch (view.kind->handling) {
        case RestoreHandling::Slot: RestoreSlot(*view.kind, view.slot, entry); break;
        case RestoreHandling::Unit: RestoreUnit(*view.kind, entry); break;
        case RestoreHandling::ShownHidden: RestoreShownHidden(*view.kind, entry); break;
        case RestoreHandling::OwnSize: RestoreOwnSize(*view.kind, entry); break;
    }
}

void ViewWindows::RestoreSlot(const ViewKind& kind, int slot, const ScreenLayoutEntry& e) {
    Slot* s = SlotOf(kind.id, slot);
    if (!s) return;
    int height = e.Height;
    int width = e.Width;
    // Channel panels saved by older versions were smaller; they open at today's size.
    if (kind.id == ViewKindId::ServerView) {
        if (height == 4110) height = 4300;
        else if (height == 5340) height = 5600;
        if (width == 7410) width = 7785;
    }
    if (!e.Open) {
        if (s->open) CloseView(kind.id, slot);
        return;
    }
    if (e.Channel > 0) s->selection = e.Channel > SelectionLimit(kind) ? int16_t{1} : e.Channel;
    if (s->open && s->window) {
        Place(*s->window, e.Left, e.Top, width, height);
        if (kind.id == ViewKindId::SegmentingView || kind.id == ViewKindId::DigitizingView) {
            handover_.SearchKnobPanel = 0;
        }
        SyncLink();
        s->window->SelectionChanged();
        return;
    }
    if (kind.id == ViewKindId::SegmentingView) {
        handover_.SubClipSOM = Timecode();
        handover_.SubClipEOM = Timecode();
        handover_.SegmentingStartChannel = s->selection;
    } else if (kind.id == ViewKindId::DigitizingView) {
        handover_.DigitizeMarkIn = Timecode();
        handover_.DigitizeMarkOut = Timecode();
        handover_.DigitizeStartVTR = s->selection;
    }
    s->open = true;
    ViewForm& w = Create(kind.id, slot);
    // Loaded first and then placed: a panel's own load gives it its compact height, and the
    // layout's size is the one it opens at.
    w.Load();
    Place(w, e.Left, e.Top, width, height);
    w.Show();
    SyncLink();
    // A new window shows the stored selection at once (the restore of an open one switches it).
    w.SelectionChanged();
}

void ViewWindows::RestoreUnit(const ViewKind& kind, const ScreenLayoutEntry& e) {
    Slot& s = *SlotOf(kind.id, 0);
    if (!e.Open) {
        if (s.open) CloseView(kind.id, 0);
        return;
    }
    if (e.Channel > 0) s.selection = e.Channel > SelectionLimit(kind) ? int16_t{1} : e.Channel;
    ViewForm* w = s.window.get();
    if (!s.open || !w) w = &Create(kind.id, 0);
    // Loaded first and then placed: the panel's own load opens it short, and the layout's size is
    // the one it opens at.
    if (!w->Loaded()) w->Load();
    Place(*w, e.Left, e.Top, e.Width, e.Height);
    s.open = true;
    w->Show();
    w->SelectionChanged();
}

void ViewWindows::RestoreShownHidden(const ViewKind& kind, const ScreenLayoutEntry& e) {
    Slot& s = *SlotOf(kind.id, 0);
    if (!e.Open) {
        if (s.open) CloseView(kind.id, 0);
        return;
    }
    if (!s.window) Create(kind.id, 0);
    ViewForm& w = *s.window;
    Place(w, e.Left, e.Top, e.Width, e.Height);
    s.open = true;
    if (kind.id == ViewKindId::SpotBaseView) {
        if (auto* sb = st_.roles().Find<SpotBaseCommands>()) sb->UpdateSpotBaseExtraColumns();
        w.Show();
        w.Activate();
    } else {
        st_.eventbase.EventViewOpen = true;
        w.Show();
    }
}

void ViewWindows::RestoreOwnSize(const ViewKind& kind, const ScreenLayoutEntry& e) {
    Slot& s = *SlotOf(kind.id, 0);
    if (!e.Open) {
        if (s.open) CloseView(kind.id, 0);
        return;
    }
    ViewForm* w = s.window.get();
    if (!s.open || !w) w = &Create(kind.id, 0);
    s.open = true;
    // The view is loaded first and then moved: its own load may place it (the QC view goes back
    // where it was last closed), and the layout's place is the one it opens at, in the size its
    // load chose.
    if (!w->Loaded()) w->Load();
    Place(*w, e.Left, e.Top, w->Width(), w->Height());
    w->Show();
    SyncLink();
}

ViewPlacement ViewWindows::ReportView(ViewKindId kind, int slot) const {
    ViewPlacement p;
    const Slot* s = SlotOf(kind, slot);
    if (!s || !s->open || !s->window) return p;
    const ViewForm& w = *s->window;
    p.open = true;
    p.left = w.Left();
    p.top = w.Top();
    p.height = w.Height();
    p.width = w.Width();
    p.channel = s->selection;
    return p;
}

}  // namespace qvx
