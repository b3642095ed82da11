#include "tools/spotbase_demo_sim.h"

#include <cstdio>

#include "platform/udp_socket.h"
#include "tools/clip_catalogue_sim.h"

namespace qvx {

namespace {

// An 8-character ID: a letter and seven hexadecimal digits (the bulk file's name map reads them).
std::string DemoId(char letter, uint32_t n) {
    char b[16];
    std::snprintf(b, sizeof b, "%c%07X", letter, n);
    return b;
}

// The server's date word (day x 2048 + month x 128 + year - 1900) of today moved by `days`.
uint16_t DateWord(const platform::LocalDateTime& today, long days) {
    const platform::Date date = today.ToDate() + std::chrono::days{days};
    int y = date.Year();
    if (y < 1900 || y > 2027) y = 2027;
    return static_cast<uint16_t>(date.Day() * 2048 + date.Month() * 128 + (y - 1900));
}

const char* const kAgencyFirst[8] = {"City", "Harbor", "Sunrise", "Northway", "Blue Sky", "Metro", "Valley", "Summit"};
const char* const kAgencySecond[6] = {"Motors", "Bank", "Foods", "Travel", "Media", "Sports"};
const char* const kTypes[6] = {"SPOT", "PROMO", "NEWS", "PROG", "ID", "TRAIL"};
const char* const kDepartments[5] = {"News", "Sport", "Promotion", "Commercial", "Archive"};
const char* const kShows[6] = {"Evening News", "Morning Show", "Match Day", "Weather", "City Life", "Late Edition"};
const char* const kCodecs[4] = {"XDCAM HD 50", "DVCPRO 50", "MPEG2 IMX", "Proxy CIFS"};

std::string AgencyOf(uint32_t n) {
    const uint32_t k = n % 48;
    return std::string(kAgencyFirst[k % 8]) + " " + kAgencySecond[k / 8];
}

// The fixed block of a clip (bytes as the server sends them).
std::string Block(const std::string& family, uint32_t duration_frames, uint16_t record, uint16_t kill,
                  const std::string& description, const std::string& agency, const std::string& type) {
    std::string b(97, '\0');
    b.replace(0, 8, family);
    b[8] = 0x03;                 // MPEG2 4:2:2 at 4:3
    b[12] = 0x00;                // start of material 10:00:00;00 (BCD frames, seconds, minutes, hours)
    b[15] = 0x10;
    b[16] = static_cast<char>(duration_frames & 0xFF);
    b[17] = static_cast<char>((duration_frames >> 8) & 0xFF);
    b[18] = static_cast<char>((duration_frames >> 16) & 0xFF);
    b[40] = static_cast<char>(record & 0xFF);
    b[41] = static_cast<char>(record >> 8);
    b[42] = static_cast<char>(kill & 0xFF);
    b[43] = static_cast<char>(kill >> 8);
    b[44] = 0x00;                // 30 frames a second
    b.replace(47, 25, SimPadded(description, 25));
    b.replace(73, 15, SimPadded(agency, 15));
    b.replace(89, 5, SimPadded(type, 5));
    return b;
}

// The attribute area: attribute k (0..24) as a length byte and its value.
std::string Attributes(const std::vector<std::pair<int, std::string>>& values) {
    std::string area;
    int next = 0;
    for (const auto& [k, v] : values) {
        for (; next < k; ++next) area += '\0';
        area += static_cast<char>(v.size());
        area += v;
        next = k + 1;
    }
    return area;
}

uint32_t DurationOf(uint32_t n) {
    if (n % 97 == 0) return 1;                         // not ready yet: one frame
    if (n % 251 == 0) return 30 * 60 * 60;             // an hour-long programme
    static const uint32_t kSeconds[7] = {10, 15, 20, 30, 30, 45, 60};
    return 30 * kSeconds[n % 7] + n % 30;
}

}  // namespace

SimCatalogueClip MakeDemoClip(uint32_t n, const platform::LocalDateTime& today) {
    SimCatalogueClip c;
    c.id8 = DemoId('D', n);
    c.long_name = c.id8;
    // Every eighth clip is a sub clip of the clip before it.
    const std::string family = n % 8 == 0 && n > 1 ? DemoId('D', n - 1) : c.id8;
    const uint16_t record = DateWord(today, -static_cast<long>(n % 60));
    // One clip in nine has expired (up to a month ago), the others run for weeks to a year.
    const uint16_t kill = n % 9 == 4 ? DateWord(today, -static_cast<long>(1 + n % 30))
                                     : DateWord(today, static_cast<long>(7 + n % 365));
    const std::string agency = AgencyOf(n);
    const std::string type = kTypes[n % 6];
    const std::string description = agency.substr(0, agency.find(' ')) + " " + type + " " + std::to_string(n);
    c.block = Block(family, DurationOf(n), record, kill, description, agency, type);
    return c;
}

SimCatalogueClip MakeDemoLongIdClip(uint32_t n, const platform::LocalDateTime& today) {
    SimCatalogueClip c;
    c.id8 = DemoId('L', n);
    char name[40];
    std::snprintf(name, sizeof name, "%s_%04d%02d%02d_%05u", kShows[n % 6], today.year, today.month, today.day, n);
    std::string long_name = name;
    for (char& ch : long_name)
        if (ch == ' ') ch = '_';
    c.long_name = long_name.substr(0, 32);
    const std::string family = n % 5 == 0 && n > 1 ? DemoId('L', n - 1) : c.id8;
    const uint16_t record = DateWord(today, -static_cast<long>(n % 10));
    const uint16_t kill = n % 11 == 3 ? DateWord(today, -2) : DateWord(today, 30);
    c.block = Block(family, DurationOf(n), record, kill, std::string(kShows[n % 6]) + " " + std::to_string(n),
                    AgencyOf(n), kTypes[n % 6]);
    c.attributes = Attributes({
        {1, kCodecs[n % 4]},                                        // codec recorded
        {7, SimUtf16le(n % 3 ? "editor" : "ingest")},                  // user name
        {8, SimUtf16le(kDepartments[n % 5])},                          // department
        {9, SimUtf16le(std::string(kShows[n % 6]) + " part " + std::to_string(n % 4 + 1))},   // title
        {14, SimUtf16le("Desk " + std::to_string(n % 12 + 1))},        // user fields 1..4
        {15, SimUtf16le(n % 2 ? "Approved" : "Pending")},
        {16, SimUtf16le("Slot " + std::to_string(n % 24))},
        {17, SimUtf16le("Reel " + std::to_string(n % 100))},
    });
    return c;
}

namespace {

// A server's record of a demo clip, read from the clip's information block as the clip file holds
// it: format, 10:00:00;00 start, duration, dates, texts and the family it was cut from.
SimClip ServerClipOf(const SimCatalogueClip& c) {
    const std::string& b = c.block;
    const auto byte = [&b](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[i])); };
    SimClip clip;
    clip.format_byte = static_cast<uint8_t>(b[8]);
    clip.som_frames = int64_t{10} * 60 * 60 * 30;   // 10:00:00;00, as the block says
    clip.duration_frames = byte(16) | byte(17) << 8 | byte(18) << 16;
    clip.record_date = static_cast<uint16_t>(byte(40) | byte(41) << 8);
    clip.kill_date = static_cast<uint16_t>(byte(42) | byte(43) << 8);
    clip.description = b.substr(47, 25);
    clip.agency = b.substr(73, 15);
    clip.type = b.substr(89, 5);
    const std::string family = b.substr(0, 8);
    if (family != c.id8) clip.family = family;
    return clip;
}

}  // namespace

void AddDemoClipsToServer(SimCatalogue& catalogue, uint32_t count, const platform::LocalDateTime& today) {
    for (uint32_t n = 1; n <= count; ++n) {
        const SimCatalogueClip c = MakeDemoClip(n, today);
        catalogue.clips[c.id8] = ServerClipOf(c);
    }
}

void AddDemoLongIdClipsToServer(SimCatalogue& catalogue, uint32_t count, const platform::LocalDateTime& today) {
    catalogue.max_id_length = 33;
    catalogue.version = "608.0.1";
    const auto trimmed = [](std::string t) {
        while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
        return t;
    };
    // The station writes the texts of a domain that is not Unicode as single bytes: so they are
    // kept (the file's UTF-16LE texts are plain ASCII).
    const auto single_byte = [](const std::string& utf16) {
        std::string out;
        for (size_t i = 0; i + 1 < utf16.size(); i += 2) out += utf16[i];
        return out;
    };
    for (uint32_t n = 1; n <= count; ++n) {
        const SimCatalogueClip c = MakeDemoLongIdClip(n, today);
        SimClip clip = ServerClipOf(c);
        clip.long_id = c.long_name;
        clip.attributes[1] = SimAttribute(c.attributes, 1);
        for (int k : {7, 8, 9, 14, 15, 16, 17}) clip.attributes[k] = single_byte(SimAttribute(c.attributes, k));
        clip.attributes[12] = trimmed(clip.description);
        clip.attributes[13] = trimmed(clip.agency);
        catalogue.clips[c.id8] = std::move(clip);
    }
}

SpotBaseDemo ServeSpotBaseDemo(platform::EventLoop& loop, const std::string& address, int port,
                               std::string* errors, bool long_ids) {
    SpotBaseDemo demo;
    if (port <= 0 || port >= 65535) return demo;
    const platform::LocalDateTime today = loop.clock().LocalNow();
    const auto serve = [&](int at, CatalogueSimOptions options, uint32_t count, bool long_ids) {
        auto sim = std::make_unique<ClipCatalogueSim>(loop, options);
        if (const platform::SocketStatus st = sim->Serve(address, at); !st) {
            if (errors) *errors += address + ":" + std::to_string(at) + ": " + st.Description() + "\n";
            return std::unique_ptr<ClipCatalogueSim>();
        }
        for (uint32_t n = 1; n <= count; ++n) sim->AddClip(long_ids ? MakeDemoLongIdClip(n, today) : MakeDemoClip(n, today));
        // The catalogue is there from the start, not recorded since the station last asked: one
        // added-ID list request, under a header no station sends, takes the clips off that list.
        platform::UdpSocket ask(loop);
        ask.SendTo(sim->Address(), sim->Port(), std::string("Z\0\0Z\x01\xC1\x4C\x02", 9));
        loop.RunOnce(100);
        return sim;
    };
    demo.large = serve(port, CatalogueSimOptions{8, "608.0.1"}, kDemoClipCount, false);
    if (long_ids) demo.long_ids = serve(port + 1, CatalogueSimOptions{33, "608.0.1"}, kDemoLongIdClipCount, true);
    return demo;
}

}  // namespace qvx
