#include "channel_views/channel_menu.h"

#include <utility>

#include "core/string_table.h"
#include "core/timecode.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "server_link/trim_senders.h"

namespace qvx {

namespace {

// String numbers of the captions; 0 is an empty caption, -1 the fixed text "Preset".
constexpr int kPreset = -1;
struct PageTexts {
    int title;
    std::array<int, kChannelMenuButtons> buttons;
};
constexpr std::array<PageTexts, 7> kPages{{
    {0, {0, 0, 0, 0, 0, 0}},
    {183, {184, 185, 189, 192, 195, 187}},   // Main
    {196, {184, 0, 186, 188, 226, 281}},     // ID
    {197, {184, 192, 190, 191, 784, 705}},   // Mark
    {198, {184, 0, 190, 191, 186, 194}},     // Subclip
    {199, {184, kPreset, 190, 191, 814, 705}},   // Goto
    {200, {184, 0, 190, 191, 288, 289}},     // Trim
}};

// Pressed and released pictures of the buttons, by page.
constexpr std::array<std::pair<int, int>, 7> kPictures{{
    {0, 0}, {84, 85}, {96, 97}, {100, 101}, {88, 89}, {80, 81}, {92, 93},
}};

constexpr bool ValidPage(int page) { return page >= kMainMenuPage && page <= kTrimMenuPage; }
constexpr bool ValidSlot(int slot) { return slot >= 1 && slot <= kChannelMenuPanels; }
constexpr bool ValidButton(int button) { return button >= 1 && button <= kChannelMenuButtons; }

std::string Text(int number) { return std::string(StringTable::Station().Text(number)); }

enum BoxKind { kErrorBox, kWarningBox };

}  // namespace

ChannelMenuCaptions ChannelMenuPageCaptions(int page) {
    ChannelMenuCaptions c;
    if (!ValidPage(page)) return c;
    const PageTexts& p = kPages[static_cast<size_t>(page)];
    c.title = Text(p.title);
    for (int i = 0; i < kChannelMenuButtons; ++i) {
        const int n = p.buttons[static_cast<size_t>(i)];
        c.buttons[static_cast<size_t>(i + 1)] = n == kPreset ? "Preset" : n == 0 ? "" : Text(n);
    }
    return c;
}

int ChannelMenuPressedPicture(int page) {
    return ValidPage(page) ? kPictures[static_cast<size_t>(page)].first : 0;
}
int ChannelMenuReleasedPicture(int page) {
    return ValidPage(page) ? kPictures[static_cast<size_t>(page)].second : 0;
}

// One press waiting for its tick: the panel and button it was made on, and the channel the panel
// showed when the press was checked.
struct ChannelMenu::PendingPress {
    PendingPress(platform::EventLoop& loop, int s, int b, int c)
        : slot(s), button(b), channel(c), timer(loop, kChannelMenuDelayMs, false) {}
    int slot;
    int button;
    int channel;
    platform::Timer timer;
};

ChannelMenu::ChannelMenu(ServerLink& link, ReplyDecoders& decoders, IdConversations& conversations,
                         platform::EventLoop& loop, const SubsystemRoles& roles)
    : link_(link),
      decoders_(decoders),
      conversations_(conversations),
      loop_(loop),
      roles_(roles),
      lock_test_([this](int channel) { return ChannelLocked(channel); }) {}

bool ChannelMenu::ChannelLocked(int channel) const {
    const ChannelLockTable* locks = roles_.Find<ChannelLockTable>();
    return locks && locks->ChannelLocked(channel);
}

ChannelMenu::~ChannelMenu() = default;

ChannelMenuPanel* ChannelMenu::Panel(int slot) const {
    return ValidSlot(slot) ? panels_[static_cast<size_t>(slot)] : nullptr;
}

void ChannelMenu::StartPanel(int slot, ChannelMenuPanel& panel) {
    if (!ValidSlot(slot)) return;
    panels_[static_cast<size_t>(slot)] = &panel;
    ChannelMenuPage[static_cast<size_t>(slot)] = kMainMenuPage;
    RunChannelMenuCommand(1, slot);
    PaintReleased(slot);
}

void ChannelMenu::ClosePanel(int slot) {
    if (!ValidSlot(slot)) return;
    panels_[static_cast<size_t>(slot)] = nullptr;
    pending_.remove_if([slot](const std::unique_ptr<PendingPress>& p) { return p->slot == slot; });
}

bool ChannelMenu::Press(int slot, int button) {
    ChannelMenuPanel* panel = Panel(slot);
    if (!panel || !ValidButton(button)) return false;
    const int channel = link_.WindowChannel[static_cast<size_t>(slot)];
    // The panel's own check: the channel answers, has no key lock and is not locked by another
    // application; no question here (the entries that end a recording ask themselves).
    if (!Unlocked(channel)) return false;
    if (!link_.CheckChannelCommand(channel, CommandCheck::None)) return false;
    if (!Privilege(kOperator)) return false;
    if (ChannelMenuPanel* again = Panel(slot)) {   // the boxes above may have let it close
        const int page = ChannelMenuPage[static_cast<size_t>(slot)];
        if (ValidPage(page)) again->SetMenuPicture(button, ChannelMenuPressedPicture(page));
    } else {
        return false;
    }
    // The panel's one menu timer is already running: a second press before its tick only changes
    // the button that tick runs. The operator who pressed "ID" and then "Mark" gets the Mark page,
    // not the ID page's entry under "Mark".
    for (const std::unique_ptr<PendingPress>& waiting : pending_) {
        if (waiting->slot != slot) continue;
        waiting->button = button;
        waiting->channel = channel;
        return true;
    }
    auto press = std::make_unique<PendingPress>(loop_, slot, button, channel);
    PendingPress* p = press.get();
    p->timer.OnTimer = [this, p] { Tick(p); };
    p->timer.SetEnabled(true);
    pending_.push_back(std::move(press));
    return true;
}

void ChannelMenu::Tick(PendingPress* press) {
    press->timer.SetEnabled(false);
    const int slot = press->slot;
    const int button = press->button;
    const int channel = press->channel;
    // The press is done with before the entry runs: an entry's box lets other events run, and a
    // panel closed meanwhile drops its own presses.
    pending_.remove_if([press](const std::unique_ptr<PendingPress>& p) { return p.get() == press; });
    if (!Panel(slot)) return;
    // The press was checked and meant for the channel the panel showed then: a panel moved to
    // another channel in the meantime (its pills, its list, the controller) runs nothing, or the
    // entry would act on a channel nobody checked or chose, such as protecting its clip.
    if (link_.WindowChannel[static_cast<size_t>(slot)] == channel) RunChannelMenuCommand(button, slot);
    PaintReleased(slot);
}

void ChannelMenu::PaintReleased(int slot) {
    ChannelMenuPanel* panel = Panel(slot);
    const int page = ValidSlot(slot) ? ChannelMenuPage[static_cast<size_t>(slot)] : 0;
    if (!panel || !ValidPage(page)) return;
    for (int b = 1; b <= kChannelMenuButtons; ++b) panel->SetMenuPicture(b, ChannelMenuReleasedPicture(page));
}

void ChannelMenu::TurnToPage(int slot, int page) {
    ChannelMenuPage[static_cast<size_t>(slot)] = static_cast<int16_t>(page);
    ChannelMenuPanel* panel = Panel(slot);
    if (!panel) return;
    const ChannelMenuCaptions c = ChannelMenuPageCaptions(page);
    panel->SetMenuCaption(0, c.title);
    for (int b = 1; b <= kChannelMenuButtons; ++b) panel->SetMenuCaption(b, c.buttons[static_cast<size_t>(b)]);
}

void ChannelMenu::RunChannelMenuCommand(int button, int slot) {
    if (!ValidSlot(slot) || !ValidButton(button)) return;
    const int page = ChannelMenuPage[static_cast<size_t>(slot)];
    if (!ValidPage(page)) return;
    const int channel = link_.WindowChannel[static_cast<size_t>(slot)];

    if (page == kMainMenuPage) {
        TurnToPage(slot, button);
        return;
    }
    if (button == 1) {
        TurnToPage(slot, kMainMenuPage);
        return;
    }
    switch (page) {
        case kIdMenuPage:
            switch (button) {
                case 3: OpenAddId(channel); return;
                case 4: Info(channel); return;
                case 5: OpenLoadId(channel); return;
                case 6: Protect(channel); return;
                default: return;
            }
        case kMarkMenuPage:
            switch (button) {
                case 2: SubClip(slot, channel); return;
                case 3: MarkIn(slot, channel); return;
                case 4: MarkOut(slot, channel); return;
                case 5:
                    HandOver.ReStripeChannel = channel;
                    if (ReStripeWindow* w = roles_.Find<ReStripeWindow>()) w->ShowReStripe(channel);
                    return;
                case 6:
                    FastCue(channel);
                    return;
                default: return;
            }
        case kSubclipMenuPage:
            switch (button) {
                case 3: MarkIn(slot, channel); return;
                case 4: MarkOut(slot, channel); return;
                case 5: SubClip(slot, channel); return;
                case 6: SegmentingView(slot, channel); return;
                default: return;
            }
        case kGotoMenuPage: {
            // The guard's boxes let other events run: the panel is looked up after them, and a
            // panel moved to another channel meanwhile shows marks that are not this channel's.
            ChannelMenuPanel* panel = nullptr;
            const auto Panel = [&](int s) {
                return link_.WindowChannel[static_cast<size_t>(s)] == channel ? this->Panel(s) : nullptr;
            };
            switch (button) {
                case 2: {
                    const ChannelState* state = decoders_.View(channel).state;
                    if (state && state->Recording) {
                        HandOver.PresetOutChannel = channel;
                        if (PresetOutWindow* w = roles_.Find<PresetOutWindow>()) w->ShowPresetOut(channel);
                    } else {
                        ShowBox("The Preset menu item is used to reset the record out point.  The server "
                                "must be in record to use this feature.",
                                "Server Not Recording!", kErrorBox);
                    }
                    return;
                }
                case 3:
                    if (!PlayGuard(channel) || !(panel = Panel(slot))) return;
                    Cue(channel, panel->ShownTimecode(ViewControl::lblMarkIn));
                    return;
                case 4:
                    if (!PlayGuard(channel) || !(panel = Panel(slot))) return;
                    Cue(channel, panel->ShownTimecode(ViewControl::lblMarkOut));
                    return;
                case 5: {
                    if (!PlayGuard(channel) || !(panel = Panel(slot))) return;
                    const VideoStandard standard = StandardOf(link_.StationConfig().video_standard_pal);
                    // CalcTimecode gives 00:00:00;00 when the mark in is earlier than the pre-cue.
                    Cue(channel, CalcTimecode(standard, panel->ShownTimecode(ViewControl::lblMarkIn), TimecodeOperand(standard, PreCue),
                                            TimecodeOp::Subtract));
                    return;
                }
                case 6:
                    FastCue(channel);
                    return;
                default: return;
            }
        }
        case kTrimMenuPage:
            switch (button) {
                case 3: MarkIn(slot, channel); return;
                case 4: MarkOut(slot, channel); return;
                case 5: Trim(slot, channel, true); return;
                case 6: Trim(slot, channel, false); return;
                default: return;
            }
        default: return;
    }
}

void ChannelMenu::OpenAddId(int channel) {
    if (!RecordGuard(channel)) return;
    HandOver.AddIDChannel = channel;
    if (AddIdWindow* w = roles_.Find<AddIdWindow>()) w->ShowAddId(channel);
}

void ChannelMenu::OpenLoadId(int channel) {
    if (!PlayGuard(channel)) return;
    HandOver.LoadIDChannel = channel;
    if (LoadIdWindow* w = roles_.Find<LoadIdWindow>()) w->ShowLoadId(channel);
}

bool ChannelMenu::Privilege(PrivilegeLevel level) const {
    OperatorPrivilegeCheck* check = roles_.Find<OperatorPrivilegeCheck>();
    return check && check->MayProceed(level);
}

bool ChannelMenu::Unlocked(int channel) const {
    if (!ChannelLocked(channel)) return true;
    // Off line and key lock come first, with their own messages: leave those to the guard.
    const LinkChannelConfig* config = decoders_.View(channel).config;
    if (!link_.Online(channel) || (config && config->key_lock)) return true;
    ShowBox(Text(792), Text(206), kWarningBox);
    return false;
}

bool ChannelMenu::PlayGuard(int channel) const {
    return Unlocked(channel) && link_.CheckChannelCommand(channel, CommandCheck::Play | CommandCheck::EndsRecording);
}

bool ChannelMenu::RecordGuard(int channel) const {
    return Unlocked(channel) && link_.CheckChannelCommand(channel, CommandCheck::Record | CommandCheck::EndsRecording);
}

bool ChannelMenu::HasLoadedID(int channel) const {
    const ChannelLinkRecord* record = decoders_.View(channel).record;
    if (record && !CleanIDText(record->ChannelLoadedID).empty()) return true;
    ShowBox(Text(690), Text(691), kErrorBox);
    return false;
}

void ChannelMenu::ShowBox(std::string text, std::string title, int kind) const {
    MessageBoxRequest box;
    box.text = std::move(text);
    box.title = std::move(title);
    box.buttons = BoxButtons::Ok;
    box.icon = kind == kErrorBox ? BoxIcon::Critical : BoxIcon::Exclamation;
    box.default_button = kind == kErrorBox ? 1 : 2;
    link_.services().Show(box);
}

void ChannelMenu::Info(int channel) {
    const ChannelLinkRecord* record = decoders_.View(channel).record;
    // A channel with no clip loaded is refused before anything is handed over: an open window
    // keeps its clip.
    if (!record || !HasLoadedID(channel)) return;
    conversations_.AskSpotInfo(IdConversations::SpotInfoRequest::LoadedOn(channel, *record));
    HandOver.SpotInfoFromChannel = true;
    if (SpotInfoWindow* w = roles_.Find<SpotInfoWindow>(); w && channel >= 1) w->ShowSpotInfoOf(channel);
}

void ChannelMenu::SubClip(int slot, int channel) {
    if (!HasLoadedID(channel)) return;
    ChannelMenuPanel* panel = Panel(slot);
    if (!panel) return;
    const ClipInfoSlot* clip = decoders_.View(channel).clip;
    if (!conversations_.OfferSubClipOpening(channel, clip ? clip->ClipInfoID : conversations_.SubClip().parent_id,
                                            panel->ShownTimecode(ViewControl::lblMarkIn),
                                            panel->ShownTimecode(ViewControl::lblMarkOut))) {
        ShowBox(conversations_.SubClipBusy().BusyText(), Text(206), kWarningBox);
        return;
    }
    if (SubClipWindow* w = roles_.Find<SubClipWindow>()) w->ShowSubClip(channel);
}

void ChannelMenu::SegmentingView(int slot, int channel) {
    SegmentingViewWindows* views = roles_.Find<SegmentingViewWindows>();
    int free_slot = 0;
    for (int s = 1; s <= kChannelMenuPanels; ++s) {
        if (!views || !views->SegmentingViewOpen(s)) {
            free_slot = s;
            break;
        }
    }
    // Refused with every view open: the channel is not left for a view opened later.
    if (free_slot == 0) return;
    if (views) views->KeepSegmentingStartChannel(channel);
    if (ChannelMenuPanel* panel = Panel(slot)) {
        HandOver.SubClipSOM = panel->ShownTimecode(ViewControl::lblMarkIn);
        HandOver.SubClipEOM = panel->ShownTimecode(ViewControl::lblMarkOut);
    }
    if (views) views->OpenSegmentingView(free_slot, {channel, HandOver.SubClipSOM, HandOver.SubClipEOM});
}

// Fast Cue on the panel's channel, once the channel may play.
void ChannelMenu::FastCue(int channel) {
    if (!PlayGuard(channel)) return;
    HandOver.CueTargetServer = true;
    HandOver.CueTargetUnit = channel;
    if (FastCueWindow* w = roles_.Find<FastCueWindow>()) w->ShowFastCue(channel);
}

void ChannelMenu::MarkIn(int slot, int channel) {
    ChannelMenuPanel* panel = Panel(slot);
    const ChannelLinkRecord* record = decoders_.View(channel).record;
    if (!panel || !record) return;
    const Timecode tc = record->ChannelTimecode;
    panel->ShowTimecode(ViewControl::lblMarkIn, tc);
    panel->ShowTimecode(ViewControl::lblSubSOM, tc);
    link_.SetMarkIn(channel, tc);   // the panel's marks are the channel's
}

void ChannelMenu::MarkOut(int slot, int channel) {
    ChannelMenuPanel* panel = Panel(slot);
    const ChannelLinkRecord* record = decoders_.View(channel).record;
    if (!panel || !record) return;
    const Timecode tc = record->ChannelTimecode;
    panel->ShowTimecode(ViewControl::lblMarkOut, tc);
    panel->ShowTimecode(ViewControl::lblSubEOM, tc);
    link_.SetMarkOut(channel, tc);
}

void ChannelMenu::Cue(int channel, const Timecode& target) {
    const TimecodeBcd bcd = TimecodeToBcd(target, false);
    std::string block = server_command::kCueAt.Block();
    for (uint8_t b : bcd) block.push_back(static_cast<char>(b));
    link_.SendChannelCommand(channel, block, 0, false);
    link_.SendWithProtect(channel, block, 0, ProtectCopy::Play | ProtectCopy::FromServerView);
}

void ChannelMenu::Protect(int channel) {
    const ChannelLinkRecord* record = decoders_.View(channel).record;
    if (!record) return;
    const ChannelConversation* conv = conversations_.Channel(channel);
    const bool is_protected = conv && conv->ChannelClipProtected;
    // The flag turns over: a protected clip is unprotected.
    link_.SendChannelCommand(channel, server_command::ProtectFlagBlock(record->ChannelLoadedID, !is_protected), 0, false);
    link_.ForgetCachedID(channel);
}

void ChannelMenu::Trim(int slot, int channel, bool front) {
    if (!decoders_.View(channel).Valid()) return;
    ChannelMenuPanel* panel = Panel(slot);
    if (!panel) return;
    const Timecode som = panel->ShownTimecode(ViewControl::lblSom);
    const Timecode eom = panel->ShownTimecode(ViewControl::lblEom);
    const Timecode mark_in = panel->ShownTimecode(ViewControl::lblMarkIn);
    const Timecode mark_out = panel->ShownTimecode(ViewControl::lblMarkOut);
    const std::string id = panel->Caption(ViewControl::lblID);
    const VideoStandard standard = StandardOf(link_.StationConfig().video_standard_pal);
    const FrameCount start = som.FramesAt(standard);
    const FrameCount end = eom.FramesAt(standard);
    const Timecode& side = front ? mark_in : mark_out;
    const FrameCount mark = side.FramesAt(standard);
    // A mark taken while the channel reported no time code is empty: it names no frame, and would
    // count as 00:00:00;00, the first frame of many clips. A front trim at the clip's first frame
    // has nothing to cut; its range would run from the start to the frame before it, round
    // through midnight. Both are refused as a mark outside the clip.
    if (side.IsBlank() || mark < start || mark > end || (front && mark == start)) {
        ShowBox(Text(front ? 202 : 203), Text(201), kErrorBox);
        return;
    }
    MessageBoxRequest question;
    question.text = Text(205) + id;
    question.title = Text(206);
    question.buttons = BoxButtons::YesNo;
    question.icon = BoxIcon::Question;
    question.default_button = 2;
    const std::string loaded = decoders_.View(channel).record->ChannelLoadedID;
    if (link_.services().Show(question) != BoxAnswer::Yes) return;
    // Only the clip asked about: one loaded on the channel meanwhile is left alone.
    if (!decoders_.View(channel).Valid() || decoders_.View(channel).record->ChannelLoadedID != loaded) return;
    if (front) SendTrimFront(link_, channel, som, mark_in);
    else SendInOut(link_, channel, mark_out, eom);
    link_.ForgetCachedID(channel);
}

}  // namespace qvx
