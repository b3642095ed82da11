// A clip dropped on a channel panel against the video-server simulator: what the drop queues to
// the channel and its protect partner (blocks and request tags) by the site's and the domains' ID
// forms, each refusal with its message and nothing sent, and the drop events of the panel's
// controls (play starts the dropped clip, the other controls only load it).
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "panels/clip_drop.h"
#include "server_link/id_conversations.h"
#include "server_link/id_utilities.h"
#include "server_link/server_domain.h"
#include "tests/panels/panel_fixture.h"
#include "tools/spotbase_demo_sim.h"
#include "spotbase/spotbase_window.h"
#include "server_link/link_records.h"

namespace qvx {
namespace {

std::string S(const char* text) { return text; }
std::string S(const char* text, size_t n) { return std::string(text, n); }

// An ASCII text as a Unicode domain's blocks carry it on the wire (UTF-16LE).
std::string U16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

std::string Padded(std::string id) {
    id.resize(8, '\0');
    return id;
}

// A block as the server received it, with the request tag of its datagram.
struct DropSent {
    std::string block;
    int tag = -1;
    bool operator==(const DropSent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const DropSent& s) {
    os << "{";
    for (unsigned char c : s.block) os << std::hex << static_cast<int>(c) << ' ';
    return os << std::dec << "tag " << s.tag << "}";
}

bool IsLoadBlock(const std::string& b) {
    const std::string head = b.substr(0, 2);
    return head == B({0xC8, 0x4A}) || head == B({0xA8, 0x18}) || head == B({0xCF, 0xC4}) || head == B({0xC8, 0xB1});
}

// The load blocks the channel received, in order (polls and the station's follow-ups to the
// server's answers left out: the follow-ups come after the drop's own blocks).
std::vector<DropSent> Loads(VideoServerSim& sim, int channel) {
    std::vector<DropSent> out;
    for (const auto& r : sim.Channel(channel)->ReceivedDatagrams()) {
        if (r.datagram.size() <= 5) continue;
        const std::string block = r.datagram.substr(5);
        if (IsLoadBlock(block)) out.push_back({block, static_cast<unsigned char>(r.datagram[1])});
    }
    return out;
}

std::vector<DropSent> First(std::vector<DropSent> v, size_t n) {
    if (v.size() > n) v.resize(n);
    return v;
}

const std::string kCodePage = B({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02});

// The panel fixture with a SpotBase view, whose drag the panels read; a panel open on channel 1.
struct DropFixture {
    LockTableDouble locks;
    station_test::TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    ChannelPanels* panels = nullptr;
    SpotBase* sb = nullptr;
    frmSRV* p = nullptr;

    explicit DropFixture(std::string sv1 = "") {
        sim = std::make_unique<VideoServerSim>(t.loop);
        sim->AddChannel({1, "127.0.0.1", 0, 1, 1});
        sim->AddChannel({2, "127.0.0.1", 0, 1, 1});
        t.extra_ini = ChannelSections(*sim, 2, sv1);
        t.Create();
        sb = &t.st->AddSubsystem(std::make_unique<SpotBase>());
        panels = &t.st->AddSubsystem(std::make_unique<ChannelPanels>());
        t.st->roles().Register<ChannelLockTable>(locks);
        StartAndLogIn(t);
        const int slot = t.st->views().OpenNewView(ViewKindId::ServerView);
        t.Advance(20);
        p = slot ? panels->Panel(slot) : nullptr;
        t.Advance(1000);
        Clear();
    }
    Station& st() { return *t.st; }
    void Clear() {
        sim->Channel(1)->ClearReceived();
        sim->Channel(2)->ClearReceived();
        t.services.ClearBoxes();
    }
    // The row the operator pressed in the SpotBase view.
    void Press(std::string id8, std::string id32) {
        sb->DragClipID = std::move(id8);
        sb->DragClipID32 = std::move(id32);
    }
    void Protect(int partner, int play) {
        st().settings().channels.ChannelProtectServer[1] = static_cast<int16_t>(partner);
        st().settings().channels.ChannelProtectPlay[1] = static_cast<int16_t>(play);
    }
    // A domain of 32-character IDs (extended) also takes IDs longer than 8 characters.
    void DomainKind(int domain, bool extended, bool unicode) { DomainIds(domain, extended, extended, unicode); }
    void DomainIds(int domain, bool long_ids, bool extended, bool unicode) {
        ServerDomain* d = LinkRecords::Domain(st().link(), domain);
        ASSERT_NE(d, nullptr);
        d->LongIDs = long_ids;
        d->ExtendedIDs = extended;
        d->Unicode = unicode;
    }
};

TEST(ClipDrop, QueuesTheLoadOfTheChannelsIdFormAndItsProtectPartnersOwn) {
    const std::string ext11 = "LONGCLIP-11";
    struct Case {
        const char* name;
        bool pellam;
        bool ext1, uni1;     // domain 1: the panel's channel
        int partner_domain;  // channel 2's domain (2: extended, not Unicode)
        int partner, play;   // SV_Protect_Server / SV_Protect_Play of channel 1
        std::string id8, id32;
        std::vector<DropSent> main, protect;
    };
    const std::vector<Case> cases = {
        {"8-character site: the ClipID8 padded", false, false, false, 1, 2, 0, "ABC", "ABC-LONG",
         {{B({0xC8, 0x4A}) + Padded("ABC"), 5}}, {}},
        {"8-character site ignores the domain's extended IDs", false, true, true, 1, 0, 0, Padded("NEWS01"), ext11,
         {{B({0xC8, 0x4A}) + Padded("NEWS01"), 5}}, {}},
        {"extended Unicode domain: code page first, then the ID with its length", true, true, true, 1, 2, 0,
         Padded("LONGCLIP"), ext11, {{kCodePage, 0}, {B({0xCF, 0xC4, 0x16}) + U16(ext11), 5}}, {}},
        {"site on extended IDs, domain of 8: the extended ID padded", true, false, false, 1, 2, 0, "X", "CLIP7     ",
         {{B({0xA8, 0x18}) + Padded("CLIP7"), 5}}, {}},
        {"play protection 1: the partner loads by the extended ID, padded", false, false, false, 1, 2, 1, "ABC",
         "ABC-LONG", {{B({0xC8, 0x4A}) + Padded("ABC"), 5}}, {{B({0xA8, 0x18}) + Padded("ABC-LONG"), 5}}},
        {"play protection 2: the partner's cleaned extended ID on its Unicode domain", true, true, true, 1, 2, 2,
         Padded("LONGCLIP"), ext11 + S(" \0\0", 3),
         {{kCodePage, 0}, {B({0xCF, 0xC4, 0x16}) + U16(ext11), 5}},
         {{kCodePage, 0}, {B({0xCF, 0xC4, 0x16}) + U16(ext11), 5}}},
        {"the partner's own domain decides its form", false, false, false, 2, 2, 1, "ABC", "  EXT-ID-NUMBER-1",
         {{B({0xC8, 0x4A}) + Padded("ABC"), 5}}, {{B({0xCF, 0xC4, 0x0F}) + S("EXT-ID-NUMBER-1"), 5}}},
        {"a partner that is the channel itself loads nothing more", false, false, false, 1, 1, 1, "ABC", "ABC",
         {{B({0xC8, 0x4A}) + Padded("ABC"), 5}}, {}},
        {"an empty drag is still sent", false, false, false, 1, 0, 0, "", "", {{B({0xC8, 0x4A}) + Padded(""), 5}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropFixture f;
        ASSERT_NE(f.p, nullptr);
        f.t.fail_unscripted = false;   // the server's "does not exist" answers to unknown clips
        f.st().settings().general.PellamMode = c.pellam;
        f.st().settings().channels.ChannelDomain[2] = static_cast<int16_t>(c.partner_domain);
        f.DomainKind(1, c.ext1, c.uni1);
        f.DomainKind(2, true, false);
        f.Protect(c.partner, c.play);
        f.Press(c.id8, c.id32);
        f.p->DRAGnDROP();
        // The ID the load carries is kept for the follow-ups to the server's answers.
        const std::string kept = f.st().conversations().Channel(1)->LoadIDRequestedID;
        f.t.Advance(1500);
        EXPECT_EQ(First(Loads(*f.sim, 1), c.main.size()), c.main);
        EXPECT_EQ(First(Loads(*f.sim, 2), c.protect.size()), c.protect);
        if (c.protect.empty()) EXPECT_TRUE(Loads(*f.sim, 2).empty());
        const std::string expect_kept = c.pellam && c.ext1 ? CleanIDText(c.id32) : c.pellam ? PadID8(c.id32) : PadID8(c.id8);
        EXPECT_EQ(kept, expect_kept);
    }
}

// The load asks by the long ID wherever the domain takes IDs longer than 8 characters, not only
// on domains of 32-character IDs; the protect partner by its own domain the same way.
TEST(ClipDrop, EveryDomainOfIdsLongerThan8AsksByTheLongId) {
    struct Case {
        const char* name;
        bool long_ids, extended, unicode;
        std::string id32;
        std::vector<DropSent> sent;   // to the channel, and the same to its partner
    };
    const std::vector<Case> cases = {
        {"8-byte domain", false, false, false, "CLIP7", {{B({0xA8, 0x18}) + Padded("CLIP7"), 5}}},
        {"IDs up to 20 characters, ASCII", true, false, false, "Autumn promo 2026",
         {{B({0xCF, 0xC4, 0x11}) + S("Autumn promo 2026"), 5}}},
        {"IDs up to 20 characters, non-ASCII", true, false, false, "Été 2026",
         {{B({0xCF, 0xC4, 0x08}) + S("\xC9t\xE9 2026"), 5}}},
        {"32-character IDs, ASCII", true, true, false, "Summer promo 2026",
         {{B({0xCF, 0xC4, 0x11}) + S("Summer promo 2026"), 5}}},
        {"32-character IDs on Unicode, non-ASCII", true, true, true, "Жук",
         {{kCodePage, 0}, {B({0xCF, 0xC4, 0x06}) + S("\x16\x04\x43\x04\x3A\x04", 6), 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropFixture f;
        ASSERT_NE(f.p, nullptr);
        f.t.fail_unscripted = false;   // the server's "does not exist" answers
        f.st().settings().general.PellamMode = true;
        f.st().settings().channels.ChannelDomain[2] = 2;
        f.DomainIds(1, c.long_ids, c.extended, c.unicode);
        f.DomainIds(2, c.long_ids, c.extended, c.unicode);
        f.Protect(2, 1);
        f.Press("X", c.id32);
        f.p->DRAGnDROP();
        EXPECT_EQ(f.st().conversations().Channel(1)->LoadIDRequestedID,
                  c.long_ids ? c.id32 : PadID8(c.id32));
        f.t.Advance(1500);
        EXPECT_EQ(First(Loads(*f.sim, 1), c.sent.size()), c.sent);
        EXPECT_EQ(First(Loads(*f.sim, 2), c.sent.size()), c.sent);
    }
}

TEST(ClipDrop, RefusalsShowTheirMessageAndSendNothing) {
    struct Case {
        const char* name;
        std::function<void(DropFixture&)> arrange;
        std::string text;   // the message; "" none
        std::string title;
    };
    const std::vector<Case> cases = {
        {"off line",
         [](DropFixture& f) {
             f.p->cmbCH.UserSelect(2);   // channel 3, no server
             f.t.Advance(600);
         },
         "", "Warning!"},
        {"key lock", [](DropFixture& f) { LinkRecords::Config(f.st().link(), 1)->key_lock = true; },
         "This function can't be executed because this server channel has the key lock on.", "Warning!"},
        {"locked by another application",
         [](DropFixture& f) { f.locks.locked = [](int ch) { return ch == 1; }; },
         "This function can't be executed because this server channel is locked by another application.", "Warning!"},
        {"nobody logged on", [](DropFixture& f) { f.st().users().SetCurrentUserIndex(0); }, "do not have the privilege",
         ""},
        {"clip of another domain", [](DropFixture& f) { f.st().spotbase.SpotBaseDomain = 2; },
         "Clip cannot be loaded!  This server channel is not on the same domain.", "Wrong Domain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropFixture f;
        ASSERT_NE(f.p, nullptr);
        f.t.fail_unscripted = false;
        f.Protect(2, 1);
        f.Press(Padded("NEWS01"), "NEWS01");
        c.arrange(f);
        f.Clear();
        f.p->DRAGnDROP();
        f.t.Advance(1500);
        EXPECT_TRUE(Loads(*f.sim, 1).empty());
        EXPECT_TRUE(Loads(*f.sim, 2).empty()) << "nor the partner";
        ASSERT_EQ(f.t.services.Boxes().size(), 1u);
        if (!c.text.empty()) EXPECT_NE(f.t.services.Boxes()[0].box.text.find(c.text), std::string::npos);
        if (!c.title.empty()) EXPECT_EQ(f.t.services.Boxes()[0].box.title, c.title);
    }
}

TEST(ClipDrop, ARecordingChannelAsksFirstAndNoSendsNothing) {
    DropFixture f;
    ASSERT_NE(f.p, nullptr);
    f.sim->Channel(1)->ClearReceived();
    f.st().link().SendChannelCommand(1, B({0x20, 0x02}), 0, false);   // record
    f.t.Advance(1000);
    ASSERT_TRUE(f.st().link().ChannelStates(1)->Recording);
    f.Press(Padded("NEWS01"), "NEWS01");
    f.Clear();
    f.t.services.QueueAnswer(platform::MsgAnswer::No);
    f.p->DRAGnDROP();
    f.t.Advance(1000);
    EXPECT_TRUE(Loads(*f.sim, 1).empty());
    f.t.services.QueueAnswer(platform::MsgAnswer::Yes);
    f.p->DRAGnDROP();
    f.t.Advance(1000);
    EXPECT_EQ(First(Loads(*f.sim, 1), 1), (std::vector<DropSent>{{B({0xC8, 0x4A}) + Padded("NEWS01"), 5}}));
}

TEST(ClipDrop, AKeyLockedPartnerIsLeftOutSilently) {
    DropFixture f;
    ASSERT_NE(f.p, nullptr);
    f.Protect(2, 1);
    LinkRecords::Config(f.st().link(), 2)->key_lock = true;
    f.Press(Padded("NEWS01"), "NEWS01");
    f.p->DRAGnDROP();
    f.t.Advance(1000);
    EXPECT_TRUE(f.t.services.Boxes().empty());
    EXPECT_EQ(First(Loads(*f.sim, 1), 1), (std::vector<DropSent>{{B({0xC8, 0x4A}) + Padded("NEWS01"), 5}}));
    EXPECT_TRUE(Loads(*f.sim, 2).empty());
}

TEST(ClipDrop, EveryPartOfThePanelTakesTheDropAndPlayStartsTheClip) {
    DropFixture f;
    ASSERT_NE(f.p, nullptr);
    f.Press(Padded("NEWS01"), "NEWS01");
    const std::string load = B({0xC8, 0x4A}) + Padded("NEWS01");
    const auto transport = [&f] {
        std::vector<std::string> out;
        for (const std::string& b : f.sim->Channel(1)->ReceivedBlocks())
            if (!b.empty() && static_cast<uint8_t>(b[0]) == 0x20) out.push_back(b);
        return out;
    };
    AudioFaders& faders = f.p->faders();
    faders.Image2_Click();   // the fader area shown: a drop anywhere on it loads too
    platform::Control* targets[] = {f.p, &f.p->lblID, &f.p->lblTC(1), &f.p->picPROG, &f.p->cmbCH, &f.p->transport.btStop,
                                    &f.p->transport.btEject, &f.p->lblMenu(3), &f.p->imgKNOB, &faders.Image2, &faders.picFaders,
                                    &faders.imgFADERBACK, &faders.imgFADER(1), &faders.cmdFADER(2), &faders.imgGANG(3),
                                    &faders.lblFADER(4)};
    for (platform::Control* target : targets) {
        SCOPED_TRACE(target->Name());
        f.Clear();
        ASSERT_TRUE(target->OnDragDrop);
        target->UserDragDrop(*f.p, 10, 10);
        f.t.Advance(1000);
        EXPECT_EQ(First(Loads(*f.sim, 1), 1), (std::vector<DropSent>{{load, 5}}));
        EXPECT_TRUE(transport().empty()) << "only play starts the clip";
    }
    EXPECT_TRUE(f.p->txtFocus.HasFocus());
    // The play key: its button, and its ring around the button.
    for (platform::Control* play : std::initializer_list<platform::Control*>{&f.p->transport.btPlay, &f.p->transport.KeyRing(TransportKey::Play)}) {
        SCOPED_TRACE(play->Name());
        f.Clear();
        play->UserDragDrop(*f.p, 10, 10);
        f.t.Advance(1000);
        EXPECT_EQ(First(Loads(*f.sim, 1), 1), (std::vector<DropSent>{{load, 5}}));
        EXPECT_EQ(transport(), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x01})}));
    }
    // A refused drop on play still presses play, which runs its own checks (the clip's domain is
    // not one of them).
    f.st().spotbase.SpotBaseDomain = 2;
    f.t.fail_unscripted = false;
    f.Clear();
    f.p->transport.btPlay.UserDragDrop(*f.p, 10, 10);
    f.t.Advance(1000);
    EXPECT_TRUE(Loads(*f.sim, 1).empty());
    EXPECT_EQ(transport(), (std::vector<std::string>{B({0x20, 0x60}), B({0x20, 0x01})}));
}

// A drop on play that ends at a box (No to the record question, the wrong domain) still presses
// play for the channel it was dropped on; the box holds the drop while the controller may move the
// panel, and a panel that shows another channel by then plays nothing: neither channel was asked.
TEST(ClipDrop, ARefusedDropOnPlayPlaysNothingWhenThePanelMovedDuringItsBox) {
    struct Case {
        const char* name;
        bool recording;   // channel 1 records: the record question; else the wrong-domain box
    };
    for (const Case& c : {Case{"No to the record question", true}, Case{"the wrong domain", false}}) {
        SCOPED_TRACE(c.name);
        DropFixture f;
        ASSERT_NE(f.p, nullptr);
        ASSERT_TRUE(f.st().link().StationConfig().record_termination);
        f.Press(Padded("NEWS01"), "NEWS01");
        if (c.recording) {
            f.st().link().SendChannelCommand(1, B({0x20, 0x02}), 0, false);
            f.t.Advance(1000);
        } else {
            f.st().spotbase.SpotBaseDomain = 2;
        }
        f.Clear();
        bool shown = false;
        f.t.services.SetOnBox([&](const platform::MessageBoxRequest& box) {
            if (shown) return platform::MsgAnswer::None;
            shown = true;
            f.p->cmbCH.UserSelect(1);   // the panel moves on to channel 2 meanwhile
            return box.buttons == platform::MsgButtons::YesNo ? platform::MsgAnswer::No : platform::MsgAnswer::OK;
        });
        f.p->transport.btPlay.UserDragDrop(*f.p, 10, 10);
        f.t.services.SetOnBox({});
        ASSERT_TRUE(shown);
        ASSERT_EQ(f.p->Channel(), 2);
        f.t.Advance(2 * kPlayAfterLoadLimitMs);
        for (int ch : {1, 2}) {
            SCOPED_TRACE(ch);
            EXPECT_TRUE(Loads(*f.sim, ch).empty());
            for (const std::string& b : f.sim->Channel(ch)->ReceivedBlocks())
                EXPECT_NE(b.substr(0, 2), B({0x20, 0x01})) << "a channel nobody dropped on was played";
        }
    }
}

// A clip dropped on play starts playing: the server takes the play after the load that the answer
// to the drop's clip information request brings (a play before it would be stopped by the load),
// on the channel and on a protect partner that plays with it. Play is pressed after the answer
// also when the server does not have the clip.
TEST(ClipDrop, ADropOnPlayPlaysTheDroppedClip) {
    struct Case {
        const char* name;
        std::string id;
        bool partner;   // channel 2 protects channel 1's plays ("On All")
        bool known;     // the server has the clip
        bool partner_held = false;   // another application holds the partner
    };
    const std::vector<Case> cases = {
        {"the channel alone", "D0000006", false, true},
        {"with a partner that plays with it", "D0000007", true, true},
        {"a clip the server does not have", "Q0000001", false, false},
        // The play reaches a partner that another application holds (only its key lock keeps
        // the partner's copies back): it must have loaded the dropped clip, not air its own.
        {"with a partner that another application holds", "D0000008", true, true, true},
    };
    using Transport = SimCodec::Transport;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropFixture f(c.partner ? "SV_Protect_Server=2\r\nSV_Protect_Play=1\r\n" : "");
        ASSERT_NE(f.p, nullptr);
        f.t.fail_unscripted = false;
        AddDemoClipsToServer(f.sim->options(), 20, f.t.clock.LocalNow());
        if (c.partner_held) f.locks.locked = [](int ch) { return ch == 2; };
        f.Press(c.id, c.id);
        f.p->transport.btPlay.UserDragDrop(*f.p, 10, 10);
        for (int i = 0; i < 40 && f.sim->Channel(1)->transport() != Transport::Playing; ++i) f.t.Advance(100);
        f.t.Advance(500);
        for (int ch : c.partner ? std::vector<int>{1, 2} : std::vector<int>{1}) {
            SCOPED_TRACE(ch);
            SimCodec& codec = *f.sim->Channel(ch);
            EXPECT_EQ(codec.LoadedId(), c.known ? c.id : "");
            EXPECT_EQ(codec.transport(), Transport::Playing);
            // What the answer brings reaches the server before the play.
            const std::vector<std::string> blocks = codec.ReceivedBlocks();
            const auto at = [&](const std::string& head) {
                for (size_t i = 0; i < blocks.size(); ++i)
                    if (blocks[i].substr(0, head.size()) == head) return static_cast<int>(i);
                return -1;
            };
            const int answered = c.known ? at(B({0x28, 0x31})) : at(B({0xC8, 0x4A}));
            ASSERT_GE(answered, 0);
            EXPECT_LT(answered, at(B({0x20, 0x60})));
            EXPECT_LT(at(B({0x20, 0x60})), at(B({0x20, 0x01})));
        }
    }
}

// A drop on play waits for the answers to its loads, but not for ever: an answer that never
// comes (a silent protect partner, a load request the link gave up) ends the wait at its limit
// and play is pressed all the same; on a domain of long IDs the answer named by the clip's
// ClipID8 ends it at once. Either way the wait is over: a later drop of the clip on Stop only
// loads it.
TEST(ClipDrop, ADropOnPlayWaitsForItsLoadsWithinALimit) {
    struct Case {
        const char* name;
        std::function<void(DropFixture&)> arrange;
        int play_by_ms;    // the play has reached the channel by then
        bool loaded;       // and the clip was loaded before it
    };
    const std::vector<Case> cases = {
        {"a protect partner that never answers",
         [](DropFixture& f) {
             f.Protect(2, 1);
             f.sim->Channel(2)->GoSilent();
             f.Press("D0000006", "D0000006");
         },
         kPlayAfterLoadLimitMs + 100, true},
        {"a load request the link gave up",
         [](DropFixture& f) {
             f.sim->Channel(1)->IgnoreRequests(B({0xC8, 0x4A}), 1 + kChannelResends);
             f.Press("D0000006", "D0000006");
         },
         kPlayAfterLoadLimitMs + 100, false},
        {"a Unicode domain of long IDs, loaded by the long ID",
         [](DropFixture& f) {
             AddDemoLongIdClipsToServer(f.sim->options(), 10, f.t.clock.LocalNow());
             const SimCatalogueClip long_clip = MakeDemoLongIdClip(6, f.t.clock.LocalNow());
             f.st().settings().general.PellamMode = true;
             f.DomainIds(1, true, true, true);
             f.Press(long_clip.id8, long_clip.long_name);
         },
         kPlayAfterLoadLimitMs / 2, true},
    };
    using Transport = SimCodec::Transport;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropFixture f;
        ASSERT_NE(f.p, nullptr);
        f.t.fail_unscripted = false;
        AddDemoClipsToServer(f.sim->options(), 20, f.t.clock.LocalNow());
        c.arrange(f);
        f.Clear();
        f.p->transport.btPlay.UserDragDrop(*f.p, 10, 10);
        f.t.Advance(c.play_by_ms);
        SimCodec& codec = *f.sim->Channel(1);
        const auto count = [&codec](const std::string& head) {
            int n = 0;
            for (const std::string& b : codec.ReceivedBlocks()) n += b.substr(0, head.size()) == head;
            return n;
        };
        EXPECT_EQ(count(B({0x20, 0x60})), 1);
        EXPECT_EQ(count(B({0x20, 0x01})), 1);
        EXPECT_FALSE(f.p->PlayWaitsForLoad());
        if (c.loaded) {
            EXPECT_EQ(codec.transport(), Transport::Playing);
            const std::vector<std::string> blocks = codec.ReceivedBlocks();
            const auto at = [&](const std::string& head) {
                for (size_t i = 0; i < blocks.size(); ++i)
                    if (blocks[i].substr(0, head.size()) == head) return static_cast<int>(i);
                return -1;
            };
            ASSERT_GE(at(B({0x28, 0x31})), 0);
            EXPECT_LT(at(B({0x28, 0x31})), at(B({0x20, 0x60}))) << "the load reaches the server before the play";
        }
        // The clip dropped again on Stop is loaded and nothing plays it.
        f.Clear();
        codec.ClearReceived();
        f.p->transport.btStop.UserDragDrop(*f.p, 10, 10);
        f.t.Advance(2 * kPlayAfterLoadLimitMs);
        EXPECT_EQ(count(B({0x20, 0x60})) + count(B({0x20, 0x01})), 0);
    }
}

// A second clip dropped on the channel before the server has answered the first: each answer is
// known by the request it answers, so the first clip's answer names, checks and loads the first
// clip, and the second's loads the second last; dropped on play, the second clip plays, with no
// load of it after the play.
TEST(ClipDrop, EachAnswerToTwoQuickDropsActsForItsOwnClip) {
    struct Case {
        const char* name;
        bool pellam, long_ids;
        int first, second;            // demo clip numbers; 0 a clip the server does not have
        std::vector<std::string> loads;   // the IDs of the channel's 28 31 loads, in order
        std::string box;              // the warning shown, "" none
    };
    const std::vector<Case> cases = {
        {"clip information asked at once", false, false, 6, 7, {"D0000006", "D0000007"}, ""},
        {"existence asked first, the first clip unknown", true, false, 0, 7, {"D0000007"},
         "Q0000001 does not exist in the VozavIvav."},
        {"existence asked first, both known", true, false, 6, 7, {"D0000006", "D0000007"}, ""},
        {"a Unicode domain of long IDs, asked by the long ID", true, true, 6, 7, {}, ""},
        // The first drop's answer names the same clip on the same channel: it is not the answer
        // to the drop on play, whose own load is still to come.
        {"the same clip twice", false, false, 6, 6, {"D0000006", "D0000006"}, ""},
        {"the same clip twice, existence asked first", true, false, 6, 6, {"D0000006", "D0000006"}, ""},
        {"the same clip twice on a Unicode domain of long IDs", true, true, 6, 6, {}, ""},
    };
    using Transport = SimCodec::Transport;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropFixture f;
        ASSERT_NE(f.p, nullptr);
        f.t.fail_unscripted = false;
        AddDemoClipsToServer(f.sim->options(), 20, f.t.clock.LocalNow());
        AddDemoLongIdClipsToServer(f.sim->options(), 10, f.t.clock.LocalNow());
        f.st().settings().general.PellamMode = c.pellam;
        if (c.long_ids) f.DomainIds(1, true, true, true);
        const auto clip = [&](int n) -> std::pair<std::string, std::string> {
            if (n == 0) return {"Q0000001", "Q0000001"};
            if (!c.long_ids) {
                const std::string id = "D000000" + std::to_string(n);
                return {id, id};
            }
            const SimCatalogueClip k = MakeDemoLongIdClip(static_cast<uint32_t>(n), f.t.clock.LocalNow());
            return {k.id8, k.long_name};
        };
        std::vector<std::string> want = c.loads;
        if (c.long_ids) want = {CleanIDText(clip(c.first).first), CleanIDText(clip(c.second).first)};
        // Both drops before the loop runs: the server has answered neither.
        f.Press(clip(c.first).first, clip(c.first).second);
        f.p->transport.btStop.UserDragDrop(*f.p, 10, 10);
        f.Press(clip(c.second).first, clip(c.second).second);
        f.p->transport.btPlay.UserDragDrop(*f.p, 10, 10);
        for (int i = 0; i < 40 && f.sim->Channel(1)->transport() != Transport::Playing; ++i) f.t.Advance(100);
        f.t.Advance(1000);
        SimCodec& codec = *f.sim->Channel(1);
        std::vector<std::string> loads;
        int last_load = -1, play = -1, n = 0;
        for (const std::string& b : codec.ReceivedBlocks()) {
            if (b.substr(0, 2) == B({0x28, 0x31})) {
                loads.push_back(CleanIDText(b.substr(2)));
                last_load = n;
            }
            if (b.substr(0, 2) == B({0x20, 0x01}) && play < 0) play = n;
            ++n;
        }
        EXPECT_EQ(loads, want);
        EXPECT_EQ(CleanIDText(codec.LoadedId()), want.back());
        EXPECT_EQ(codec.transport(), Transport::Playing);
        ASSERT_GE(play, 0);
        EXPECT_LT(last_load, play) << "no load after the play";
        if (c.box.empty()) {
            EXPECT_TRUE(f.t.services.Boxes().empty());
        } else {
            ASSERT_EQ(f.t.services.Boxes().size(), 1u);
            EXPECT_EQ(f.t.services.Boxes()[0].box.text, c.box);
        }
    }
}

TEST(ClipDrop, ARowDraggedFromTheSpotBaseGridLoadsOnThePanelsChannel) {
    DropFixture f;
    ASSERT_NE(f.p, nullptr);
    for (const char* name : {"PROMO1", "PROMO2"}) {
        VozavIvavId r;
        r.ID = Padded(name);
        r.ExtID = std::string("LONG-") + name;
        r.FamilyID = r.ID;
        r.OwnParent = true;
        r.Description = "Promo";
        r.Duration = "00:00:30;00";
        f.st().clip_store().store().AddOrUpdateVozavIvavId(1, r);
    }
    f.st().views().ShowView(ViewKindId::SpotBaseView, true);
    f.t.Advance(100);
    frmSpotBase& w = *f.sb->window();
    ASSERT_GE(w.gridSB.Rows(), 3);
    const std::string row2 = w.gridSB.TextMatrix(2, kSpotBaseKeyIdCol);
    ASSERT_FALSE(CleanIDText(row2).empty());
    w.gridSB.UserPointAt(2, 1);
    w.gridSB.UserMouseDown(platform::kLeftButton, 0, 100, 100);
    w.gridSB.UserMouseUp(platform::kLeftButton, 0, 100, 100);
    f.Clear();
    f.p->lblDes.UserDragDrop(w.gridSB, 200, 100);
    f.t.Advance(1000);
    EXPECT_EQ(First(Loads(*f.sim, 1), 1), (std::vector<DropSent>{{B({0xC8, 0x4A}) + PadID8(row2), 5}}));
    // The drag stays with the pressed row: a second drop loads the same clip again.
    f.Clear();
    f.p->picMeter.UserDragDrop(w.gridSB, 200, 100);
    f.t.Advance(1000);
    EXPECT_EQ(First(Loads(*f.sim, 1), 1), (std::vector<DropSent>{{B({0xC8, 0x4A}) + PadID8(row2), 5}}));
}


// A server's ClipID8 holds its letters in Windows-1252; the grid shows them as text. Whichever of
// the two a load takes, the server is asked for its own bytes: the channel's load (by the ClipID8,
// or in Pellam mode by the shown ID) and the protect partner's (always by the shown ID) name the
// same clip, an accented letter included, and an ID of eight such characters keeps all eight.
TEST(ClipDrop, AnAccentedIdDraggedFromTheGridLoadsTheServersOwnBytesOnTheChannelAndItsPartner) {
    struct Case {
        const char* name;
        std::string id8;   // as the server lists it
        bool pellam;
    };
    const Case cases[] = {
        {"CAFE with an accent", Padded("CAF\xC9"), false},
        {"eight characters, the last accented", "SPOTNEW\xC9", false},
        {"Pellam mode: the channel loads by the shown ID", Padded("CAF\xC9"), true},
        {"Pellam mode, eight characters", "SPOTNEW\xC9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropFixture f;
        ASSERT_NE(f.p, nullptr);
        f.t.fail_unscripted = false;   // the server's "does not exist" answers
        f.st().settings().general.PellamMode = c.pellam;
        f.st().settings().channels.ChannelDomain[2] = 1;
        f.DomainKind(1, false, false);
        f.Protect(2, 1);
        VozavIvavId r;
        r.ID = c.id8;
        r.FamilyID = r.ID;
        r.OwnParent = true;
        r.Description = "Promo";
        r.Duration = "00:00:30;00";
        f.st().clip_store().store().AddOrUpdateVozavIvavId(1, r);
        f.st().views().ShowView(ViewKindId::SpotBaseView, true);
        f.t.Advance(100);
        frmSpotBase& w = *f.sb->window();
        ASSERT_GE(w.gridSB.Rows(), 2);
        ASSERT_EQ(w.gridSB.TextMatrix(1, kSpotBaseKeyIdCol), c.id8);
        w.gridSB.UserPointAt(1, 1);
        w.gridSB.UserMouseDown(platform::kLeftButton, 0, 100, 100);
        w.gridSB.UserMouseUp(platform::kLeftButton, 0, 100, 100);
        f.Clear();
        f.p->lblDes.UserDragDrop(w.gridSB, 200, 100);
        f.t.Advance(1000);
        const std::string main_head = c.pellam ? B({0xA8, 0x18}) : B({0xC8, 0x4A});
        EXPECT_EQ(First(Loads(*f.sim, 1), 1), (std::vector<DropSent>{{main_head + c.id8, 5}}));
        EXPECT_EQ(First(Loads(*f.sim, 2), 1), (std::vector<DropSent>{{B({0xA8, 0x18}) + c.id8, 5}}));
    }
}

}  // namespace
}  // namespace qvx

namespace qvx {
namespace {

// The demo's server channels know the demo domain's clips: a clip dropped from it loads there
// (the clip information, then the load itself), and the panel shows it.
TEST(ClipDrop, ADemoClipLoadsOnAServerThatHoldsTheDemoDomain) {
    DropFixture f;
    ASSERT_NE(f.p, nullptr);
    AddDemoClipsToServer(f.sim->options(), 20, f.t.clock.LocalNow());
    f.Press("D0000006", "D0000006");
    f.p->imgKNOB.UserDragDrop(*f.p, 10, 10);
    for (int i = 0; i < 30 && f.p->lblDes.Caption().empty(); ++i) f.t.Advance(100);
    EXPECT_EQ(f.sim->Channel(1)->LoadedId(), "D0000006");
    EXPECT_EQ(f.p->lblDes.Caption().substr(0, 12), "Valley SPOT ");
}

}  // namespace
}  // namespace qvx
