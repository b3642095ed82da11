// The ID information window's rename, step by step (the check of the clip, C8 84 under tag 8, or of
// the new name, CF C4 under tag 2; the rename CF CA; its status C4 B3): each answer carries the
// rename on only by the rename's ticket (IdConversations::AwaitRenameAnswer), which each step takes
// in turn. Earlier answers go through the link's dispatcher as the channel's socket hands them on,
// with the request they answer; the present rename's own conversation runs against the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "server_link/id_blocks.h"
#include "server_link/reply_acceptance.h"
#include "server_link/reply_follow_up.h"
#include "tests/server_link/conversation_station.h"

namespace qvx {
namespace {

struct RenameTicketStation : ConversationStation, SpotInfoWindowClosing {
    void UnloadSpotInfo() override { events.push_back("unload frmSpotInfo"); }
    RenameTicketStation() {
        conv.FollowUp().Attach();
        link.roles().Register<SpotInfoWindowClosing>(*this);
        sim.options().operation_references = true;
        sim.options().operation_ms = 150;
    }
    // The window's OK: the rename asked, and its first check about to be sent with the rename's
    // ticket (sent now, or later by the test).
    void Rename(int channel, const std::string& id8, const std::string& id32, const std::string& new_id, bool send = true) {
        ASSERT_TRUE(conv.AskRename({.channel = channel, .id8 = id8, .id32 = id32, .new_id = new_id}));
        const std::string check = Check(channel, id8, new_id);
        conv.AwaitRenameAnswer(channel, CheckTag(channel), check);
        if (send) link.SendChannelCommand(channel, check, CheckTag(channel), false);
    }
    // Channel 1 keeps 8-byte IDs (the clip's status is checked), 3 long IDs (the name looked up).
    static std::string Check(int channel, const std::string& id8, const std::string& new_id) {
        return channel == 1 ? Cmd(0xC8, 0x84) + id8 : LongIdLookupBlock(new_id);
    }
    static int CheckTag(int channel) { return channel == 1 ? 8 : 2; }
    // An answer as the channel's socket hands it on: to `asked`, as it went on the wire.
    void Answer(int channel, const std::string& payload, int tag, const std::string& asked) {
        ServerReplyContext r = DecoderStation::Reply(channel, payload, tag, config.channels[channel].domain);
        const ServerDomain* d = link.Domain(r.domain);
        const std::string wire = *BlockForWire(asked, d && d->Unicode);
        r.request = wire;
        link.dispatcher().Run(RouteReply(ReplyCode(payload), tag), r);
    }
    Lines Sent(int channel) {
        Lines out;
        for (const std::string& l : Exchanges(channel))
            if (l.rfind("> ", 0) == 0) out.push_back(l);
        return out;
    }
};

SimClip RenameNamed(std::string long_id) {
    SimClip c;
    c.long_id = std::move(long_id);
    return c;
}

std::string RenameBoxTexts(const std::vector<MessageBoxRequest>& boxes) {
    std::string out;
    for (const MessageBoxRequest& b : boxes) out += b.text + "\n";
    return out;
}

bool RenameHas(const Lines& lines, const std::string& head) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
}

// A step of the rename has stopped waiting (the rename asked again for another name or another
// clip, the rename ended, the step's limit), then its answer comes: the clip is neither renamed
// nor refused, nothing is asked or written, no box, the window is left open, and one line in the
// activity log says so. After a new rename, that rename's own answers carry it to its end.
TEST(RenameTickets, AnAnswerToAnEndedStepReachesNobody) {
    enum class Ending { OtherName, OtherClip, OtherClipCleared, End, Limit };
    struct Step {
        const char* what;
        int channel;
        std::function<std::string(const std::string& id8, const std::string& name)> asked;   // the step's request
        int tag;
        std::string answer;
    };
    const std::string ref = Bytes({0, 1, 0, 1});
    const Step steps[] = {
        {"8-byte domain, the clip's check: not recording", 1,
         [](const std::string& id8, const std::string&) { return Cmd(0xC8, 0x84) + id8; }, 8, Bytes({0xD2, 0x84, 0, 0})},
        {"long-ID domain, the name's lookup: free", 3,
         [](const std::string&, const std::string& name) { return LongIdLookupBlock(name); }, 2, Cmd(0xD0, 0xC4)},
        {"long-ID domain, the name's lookup: taken", 3,
         [](const std::string&, const std::string& name) { return LongIdLookupBlock(name); }, 2,
         Cmd(0xD8, 0xC4) + Id8("EN000009")},
        {"the rename's reference", 3,
         [](const std::string& id8, const std::string& name) { return RenameBlock(id8, name); }, 2,
         Cmd(0xD4, 0xCA) + ref},
        {"the rename's status: done", 3,
         [ref](const std::string&, const std::string&) { return Cmd(0xC4, 0xB3) + ref; }, 2,
         Bytes({0xD4, 0xB3, 0, 0, 0, 1})},
    };
    struct Row { const char* what; Ending ending; };
    const Row rows[] = {
        {"an OK pressed again with another name", Ending::OtherName},
        {"another clip's rename after the first ran past its limit", Ending::OtherClip},
        {"another clip's rename after the first step's seat was cleared", Ending::OtherClipCleared},
        {"the rename ended", Ending::End},
        {"the step's limit", Ending::Limit},
    };
    for (const Step& step : steps) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(step.what) + ", " + row.what);
            RenameTicketStation t;
            const int ch = step.channel;
            const int domain = ch == 1 ? 1 : 2;
            SimClip one, two;
            one.long_id = ch == 1 ? "" : "Evening News";
            two.long_id = ch == 1 ? "" : "Morning News";
            t.Catalogue(domain).AddClip(Id8("EN000001"), one);
            t.Catalogue(domain).AddClip(Id8("EN000002"), two);
            t.StartAndSettle();
            const std::string early_name = ch == 1 ? "EARLY1" : "Early Name";
            // The earlier rename waits at the step.
            ASSERT_TRUE(t.conv.AskRename({.channel = ch, .id8 = Id8("EN000001"), .id32 = one.long_id, .new_id = early_name}));
            const std::string early = step.asked(Id8("EN000001"), early_name);
            t.conv.AwaitRenameAnswer(ch, step.tag, early);
            std::optional<std::pair<std::string, std::string>> present;   // the later rename's clip and name
            switch (row.ending) {
                case Ending::OtherName: present.emplace(Id8("EN000001"), ch == 1 ? "LATE1" : "Late Name"); break;
                case Ending::OtherClip:
                case Ending::OtherClipCleared:
                    t.Advance((row.ending == Ending::OtherClip ? 1 : 2) * IdConversations::kRenameAnswerLimitMs);
                    present.emplace(Id8("EN000002"), ch == 1 ? "LATE2" : "Late Name");
                    break;
                case Ending::End: t.conv.EndRename(); break;
                case Ending::Limit: t.Advance(IdConversations::kRenameAnswerLimitMs); break;
            }
            if (present)
                t.Rename(ch, present->first, present->first == Id8("EN000001") ? one.long_id : two.long_id, present->second,
                         false);
            t.ClearExchanges();
            t.Answer(ch, step.answer, step.tag, early);
            t.Advance(10);
            EXPECT_TRUE(t.boxes.empty()) << RenameBoxTexts(t.boxes);
            EXPECT_TRUE(t.events.empty()) << Joined(t.events);
            EXPECT_FALSE(RenameHas(t.Sent(ch), "> 2: CF CA")) << Joined(t.Exchanges(ch));
            EXPECT_FALSE(RenameHas(t.Sent(ch), "> 2: C4 B3")) << Joined(t.Exchanges(ch));
            EXPECT_FALSE(RenameHas(t.Sent(ch), "> 2: CF 44")) << Joined(t.Exchanges(ch));
            EXPECT_EQ(t.Catalogue(domain).clips.size(), 2u);
            EXPECT_EQ(t.Catalogue(domain).clips.count(Id8("EN000001")), 1u);
            if (ch != 1) EXPECT_EQ(t.Catalogue(domain).clips[Id8("EN000001")].long_id, "Evening News");
            ASSERT_EQ(t.log.size(), 1u) << Joined(t.log);
            EXPECT_EQ(t.log[0].rfind("SV: " + std::to_string(ch) + " the server's answer about a rename given up came after ", 0),
                      0u)
                << t.log[0];
            EXPECT_EQ(t.conv.RenameRunning(), present.has_value());
            if (!present) continue;
            // The present rename's own check, answered now, renames its clip to its name.
            const Lines own = t.Converse(ch, RenameTicketStation::Check(ch, present->first, present->second),
                                         RenameTicketStation::CheckTag(ch), 2000);
            EXPECT_TRUE(RenameHas(own, Tx(2, *BlockForWire(RenameBlock(present->first, present->second), ch != 1))))
                << Joined(own);
            EXPECT_FALSE(t.conv.RenameRunning());
            if (ch == 1) {
                EXPECT_EQ(t.Catalogue(domain).clips.count(Id8(present->second)), 1u);
            } else {
                EXPECT_EQ(t.Catalogue(domain).clips[present->first].long_id, present->second);
            }
        }
    }
}

// The rename shares its tags with others: tag 8 with a digitizing preparation's check of its
// row's ID, tag 2 with the window's reading of the clip it shows now. Asked on one channel at
// once, in either order, each answer reaches only its own asker: the preparation loads its row's
// clip, the window shows its clip's relation, and the rename renames its own clip.
TEST(RenameTickets, AnswersUnderASharedTagReachOnlyTheirAsker) {
    for (const bool rename_first : {true, false}) {
        SCOPED_TRACE(rename_first ? "the rename asked first" : "the rename asked last");
        {
            SCOPED_TRACE("tag 8: a digitizing preparation");
            RenameTicketStation t;
            t.Catalogue(1).AddClip(Id8("OLD"));
            t.Catalogue(1).AddClip(Id8("SPOT"));
            t.StartAndSettle();
            t.ClearExchanges();
            const auto prepare = [&] {
                AnswerTicket ticket = t.conv.AskPrepareLoad(1, Id8("SPOT"), Cmd(0xA8, 0x18) + Id8("SPOT"), 2500);
                t.link.SendChannelCommand(1, Cmd(0xA8, 0x18) + Id8("SPOT"), 8, false);
                return ticket;
            };
            std::optional<AnswerTicket> preparation;
            if (!rename_first) preparation.emplace(prepare());
            t.Rename(1, Id8("OLD"), "", "NEWNAME");
            if (rename_first) preparation.emplace(prepare());
            t.Advance(2000);
            const Lines lines = t.Exchanges(1);
            SCOPED_TRACE(Joined(lines));
            EXPECT_TRUE(RenameHas(lines, Tx(5, Cmd(0x28, 0x31) + Id8("SPOT"))));
            EXPECT_TRUE(t.Conv(1).ChannelPrepareAcknowledged);
            EXPECT_EQ(t.Catalogue(1).clips.count(Id8("NEWNAME")), 1u);
            EXPECT_EQ(t.Catalogue(1).clips.count(Id8("SPOT")), 1u);
            EXPECT_FALSE(t.conv.RenameRunning());
            EXPECT_TRUE(t.boxes.empty()) << RenameBoxTexts(t.boxes);
            for (const std::string& l : t.log) EXPECT_EQ(l.find("came after"), std::string::npos) << l;
        }
        {
            SCOPED_TRACE("tag 2: the window reading another clip");
            RenameTicketStation t;
            t.Catalogue(2).AddClip(Id8("EN000001"), RenameNamed("Evening News"));
            t.Catalogue(2).AddClip(Id8("EN000002"), RenameNamed("Morning News"));
            t.StartAndSettle();
            t.ClearExchanges();
            const auto open = [&] {
                t.conv.AskSpotInfo({3, Id8("EN000002"), "Morning News"});
                (void)t.conv.TakeSpotInfo();
                t.decoders.AwaitClipInfo({kClipInfoSpotInfo, Id8("EN000002"), 3});
                t.link.SendChannelCommand(3, Cmd(0xC8, 0x4A) + Id8("EN000002"), 2, false);
            };
            if (!rename_first) open();
            t.Rename(3, Id8("EN000001"), "Evening News", "Evening News HD");
            if (rename_first) open();
            t.Advance(2000);
            SCOPED_TRACE(Joined(t.Exchanges(3)));
            EXPECT_EQ(t.Catalogue(2).clips[Id8("EN000001")].long_id, "Evening News HD");
            EXPECT_EQ(t.Catalogue(2).clips[Id8("EN000002")].long_id, "Morning News");
            EXPECT_FALSE(t.conv.RenameRunning());
            EXPECT_EQ(t.spot.Get(IdInformationField::Relation), "Parent\rSubclips: 0");
            // The window shows the other clip by the rename's end: it is not closed.
            EXPECT_TRUE(t.events.empty()) << Joined(t.events);
            EXPECT_TRUE(t.boxes.empty()) << RenameBoxTexts(t.boxes);
            for (const std::string& l : t.log) EXPECT_EQ(l.find("came after"), std::string::npos) << l;
        }
    }
}

}  // namespace
}  // namespace qvx
