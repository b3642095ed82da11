// A clip store on a manual clock with its own domain records and scripted message boxes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/services.h"
#include "server_link/server_domain.h"
#include "vozavivav/vozavivav_store.h"
#include "tests/support/byte_text.h"

namespace qvx {

// A date as the station writes it in texts ("mm/dd/yyyy[ hh:mm:ss]"); 0 (no date) for any other
// text.
inline DateValue ClipDate(std::string_view text) { return ParseClipDate(text).value_or(DateValue{}); }

using qvx_test::Id8;

struct StoreFixture {
    platform::ManualClock clock{platform::LocalDateTime{2026, 1, 1, 8, 0, 0, 0, 4}};
    platform::TestServices services;
    std::array<ServerDomain, 9> domains{};
    std::vector<std::pair<int, int>> saved;                    // (domain, size code)
    std::optional<std::string> save_error;                     // why the settings could not be saved
    std::vector<std::array<std::string, 3>> tree_nodes;        // parent, key, text
    // The store's site: the fixture's domains, and what the store reports kept for the test.
    struct Site : VozavIvavStoreSite {
        StoreFixture& f;
        explicit Site(StoreFixture& fixture) : f(fixture) {}
        ServerDomain* StoreDomain(int d) override {
            return d >= 0 && d <= 8 ? &f.domains[static_cast<size_t>(d)] : nullptr;
        }
        std::optional<std::string> SizeCodeRaised(int d, int code) override {
            f.saved.emplace_back(d, code);
            return f.save_error;
        }
        void AddTreeNode(const std::string& p, const std::string& k, const std::string& t) override {
            f.tree_nodes.push_back({p, k, t});
        }
    } site{*this};
    VozavIvavStore store{clock, &services, VideoStandard::Ntsc, site};

    explicit StoreFixture(int32_t capacity = 10000) {
        std::array<int32_t, 9> caps{};
        caps.fill(capacity);
        caps[0] = 0;
        store.AllocateVozavIvav(caps);
    }

    // A parent clip with the given ID and everything else empty.
    static VozavIvavId Clip(const std::string& id) {
        VozavIvavId r;
        r.ID = Id8(id);
        r.FamilyID = r.ID;
        r.OwnParent = true;
        r.KillDate = DateSerial(2027, 12, 31);
        return r;
    }

    const VozavIvavTable& T(int d = 1) const { return *store.Table(d); }

    // The KeyIDs of an index, first position first, cleaned of their NUL padding.
    std::vector<std::string> IndexIds(int index, int d = 1) const {
        std::vector<std::string> out;
        for (int32_t r : T(d).Index[static_cast<size_t>(index)].Rows()) {
            std::string id = T(d).Clip(r).KeyID;
            id.erase(id.find_last_not_of('\0') + 1);
            out.push_back(id);
        }
        return out;
    }
};

}  // namespace qvx
