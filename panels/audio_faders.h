// The audio fader bank of a channel panel. A server channel has 2, 4, 8 or 16 audio channels;
// the bank shows four vertical faders at a time, and the panel's fader button steps it through
// hidden, audio channels 1-4, 5-8, 9-12, 13-16 and hidden again, as far as the channel has audio
// channels. Each fader has a gang toggle above it (the faders in the gang follow a drag together)
// and a unity button "U" below it that puts its audio channel at the channel's configured level.
//
// Every change, by a drag or by "U", arms a 100 ms one-shot timer whose tick queues one level
// command carrying the levels of all the channel's audio channels (C4, C8 or CF with the input or
// output selector), so a burst of moves costs one command. The server's level read-back moves
// the knobs; on a two-channel server the cover hides faders 3 and 4.
//
// Levels belong to the channel, not to the panel: a panel switched to another channel shows and
// sends that channel's levels, never the ones it showed before. Until the server first reports a
// channel's levels they are its configured unity levels. The bank shown and the gang belong to
// the panel's slot and survive channel changes and the panel's closing and reopening.
//
// Drags and "U" pass the channel's command guard (off line, key lock, locked by another
// application) and the operator's privilege; the timer's send passes them again, silently. The
// gang toggle needs neither and sends nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "channel_views/shown_channel.h"
#include "core/settings.h"
#include "forms/forms.h"
#include "forms/forms_controls.h"
#include "platform/timer.h"
#include "server_link/channel_events.h"
#include "panels/channel_panel_host.h"
#include "panels/panel_link.h"

namespace qvx {

class Station;
class ServerLink;

inline constexpr int kFaderColumns = 4;
inline constexpr int kAudioChannels = 16;
inline constexpr int kFaderSlots = 12;
// The knob's top in the fader area: full level at 315, silence at 2235 (15 twips a step of 512).
inline constexpr int kFaderTopFull = 315;
inline constexpr int kFaderTopSilent = 2235;
// The gang toggle's pictures (the button list's numbers): in the gang, out of it.
inline constexpr int kPictureGangIn = 4;
inline constexpr int kPictureGangOut = 3;

// The fader state of the station, shared by every panel: per slot 1..12 the bank shown (0 until
// first shown) and the gang; per channel 0..96 the levels of its audio channels 1..16 (0..65535).
class FaderTables {
public:
    explicit FaderTables(const ServerChannelSettings* settings = nullptr) : settings_(settings) {}
    void SetSettings(const ServerChannelSettings* settings) { settings_ = settings; }

    int Bank(int slot) const;
    void SetBank(int slot, int bank);
    bool Ganged(int slot, int audio_channel) const;
    void SetGanged(int slot, int audio_channel, bool on);
    // The level of an audio channel 1..16 of a channel 0..96 (its unity level until it is set).
    double Level(int channel, int audio_channel) const;
    void SetLevel(int channel, int audio_channel, double level);
    // The channel's configured unity level of an audio channel, within 0..65535.
    int UnityLevel(int channel, int audio_channel) const;
    // Changes of the channel's levels made on a panel and not yet sent (a panel's 100 ms tick
    // still to come): the server's read-backs meanwhile report the levels they replace.
    void AddUnsent(int channel, int count);
    bool Unsent(int channel) const;
    // A level command handed to the link under its delivery ticket. Until the server has answered
    // it (or the link gave it up), a read-back answered meanwhile was asked before it: the link
    // sends a channel's datagrams one at a time, in order.
    void AddLevelCommand(int channel, int ticket);
    // Whether a change of the channel's levels is unsent or a level command of it still waits
    // for its answer; the commands the link has judged are forgotten.
    bool Unsettled(int channel, ServerLink& link);

    // The pointer's Y at the last press on a fader knob (every panel's and the processing
    // amplifier's faders share it).
    float FaderDragStartY = 0;

private:
    void Prime(int channel) const;
    const ServerChannelSettings* settings_;
    std::array<int16_t, kFaderSlots + 1> FaderBank{};
    std::array<std::array<bool, kAudioChannels + 1>, kFaderSlots + 1> FaderGanged{};
    mutable std::array<std::array<double, kAudioChannels + 1>, kServerChannelCount> levels_{};
    mutable std::array<bool, kServerChannelCount> primed_{};
    std::array<int, kServerChannelCount> unsent_{};
    std::array<std::vector<int>, kServerChannelCount> level_commands_{};
};

// The level of a knob whose top is `top` (315..2235): the nearest of 129 steps of 512 (halves to
// even), 65535 at the top.
int FaderLevelAtTop(double top);
// The top of a knob at a level (2235 silent .. 315 full).
int FaderTopOfLevel(double level);
// The level command of a channel with `audio_count` audio channels (2, 4, 8 or 16): C4, C8 or
// CF (with the byte count) and the input (52) or output (53) selector, then each level as two
// bytes, high first; a two-channel server takes its levels at half scale. Nothing for any other
// count.
std::optional<std::string> FaderLevelBlock(int audio_count, bool input, const std::array<double, kAudioChannels + 1>& levels);

class AudioFaders final : public ChannelObserver {
public:
    // The bank's controls are made on the panel: the fader button at (button_left, button_top)
    // and the fader area at (area_left, area_top), hidden until the button shows it.
    AudioFaders(Station& station, const PanelLink& server, FaderTables& tables, platform::Form& panel, ChannelPanelHost& host, int button_left,
                int button_top, int area_left, int area_top);
    ~AudioFaders();

    // The panel shows channel 1..96 from now on (0: none): the read-back and audio count of that
    // channel reach the bank.
    void Show(int channel);
    // The panel closes: the timer stops (a pending change is sent first, as its tick would).
    void Stop();

    // --- Events --------------------------------------------------------------------------------
    void Image2_Click();
    void imgFADER_MouseDown(int column, int button, int y);
    void imgFADER_MouseMove(int column, int button, int y);
    void cmdFADER_Click(int column);
    void imgGANG_Click(int column);
    void timeFaders_Timer();
    void ChannelChanged(int channel, ChannelChange what) override;

    // --- What the bank shows, for the tests -------------------------------------------------
    bool Shown() const { return picFaders.Visible(); }
    int Bank() const;
    // The audio channel 1..16 of a column 1..4 in the bank shown.
    int AudioChannelOf(int column) const;
    int KnobTop(int column) { return Valid(column) ? imgFADER(column).Top() : 0; }
    std::string FaderCaption(int column) { return Valid(column) ? lblFADER(column).Caption() : ""; }
    int GangPicture(int column) const { return Valid(column) ? gang_picture_[static_cast<size_t>(column)] : 0; }
    bool CoverShown() const { return imgTWOCH.Visible(); }
    bool UnityShown(int column) { return Valid(column) && cmdFADER(column).Visible(); }

    // --- Controls ------------------------------------------------------------------------------
    platform::Image Image2;                                // the fader button
    platform::PictureBox picFaders;                        // the fader area
    platform::PictureBox imgFADERBACK;                     // the tracks behind the knobs
    platform::ControlArray<platform::Image> imgGANG;
    platform::ControlArray<platform::Image> imgFADER;
    platform::ControlArray<platform::CommandButton> cmdFADER;
    platform::ControlArray<platform::Label> lblFADER;
    platform::Label imgTWOCH;                              // the two-channel cover
    platform::Timer timeFaders;

private:
    static bool Valid(int column) { return column >= 1 && column <= kFaderColumns; }
    bool MayChange(int channel);
    bool MaySendQuietly(int channel);
    void ShowColumns(int first_audio_channel);
    void SetGangPicture(int column, bool in_gang);
    void Arm(int channel);
    void SetLayout(int audio_count);
    void DrawTracks();

    Station& st_;
    const PanelLink& server_;
    FaderTables& tables_;
    ChannelPanelHost& host_;
    ShownChannel shown_;
    std::array<int, kFaderColumns + 1> gang_picture_{};
    int pending_channel_ = 0;   // the channel whose change the armed timer sends
};

}  // namespace qvx
