// The bulk clip file: a domain's whole catalogue as one file, sent by the domain's server over
// TCP to the station's listener for that domain when the station asks with the bulk download
// command (CF A0). The file is a sequence of chunks, every number unsigned 32-bit little-endian:
//
//   every chunk    bytes 1-4 the chunk length L (these 4 bytes included), then L - 4 body bytes
//   first chunk    header; its body is skipped
//   clip records   one chunk per clip:
//                    1-4   L
//                    5-8   not used
//                    9     N, the length of the name in bytes
//                    10-13 A, the length of the attribute area in bytes
//                    14-21 the clip's 8-character ID
//                    22..F the clip information block (F = L - N - A); block bytes 96-97 are
//                          flags: bit 0x20 of byte 96 marks a record the station must not store
//                    then  the clip's long name (N bytes, UTF-16LE) and the attribute area
//                          (A bytes): for attribute 0, 1, .. 24 in turn a length byte n and n
//                          value bytes, until the area ends
//   end chunk      body "LMBE"
//
// The reader trusts nothing in the file: every length is checked against the bytes that are
// there and against fixed limits before anything is read with it, so a damaged or hostile file is
// refused (with the reason) and never read past its end.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/timecode.h"
#include "vozavivav/clip_record.h"

namespace qvx {

// The server software that can send a bulk file: version texts "major.minor.build" (a fourth
// part ignored) of major 608, 610 and above, 607.98 and above, and 607.97 from build 225.
bool CheckBulkDownloadSupport(std::string_view version);

// CF A0 10 01, the listener's IPv4 address (one byte per dotted part), its port high byte first,
// 36 and eight 00 bytes; empty when the address is not four dotted parts.
std::string BuildBulkDownloadCommand(std::string_view local_address, int port);

// Four bytes, least significant first; 0 unless exactly 4 bytes.
uint32_t DecodeLE32(std::string_view bytes);
// A record may be stored unless bit 0x20 of its first flag byte is set.
bool IsBulkRecordUsable(uint8_t flag96, uint8_t flag97);
// The name-map key of an 8-character ID: its characters 2-8 read as hexadecimal digits, reading
// stopping at the first character that is not one.
uint64_t BulkNameKey(std::string_view id8);

inline constexpr uint32_t kBulkMaxChunkLength = 1u << 20;   // far above any real record
inline constexpr uint32_t kBulkBlockLength = 97;            // the block up to its flag bytes
inline constexpr uint32_t kBulkFixedLength = 21 + kBulkBlockLength;

struct BulkRecordChunk {
    std::string fixed;        // chunk bytes 1 .. F (the ID at 14-21, the block from 22)
    std::string name;         // UTF-16LE
    std::string attributes;
};

// Reads the chunks of one pass over a bulk file.
class BulkFileReader {
public:
    enum class Step { Record, End, Malformed };

    explicit BulkFileReader(std::istream& in) : in_(in) {}
    // The next record chunk; End at the end chunk or at the end of the file between chunks;
    // Malformed (with Error()) for a length out of bounds or a file cut inside a chunk.
    Step Next(BulkRecordChunk& out);
    const std::string& Error() const { return error_; }
    // The end chunk ended the file (not the end of the file between two chunks).
    bool EndChunkSeen() const { return end_chunk_seen_; }
    uint64_t Offset() const { return offset_; }

private:
    bool ReadExactly(size_t n, std::string& out);

    std::istream& in_;
    bool header_done_ = false;
    bool end_chunk_seen_ = false;
    uint64_t offset_ = 0;
    std::string error_;
};

// Long names of the clips of one file by their key, filled by the first pass.
using BulkNameMap = std::unordered_map<uint64_t, std::string>;

// First pass for one record: a key above 0 adds its name (the first name for a key stays).
void AddBulkName(BulkNameMap& names, const BulkRecordChunk& chunk);

// The record of one chunk. long_ids: the domain names clips by their long names (the family's
// long name is looked up in the map). The agency and type are not offered here.
VozavIvavId ParseBulkRecord(const BulkRecordChunk& chunk, const BulkNameMap& names, bool long_ids,
                            VideoStandard standard);
// A record of a long-ID domain is stored only with a long name.
bool IsBulkRecordNamed(const VozavIvavId& record, bool long_ids);

}  // namespace qvx
