// A digitizing run on the manual clock against a scripted station: every block the run sends to a
// channel or the deck is kept with its tag and time, the channels' and the deck's state and the ID
// handshake flags are what the test sets, and the rows are a plain table.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "digitize/digitize_run.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server_link/id_conversations.h"
#include "tests/support/byte_text.h"

namespace digitize_test {

using qvx_test::Bytes;
using qvx_test::Hex;

struct Sent {
    std::string target;   // "SV1", "SV2", "VTR3"
    std::string block;    // hex
    int tag;
    bool immediate;
    int64_t at;
};

struct FakeSite : qvx::DigitizeSite {
    explicit FakeSite(platform::EventLoop& loop) : loop(loop) {
        for (int c = 0; c <= 96; ++c) {
            channels[c].configured = true;
            channels[c].label = "SV-" + std::to_string(c);
            channels[c].remaining = qvx::Timecode::FromTextFields(qvx::VideoStandard::Pal, "23:59:59;29");
        }
        deck.label = "Deck 3";
        deck.servo_lock = true;
        deck.timecode = qvx::Timecode::FromTextFields(qvx::VideoStandard::Pal, "10:00:00;00");
    }
    qvx::VideoStandard Standard() const override { return qvx::VideoStandard::Pal; }
    qvx::DigitizeChannelFacts Channel(int channel) const override {
        auto it = channels.find(channel);
        return it == channels.end() ? qvx::DigitizeChannelFacts{} : it->second;
    }
    qvx::DigitizeDeckFacts Deck(int) const override { return deck; }
    const qvx::ChannelConversation* Conversation(int channel) const override {
        if (no_conversation.count(channel)) return nullptr;
        return channel >= 0 && channel <= 96 ? &conv[static_cast<size_t>(channel)] : nullptr;
    }
    qvx::ChannelConversation* Held(int channel) {
        if (no_conversation.count(channel)) return nullptr;
        return channel >= 0 && channel <= 96 ? &conv[static_cast<size_t>(channel)] : nullptr;
    }
    qvx::IdConversations::AddIdVariables AddId(int channel) const override {
        const qvx::ChannelConversation* c = Conversation(channel);
        return c ? qvx::AddIdOf(*c) : qvx::IdConversations::AddIdVariables{};
    }
    void SetAddId(int channel, const qvx::IdConversations::AddIdVariables& v) override {
        if (qvx::ChannelConversation* c = Held(channel)) qvx::ApplyAddId(*c, v);
        if (v.await_answer) creations.insert(channel);
    }
    void SetNewIdWide(int channel, bool wide) override { new_id_wide[channel] = wide; }
    // As the station's conversations tell it: handed over with its answer awaited, not answered.
    bool CreationUnderWay(int channel) const override {
        const qvx::ChannelConversation* c = Conversation(channel);
        return c && creations.count(channel) && !c->ChannelIdReplyReceived;
    }
    void EndIdWait(int channel) override {
        if (qvx::ChannelConversation* c = Held(channel)) c->ChannelIdReplyReceived = true, c->ChannelIdAccepted = false;
    }
    // The preparation's answer is the test's to give: ChannelPrepareAcknowledged set at once, or
    // an answer handed to the book (Answer), which acknowledges only a live ticket's preparation.
    qvx::AnswerTicket AskPrepare(int channel, const std::string& id, std::string_view request, int64_t limit_ms) override {
        qvx::ChannelConversation* c = Held(channel);
        if (!c) return {};
        c->LoadIDRequestedID = id;
        c->ChannelPrepareAcknowledged = false;
        return tickets.Issue(qvx::TicketKind::PrepareLoad, channel, 8, std::string(request), limit_ms,
                             [c](const qvx::ServerReplyContext&) { c->ChannelPrepareAcknowledged = true; });
    }
    // The server's "the ID exists" to the preparation check of id8 on the channel.
    qvx::AnswerTickets::Delivery Answer(int channel, const std::string& id8) {
        const std::string request = Bytes({0xA8, 0x18}) + id8;
        const std::string payload = Bytes({0x81, 0x18, 0x01});
        qvx::ServerReplyContext r;
        r.channel = channel;
        r.tag = 8;
        r.payload = payload;
        r.request = request;
        return tickets.Deliver(qvx::TicketKind::PrepareLoad, r);
    }
    void SendChannelCommand(int channel, std::string_view block, int tag, bool immediate) override {
        sent.push_back({"SV" + std::to_string(channel), Hex(block), tag, immediate, loop.NowMs()});
    }
    void SendDeckCommand(int vtr, std::string_view block, int tag) override {
        sent.push_back({"VTR" + std::to_string(vtr), Hex(block), tag, false, loop.NowMs()});
        // The device link stamps the PLAY when it leaves; a queued one leaves `play_delay` later.
        if (tag > 10) roll_stamp_due = loop.NowMs() + play_delay;
    }
    std::string ProtectChannelID(int main_domain, int protect_domain, std::string_view id) const override {
        if (main_domain != protect_domain) return std::string(id);
        std::string t(id);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t + "P";
    }
    void SetRecordDuration(int channel, const std::string& d) override { durations[channel] = d; }
    void ClearCachedID(int channel) override { cleared_cache.push_back(channel); }
    int64_t RollStart(int) const override { return roll_stamp_due >= 0 && loop.NowMs() >= roll_stamp_due ? roll_stamp_due : roll; }
    void SetRollStart(int, int64_t ms) override { roll = ms; }
    int PrerollStep(int) const override { return preroll_step; }
    void SetPrerollStep(int, int step) override { preroll_step = step; }
    void RecordStartLateness(int, int, int64_t late) override { lateness.push_back(late); }

    // The blocks sent since the last call, as "SV1 A8 18 ... /8" ("!" for an immediate block).
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (const Sent& s : sent)
            out.push_back(s.target + " " + s.block + " /" + std::to_string(s.tag) + (s.immediate ? "!" : ""));
        sent.clear();
        return out;
    }

    platform::EventLoop& loop;
    qvx::AnswerTickets tickets{loop.clock()};   // the preparations' (AskPrepare)
    std::map<int, qvx::DigitizeChannelFacts> channels;
    qvx::DigitizeDeckFacts deck;
    std::array<qvx::ChannelConversation, 97> conv{};
    std::set<int> no_conversation;   // channels the station holds no conversation record for
    std::set<int> creations;         // channels a creation was handed over on
    std::map<int, bool> new_id_wide;    // the aspect each channel's next clip is to have
    std::vector<Sent> sent;
    std::map<int, std::string> durations;
    std::vector<int> cleared_cache;
    std::vector<int64_t> lateness;
    int64_t roll = 0;
    int64_t roll_stamp_due = -1;
    int64_t play_delay = 0;
    int preroll_step = 0;
};

struct FakeRows : qvx::DigitizeRows {
    std::vector<std::vector<std::string>> cells{std::vector<std::string>(13)};
    int RowCount() const override { return static_cast<int>(cells.size()); }
    qvx::DigitizeRow RowValues(int row) const override {
        if (row < 0 || row >= RowCount()) return {};
        return qvx::DigitizeRowFromCells(qvx::VideoStandard::Pal, cells[static_cast<size_t>(row)]);
    }
    void DrawRow(int row, const qvx::DigitizeRow& values) override {
        SetCell(row, qvx::seg_col::kStatus, qvx::DigitizeStateText(values.state));
        SetCell(row, qvx::seg_col::kDescription, values.description);
    }
    std::string Cell(int row, int col) const {
        if (row < 0 || row >= RowCount() || col < 0 || col >= 13) return {};
        return cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
    void SetCell(int row, int col, const std::string& text) {
        if (row < 0 || row >= RowCount() || col < 0 || col >= 13) return;
        cells[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
    }
    void Add(const std::string& sel, const std::string& id, const std::string& som, const std::string& eom,
             const std::string& dur, const std::string& status = "0") {
        cells.push_back({sel, id, "Desc " + id, som, eom, dur, "01/31/2027", "AG", "TY", status, "", "", ""});
    }
    std::string Status(int row) const { return Cell(row, 9); }
};

struct FakeView : qvx::DigitizeRunView {
    int View() const override { return 2; }
    int Channel() const override { return channel; }
    int Deck() const override { return 3; }
    bool TimecodeDF() const override { return df; }
    bool TimecodeNDF() const override { return ndf; }
    bool Wide() const override { return wide; }
    void ShowStatus(const std::string& t) override { status = t; }
    void ShowCueTime(const std::string& t) override { cue_time = t; }
    void ShowWorkedRow(const std::string& id, const std::string&) override { worked_id = id; }
    void RunningChanged(bool r) override { running = r; }
    int channel = 1;
    bool df = false, ndf = false, wide = false;
    std::string status, cue_time, worked_id;
    bool running = false;
};

struct RunRig {
    RunRig() { run.timeDIG.SetInterval(500); }
    void Advance(int ms) { clock.Advance(std::chrono::milliseconds(ms)); }
    // Answers the ID creations at once: every channel asked accepts (or refuses) its ID.
    void AnswerIds(bool accept = true) {
        for (auto& c : site.conv)
            if (!c.ChannelIdReplyReceived) c.ChannelIdReplyReceived = true, c.ChannelIdAccepted = accept;
    }

    platform::ManualClock clock;
    platform::EventLoop loop{clock};
    FakeSite site{loop};
    FakeRows rows;
    FakeView view;
    qvx::DigitizeRun run{loop, site, rows, view};
};

}  // namespace digitize_test
