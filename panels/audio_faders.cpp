#include "panels/audio_faders.h"

#include <algorithm>
#include <cmath>

#include "channel_views/audio_meters.h"
#include "core/string_table.h"
#include "core/users.h"
#include "forms/forms_pictures.h"
#include "panel_kit/panel_parts.h"
#include "panels/dialog_parts.h"
#include "server_link/reply_decoders.h"
#include "server_link/server_command.h"
#include "server_link/server_link.h"
#include "station/station.h"

namespace qvx {

namespace {

using platform::Rgb;


// Columns of the fader area (twips inside it), left to right: a knob's track runs from its top
// at full level (315) to its top at silence (2235); the toggles sit above, "U" and the audio
// channel's number below. The area fits between the lamps and the meters, above the soft menu.
constexpr int kColumnStep = 360;
constexpr int KnobLeft(int n) { return 60 + kColumnStep * (n - 1); }
constexpr int kKnobWidth = 285, kKnobHeight = 300;
constexpr int kBackTop = 330, kBackHeight = 2190;
constexpr int kUnityTop = 2565, kCaptionTop = 2850;
constexpr int kAreaWidth = 1485, kAreaHeight = 3090;

constexpr platform::Color kAreaBack = Rgb(34, 36, 41);

bool ValidSlot(int slot) { return slot >= 1 && slot <= kFaderSlots; }
bool ValidAudio(int k) { return k >= 1 && k <= kAudioChannels; }

int Round(double v) { return static_cast<int>(std::nearbyint(v)); }   // halves to even

}  // namespace

// --- The tables ---------------------------------------------------------------------------------

int FaderTables::Bank(int slot) const { return ValidSlot(slot) ? FaderBank[static_cast<size_t>(slot)] : 0; }

void FaderTables::SetBank(int slot, int bank) {
    if (ValidSlot(slot)) FaderBank[static_cast<size_t>(slot)] = static_cast<int16_t>(bank);
}

bool FaderTables::Ganged(int slot, int k) const {
    return ValidSlot(slot) && ValidAudio(k) && FaderGanged[static_cast<size_t>(slot)][static_cast<size_t>(k)];
}

void FaderTables::SetGanged(int slot, int k, bool on) {
    if (ValidSlot(slot) && ValidAudio(k)) FaderGanged[static_cast<size_t>(slot)][static_cast<size_t>(k)] = on;
}

int FaderTables::UnityLevel(int channel, int k) const {
    if (!settings_ || channel < 0 || channel >= kServerChannelCount || !ValidAudio(k)) return 32767;
    // A unity level configured outside the two level bytes is taken at the nearest end.
    return std::clamp<int32_t>(settings_->ChannelAudioLevels[static_cast<size_t>(k)][static_cast<size_t>(channel)], 0, 65535);
}

void FaderTables::Prime(int channel) const {
    const auto c = static_cast<size_t>(channel);
    if (primed_[c]) return;
    primed_[c] = true;
    for (int k = 1; k <= kAudioChannels; ++k) levels_[c][static_cast<size_t>(k)] = UnityLevel(channel, k);
}

double FaderTables::Level(int channel, int k) const {
    if (channel < 0 || channel >= kServerChannelCount || !ValidAudio(k)) return 0;
    Prime(channel);
    return levels_[static_cast<size_t>(channel)][static_cast<size_t>(k)];
}

void FaderTables::SetLevel(int channel, int k, double level) {
    if (channel < 0 || channel >= kServerChannelCount || !ValidAudio(k)) return;
    Prime(channel);
    levels_[static_cast<size_t>(channel)][static_cast<size_t>(k)] = level;
}

void FaderTables::AddUnsent(int channel, int count) {
    if (channel < 0 || channel >= kServerChannelCount) return;
    int& n = unsent_[static_cast<size_t>(channel)];
    n = std::max(0, n + count);
}

bool FaderTables::Unsent(int channel) const {
    return channel >= 0 && channel < kServerChannelCount && unsent_[static_cast<size_t>(channel)] > 0;
}

void FaderTables::AddLevelCommand(int channel, int ticket) {
    if (channel < 0 || channel >= kServerChannelCount || ticket <= 0) return;
    level_commands_[static_cast<size_t>(channel)].push_back(ticket);
}

bool FaderTables::Unsettled(int channel, ServerLink& link) {
    if (channel < 0 || channel >= kServerChannelCount) return false;
    std::vector<int>& tickets = level_commands_[static_cast<size_t>(channel)];
    std::erase_if(tickets, [&link](int ticket) {
        if (link.DeliveryOf(ticket) == CommandFate::Waiting) return false;
        link.ForgetDelivery(ticket);
        return true;
    });
    return Unsent(channel) || !tickets.empty();
}

// --- Levels and blocks ----------------------------------------------------------------------------

int FaderLevelAtTop(double top) {
    const int step = Round(128 - (top - kFaderTopFull) / 15);
    return std::clamp(step * 512, 0, 65535);
}

int FaderTopOfLevel(double level) { return ComputeFaderKnobTop(level); }

std::optional<std::string> FaderLevelBlock(int audio_count, bool input, const std::array<double, kAudioChannels + 1>& levels) {
    const std::string_view command = server_command::AudioLevelsCommand(audio_count, input);
    if (command.empty()) return std::nullopt;
    std::string block(command);
    for (int k = 1; k <= audio_count; ++k) {
        int level = std::clamp(Round(levels[static_cast<size_t>(k)]), 0, 65535);
        // A two-channel server takes its levels at half scale.
        if (audio_count == 2) level /= 2;
        block += static_cast<char>(level / 256);
        block += static_cast<char>(level % 256);
    }
    return block;
}

// --- The bank ---------------------------------------------------------------------------------------

AudioFaders::AudioFaders(Station& station, const PanelLink& server, FaderTables& tables, platform::Form& panel, ChannelPanelHost& host, int button_left,
                         int button_top, int area_left, int area_top)
    : Image2(panel, "Image2"),
      picFaders(panel, "picFaders"),
      imgFADERBACK(picFaders, "imgFADERBACK"),
      imgGANG(picFaders, "imgGANG", 1, kFaderColumns),
      imgFADER(picFaders, "imgFADER", 1, kFaderColumns),
      cmdFADER(picFaders, "cmdFADER", 1, kFaderColumns),
      lblFADER(picFaders, "lblFADER", 1, kFaderColumns),
      imgTWOCH(picFaders, "imgTWOCH", "2 CH"),
      timeFaders(station.loop(), 100, false),
      st_(station), server_(server),
      tables_(tables),
      host_(host),
      shown_(station.decoders().Events(), *this) {
    tables_.SetSettings(&station.settings().channels);

    // The fader button: shows the bank and steps it.
    Image2.SetStretch(true);
    Image2.SetPicture(platform::kPicFaderBank);
    Image2.SetMousePointer(platform::kPointerHand);
    Image2.SetToolTipText("Audio faders (click for the next four)");
    Image2.Move(button_left, button_top, 480, 480);

    // The area, hidden until the button shows it; over the lamps and the knob while shown.
    picFaders.SetBorderStyle(1);
    picFaders.SetBackColor(kAreaBack);
    picFaders.Move(area_left, area_top, kAreaWidth, kAreaHeight);
    picFaders.SetVisible(false);
    imgFADERBACK.SetBorderStyle(0);
    imgFADERBACK.SetBackColor(kAreaBack);
    imgFADERBACK.Move(0, kBackTop, kAreaWidth - 15, kBackHeight);
    for (int n = 1; n <= kFaderColumns; ++n) {
        platform::Image& gang = imgGANG(n);
        gang.SetStretch(true);
        gang.SetMousePointer(platform::kPointerHand);
        gang.SetToolTipText("Gang this fader");
        gang.Move(KnobLeft(n) + 15, 30, 255, 255);
        platform::Image& knob = imgFADER(n);
        knob.SetStretch(true);
        knob.SetPicture(platform::kPicFaderKnob);
        knob.SetMousePointer(platform::kPointerHand);
        knob.Move(KnobLeft(n), kFaderTopSilent, kKnobWidth, kKnobHeight);
        platform::CommandButton& unity = cmdFADER(n);
        unity.SetCaption("U");
        unity.SetFont(PanelFont(7, true));
        unity.SetToolTipText("Unity level");
        unity.Move(KnobLeft(n), kUnityTop, 285, 285);
        platform::Label& cap = lblFADER(n);
        cap.SetTransparent(true);
        cap.SetForeColor(panel_colour::kValueText);
        cap.SetFont(PanelFont(7, true));
        cap.SetAlignment(platform::Alignment::Center);
        cap.SetWordWrap(false);
        cap.SetCaption(std::to_string(n));
        cap.Move(KnobLeft(n) - 60, kCaptionTop, 405, 210);
        SetGangPicture(n, false);

        knob.OnMouseDown = [this, n](int button, int, int, int y) { imgFADER_MouseDown(n, button, y); };
        knob.OnMouseMove = [this, n](int button, int, int, int y) { imgFADER_MouseMove(n, button, y); };
        unity.OnClick = [this, n] { cmdFADER_Click(n); };
        gang.OnClick = [this, n] { imgGANG_Click(n); };
    }
    // The two-channel cover over columns 3 and 4, above their knobs, labels and toggles.
    imgTWOCH.SetBackColor(Rgb(24, 25, 29));
    imgTWOCH.SetForeColor(Rgb(110, 114, 124));
    imgTWOCH.SetFont(PanelFont(8, true));
    imgTWOCH.SetAlignment(platform::Alignment::Center);
    imgTWOCH.SetWordWrap(true);
    imgTWOCH.SetToolTipText("Two audio channels");
    imgTWOCH.Move(KnobLeft(3) - 60, -30, kAreaWidth - KnobLeft(3) + 60, kAreaHeight);
    DrawTracks();

    Image2.OnClick = [this] { Image2_Click(); };
    Image2.OnDblClick = [this] { Image2_Click(); };
    picFaders.OnClick = [this] {
        host_.FocusHost();
    };
    timeFaders.OnTimer = [this] { timeFaders_Timer(); };
}

AudioFaders::~AudioFaders() = default;

void AudioFaders::DrawTracks() {
    imgFADERBACK.Cls();
    // Each track's groove runs under its knob's centre, from full level to silence, with a mark
    // every eighth of the way.
    for (int n = 1; n <= kFaderColumns; ++n) {
        const int x = KnobLeft(n) + kKnobWidth / 2;
        const int top = kFaderTopFull + kKnobHeight / 2 - kBackTop;
        const int foot = kFaderTopSilent + kKnobHeight / 2 - kBackTop;
        for (int i = 0; i <= 8; ++i) {
            const int y = top + (foot - top) * i / 8;
            const int half = i == 0 || i == 8 ? 120 : 75;
            imgFADERBACK.DrawLine(x - half, y, x - 45, y, Rgb(95, 99, 108), 1);
            imgFADERBACK.DrawLine(x + 45, y, x + half, y, Rgb(95, 99, 108), 1);
        }
        imgFADERBACK.DrawBox(x - 30, top - 30, x + 30, foot + 30, platform::kBlack, true);
        imgFADERBACK.DrawBox(x - 30, top - 30, x + 30, foot + 30, Rgb(70, 73, 80), false);
    }
}

void AudioFaders::Show(int channel) {
    shown_.Set(IsServerChannel(channel) ? channel : 0);
}

void AudioFaders::Stop() {
    // A change still waiting for its tick goes out now: closing the panel loses no change.
    if (timeFaders.Enabled()) timeFaders_Timer();
    timeFaders.SetEnabled(false);
    shown_.Set(0);
}

int AudioFaders::Bank() const { return tables_.Bank(host_.HostSlot()); }

int AudioFaders::AudioChannelOf(int column) const {
    const int bank = std::max(1, Bank());
    return column + 4 * (bank - 1);
}

void AudioFaders::SetGangPicture(int column, bool in_gang) {
    gang_picture_[static_cast<size_t>(column)] = in_gang ? kPictureGangIn : kPictureGangOut;
    imgGANG(column).SetPicture(in_gang ? platform::kPicGangOn : platform::kPicGangOff);
}

void AudioFaders::ShowColumns(int first) {
    const int slot = host_.HostSlot();
    const int c = host_.HostChannel();
    for (int n = 1; n <= kFaderColumns; ++n) {
        const int k = first + n - 1;
        lblFADER(n).SetCaption(std::to_string(k));
        SetGangPicture(n, tables_.Ganged(slot, k));
        imgFADER(n).SetTop(FaderTopOfLevel(tables_.Level(c, k)));
    }
}

void AudioFaders::Image2_Click() {
    const int slot = host_.HostSlot();
    if (!ValidSlot(slot)) return;
    if (tables_.Bank(slot) == 0) tables_.SetBank(slot, 1);
    if (!picFaders.Visible()) {
        host_.FocusHost();
        picFaders.SetVisible(true);
        picFaders.ZOrder(0);
        tables_.SetBank(slot, 1);
        ShowColumns(1);
        return;
    }
    const ChannelLinkRecord* r = server_.View(host_.HostChannel()).record;
    const int count = r ? r->ChannelAudioCount : 4;
    if (count < 8) {
        picFaders.SetVisible(false);
        return;
    }
    int bank = tables_.Bank(slot);
    if (count == 8 && bank == 2) bank = 4;
    if (bank >= 4) {
        tables_.SetBank(slot, 4);
        picFaders.SetVisible(false);
        return;
    }
    ++bank;
    tables_.SetBank(slot, bank);
    ShowColumns(4 * (bank - 1) + 1);
}

void AudioFaders::imgFADER_MouseDown(int column, int /*button*/, int y) {
    if (!Valid(column)) return;
    tables_.FaderDragStartY = static_cast<float>(y);
}

bool AudioFaders::MayChange(int channel) {
    return PanelMayCommand(st_, server_, [this](int c) { return host_.HostChannelLocked(c); }, channel, CommandCheck::None);
}

bool AudioFaders::MaySendQuietly(int channel) {
    return PanelMayCommandQuietly(st_, server_, [this](int c) { return host_.HostChannelLocked(c); }, channel, false);
}

void AudioFaders::Arm(int channel) {
    // A change made while the timer runs rides on the tick already armed: during a drag the
    // channel gets the latest levels every 100 ms.
    if (timeFaders.Enabled() && pending_channel_ != channel) timeFaders_Timer();
    pending_channel_ = channel;
    if (!timeFaders.Enabled()) {
        tables_.AddUnsent(channel, 1);
        timeFaders.SetEnabled(true);
    }
}

void AudioFaders::imgFADER_MouseMove(int column, int button, int y) {
    if (!Valid(column) || button != platform::kLeftButton) return;
    const float top = static_cast<float>(imgFADER(column).Top()) + static_cast<float>(y) - tables_.FaderDragStartY;
    if (top < kFaderTopFull || top > kFaderTopSilent) return;
    const int c = host_.HostChannel();
    if (!MayChange(c)) return;
    imgFADER(column).SetTop(Round(top));
    const int level = FaderLevelAtTop(top);
    const int k = AudioChannelOf(column);
    tables_.SetLevel(c, k, level);
    const int slot = host_.HostSlot();
    if (tables_.Ganged(slot, k)) {
        const int first = k - column + 1;
        for (int v = 1; v <= kAudioChannels; ++v) {
            if (v == k || !tables_.Ganged(slot, v)) continue;
            tables_.SetLevel(c, v, level);
            // Gang members in the bank shown move with it; the others are placed when their
            // bank is shown.
            if (v >= first && v < first + kFaderColumns) imgFADER(v - first + 1).SetTop(Round(top));
        }
    }
    Arm(c);
}

void AudioFaders::cmdFADER_Click(int column) {
    if (!Valid(column)) return;
    const int c = host_.HostChannel();
    if (!MayChange(c)) return;
    const int k = AudioChannelOf(column);
    const int level = tables_.UnityLevel(c, k);
    imgFADER(column).SetTop(FaderTopOfLevel(level));
    tables_.SetLevel(c, k, level);
    Arm(c);
    host_.FocusHost();
}

void AudioFaders::imgGANG_Click(int column) {
    if (!Valid(column)) return;
    const int slot = host_.HostSlot();
    const int k = AudioChannelOf(column);
    const bool in = !tables_.Ganged(slot, k);
    tables_.SetGanged(slot, k, in);
    SetGangPicture(column, in);
}

void AudioFaders::timeFaders_Timer() {
    timeFaders.SetEnabled(false);
    const int c = pending_channel_;
    pending_channel_ = 0;
    tables_.AddUnsent(c, -1);
    if (!MaySendQuietly(c)) return;
    ServerLink& link = server_.link;
    const ChannelView v = server_.View(c);
    const ChannelLinkRecord* r = v.record;
    const ChannelState* state = v.state;
    if (!r) return;
    std::array<double, kAudioChannels + 1> levels{};
    for (int k = 1; k <= kAudioChannels; ++k) levels[static_cast<size_t>(k)] = tables_.Level(c, k);
    const std::optional<std::string> block = FaderLevelBlock(r->ChannelAudioCount, state && state->EE, levels);
    // Watched, so that the read-backs answered before the server has taken it are known as older
    // (the commands already judged are forgotten first, so the watches stay few).
    if (!block) return;
    (void)tables_.Unsettled(c, link);
    tables_.AddLevelCommand(c, link.SendWatchedCommand(c, *block, 0));
}

void AudioFaders::SetLayout(int audio_count) {
    if (audio_count == 2) {
        imgTWOCH.SetVisible(true);
        imgTWOCH.ZOrder(0);
        cmdFADER(3).SetVisible(false);
        cmdFADER(4).SetVisible(false);
    } else if (audio_count == 4 || audio_count == 8 || audio_count == 16) {
        imgTWOCH.SetVisible(false);
        cmdFADER(3).SetVisible(true);
        cmdFADER(4).SetVisible(true);
    }
}

void AudioFaders::ChannelChanged(int channel, ChannelChange what) {
    if (channel != shown_.Channel() || channel < 1) return;
    if (Names(what, ChannelChange::AudioCount)) {
        if (const ChannelLinkRecord* r = server_.View(channel).record) SetLayout(r->ChannelAudioCount);
    }
    if (!Names(what, ChannelChange::Faders)) return;
    // A change of the operator's (on this panel or another showing the channel) still waits for
    // its tick, or its level command for the server's answer: the read-back was asked before it
    // and reports the levels it replaces. Taken, it would move the knobs back and the next command
    // would send the old levels; the next read-back, after the level command, has the new ones.
    if (tables_.Unsettled(channel, server_.link)) return;
    const ChannelReadings* readings = server_.View(channel).readings;
    if (!readings) return;
    const ChannelLevels& f = readings->FaderLevels;
    // The reply's levels are the channel's (a counted reply sets all sixteen, those it does not
    // carry to silence); the knobs show them: the first two or four columns for a two- or
    // four-level reply, the bank shown for a counted one.
    const int carried = f.Paged ? kAudioChannels : (f.Bars == 2 ? 2 : 4);
    for (int k = 1; k <= carried; ++k) tables_.SetLevel(channel, k, 65535 - f.Levels[static_cast<size_t>(k)]);
    const int columns = f.Paged ? kFaderColumns : carried;
    const int first = f.Paged ? AudioChannelOf(1) : 1;
    for (int n = 1; n <= columns; ++n) imgFADER(n).SetTop(FaderTopOfLevel(tables_.Level(channel, first + n - 1)));
}

}  // namespace qvx
