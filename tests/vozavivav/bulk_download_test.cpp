// The bulk clip file: version check, command, the chunk reader on good and bad files, record
// parsing, and whole downloads against the clip-catalogue simulator over TCP on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "paging_station.h"
#include "vozavivav/bulk_file.h"
#include "tools/spotbase_demo_sim.h"
#include "tools/video_server_sim.h"

namespace qvx {
namespace {

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string Record(const std::string& id8, const std::string& block, const std::string& name,
                   const std::string& attrs) {
    const uint32_t length = 21 + static_cast<uint32_t>(block.size() + name.size() + attrs.size());
    return Le32(length) + Le32(0) + static_cast<char>(name.size()) +
           Le32(static_cast<uint32_t>(attrs.size())) + id8 + block + name + attrs;
}

std::string File(const std::vector<std::string>& records, bool end = true) {
    std::string f = Le32(8) + "HEAD";
    for (const std::string& r : records) f += r;
    if (end) f += Le32(8) + "LMBE";
    return f;
}

std::vector<BulkRecordChunk> ReadAll(const std::string& file, BulkFileReader::Step& last, std::string& error) {
    std::istringstream in(file);
    BulkFileReader reader(in);
    std::vector<BulkRecordChunk> out;
    BulkRecordChunk c;
    while ((last = reader.Next(c)) == BulkFileReader::Step::Record) out.push_back(c);
    error = reader.Error();
    return out;
}

TEST(BulkFile, VersionsThatCanSendTheFile) {
    struct Row {
        const char* version;
        bool want;
    };
    const Row rows[] = {{"607.97.224", false}, {"607.97.225", true},     {"607.98.0", true},
                        {"607.96.999", false}, {"608.0.1", true},        {"609.5.300", false},
                        {"610.0.0", true},     {"606.99.999", false},    {"607.97.2251", false},
                        {"607.97.22567", true}, {"607.97.225678", false}, {"608.1", false},
                        {"", false},           {"608.0.1.7", true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version);
        EXPECT_EQ(CheckBulkDownloadSupport(r.version), r.want);
    }
}

TEST(BulkFile, CommandNamesTheListenersAddressAndPort) {
    EXPECT_EQ(BuildBulkDownloadCommand("10.0.0.5", 3061),
              Raw({0xCF, 0xA0, 0x10, 0x01, 0x0A, 0x00, 0x00, 0x05, 0x0B, 0xF5, 0x36, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BuildBulkDownloadCommand("192.168.1.20", 3068).substr(4, 6), Raw({0xC0, 0xA8, 0x01, 0x14, 0x0B, 0xFC}));
    EXPECT_EQ(BuildBulkDownloadCommand("10.0.0", 3061), "");
    EXPECT_EQ(BuildBulkDownloadCommand("", 3061), "");
}

TEST(BulkFile, ReaderRefusesEveryLengthThatDoesNotFit) {
    const std::string good = Record("V0000001", std::string(97, '\0'), "", "");
    struct Row {
        const char* name;
        std::string file;
        BulkFileReader::Step last;
        size_t records;
    };
    std::string short_names = good;
    short_names[8] = static_cast<char>(200);            // N beyond the record
    std::string huge_attrs = good;
    huge_attrs.replace(9, 4, Le32(0xFFFFFFF0u));        // A beyond anything
    const Row rows[] = {
        {"header and end only", File({}), BulkFileReader::Step::End, 0},
        {"two records", File({good, good}), BulkFileReader::Step::End, 2},
        {"no end chunk", File({good}, false), BulkFileReader::Step::End, 1},
        {"empty file", "", BulkFileReader::Step::End, 0},
        {"cut inside a record", File({good}, false).substr(0, 40), BulkFileReader::Step::Malformed, 0},
        {"cut inside a length", File({good}, false) + "\x08\x00", BulkFileReader::Step::Malformed, 1},
        {"length below 4", Le32(8) + "HEAD" + Le32(2), BulkFileReader::Step::Malformed, 0},
        {"length past the limit", Le32(8) + "HEAD" + Le32(0x7FFFFFFF), BulkFileReader::Step::Malformed, 0},
        {"record shorter than its block", File({Le32(30) + std::string(26, 'x')}), BulkFileReader::Step::Malformed, 0},
        {"name longer than the record", File({short_names}), BulkFileReader::Step::Malformed, 0},
        {"attributes longer than the record", File({huge_attrs}), BulkFileReader::Step::Malformed, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BulkFileReader::Step last;
        std::string error;
        EXPECT_EQ(ReadAll(r.file, last, error).size(), r.records);
        EXPECT_EQ(last, r.last);
        EXPECT_EQ(error.empty(), r.last != BulkFileReader::Step::Malformed);
    }
}

TEST(BulkFile, RecordsTakeTheirNamesAttributesAndFamilyNames) {
    const SimCatalogueClip parent = ClipCatalogueSim::MakeClip(9);
    const SimCatalogueClip sub = ClipCatalogueSim::MakeClip(10);   // a sub clip of clip 9
    std::string utf16_title = Raw({'N', 0, 0xE9, 0, 'w', 0, 's', 0});
    std::string attrs = Raw({0, 3}) + "ABC" + Raw({0, 0, 0, 0, 0, 0, 0}) + Raw({8}) + utf16_title;
    attrs += Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 14}) + BuildAfdCode(1);   // 10 .. 18 absent, 19
    std::string flagged = sub.block;
    flagged[95] = 0x20;
    BulkNameMap names;
    std::string file = File({Record(parent.id8, parent.block, Raw({'P', 0, 'a', 0}), ""),
                             Record(sub.id8, flagged, "", attrs)});
    BulkFileReader::Step last;
    std::string error;
    const auto chunks = ReadAll(file, last, error);
    ASSERT_EQ(chunks.size(), 2u);
    for (const auto& c : chunks) AddBulkName(names, c);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.at(9), "Pa");

    const VozavIvavId p = ParseBulkRecord(chunks[0], names, true, VideoStandard::Ntsc);
    EXPECT_EQ(p.ExtID, "Pa");
    EXPECT_TRUE(p.OwnParent);
    EXPECT_EQ(p.ExtFamilyID, "Pa");
    EXPECT_EQ(p.Description, "Clip 9");                    // cleaned and trimmed
    EXPECT_TRUE(p.Usable);
    EXPECT_TRUE(IsBulkRecordNamed(p, true));

    const VozavIvavId s = ParseBulkRecord(chunks[1], names, true, VideoStandard::Ntsc);
    EXPECT_FALSE(s.OwnParent);
    EXPECT_EQ(s.ExtFamilyID, "Pa");                        // the family's long name
    EXPECT_EQ(s.RecordDate, DateSerial(2025, 12, 11));                 // attribute 0 absent: the block's date
    EXPECT_EQ(s.CodecRecorded, "ABC");
    EXPECT_EQ(s.Title, "Néws");
    EXPECT_EQ(s.AFDName, "Anamorphic");
    EXPECT_FALSE(s.Usable);
    EXPECT_FALSE(IsBulkRecordNamed(s, true));              // no long name in a long-ID domain
    EXPECT_TRUE(IsBulkRecordNamed(s, false));
    EXPECT_EQ(ParseBulkRecord(chunks[1], names, false, VideoStandard::Ntsc).ExtFamilyID, "V0000009");
}

// --- Downloads over TCP ----------------------------------------------------------------------------

TEST(BulkDownload, AHundredThousandClipsFillTheDomainThenPagingTakesOver) {
    CatalogueSimOptions o;
    o.version = "607.97.225";
    PagingStation s(o);
    s.sim.Fill(100000);
    s.Start(true);
    s.RunUntilLoaded(600000);
    EXPECT_EQ(s.sim.BulkConnections(), 1);
    EXPECT_EQ(s.sim.ListRequests(0x01), 0);                // no full list paged
    ASSERT_EQ(s.T().RowCount, 100000);
    EXPECT_FALSE(s.link.Domain(1)->ListInProgress);
    EXPECT_TRUE(s.paging.timeMB(1)->Enabled());
    EXPECT_EQ(s.T().Clip(s.store.FindRow(1, ClipCatalogueSim::MakeClip(77777).id8)).Description,
              "Clip 77777");
    for (int i = 1; i <= 21; ++i) EXPECT_EQ(s.T().Index[static_cast<size_t>(i)].Count(), 100000);

    s.sim.RemoveClip(ClipCatalogueSim::MakeClip(5).id8);
    s.sim.AddClip(ClipCatalogueSim::MakeClip(100001));
    s.Advance(5000);
    EXPECT_EQ(s.T().RowCount, 100000);
    EXPECT_EQ(s.store.FindRow(1, ClipCatalogueSim::MakeClip(5).id8), 0);
    EXPECT_NE(s.store.FindRow(1, ClipCatalogueSim::MakeClip(100001).id8), 0);
}

// A clip whose description, agency and type fill their block fields as given: each text padded
// to its field's width with `pad` (blanks or NULs, as servers differ).
SimCatalogueClip PaddedClip(uint32_t n, const std::string& description, const std::string& agency,
                            const std::string& type, char pad) {
    SimCatalogueClip c = ClipCatalogueSim::MakeClip(n);
    c.block.replace(47, 25, SimPadded(description, 25, pad));
    c.block.replace(73, 15, SimPadded(agency, 15, pad));
    c.block.replace(89, 5, SimPadded(type, 5, pad));
    return c;
}

// The same agency and type, padded with blanks in one clip and with NULs in another, reach the clip
// store as one text whichever path brought the clips (the clip list's replies or the bulk file), on
// every kind of domain: the SpotBase's "By Type" and "By Agency" find both clips, the type list
// holds the type once, and a clip without a description sorts after those with one.
TEST(BulkDownload, ClipsReadAlikeInTheSpotBaseWhateverTheirPaddingAndPath) {
    struct Row { const char* kind; int max_id_length; bool bulk; };
    const Row rows[] = {
        {"8-byte IDs, clip list", 8, false},          {"8-byte IDs, bulk file", 8, true},
        {"long IDs of 9-32, clip list", 20, false},   {"long IDs of 9-32, bulk file", 20, true},
        {"extended IDs, clip list", 40, false},       {"extended IDs, bulk file", 40, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        CatalogueSimOptions o;
        o.version = "607.97.225";   // able to send the file; asked for it only on the bulk rows
        o.max_id_length = r.max_id_length;
        PagingStation s(o);
        s.sim.AddClip(PaddedClip(1, "Blank padded", "ACME", "AD", ' '));
        s.sim.AddClip(PaddedClip(2, "NUL padded", "ACME", "AD", '\0'));
        s.sim.AddClip(PaddedClip(3, "", "OTHER", "NEWS", '\0'));
        s.Start(r.bulk);
        s.RunUntilLoaded(60000);
        ASSERT_EQ(s.T().RowCount, 3);
        EXPECT_EQ(s.sim.BulkConnections(), r.bulk ? 1 : 0);
        const auto found = [&](const char* filter) {
            s.store.BuildVozavIvavView(1, filter, 1, true);
            std::vector<std::string> descriptions;
            for (int32_t row : s.store.ViewRows(1)) descriptions.push_back(s.T().Clip(row).Description);
            return descriptions;
        };
        const std::vector<std::string> both = {"Blank padded", "NUL padded"};
        EXPECT_EQ(found("TYPE = 'AD'"), both);
        EXPECT_EQ(found("AGENCY = 'ACME'"), both);
        EXPECT_EQ(found(""), (std::vector<std::string>{"Blank padded", "NUL padded", ""}));
        const std::vector<std::string> types(s.T().Types.begin() + 1, s.T().Types.begin() + 1 + s.T().TypeCount);
        EXPECT_EQ(types, (std::vector<std::string>{"AD", "NEWS"}));
        EXPECT_EQ(s.T().Clip(s.store.FindRow(1, ClipCatalogueSim::MakeClip(2).id8)).ClipType, "AD");
    }
}

// A video server of a long-ID domain (the SpotBase demo's) sends its catalogue's clip file: the
// station fills the domain from it, long names, fixed fields and text attributes included, and
// asks for no full list.
TEST(BulkDownload, AVideoServersClipFileFillsTheDomain) {
    PagingStation s;
    VideoServerSim server(s.loop);
    ASSERT_TRUE(server.AddChannel({1, "127.0.0.1", 0, 1, 1}));
    AddDemoLongIdClipsToServer(server.options().Catalogue(1), 40, s.clock.LocalNow());
    const SimCatalogueClip first = MakeDemoLongIdClip(1, s.clock.LocalNow());
    LinkConfig config;
    LinkChannelConfig& c = config.channels[1];
    c.enabled = true;
    c.address = "127.0.0.1";
    c.port = std::to_string(server.Port(1));
    c.domain = 1;
    config.domains[1].bulk_download = true;
    s.decoders.Attach();
    s.conv.Attach();
    s.clip_store.Start();
    s.bulk = &s.clip_store.bulk();
    s.link.Start(config);
    s.link.SendChannelCommand(1, Raw({0xC0, 0xC2}), 1, false);
    s.RunUntilLoaded(60000);
    ASSERT_EQ(s.T().RowCount, 40);
    bool asked_full_list = false;
    for (const std::string& b : server.Channel(1)->ReceivedBlocks())
        if (b.substr(0, 2) == Raw({0xC1, 0x4C}) && b.size() > 2 && (b[2] & 0x0F) == 1) asked_full_list = true;
    EXPECT_FALSE(asked_full_list);
    const VozavIvavClip r = s.T().Clip(s.store.FindRow(1, first.id8));
    EXPECT_EQ(r.Code, first.long_name);
    EXPECT_EQ(r.Department, "Sport");   // the first demo clip's department, a text attribute
    EXPECT_EQ(r.Description.substr(0, 14), "Morning Show 1");
}

TEST(BulkDownload, TheStationsOwnClipFileListenerCarriesTheFile) {
    // The station binds wsDTA(d) on its network cards and lends them to the clip store.
    CatalogueSimOptions o;
    o.version = "607.97.225";
    PagingStation s(o);
    s.sim.Fill(500);
    platform::TcpServer wsDTA(s.loop);
    wsDTA.OnConnectionRequest = [&](platform::ConnectionRequest& r) { s.clip_store.OnClipFileConnection(1, r); };
    ASSERT_TRUE(wsDTA.Listen("127.0.0.1", 0));
    s.clip_store.UseStationListeners([&](int d) {
        return d == 1 ? std::pair<std::string, int>{"127.0.0.1", wsDTA.LocalPort()} : std::pair<std::string, int>{"", 0};
    });
    s.Start(true);
    s.RunUntilLoaded(60000);
    EXPECT_EQ(s.sim.BulkConnections(), 1);
    EXPECT_EQ(s.sim.ListRequests(0x01), 0);
    EXPECT_EQ(s.T().RowCount, 500);
    EXPECT_EQ(s.bulk->ListenPort(2), 0);   // no listener of its own
    EXPECT_TRUE(s.link.Domain(1)->BulkDownloadSupported);
}

// The start-up splash follows the file's second pass: every 1001 records the domain's count grows
// by 1000 and its bar is raised by 1000; once the whole file is read the bar stands full.
TEST(BulkDownload, TheSplashCountsAndFillsTheDomainsBarAsTheFileIsRead) {
    struct Splash : ClipFileSplash {
        std::vector<std::string> calls;
        void KeepSplash() override {}
        void SplashCount(int d, int32_t n) override { calls.push_back("count " + std::to_string(d) + " " + std::to_string(n)); }
        void SplashStep(int d, int32_t n) override { calls.push_back("step " + std::to_string(d) + " " + std::to_string(n)); }
        void SplashFull(int d) override { calls.push_back("full " + std::to_string(d)); }
    };
    PagingStation s;
    s.sim.Fill(2500);
    Splash splash;
    s.clip_store.roles().Register<ClipFileSplash>(splash);
    s.Start(true);
    s.RunUntilLoaded(60000);
    s.clip_store.roles().Unregister<ClipFileSplash>(splash);
    EXPECT_EQ(s.sim.BulkConnections(), 1);
    EXPECT_EQ(s.T().RowCount, 2500);
    EXPECT_EQ(splash.calls, (std::vector<std::string>{"count 1 1000", "step 1 1000", "count 1 2000", "step 1 1000",
                                                      "full 1"}));
}

TEST(BulkDownload, ADamagedFileIsRefusedAndTheFullListLoadsTheDomain) {
    PagingStation s;
    s.sim.Fill(50);
    std::string damaged = s.sim.BulkFile();
    damaged.replace(12 + 9, 4, Le32(0x7FFFFFFF));         // the first record's attribute length
    s.sim.SetBulkFileOverride(damaged);
    s.Start(true);
    s.RunUntilLoaded(60000);
    EXPECT_EQ(s.sim.BulkConnections(), 1);
    EXPECT_TRUE(s.Logged("Bulk VozavIvav file of domain 1 refused"));
    EXPECT_EQ(s.sim.ListRequests(0x01), 1);
    EXPECT_EQ(s.T().RowCount, 50);
}

// A clip file that cannot be written where it is kept (a folder in its place, which root cannot
// write either) is refused with the reason, and the full list loads the domain: a file never
// written whole is never read as the domain's clips.
TEST(BulkDownload, AFileThatCannotBeWrittenIsRefusedAndTheFullListLoadsTheDomain) {
    PagingStation s;
    s.sim.Fill(50);
    std::filesystem::create_directories(s.home / "Domain_1_VozavIvav.bin" / "inside");
    s.Start(true);
    s.RunUntilLoaded(60000);
    EXPECT_TRUE(s.Logged("Bulk VozavIvav file of domain 1 refused: cannot write"));
    EXPECT_EQ(s.sim.ListRequests(0x01), 1);
    EXPECT_EQ(s.T().RowCount, 50);
    EXPECT_TRUE(std::filesystem::is_directory(s.home / "Domain_1_VozavIvav.bin" / "inside"));
}

// A clip file cut short, the cut falling between two records, whether the server's connection
// breaks off (a reset) or closes: what came is not the domain's catalogue. The file is refused and
// the full list loads the domain, every clip of it. A reset after the whole file (its end chunk
// came) is a server closing its connection so: the file loads the domain.
TEST(BulkDownload, AClipFileCutShortIsRefusedAndTheFullListLoadsTheDomain) {
    struct Row {
        const char* sent;
        int records;        // records sent before the connection ends; -1: the whole file
        bool reset;         // the connection is reset (else closed)
        const char* refusal;   // nullptr: the file loads the domain
    };
    const Row rows[] = {
        {"20 of 50 records, then a reset", 20, true, "refused: the connection broke off"},
        {"20 of 50 records, then a close", 20, false, "refused: the file ended without its end chunk"},
        {"the whole file, then a reset", -1, true, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sent);
        PagingStation s;
        s.sim.Fill(50);
        s.sim.SetBulkSilent(true);   // the test sends the file itself
        s.Start(true);
        for (int i = 0; i < 200 && !s.bulk->Waiting(1); ++i) s.Advance(5);
        ASSERT_TRUE(s.bulk->Waiting(1));
        // The header chunk and the records asked for.
        const std::string file = s.sim.BulkFile();
        size_t cut = file.size();
        if (r.records >= 0) {
            cut = 0;
            for (int chunk = 0; chunk <= r.records; ++chunk) {
                uint32_t length = 0;
                for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<uint8_t>(file[cut + static_cast<size_t>(i)]);
                cut += length;
            }
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(s.bulk->ListenPort(1)));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
        s.Advance(20);
        ASSERT_EQ(::send(fd, file.data(), cut, 0), static_cast<ssize_t>(cut));
        s.Advance(50);
        if (r.reset) {
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        ::close(fd);
        s.RunUntilLoaded(60000);
        if (r.refusal) {
            EXPECT_TRUE(s.Logged(std::string("Bulk VozavIvav file of domain 1 ") + r.refusal));
        } else {
            EXPECT_FALSE(s.Logged("Bulk VozavIvav file of domain 1 refused"));
        }
        EXPECT_EQ(s.sim.ListRequests(0x01), r.refusal ? 1 : 0);
        EXPECT_EQ(s.T().RowCount, 50);
    }
}

TEST(BulkDownload, AServerThatNeverConnectsIsReplacedByTheFullList) {
    PagingStation s;
    s.sim.Fill(20);
    s.sim.SetBulkSilent(true);
    s.Start(true, 5000);
    s.Advance(3000);
    EXPECT_TRUE(s.bulk->Waiting(1));
    EXPECT_TRUE(s.link.Domain(1)->ListInProgress);
    s.RunUntilLoaded(60000);
    EXPECT_TRUE(s.Logged("no file from the server within 5 s"));
    EXPECT_EQ(s.T().RowCount, 20);
}

TEST(BulkDownload, ConnectionsFromAnyoneButTheAskedServerAreRefused) {
    // Nobody asked: a connection to the listener is refused.
    PagingStation s;
    s.sim.SetBulkSilent(true);
    s.Start(false);
    platform::TcpSocket intruder(s.loop);
    intruder.Connect("127.0.0.1", s.bulk->ListenPort(1));
    s.Advance(50);
    EXPECT_TRUE(s.Logged("refused: no file asked"));

    // Asked of another address: the loopback sender is not that server.
    PagingStation t;
    t.server_address = "127.0.0.2";
    t.sim.Fill(10);
    t.Start(true, 5000);
    t.RunUntilLoaded(60000);
    EXPECT_TRUE(t.Logged("refused: the file was asked of 127.0.0.2"));
    EXPECT_EQ(t.T().RowCount, 10);   // loaded by the full list after the wait
}

}  // namespace
}  // namespace qvx
