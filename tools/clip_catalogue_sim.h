// A clip-catalogue server simulator: serves one server domain's list channel on UDP on loopback
// the way a video server answers the station's clip-list traffic, and sends the domain's bulk
// clip file over TCP when asked.
//
// On a long-ID domain it also answers the ID information window's reading: the extended ID of a
// ClipID8 (C8 C3 + ID, DF C3 with the name) and one text attribute of a clip (C9 C3 + ID +
// number, DF C3 with the value: from the bulk file's attribute area, the description (12) and
// agency (13) from the clip's block, the AFD value (19) the default one; an attribute the clip
// lacks is empty; D0 C3 for an unknown ID).
//
// Answered: the list start-up (C1 C7 .., C0 C3 with the ID size), the server information
// (C4 B1 .. 02 with the software version), the full, added and removed lists (C1 4C 01/02/03 and
// 21/22/23, one ID per answer, C0 4D for the next), the clip information (C8 4A + ID, DF 5F with
// the 97-byte block, or D0 00 for an unknown ID) and the ID-type flags (C8 84 + ID, D2 84); every
// other command gets the acknowledgement 10 01. A datagram that repeats the header of the last
// one from the same socket (the station's resend) gets the same answer again without moving any
// list on.
//
// The bulk download command (CF A0 .. with the station's address and port) makes the simulator
// connect to that address (loopback only), from the address it serves on, and send the whole
// catalogue as one file.
//
// Catalogue changes (AddClip, ChangeClip, RemoveClip) are reported by the next added-ID and
// removed-ID lists, as a server reports what changed since the last asking.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/tcp_socket.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"
#include "tools/sim_file_upload.h"

namespace qvx {

// The catalogue's texts (and the clip store demo's): plain ASCII as UTF-16LE, and a text cut or
// padded to a field's width.
std::string SimUtf16le(const std::string& ascii);
std::string SimPadded(const std::string& text, size_t width, char pad = ' ');
// Attribute `number` of a bulk file's attribute area (a length byte and the value for each
// number from 0 up); empty when the area ends before it.
std::string SimAttribute(const std::string& area, int number);

struct SimCatalogueClip {
    std::string id8;          // 8 bytes, NUL-padded
    std::string long_name;    // the extended ID (plain ASCII here)
    std::string block;        // the 97-byte clip information block of the bulk file
    std::string attributes;   // the bulk file's attribute area
};

struct CatalogueSimOptions {
    int max_id_length = 8;                 // answered to C0 C3; above 8 the lists carry long IDs
    std::string version = "608.0.1";       // answered to C4 B1 00 00 00 02
    bool server_information = true;        // false: C4 B1 00 00 00 02 gets the plain 10 01
};

class ClipCatalogueSim {
public:
    explicit ClipCatalogueSim(platform::EventLoop& loop, CatalogueSimOptions options = {});
    ~ClipCatalogueSim();
    ClipCatalogueSim(const ClipCatalogueSim&) = delete;
    ClipCatalogueSim& operator=(const ClipCatalogueSim&) = delete;

    // Serves on a loopback address and port (0: a free port).
    platform::SocketStatus Serve(const std::string& host = "127.0.0.1", int port = 0);
    int Port() const;
    const std::string& Address() const { return host_; }

    // The clip the simulator makes for number n (1 ..): ID "V" + 7 hexadecimal digits of n, a
    // long name, a block with texts, dates and a duration that follow from n; every tenth clip
    // is a sub clip of the clip before it.
    static SimCatalogueClip MakeClip(uint32_t n, const std::string& description_suffix = "");
    // Fills the catalogue with clips 1 .. count (not reported as added).
    void Fill(uint32_t count);
    void AddClip(const SimCatalogueClip& clip);
    void ChangeClip(const SimCatalogueClip& clip);
    void RemoveClip(const std::string& id8);
    size_t ClipCount() const { return clips_.size(); }
    const std::map<std::string, SimCatalogueClip>& Clips() const { return clips_; }

    // The bulk file of the whole catalogue, as sent.
    std::string BulkFile() const;

    // Faults: the next answer to a next-ID request (and the station's resends of it) is lost
    // after the server has moved its list on.
    void LoseNextListReply() { lose_next_list_reply_ = true; }
    // The status request of this clip is answered D0 84 (no such ID), as when the clip goes
    // between its information and its status.
    void SetStatusUnknown(const std::string& id8) { status_unknown_.insert(id8); }
    // Bytes sent instead of the bulk file (a damaged file), or "" for the real one.
    void SetBulkFileOverride(std::string bytes) { bulk_override_ = std::move(bytes); }
    // The bulk download command is acknowledged but no connection is made.
    void SetBulkSilent(bool silent) { bulk_silent_ = silent; }
    // The server stops answering (what arrives is dropped unread) until it is set to answer again;
    // or it stops so when a command with the code `code` (CMD1 CMD2) arrives, before answering it.
    void SetSilent(bool silent) { silent_ = silent; }
    void GoSilentAt(int code) { silent_at_ = code; }

    // Counters.
    int ListRequests(int mode) const;          // C1 4C with that mode byte
    int BulkConnections() const { return bulk_connections_; }
    std::vector<std::string> ReceivedBlocks() const { return received_blocks_; }

private:
    std::string Answer(const std::string& datagram);
    std::string ListAnswer(bool first);
    void SendBulk(const std::string& host, int port);

    platform::EventLoop& loop_;
    CatalogueSimOptions options_;
    std::unique_ptr<platform::UdpSocket> socket_;
    std::string host_ = "127.0.0.1";
    std::map<std::string, SimCatalogueClip> clips_;
    std::set<std::string> added_since_, removed_since_, status_unknown_;
    std::vector<std::string> list_;
    size_t cursor_ = 0;
    bool list_long_ = false;
    std::string last_header_, last_answer_;
    std::string last_sender_;   // the address and port the last datagram came from
    bool lose_next_list_reply_ = false;
    std::string lost_header_;
    std::string bulk_override_;
    bool bulk_silent_ = false;
    bool silent_ = false;
    int silent_at_ = 0;
    std::map<int, int> list_requests_;
    int bulk_connections_ = 0;
    std::vector<std::string> received_blocks_;
    std::vector<std::unique_ptr<SimFileUpload>> uploads_;
};

}  // namespace qvx
