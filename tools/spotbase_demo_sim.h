// Demo catalogues for trying the SpotBase without video servers: two clip-catalogue servers on
// a loopback address whose domains the station loads through the bulk clip file in a few seconds.
//
//   port      a domain of 100,000 clips: parents and sub clips, clips that expired and clips on
//             line, one-frame clips, durations from one frame to an hour, 48 agencies, six types
//   port + 1  a long-ID domain of 3,000 clips with long names, departments, titles, user fields,
//             user names and recording codecs (some of them CIFS)
//
// The station's home names one channel per domain on these ports (SV_Domain of its own, the
// domain's DTA_VozavIvav set so that the station asks for the bulk file).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "tools/clip_catalogue_sim.h"
#include "tools/video_server_sim.h"

namespace qvx {

inline constexpr uint32_t kDemoClipCount = 100000;
inline constexpr uint32_t kDemoLongIdClipCount = 3000;

// Clip n (1..) of the large demo domain, dated around `today`.
SimCatalogueClip MakeDemoClip(uint32_t n, const platform::LocalDateTime& today);
// Clip n (1..) of the long-ID demo domain.
SimCatalogueClip MakeDemoLongIdClip(uint32_t n, const platform::LocalDateTime& today);

struct SpotBaseDemo {
    std::unique_ptr<ClipCatalogueSim> large;
    std::unique_ptr<ClipCatalogueSim> long_ids;
};

// Puts clips 1 .. count of the large demo domain into a video server's catalogue, so that the
// server channels of that domain load, cue and play the clips the SpotBase view lists.
void AddDemoClipsToServer(SimCatalogue& catalogue, uint32_t count, const platform::LocalDateTime& today);

// Puts the clips of the long-ID demo domain into a video server's catalogue (its IDs up to 32
// characters with the extra fields, its software able to send the bulk clip file), so that a
// server channel of that domain lists, loads, creates and renames them as a server does.
void AddDemoLongIdClipsToServer(SimCatalogue& catalogue, uint32_t count, const platform::LocalDateTime& today);

// Serves both demo domains on address:port and port + 1 (a loopback address; their clip files
// leave from it too); nothing when port is 0 or a port cannot be bound (the reason is written to
// `errors`). With `long_ids` false the long-ID domain is left to a video server that serves a
// channel on port + 1 (AddDemoLongIdClipsToServer).
SpotBaseDemo ServeSpotBaseDemo(platform::EventLoop& loop, const std::string& address, int port,
                               std::string* errors = nullptr, bool long_ids = true);
inline SpotBaseDemo ServeSpotBaseDemo(platform::EventLoop& loop, int port, std::string* errors = nullptr) {
    return ServeSpotBaseDemo(loop, "127.0.0.1", port, errors);
}

}  // namespace qvx
