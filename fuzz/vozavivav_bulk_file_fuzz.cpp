// The bulk clip file as a server (or anyone reaching the listener) might send it: both reading
// passes over arbitrary bytes, every record parsed for both ID forms and stored in a small clip
// table. Nothing may read past the bytes given, loop without end or crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "server_link/server_domain.h"
#include "vozavivav/bulk_file.h"
#include "vozavivav/vozavivav_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qvx;
    const std::string file(reinterpret_cast<const char*>(data), size);
    platform::ManualClock clock;
    std::array<ServerDomain, 9> domains{};
    domains[1].LongIDs = size % 2 == 1;
    struct Site : VozavIvavStoreSite {
        std::array<ServerDomain, 9>& domains;
        explicit Site(std::array<ServerDomain, 9>& d) : domains(d) {}
        ServerDomain* StoreDomain(int d) override { return &domains[static_cast<size_t>(d)]; }
    } site{domains};
    VozavIvavStore store(clock, nullptr, VideoStandard::Ntsc, site);
    std::array<int32_t, 9> caps{};
    caps[1] = 64;
    store.AllocateVozavIvav(caps);

    BulkNameMap names;
    {
        std::istringstream in(file);
        BulkFileReader reader(in);
        BulkRecordChunk c;
        while (reader.Next(c) == BulkFileReader::Step::Record) AddBulkName(names, c);
    }
    std::istringstream in(file);
    BulkFileReader reader(in);
    BulkRecordChunk c;
    int records = 0;
    while (reader.Next(c) == BulkFileReader::Step::Record && records++ < 10000) {
        for (bool long_ids : {false, true}) {
            const VozavIvavId r = ParseBulkRecord(c, names, long_ids, VideoStandard::Pal);
            if (IsBulkRecordNamed(r, long_ids) && r.Usable) store.AddOrUpdateVozavIvavId(1, r);
        }
    }
    store.BuildVozavIvavView(1, "CODE LIKE '*1*' OR TITLE LIKE 'a'", 3, false);
    return 0;
}
