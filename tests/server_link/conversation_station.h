// A test station for the ID conversations: the link, the reply decoders and the conversations on a
// manual clock, with the video-server simulator on loopback serving two domains:
//
//   domain 1  8-byte IDs             channels 1 and 2 (codecs 1 and 2 of one server)
//   domain 2  long IDs, Unicode      channels 3 and 4 (the server takes 40-character IDs, so the
//                                    domain also has extended IDs)
//   domain 3  long IDs of up to 20   channel 5
//             characters
//
// Every datagram of a channel is traced, so a test reads a conversation block by block: each
// exchange is written "> tag: bytes" (sent) or "< tag: bytes" (received), the block or payload in
// hexadecimal. The hooks record what the conversations ask of the clip store and the windows.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server_link/id_conversation_records.h"
#include "server_link/id_conversations.h"
#include "server_link/server_datagram.h"
#include "tests/server_link/decoder_test_station.h"
#include "tests/support/byte_text.h"
#include "server_link/link_records.h"

namespace qvx {

inline std::string Hex(std::string_view bytes) {
    std::string out;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X", c);
        if (!out.empty()) out += ' ';
        out += b;
    }
    return out;
}

// A conversation as lines of a table, and the lines one per row for a readable failure.
using Lines = std::vector<std::string>;
inline std::string Joined(const Lines& lines) {
    std::string s;
    for (const auto& l : lines) s += "  " + l + "\n";
    return s;
}

// A text as a Unicode server carries it.
inline std::string Utf16le(std::string_view text) {
    std::string out;
    AppendUtf16le(out, text);
    return out;
}

// One line of a conversation table.
inline std::string Tx(int tag, std::string_view block) { return "> " + std::to_string(tag) + ": " + Hex(block); }
inline std::string Rx(int tag, std::string_view payload) { return "< " + std::to_string(tag) + ": " + Hex(payload); }

using qvx_test::Id8;

// What an open ID information window would be shown: each field as the last change naming it left it.
struct SpotInfoRecorder : IdInformationObserver {
    const IdInformation* source = nullptr;
    std::map<IdInformationField, std::string> texts;
    void Watch(IdInformation& info) {
        source = &info;
        info.Subscribe(*this);
    }
    void IdInformationChanged(IdInformationField what) override {
        for (IdInformationField f : kIdInformationFields)
            if (Names(what, f)) texts[f] = source->State().Text(f);
    }
    std::string Get(IdInformationField f) const {
        auto it = texts.find(f);
        return it == texts.end() ? "<unset>" : it->second;
    }
};

inline constexpr const char* kNoPrivilege =
    "You currently do not have the privilege to perform this function.  Contact your administrator.";

// The roles the conversations' neighbours play, as the clip store, the station and the ID windows
// play them: each records what it was asked.
struct ConversationStation : DecoderStation,
                             ClipListLoading,
                             SpotBaseGridRefresh,
                             ClipListReplies,
                             OrvikSettingsMenu,
                             ClipPrivilegeCheck,
                             AddIdWindows,
                             LoadIdWindowClosing,
                             SubClipWindowClosing {
    IdConversations conv{link, decoders, loop};
    int user_level = 2;                 // Master Operator
    std::vector<std::string> events;    // role calls, in order
    std::vector<std::pair<int, VozavIvavListEntry>> added, removed;
    std::vector<std::pair<int, PendingIdRecord>> stored;
    SpotInfoRecorder spot;
    // Where the Add ID windows' closing is written, for the tests that watch it (none: not kept).
    std::vector<std::string>* add_id_unloads = nullptr;

    ConversationStation() {
        conv.Attach();
        link.roles().Register<ClipListLoading>(*this);
        link.roles().Register<SpotBaseGridRefresh>(*this);
        link.roles().Register<ClipListReplies>(*this);
        link.roles().Register<OrvikSettingsMenu>(*this);
        link.roles().Register<ClipPrivilegeCheck>(*this);
        link.roles().Register<AddIdWindows>(*this);
        link.roles().Register<LoadIdWindowClosing>(*this);
        link.roles().Register<SubClipWindowClosing>(*this);
        spot.Watch(conv.Information());

        sim.options().max_id_length = 8;
        sim.options().Catalogue(2).max_id_length = 40;
        ServeOn(1, 1, 1);
        ServeOn(2, 2, 1);
        ServeOn(3, 1, 2);
        ServeOn(4, 2, 2);
        ServeOn(5, 1, 3);
        sim.options().Catalogue(3).max_id_length = 20;
        config.channels[5].label = "SV-C1";
        config.channels[1].label = "SV-A1";
        config.channels[2].label = "SV-A2";
        config.channels[3].label = "SV-B1";
        config.channels[4].label = "SV-B2";
        config.domains[2].unicode = true;
    }

    // The clip store's list requests, as its paging sends them: the list preparation (1), the
    // server information (2) and the full list (3).
    void SendVozavIvavListCommand(int d, int ch, int mode) override {
        ServerDomain* dom = LinkRecords::Domain(link, d);
        if (!dom) return;
        if (mode == 1) {
            for (int i = 0; i < 3; ++i) link.SendChannelCommand(ch, Bytes({0xC1, 0xC7, 0x05}), 0, false);
            link.SendChannelCommand(ch, Bytes({0xC0, 0xC3}), 0, false);
            link.SendChannelCommand(ch, Bytes({0xC1, 0xC7, 0x00}), 0, false);
        } else if (mode == 2) {
            link.SendChannelCommand(ch, Bytes({0xC4, 0xB1, 0, 0, 0, 2}), 2, false);
        } else if (mode == 3) {
            dom->ListMode = dom->LongIDs ? 21 : 1;
            link.SendChannelCommand(ch, Bytes({0xC1, 0x4C, dom->LongIDs ? 0x21 : 0x01}), dom->ListMode, false);
            dom->ListInProgress = true;
        }
    }
    void StopListPaging(int) override {}
    void RefreshDomainGrid(int d) override { events.push_back("refresh " + std::to_string(d)); }
    // What the clip store's paging is told: the IDs of added and removed lists, and the ends.
    void ListId(int d, int tag, const VozavIvavListEntry& e) override {
        if (tag == 2 || tag == 22) added.emplace_back(d, e);
        if (tag == 3 || tag == 23) removed.emplace_back(d, e);
    }
    void ListEmpty(int d, int tag) override { events.push_back("list empty " + std::to_string(d) + " " + std::to_string(tag)); }
    void ListEnd(int d, int tag) override { events.push_back("list end " + std::to_string(d) + " " + std::to_string(tag)); }
    void StoreListedId(int d, const PendingIdRecord& r) override { stored.emplace_back(d, r); }
    void EnableOrvikSettings() override { events.push_back("menuSetOrvik"); }
    bool CheckPrivilege(int level) override {
        if (user_level >= level) return true;
        MessageBoxRequest box;
        box.text = kNoPrivilege;
        box.title = "Warning!";
        box.icon = BoxIcon::Exclamation;
        link.services().Show(box);
        return false;
    }
    void StartAddIdProgress(int) override { events.push_back("frmAddID.timeFirm"); }
    void StartGangAddProgress() override { events.push_back("frmGangAdd.timeFirm"); }
    void StopAddIdProgress(int) override { events.push_back("frmAddID.timeFirm off"); }
    void StopGangAddProgress() override { events.push_back("frmGangAdd.timeFirm off"); }
    void UnloadAddId(int) override {
        if (add_id_unloads) add_id_unloads->push_back("unload frmAddID");
    }
    void UnloadLoadId(int, const std::string&) override { events.push_back("unload frmLoadID"); }
    void UnloadSubClip() override { events.push_back("unload frmSubClip"); }

    // Serves the channel from the simulator as a codec of the domain's server.
    void ServeOn(int channel, int codec, int domain) {
        const int base = 2 * domain - 1;   // the first channel of the domain's server
        SimChannelConfig sc{channel, "127.0.0.1", channel == base ? 0 : sim.Port(base), codec, domain};
        sim.AddChannel(sc);
        LinkChannelConfig& c = config.channels[channel];
        c.enabled = true;
        c.address = "127.0.0.1";
        c.port = std::to_string(sim.Port(channel));
        c.codec = codec;
        c.domain = domain;
    }

    SimCatalogue& Catalogue(int domain) { return sim.options().Catalogue(domain); }

    // Starts the link and lets every channel come online: each domain elects its list channel,
    // learns its ID sizes and pages in its (then current) clip list.
    void StartAndSettle() {
        Start();
        for (int ch = 1; ch <= 5; ++ch) link.SetChannelTrace(ch, true);
        // The domains come up one after the other; the first channel of each answers first and
        // becomes the domain's list channel.
        for (int ch : {3, 4, 5, 1, 2}) {
            link.SendChannelCommand(ch, Bytes({0x61, 0x20, 0x0B}), 0, false);
            Advance(500);
        }
    }

    // The exchanges traced on the channels since the last call, as conversation lines.
    std::vector<std::string> Exchanges(int channel) {
        std::vector<std::string> lines;
        for (const LinkTraceLine& l : trace) {
            if (l.channel != channel || l.datagram.size() < 5) continue;
            const int tag = static_cast<uint8_t>(l.datagram[1]);
            lines.push_back(l.sent ? Tx(tag, l.datagram.substr(5)) : Rx(tag, l.datagram.substr(5)));
        }
        return lines;
    }
    void ClearExchanges() {
        trace.clear();
        boxes.clear();
        log.clear();
        events.clear();
    }
    ChannelConversation& Conv(int channel) { return *IdConversationRecords::Channel(conv, channel); }
    // A bounded status wait was given up: one box says so and names the ID, and the same line is
    // the last in the log.
    void ExpectStatusWaitAbandoned(const std::string& id) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("did not become ready"), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(id), std::string::npos) << boxes[0].text;
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), boxes[0].text);
    }

    // A window's first request, and the conversation on the channel that follows, to its end.
    std::vector<std::string> Converse(int channel, const std::string& block, int tag, int ms = 300) {
        ClearExchanges();
        link.SendChannelCommand(channel, block, tag, false);
        Advance(ms);
        return Exchanges(channel);
    }
};

}  // namespace qvx
