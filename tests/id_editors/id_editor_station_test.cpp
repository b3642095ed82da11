// The ID editors driven as an operator drives them, in a whole station on the manual clock
// against the video-server simulator: an 8-byte domain (channel 1, its protect partner channel 3)
// and a long-ID Unicode domain (channel 2, its partner channel 4), each channel on a server of its
// own, operations run by reference as long-ID servers run them. Each case checks what reached
// which channel's server (bytes and request tag) and how the window ended.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/forms_pictures.h"
#include "id_editors/add_id_window.h"
#include "id_editors/id_editors.h"
#include "id_editors/load_id_window.h"
#include "id_editors/sub_clip_window.h"
#include "spotbase/spot_info_window.h"
#include "spotbase/spotbase_window.h"
#include "tests/station/test_station.h"
#include "tools/video_server_sim.h"
#include "tests/support/byte_text.h"
#include "text/utf8.h"
#include "server_link/id_conversation_records.h"
#include "server_link/link_records.h"
#include "tests/support/sub_clip_values.h"

namespace qvx {
namespace {

using station_test::TestStation;

using qvx_test::Id8;

std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

std::string Block(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

const std::string kUnicodeMode = Block({0xC8, 0xB1, 0, 0, 0, 2, 0, 0, 0, 2});

struct Sent {
    int tag;
    std::string block;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Sent& s) {
    os << "tag " << s.tag << ":";
    for (unsigned char c : s.block) {
        static const char* hex = "0123456789ABCDEF";
        os << ' ' << hex[c >> 4] << hex[c & 15];
    }
    return os;
}

struct Rig {
    TestStation t;
    std::unique_ptr<VideoServerSim> sim;
    IdEditors editors;
    SpotBase* sb = nullptr;
    IdInformationEditor* info = nullptr;

    // general: lines of the station's General_Settings, as QVX.INI holds them (Windows-1252).
    explicit Rig(bool partners = true, bool pellam = false, const std::string& general = "") {
        SimOptions options;
        options.operation_references = true;
        options.operation_ms = 200;
        sim = std::make_unique<VideoServerSim>(t.loop, options);
        for (int ch = 1; ch <= 4; ++ch) sim->AddChannel({ch, "127.0.0.1", 0, 1, ch % 2 == 1 ? 1 : 2});
        SimCatalogue& short_ids = sim->options().Catalogue(1);
        short_ids.AddClip(Id8("NEWS01")).duration_frames = 900;
        short_ids.AddClip(Id8("PARENT")).status_word = 2;   // a parent of two sub clips
        short_ids.AddClip(Id8("LOCKED")).protect = true;
        SimCatalogue& long_ids = sim->options().Catalogue(2);
        long_ids.max_id_length = 40;
        SimClip promo;
        promo.duration_frames = 900;
        promo.long_id = "Summer promo 2026";
        long_ids.AddClip(Id8("S0000001"), promo);
        SimClip other;
        other.long_id = "Winter promo 2026";
        long_ids.AddClip(Id8("S0000002"), other);

        std::string ini;
        for (int n = 0; n <= 32; ++n) {
            ini += "[SV " + std::to_string(n) + "]\r\n";
            if (n >= 1 && n <= 4) {
                ini += "SV_IP_Address=127.0.0.1\r\nSV_IP_Address_2=\r\nSV_Port=" + std::to_string(sim->Port(n)) +
                       "\r\nSV_Channel=1\r\nSV_Domain=" + std::to_string(n % 2 == 1 ? 1 : 2) + "\r\n";
                if (partners && n <= 2) ini += "SV_Protect_Server=" + std::to_string(n + 2) + "\r\nSV_Protect_Record=1\r\n";
            } else {
                ini += "SV_IP_Address=\r\nSV_IP_Address_2=\r\n";
            }
        }
        ini += "[VozavIvav_Domain_1]\r\nName=News\r\nMax_Records=2\r\n"
               "[VozavIvav_Domain_2]\r\nName=Promos\r\nMax_Records=2\r\nUnicode=1\r\n";
        if (!general.empty()) ini += "[General_Settings]\r\n" + general;
        t.extra_ini = ini;
        t.Create();
        sb = &t.st->AddSubsystem(std::make_unique<SpotBase>());
        info = &t.st->AddSubsystem(std::make_unique<IdInformationEditor>());
        t.Start();
        t.st->settings().general.PellamMode = pellam;
        t.Advance(3000);
        for (int waited = 0; t.st->splash() != nullptr && waited < 60000; waited += 100) t.Advance(100);
        t.Advance(2000);
        t.LoginAsAdmin();
        t.fail_unscripted = false;
        editors.Attach(*t.st);
        for (int ch = 1; ch <= 4; ++ch) sim->Channel(ch)->ClearReceived();
    }
    IdConversations& conv() { return t.st->conversations(); }
    // What a channel's server received, those blocks that are not the link's own polls.
    std::vector<Sent> SentTo(int channel) {
        std::vector<Sent> out;
        for (const auto& r : sim->Channel(channel)->ReceivedDatagrams()) {
            if (r.datagram.size() < 7) continue;
            const std::string b = r.datagram.substr(5);
            const auto c1 = static_cast<uint8_t>(b[0]), c2 = static_cast<uint8_t>(b[1]);
            const bool poll = (c1 == 0x61 && c2 == 0x20) || (c1 == 0x61 && c2 == 0x0C) || (c1 == 0xC0 && c2 == 0x03) ||
                              (c1 == 0xC1 && c2 == 0xC7) || (c1 == 0xC0 && c2 == 0x50) || (c1 == 0xC0 && c2 == 0xA4) ||
                              (c1 == 0x60 && c2 == 0x2E) || (c1 == 0xC1 && c2 == 0x4C) || (c1 == 0xC0 && c2 == 0x4D);
            if (!poll) out.push_back({static_cast<uint8_t>(r.datagram[1]), b});
        }
        return out;
    }
    std::vector<Sent> SentTo(int channel, int c1, int c2) {
        std::vector<Sent> out;
        for (const Sent& s : SentTo(channel))
            if (static_cast<uint8_t>(s.block[0]) == c1 && static_cast<uint8_t>(s.block[1]) == c2) out.push_back(s);
        return out;
    }
    std::string Boxes() const {
        std::string all;
        for (const std::string& b : t.BoxTexts()) all += b + "\n";
        return all;
    }
};

// --- Add ID ---------------------------------------------------------------------------------------

TEST(AddIdOnStation, NewIdIsCuedForRecordWithTheNoticeOnChannelAndPartner) {
    struct Row {
        const char* name;
        int channel, partner;
        const char* id;
        std::vector<Sent> main_first, partner_first;
    };
    const Row rows[] = {
        {"8-byte domain", 1, 3, "AB", {{3, Block({0xC8, 0x4A}) + Id8("AB")}}, {{3, Block({0xC8, 0x4A}) + Id8("ABP")}}},
        {"long-ID Unicode domain", 2, 4, "Autumn spot",
         {{0, kUnicodeMode}, {3, Block({0xCF, 0xC4, 22}) + Utf16("Autumn spot")}},
         {{0, kUnicodeMode}, {3, Block({0xCF, 0xC4, 24}) + Utf16("Autumn spotP")}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        // The servers prepare the record a while (the first channel ready closes the window).
        rig.sim->Channel(r.channel)->SetSettleDelays(1500, 0);
        rig.sim->Channel(r.partner)->SetSettleDelays(1500, 0);
        rig.editors.ShowAddId(r.channel);
        frmAddID& w = *rig.editors.add_id();
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserTyped(r.id);
        w.cmdOK.Click();
        rig.t.Advance(5);
        const std::vector<Sent> main = rig.SentTo(r.channel), partner = rig.SentTo(r.partner);
        ASSERT_GE(main.size(), r.main_first.size());
        ASSERT_GE(partner.size(), r.partner_first.size());
        EXPECT_EQ(std::vector<Sent>(main.begin(), main.begin() + static_cast<long>(r.main_first.size())), r.main_first);
        EXPECT_EQ(std::vector<Sent>(partner.begin(), partner.begin() + static_cast<long>(r.partner_first.size())),
                  r.partner_first);
        // The notice shows while the server prepares; the end of the creation closes the window.
        bool notice = false;
        for (int ms = 0; ms < 6000 && w.Loaded(); ms += 10) {
            rig.t.Advance(10);
            notice = notice || (w.Loaded() && w.notice.picREC.Visible());
        }
        EXPECT_TRUE(notice);
        EXPECT_FALSE(w.Loaded());
        EXPECT_TRUE(rig.sim->Channel(r.channel)->Cued());
        EXPECT_TRUE(rig.sim->Channel(r.partner)->Cued());
        EXPECT_FALSE(rig.sim->Channel(r.channel)->LoadedId().empty());
        EXPECT_EQ(rig.Boxes(), "");
    }
}

// A start time code another creation left on the channel (a digitizing row whose ID its server
// refused keeps its row's SOM there) is not written onto the clip the Add ID window makes: the
// window sets none.
TEST(AddIdOnStation, AStartTimeCodeAnotherCreationLeftGoesOntoNoAddIdClip) {
    Rig rig(false);
    ChannelConversation* cv = IdConversationRecords::Channel(rig.conv(), 1);
    ASSERT_NE(cv, nullptr);
    cv->AddIDStartTimecode = "10:00:00;00";
    rig.editors.ShowAddId(1);
    frmAddID& w = *rig.editors.add_id();
    ASSERT_TRUE(w.Loaded());
    w.txtID.UserTyped("AB");
    w.cmdOK.Click();
    for (int ms = 0; ms < 6000 && w.Loaded(); ms += 10) rig.t.Advance(10);
    rig.t.Advance(1000);
    EXPECT_TRUE(rig.sim->Channel(1)->Cued());
    const std::vector<Sent> fields = rig.SentTo(1, 0xCF, 0x44);
    ASSERT_EQ(fields.size(), 1u) << rig.Boxes();
    // CF 44, the ID, then the mask: bit 0 writes the start time code.
    ASSERT_GE(fields[0].block.size(), 11u);
    EXPECT_EQ(fields[0].block.substr(2, 8), Id8("AB"));
    EXPECT_EQ(static_cast<uint8_t>(fields[0].block[10]) & 1, 0) << "a start time code written";
}

// The Add ID window being filled in on channel 1 (nothing sent) is not closed by the end of
// another recording's set-up, nor does it show that recording's firmware notice: a digitizing
// row's on channel 3 (its request under the same tag, not by the window), nor one the window
// itself started on channel 3, or on channel 1 itself, before it was opened afresh on channel 1.
// Its own recording still closes it.
TEST(AddIdOnStation, AnotherRecordingsEndLeavesTheWindowBeingFilledInOpen) {
    struct Row {
        const char* name;
        bool by_window;   // the earlier recording was the window's (then reopened on channel 1)
        int earlier;      // the channel of the earlier recording
    };
    const Row rows[] = {{"a digitizing row on channel 3", false, 3},
                        {"the window's earlier recording on channel 3", true, 3},
                        {"the window's earlier recording on channel 1", true, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(false);
        const int e = r.earlier;
        rig.sim->Channel(e)->SetSettleDelays(1500, 0);
        if (r.by_window) {
            rig.sim->Channel(e)->SetAnswerDelay(100);   // its answers come once the window is opened afresh
            rig.editors.ShowAddId(e);
            rig.editors.add_id()->txtID.UserTyped("EARLIER");
            rig.editors.add_id()->cmdOK.Click();
            rig.t.Advance(5);
        } else {
            // A digitizing row's recording as the run prepares it.
            IdConversations::AddIdVariables v = rig.conv().AddId(3);
            v.new_id = Id8("DIGROW1");
            v.description = "Row 1";
            v.by_add_id_window = false;
            v.by_gang_add = false;
            v.await_answer = true;
            rig.conv().SetAddId(3, v);
            rig.t.st->link().SendChannelCommand(3, Block({0xC8, 0x4A}) + Id8("DIGROW1"), 3, false);
        }
        rig.editors.ShowAddId(1);
        frmAddID& w = *rig.editors.add_id();
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserSelect(0, static_cast<int>(w.txtID.Text().size()));   // over the ID proposed
        w.txtID.UserTyped("MINE");
        w.description.txtDESC.UserTyped("Half typed");
        // The earlier recording set going: cued, its attributes written and its creation ended.
        ASSERT_TRUE(rig.conv().CreationUnderWay(e));
        bool notice = false;
        for (int ms = 0; ms < 6000 && rig.conv().CreationUnderWay(e); ms += 10) {
            rig.t.Advance(10);
            notice = notice || w.notice.picREC.Visible() || w.timeFirm().Enabled();
        }
        ASSERT_FALSE(rig.conv().CreationUnderWay(e));
        EXPECT_FALSE(notice) << "the earlier recording's firmware notice shown on the window opened afresh";
        EXPECT_NE(w.MousePointer(), platform::kPointerArrowHourglass);
        ASSERT_TRUE(rig.sim->Channel(e)->Cued());
        ASSERT_TRUE(w.Loaded()) << "closed by the earlier recording";
        EXPECT_EQ(w.channel, 1);
        EXPECT_EQ(w.txtID.Text(), "MINE");
        EXPECT_EQ(w.description.txtDESC.Text(), "Half typed");

        w.cmdOK.Click();
        for (int ms = 0; ms < 6000 && w.Loaded(); ms += 10) rig.t.Advance(10);
        EXPECT_TRUE(rig.sim->Channel(1)->Cued());
        EXPECT_FALSE(w.Loaded()) << "its own recording closes it";
        EXPECT_EQ(rig.Boxes(), "");
    }
}

// A server that refuses to create the recording's clip stops the window's firmware notice: the
// notice hides, the arrow pointer is back and the notice's timer stops, and the operator is told
// why; the window stays open for another try.
TEST(AddIdOnStation, ARefusedCreationStopsTheFirmwareNotice) {
    Rig rig(false);
    // The name exists: the station replaces that clip and creates the recording's clip anew, its
    // notice showing meanwhile; the server then refuses the creation (2: no file).
    rig.sim->options().operation_outcome = 2;
    rig.editors.ShowAddId(2);
    frmAddID& w = *rig.editors.add_id();
    ASSERT_TRUE(w.Loaded());
    w.txtID.UserTyped("Summer promo 2026");
    rig.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // replace it
    w.cmdOK.Click();
    bool notice = false;
    for (int ms = 0; ms < 4000 && rig.Boxes().find("Operation aborted") == std::string::npos; ms += 10) {
        rig.t.Advance(10);
        notice = notice || (w.Loaded() && w.notice.picREC.Visible());
    }
    EXPECT_TRUE(notice);
    EXPECT_NE(rig.Boxes().find("Operation aborted. No File."), std::string::npos) << rig.Boxes();
    rig.t.Advance(1000);
    ASSERT_TRUE(w.Loaded());
    EXPECT_FALSE(w.notice.picREC.Visible());
    EXPECT_EQ(w.MousePointer(), platform::kPointerArrow);
    EXPECT_FALSE(w.timeFirm().Enabled());
    EXPECT_TRUE(rig.conv().Channel(2)->ChannelIdReplyReceived);
    EXPECT_FALSE(rig.conv().Channel(2)->ChannelIdAccepted);
}

// The window closed (Cancel) while its firmware notice runs, the creation going on without it:
// opened again on another channel, it shows no notice and no busy pointer of the earlier opening.
TEST(AddIdOnStation, OpenedAgainDuringAnotherChannelsNoticeShowsNoBusyPointer) {
    Rig rig(false);
    rig.editors.ShowAddId(2);
    frmAddID& w = *rig.editors.add_id();
    ASSERT_TRUE(w.Loaded());
    w.txtID.UserTyped("Summer promo 2026");
    rig.t.services.QueueAnswer(platform::MsgAnswer::Yes);   // the name exists: replace it
    w.cmdOK.Click();
    for (int ms = 0; ms < 4000 && !(w.Loaded() && w.notice.picREC.Visible()); ms += 10) rig.t.Advance(10);
    ASSERT_TRUE(w.notice.picREC.Visible());
    rig.t.Advance(200);
    ASSERT_EQ(w.MousePointer(), platform::kPointerArrowHourglass);
    w.cmdCancel.Click();
    ASSERT_FALSE(w.Loaded());
    rig.editors.ShowAddId(1);
    ASSERT_TRUE(w.Loaded());
    EXPECT_FALSE(w.notice.picREC.Visible());
    EXPECT_EQ(w.MousePointer(), platform::kPointerDefault);
    EXPECT_EQ(w.MouseIcon(), platform::kPicNone);
}

// A channel that never reports the new ID's cue-up ends the window's notice (the window stays for
// another ID), and the box names the ID on either domain kind. So does a server that never answers
// the first status question of the cue-up or of the creation, or answers that of the creation cut
// short, or reports the creation done and never tells its new ID: the wait is bounded from its first
// question, not from a first "not yet", and ends only with the new ID.
TEST(AddIdOnStation, ANeverCuedRecordEndsTheNoticeAndTheBoxNamesTheId) {
    enum class Server { SlowCue, SilentOnStatus, SilentOnOperationStatus, CutOperationStatus, SilentOnNewId };
    struct Row {
        const char* name;
        int channel;
        const char* id;
        Server server;
        const char* told;
    };
    const Row rows[] = {
        {"long-ID domain, never cued", 2, "Autumn spot", Server::SlowCue, "(cue-up of ID Autumn spot)"},
        {"8-byte domain, never cued", 1, "AB", Server::SlowCue, "(cue-up of ID AB)"},
        {"8-byte domain, status never answered", 1, "AB", Server::SilentOnStatus,
         "SV: 1 did not become ready (cue-up of ID AB) within 10 seconds.  The request has been abandoned."},
        {"long-ID domain, status never answered", 2, "Autumn spot", Server::SilentOnStatus,
         "SV: 2 did not become ready (cue-up of ID Autumn spot) within 10 seconds."},
        {"long-ID domain, creation's status never answered", 2, "Autumn spot", Server::SilentOnOperationStatus,
         "SV: 2 did not finish ID Autumn spot within 10 seconds.  The request has been abandoned."},
        {"long-ID domain, creation's status cut short", 2, "Autumn spot", Server::CutOperationStatus,
         "SV: 2 did not finish ID Autumn spot within 10 seconds."},
        {"long-ID domain, creation done but its new ID never told", 2, "Autumn spot", Server::SilentOnNewId,
         "SV: 2 did not finish ID Autumn spot within 10 seconds."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(false);
        SimCodec& codec = *rig.sim->Channel(r.channel);
        switch (r.server) {
            case Server::SlowCue: codec.SetSettleDelays(60000, 0); break;
            case Server::SilentOnStatus: codec.IgnoreRequests(Block({0x61, 0x20, 0x0B}), -1); break;
            case Server::SilentOnOperationStatus: codec.IgnoreRequests(Block({0xC4, 0xB3}), -1); break;
            case Server::CutOperationStatus: codec.CutOperationStatusReplies(-1); break;
            case Server::SilentOnNewId: codec.IgnoreRequests(Block({0xC4, 0xB4}), -1); break;
        }
        rig.editors.ShowAddId(r.channel);
        frmAddID& w = *rig.editors.add_id();
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserTyped(r.id);
        w.cmdOK.Click();
        bool notice = false;
        for (int ms = 0; ms < 15000 && rig.t.BoxTexts().empty(); ms += 10) {
            rig.t.Advance(10);
            notice = notice || w.notice.picREC.Visible();
        }
        rig.t.Advance(500);
        // The notice shows from the new ID's cue-up; a creation that never ends never has one.
        const bool cue_up_sent = r.server == Server::SlowCue || r.server == Server::SilentOnStatus;
        EXPECT_EQ(notice, cue_up_sent);
        ASSERT_EQ(rig.t.BoxTexts().size(), 1u);
        EXPECT_NE(rig.t.BoxTexts()[0].find(r.told), std::string::npos) << rig.t.BoxTexts()[0];
        EXPECT_FALSE(rig.conv().CreationUnderWay(r.channel));
        ASSERT_TRUE(w.Loaded());
        EXPECT_FALSE(w.notice.picREC.Visible());
        EXPECT_FALSE(w.timeFirm().Enabled());
        EXPECT_EQ(w.MousePointer(), platform::kPointerArrow);
        EXPECT_EQ(w.MouseIcon(), platform::kPicNone);
    }
}

// The partner's ID on the same domain is the typed ID with the protect suffix, fitted to the
// domain's length as the domain counts it: eight bytes of the ClipID8 on the 8-byte domain (the ID
// gives way to a two-byte letter of the suffix, never half of it), characters on the long-ID one.
TEST(AddIdOnStation, ThePartnersIdKeepsTheSuffixsLettersWhole) {
    const std::string o = "\xC3\x96";                                         // Ö
    const std::string umlauts = "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9";   // ÄÖÜßé
    struct Row {
        const char* name;
        std::string suffix;   // as QVX.INI holds it
        int channel, partner;
        std::string id;
        std::vector<Sent> partner_first;
    };
    const Row rows[] = {
        // An 8-byte ID goes in the server's code page, one byte a letter: the suffix's Ö is D6,
        // and eight letters fill the eight bytes.
        {"8-byte, full ID", "\xD6", 1, 3, "SPOTNEWS", {{3, Block({0xC8, 0x4A}) + "SPOTNEW\xD6"}}},
        {"8-byte, seven letters", "\xD6", 1, 3, "SPOTNEW", {{3, Block({0xC8, 0x4A}) + "SPOTNEW\xD6"}}},
        {"8-byte, room left", "\xD6", 1, 3, "NEWS", {{3, Block({0xC8, 0x4A}) + "NEWS\xD6" + std::string(3, '\0')}}},
        {"long-ID Unicode", "\xD6", 2, 4, "Autumn spot",
         {{0, kUnicodeMode}, {3, Block({0xCF, 0xC4, 24}) + qvx::Utf8ToUtf16LeBytes("Autumn spot" + o)}}},
        {"long-ID Unicode, five letters", "\xC4\xD6\xDC\xDF\xE9", 2, 4, "Autumn spot",
         {{0, kUnicodeMode}, {3, Block({0xCF, 0xC4, 32}) + qvx::Utf8ToUtf16LeBytes("Autumn spot" + umlauts)}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(true, false, "Protect_Append=" + r.suffix + "\r\n");
        rig.editors.ShowAddId(r.channel);
        frmAddID& w = *rig.editors.add_id();
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserTyped(r.id);
        w.cmdOK.Click();
        rig.t.Advance(5);
        EXPECT_EQ(rig.Boxes(), "");
        const std::vector<Sent> partner = rig.SentTo(r.partner);
        ASSERT_GE(partner.size(), r.partner_first.size());
        EXPECT_EQ(std::vector<Sent>(partner.begin(), partner.begin() + static_cast<long>(r.partner_first.size())),
                  r.partner_first);
    }
}

// The protect partner's own creation is still under way (the window's earlier one on it, whose
// server has not answered): OK on the main channel is refused before anything is sent, and the
// partner's tables keep what that creation's answers will read.
TEST(AddIdOnStation, OkWaitsForACreationStillUnderWayOnTheProtectPartner) {
    struct Row {
        const char* name;
        int channel, partner;
        const char* first;    // the ID the partner is creating
        const char* shown;    // how the refusal names it
    };
    const Row rows[] = {
        {"8-byte domain", 1, 3, "NEWS77", "(NEWS77) has not ended yet"},
        {"long-ID Unicode domain", 2, 4, "Spring spot", "(Spring spot) has not ended yet"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        rig.sim->Channel(r.partner)->GoSilent();
        rig.editors.ShowAddId(r.partner);
        frmAddID& w = *rig.editors.add_id();
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserTyped(r.first);
        w.cmdOK.Click();
        rig.t.Advance(20);
        ASSERT_EQ(rig.Boxes(), "");
        const IdConversations::AddIdVariables running = rig.conv().AddId(r.partner);
        ASSERT_TRUE(rig.conv().CreationUnderWay(r.partner));

        w.Close();
        rig.editors.ShowAddId(r.channel);
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserTyped("AB");
        for (int ch = 1; ch <= 4; ++ch) rig.sim->Channel(ch)->ClearReceived();
        w.cmdOK.Click();
        rig.t.Advance(20);
        ASSERT_EQ(rig.t.BoxTexts().size(), 1u);
        EXPECT_NE(rig.t.BoxTexts()[0].find(r.shown), std::string::npos) << rig.Boxes();
        EXPECT_TRUE(rig.SentTo(r.channel).empty());
        EXPECT_TRUE(rig.SentTo(r.partner).empty());
        const IdConversations::AddIdVariables after = rig.conv().AddId(r.partner);
        EXPECT_EQ(after.new_id, running.new_id);
        EXPECT_EQ(after.new_id32, running.new_id32);
        EXPECT_EQ(after.duration, running.duration);
        EXPECT_TRUE(after.by_add_id_window);
    }
}

TEST(AddIdOnStation, AnExistingIdIsReplacedOnlyWhenItIsNeitherParentNorProtected) {
    struct Row {
        const char* id;
        bool replaced;
        std::string boxes;
    };
    const std::string question = " already exists in the VozavIvav!  Do you want to replace ID?\n";
    const Row rows[] = {
        {"NEWS01", true, "NEWS01" + question},
        {"PARENT", false, "PARENT is a Parent ID which contains 2 Subclips and cannot be replaced!\n"},
        {"LOCKED", false, "LOCKED" + question + "LOCKED is protected!\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        Rig rig(false);
        rig.editors.ShowAddId(1);
        frmAddID& w = *rig.editors.add_id();
        w.txtID.UserTyped(r.id);
        rig.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        w.cmdOK.Click();
        rig.t.Advance(3000);
        EXPECT_EQ(rig.Boxes(), r.boxes);
        const std::string id8 = Id8(r.id);
        const std::vector<Sent> deletes = rig.SentTo(1, 0xA8, 0x10);
        const std::vector<Sent> cues = rig.SentTo(1, 0xA8, 0x02);
        if (r.replaced) {
            EXPECT_EQ(deletes, (std::vector<Sent>{{3, Block({0xA8, 0x10}) + id8}}));
            EXPECT_EQ(cues, (std::vector<Sent>{{3, Block({0xA8, 0x02}) + id8}}));
            EXPECT_FALSE(w.Loaded());   // the creation ended: closed
        } else {
            EXPECT_TRUE(deletes.empty());
            EXPECT_TRUE(cues.empty());
            EXPECT_EQ(rig.sim->options().Catalogue(1).clips.count(id8), 1u);
            EXPECT_TRUE(w.Loaded());   // open for another ID
        }
        EXPECT_TRUE(rig.SentTo(3).empty());   // no partner here
    }
}

// The recording's duration: OK hands the confirmed one to the channel and its partner (their
// time left and progress count down from it), an open-ended recording gets none, and the last
// fixed duration stays offered, also while the window opens open ended.
TEST(AddIdOnStation, OkSetsTheRecordDurationOnChannelAndPartnerAndOpenEndedKeepsTheLastOne) {
    struct Row {
        const char* name;
        bool opens_open_ended;   // Add_ID_Open_Ended
        bool click_open_ended;   // the operator switches it on
        const char* shown;       // the duration box after the opening / the click
        bool box_enabled;
        const char* recorded;    // ChannelRecordDuration and AddIDDuration of channel and partner
    };
    const Row rows[] = {
        {"fixed duration", false, false, "00:02:00;00", true, "00:02:00;00"},
        {"opened open ended", true, false, "00:02:00;00", false, "00:00:00;00"},
        {"switched to open ended", false, true, "00:00:00;00", false, "00:00:00;00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        ServerLink& link = rig.t.st->link();
        // The channel and its partner last recorded an hour-long event.
        link.SetRecordDuration(1, "01:00:00;00");
        link.SetRecordDuration(3, "01:00:00;00");
        rig.editors.memory().LastDuration = "00:02:00;00";
        rig.t.st->settings().general.AddIDOpenEnded = r.opens_open_ended;
        rig.editors.ShowAddId(1);
        frmAddID& w = *rig.editors.add_id();
        ASSERT_TRUE(w.Loaded());
        if (r.click_open_ended) w.imgOE.Click();
        EXPECT_EQ(w.OpenEnded(), r.opens_open_ended || r.click_open_ended);
        EXPECT_EQ(w.cmbDUR.Text(), r.shown);
        EXPECT_EQ(w.cmbDUR.Enabled(), r.box_enabled);
        // Little record time left: only a fixed duration is measured against it.
        if (!r.box_enabled) LinkRecords::Channel(link, 1)->ChannelRecordTimeLeft = Timecode::FromFields(VideoStandard::Ntsc, {0, 0, 10, 0});
        w.txtID.UserTyped("AB");
        w.cmdOK.Click();
        rig.t.Advance(5);
        EXPECT_EQ(rig.Boxes(), "");
        for (int ch : {1, 3}) {
            SCOPED_TRACE(ch);
            EXPECT_EQ(link.Channel(ch)->ChannelRecordDuration, r.recorded);
            EXPECT_EQ(std::string(rig.conv().Channel(ch)->AddIDDuration), r.recorded);
            EXPECT_EQ(rig.conv().Channel(ch)->AddIDOpenEndedRecord, !r.box_enabled);
        }
        EXPECT_FALSE(rig.SentTo(3).empty()) << "the partner's creation started";
        EXPECT_EQ(rig.editors.memory().LastDuration, "00:02:00;00");
        // The next Add ID, open ended off, offers the last fixed duration.
        w.Close();
        rig.t.st->settings().general.AddIDOpenEnded = false;
        rig.editors.ShowAddId(1);
        EXPECT_EQ(rig.editors.add_id()->cmbDUR.Text(), "00:02:00;00");
        EXPECT_TRUE(rig.editors.add_id()->cmbDUR.Enabled());
    }
}

// --- Renames --------------------------------------------------------------------------------------

std::string Confirmation(const std::string& new_id) {
    return "You have requested to change the ID name from Summer promo 2026 to " + new_id + ". Do you want to proceed?\n";
}

TEST(RenameOnStation, UnicodeLongIdRenameWithAndWithoutPellamMode) {
    struct Row {
        const char* name;
        bool pellam;
        const char* new_id;
        bool renamed;
        std::vector<Sent> first;   // the rename's first blocks after OK
    };
    const std::string promo = Id8("S0000001");
    const Row rows[] = {
        {"free name", false, "Spring promo 2026", true,
         {{0, kUnicodeMode}, {2, Block({0xCF, 0xC4, 34}) + Utf16("Spring promo 2026")}}},
        {"free name, Pellam", true, "Spring promo 2026", true, {{0, kUnicodeMode}, {8, Block({0xC8, 0x84}) + promo}}},
        {"name in use", false, "Winter promo 2026", false,
         {{0, kUnicodeMode}, {2, Block({0xCF, 0xC4, 34}) + Utf16("Winter promo 2026")}}},
        {"name in use, Pellam", true, "Winter promo 2026", false, {{0, kUnicodeMode}, {8, Block({0xC8, 0x84}) + promo}}},
        // Pellam renames to the whole name, longer than 32 characters (the domain takes 40).
        {"name of 35 characters, Pellam", true, "Spring promo 2026 for the late news", true,
         {{0, kUnicodeMode}, {8, Block({0xC8, 0x84}) + promo}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(false, r.pellam);
        rig.conv().AskSpotInfo({2, promo, "Summer promo 2026"});
        rig.sb->ShowSpotInfo();
        rig.t.Advance(500);
        frmSpotInfo& w = *rig.info->window();
        ASSERT_TRUE(w.Loaded());
        rig.sim->Channel(2)->ClearReceived();
        w.txtID.UserSetText(r.new_id);
        rig.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        w.cmdOK.Click();
        EXPECT_TRUE(w.Loaded());   // the rename's end closes it
        rig.t.Advance(5);
        const std::vector<Sent> sent = rig.SentTo(2);
        ASSERT_GE(sent.size(), r.first.size());
        EXPECT_EQ(std::vector<Sent>(sent.begin(), sent.begin() + static_cast<long>(r.first.size())), r.first);
        rig.t.Advance(2000);
        const std::vector<Sent> renames = rig.SentTo(2, 0xCF, 0xCA);
        const std::vector<Sent> polls = rig.SentTo(2, 0xC4, 0xB3);
        const SimClip& clip = rig.sim->options().Catalogue(2).clips[promo];
        if (r.renamed) {
            ASSERT_EQ(renames.size(), 1u);
            const int count = 8 + 2 * static_cast<int>(std::string(r.new_id).size());
            EXPECT_EQ(renames[0], (Sent{2, Block({0xCF, 0xCA, count}) + promo + Utf16(r.new_id)}));
            // The status was 0 while the server worked (asked again every 50 ms), then 1.
            EXPECT_GE(polls.size(), 3u);
            for (const Sent& p : polls) EXPECT_EQ(p.tag, 2);
            EXPECT_EQ(clip.long_id, r.new_id);
            EXPECT_FALSE(w.Loaded());
            EXPECT_EQ(rig.Boxes(), Confirmation(r.new_id));
            EXPECT_NE(rig.t.Log().find("Rename!  User renamed ID from Summer promo 2026 to " + std::string(r.new_id) + "\r"),
                      std::string::npos);
        } else {
            EXPECT_EQ(clip.long_id, "Summer promo 2026");
            EXPECT_TRUE(w.Loaded());
            EXPECT_EQ(w.txtID.Text(), "Summer promo 2026");
            // The message names the name asked for, not whatever the channel last loaded.
            EXPECT_EQ(rig.Boxes(), Confirmation(r.new_id) + "Winter promo 2026 ID already exists and cannot be replaced!  Please try a different name.\n");
        }
    }
}

// --- Load ID --------------------------------------------------------------------------------------

// The typed ID goes to the channel and, when the channel's play protection is on, to its protect
// partner in the partner's own form (the ID itself, not the partner's protect name); a partner that
// is key-locked, or play protection off, leaves the partner out without a word.
TEST(LoadIdOnStation, ThePartnerFollowsOnlyWithPlayProtectionAndWithoutKeyLock) {
    struct Row {
        const char* name;
        int channel, partner, protect_play;
        bool partner_locked;
        const char* id;
        std::vector<Sent> main, partner_sent;
    };
    const std::vector<Sent> eight = {{5, Block({0xA8, 0x18}) + Id8("NEWS01")}};
    const std::vector<Sent> unicode = {{0, kUnicodeMode}, {5, Block({0xCF, 0xC4, 34}) + Utf16("Summer promo 2026")}};
    const Row rows[] = {
        {"8-byte domain, partner follows", 1, 3, 1, false, "NEWS01", eight, eight},
        {"8-byte domain, play protection off", 1, 3, 0, false, "NEWS01", eight, {}},
        {"8-byte domain, partner key-locked", 1, 3, 1, true, "NEWS01", eight, {}},
        {"long-ID Unicode domain, partner follows", 2, 4, 2, false, "Summer promo 2026", unicode, unicode},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        LinkRecords::Config(rig.t.st->link(), r.channel)->protect_play = r.protect_play;
        LinkRecords::Config(rig.t.st->link(), r.partner)->key_lock = r.partner_locked;
        rig.editors.ShowLoadId(r.channel);
        frmLoadID& w = *rig.editors.load_id();
        ASSERT_TRUE(w.Loaded());
        w.txtID.UserSetText(r.id);
        w.cmdOK.Click();
        rig.t.Advance(5);
        // The load's lookups: the Unicode mode block, A8 18 and CF C4.
        const auto lookups = [&rig](int channel) {
            std::vector<Sent> out;
            for (const Sent& s : rig.SentTo(channel)) {
                const auto c1 = static_cast<uint8_t>(s.block[0]), c2 = static_cast<uint8_t>(s.block[1]);
                if ((c1 == 0xA8 && c2 == 0x18) || (c1 == 0xCF && c2 == 0xC4) || (c1 == 0xC8 && c2 == 0xB1)) out.push_back(s);
            }
            return out;
        };
        EXPECT_EQ(lookups(r.channel), r.main);
        EXPECT_EQ(lookups(r.partner), r.partner_sent);
        EXPECT_EQ(rig.Boxes(), "");
    }
}

// --- Sub clips ------------------------------------------------------------------------------------

struct SubClipCase {
    Rig rig{false};
    frmSubClip* w = nullptr;
    void Open(int channel, const std::string& parent8) {
        IdConversations& conv = rig.conv();
        ChangeSubClip(conv, [&](IdConversations::SubClipVariables& sub) {
            sub.channel = channel;
            sub.parent_id = parent8;
            sub.som = TimecodeOperand(VideoStandard::Ntsc, "00:00:01;00");
            sub.eom = TimecodeOperand(VideoStandard::Ntsc, "00:00:05;00");
        });
        rig.editors.ShowSubClip(channel);
        w = rig.editors.sub_clip();
        ASSERT_TRUE(w->Loaded());
    }
};

TEST(SubClipOnStation, EightByteReplacedOrProtected) {
    struct Row {
        const char* id;     // as typed (or pasted)
        std::string id8;    // as the server keeps it
        bool made;
        std::string boxes;
    };
    const std::string question = " already exists in the VozavIvav!  Do you want to replace ID?\n";
    const Row rows[] = {
        {"NEWS01", Id8("NEWS01"), true, "NEWS01" + question},
        {"LOCKED", Id8("LOCKED"), false, "LOCKED" + question + "LOCKED is protected!\n"},
        // The server keeps its 8-byte IDs in its code page: a pasted É is the byte C9.
        {"CAF\xC3\x89", Id8("CAF\xC9"), true, "CAF\xC3\x89" + question},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        SubClipCase c;
        SimCatalogue& ids = c.rig.sim->options().Catalogue(1);
        if (!ids.clips.count(r.id8)) ids.AddClip(r.id8);
        c.Open(1, Id8("PARENT"));
        c.w->txtID.UserSetText(r.id);
        c.rig.t.services.QueueAnswer(platform::MsgAnswer::Yes);
        c.w->cmdOK.Click();
        c.rig.t.Advance(3000);
        EXPECT_EQ(c.rig.Boxes(), r.boxes);
        const std::string& id8 = r.id8;
        EXPECT_EQ(c.rig.SentTo(1, 0xC8, 0x4A).front(), (Sent{6, Block({0xC8, 0x4A}) + id8}));
        const std::vector<Sent> made = c.rig.SentTo(1, 0xCF, 0x85);
        if (r.made) {
            EXPECT_EQ(c.rig.SentTo(1, 0xA8, 0x10), (std::vector<Sent>{{6, Block({0xA8, 0x10}) + id8}}));
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0], (Sent{6, Block({0xCF, 0x85}) + id8 + Id8("PARENT") + Block({0x00, 0x01, 0x00, 0x00}) +
                                            Block({0x00, 0x05, 0x00, 0x00})}));
            EXPECT_EQ(c.rig.sim->options().Catalogue(1).clips.at(id8).family, Id8("PARENT"));
            EXPECT_FALSE(c.w->Loaded());
        } else {
            EXPECT_TRUE(made.empty());
            EXPECT_TRUE(c.rig.SentTo(1, 0xA8, 0x10).empty());
            EXPECT_TRUE(c.w->Loaded());
        }
        EXPECT_FALSE(c.rig.conv().SubClipBusy().Busy());   // the road is free again either way
    }
}

TEST(SubClipOnStation, LongIdSubClipByHandleOrRefusedByTheServer) {
    for (const int outcome : {1, 5}) {
        SCOPED_TRACE(outcome);
        SubClipCase c;
        c.rig.sim->options().next_operation_outcome = outcome;
        c.Open(2, Id8("S0000001"));
        c.w->txtID.UserSetText("Promo cut");
        c.w->cmdOK.Click();
        c.rig.t.Advance(5);
        const std::vector<Sent> sent = c.rig.SentTo(2);
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Sent{0, kUnicodeMode}));
        EXPECT_EQ(sent[1], (Sent{6, Block({0xCF, 0xC4, 18}) + Utf16("Promo cut")}));
        c.rig.t.Advance(3000);
        const std::vector<Sent> creations = c.rig.SentTo(2, 0xCF, 0xC2);
        ASSERT_EQ(creations.size(), 1u);
        EXPECT_EQ(creations[0], (Sent{6, Block({0xCF, 0xC2, 10 + 18, 0, 0}) + Id8("S0000001") + Utf16("Promo cut")}));
        const std::vector<Sent> polls = c.rig.SentTo(2, 0xC4, 0xB3);
        ASSERT_GE(polls.size(), 2u);   // 0 while the server works, then its outcome
        for (const Sent& p : polls) EXPECT_EQ(p.tag, 6);
        const std::string made = c.rig.sim->options().Catalogue(2).FindLongId("Promo cut");
        if (outcome == 1) {
            const std::vector<Sent> finish = c.rig.SentTo(2, 0xC4, 0xB4);
            ASSERT_EQ(finish.size(), 1u);
            EXPECT_EQ(finish[0].tag, 6);
            EXPECT_FALSE(made.empty());
            EXPECT_EQ(c.rig.sim->options().Catalogue(2).clips.at(made).family, Id8("S0000001"));
            EXPECT_FALSE(c.w->Loaded());
            EXPECT_EQ(c.rig.Boxes(), "");
        } else {
            EXPECT_TRUE(c.rig.SentTo(2, 0xC4, 0xB4).empty());
            EXPECT_TRUE(made.empty());
            EXPECT_TRUE(c.w->Loaded());
            EXPECT_EQ(c.rig.t.BoxTexts().size(), 1u);   // the server's error, told
        }
        EXPECT_FALSE(c.rig.conv().SubClipBusy().Busy());
    }
}

}  // namespace
}  // namespace qvx
