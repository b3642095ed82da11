/*
 * Decodes the bulk file and builds the command that asks for it. BulkFileReader cuts a stream into
 * record chunks whose lengths have been checked, and the functions after it rely on those checks
 * when they take fixed offsets from a chunk. The caller makes two passes with a new reader each:
 * AddBulkName collects long names by key, then ParseBulkRecord turns each chunk into a record and
 * looks up its family's name in that map.
 */
#include "vozavivav/bulk_file.h"

#include <vector>

#include "core/text_utils.h"
#include "server_link/clip_info_block.h"
#include "server_link/id_utilities.h"
#include "server_link/server_command.h"

namespace qvx {

namespace {

// Returns one part more than there are separators, empty parts included, so "1.2.3.4." has five
// parts and fails the four-part test of the command. The parts are views into text and must not
// outlive it.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// The value of the leading digits (after leading blanks); 0 when there are none.
long LeadingValue(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    long v = 0;
    // Stops after nine digits, so the value fits even a 32-bit long.
    for (int n = 0; i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 9; ++i, ++n) v = v * 10 + (s[i] - '0');
    return v;
}

}  // namespace

bool CheckBulkDownloadSupport(std::string_view version) {
    if (version.empty()) return false;
    const std::vector<std::string_view> parts = Split(version, '.');
    if (parts.size() < 3) return false;
    long major = LeadingValue(parts[0]);
    long minor = LeadingValue(parts[1]);
    const std::string_view p3 = parts[2];
    const size_t chars = CharCount(p3);
    long build = 0;
    // The number of digits kept depends on the length of the third part: "607.97.22501" has five
    // characters there, gives build 225 and passes, while "607.97.2250" has four, gives 22 and
    // fails. Six or more characters zero all three numbers, so the answer is false whatever the
    // major is.
    if (chars <= 3) {
        build = LeadingValue(p3);
    } else if (chars == 4) {
        build = LeadingValue(p3.substr(0, 2));
    } else if (chars == 5) {
        build = LeadingValue(p3.substr(0, 3));
    } else {
        major = minor = build = 0;
    }
    // 609 is left out on purpose of the comparison: it matches none of these tests and gives
    // false.
    if (major == 608 || major >= 610) return true;
    if (major == 607 && minor >= 98) return true;
    return major == 607 && minor == 97 && build >= 225;
}

std::string BuildBulkDownloadCommand(std::string_view local_address, int port) {
    const std::vector<std::string_view> parts = Split(local_address, '.');
    if (parts.size() != 4) return "";
    std::string cmd = server_command::kBulkFile.Block();
    for (std::string_view p : parts) cmd += static_cast<char>(LeadingValue(p) & 0xFF);
    // Port 3061 is sent as 11 and 245, since 11 * 256 + 245 = 3061.
    cmd += static_cast<char>((port / 256) & 0xFF);
    cmd += static_cast<char>(port % 256);
    cmd += static_cast<char>(0x36);
    cmd.append(8, '\0');
    return cmd;
}

uint32_t DecodeLE32(std::string_view b) {
    if (b.size() != 4) return 0;
    // The cast to uint8_t comes first because char may be signed; a byte of 0x80 or more would
    // otherwise spread ones into the higher bits. Bytes 10 27 00 00 give 0x2710 = 10000.
    return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
}

bool IsBulkRecordUsable(uint8_t flag96, uint8_t /*flag97*/) { return (flag96 & 0x20) == 0; }

// "A00001F3" gives 0x1F3 = 499. IDs that differ only in their first character share a key, and an
// ID whose second character is no hex digit gives 0, which callers treat as no key. Seven digits
// at most keep the key within 28 bits.
uint64_t BulkNameKey(std::string_view id8) {
    uint64_t key = 0;
    for (size_t i = 1; i < 8 && i < id8.size(); ++i) {
        const char c = id8[i];
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) break;
        key = key * 16 + static_cast<uint64_t>(v);
    }
    return key;
}

// On a short read, out keeps just the bytes that came. Next depends on this: an empty result means
// the file ended between chunks, a partial one that it was cut.
bool BulkFileReader::ReadExactly(size_t n, std::string& out) {
    out.resize(n);
    if (n == 0) return true;
    in_.read(out.data(), static_cast<std::streamsize>(n));
    const auto got = static_cast<size_t>(in_.gcount());
    offset_ += got;
    out.resize(got);
    return got == n;
}

BulkFileReader::Step BulkFileReader::Next(BulkRecordChunk& out) {
    std::string len_bytes, body;
    for (;;) {
        const uint64_t at = offset_;
        if (!ReadExactly(4, len_bytes)) {
            if (len_bytes.empty()) return Step::End;   // the file ends between chunks
            error_ = "file cut inside a chunk length at byte " + std::to_string(at);
            return Step::Malformed;
        }
        const uint32_t length = DecodeLE32(len_bytes);
        // The lower bound keeps length - 4 below from wrapping round to a huge number; the upper
        // one limits how much memory a damaged length can claim.
        if (length < 4 || length > kBulkMaxChunkLength) {
            error_ = "chunk length " + std::to_string(length) + " out of bounds at byte " + std::to_string(at);
            return Step::Malformed;
        }
        if (!ReadExactly(length - 4, body)) {
            error_ = "file cut inside the chunk at byte " + std::to_string(at);
            return Step::Malformed;
        }
        // The first chunk is dropped whatever it contains, before the end and record tests, so a
        // short header is not taken for a bad record.
        if (!header_done_) {
            header_done_ = true;
            continue;
        }
        // Must come before the minimum-size test: the end chunk is only 8 bytes long.
        if (body == "LMBE") {
            end_chunk_seen_ = true;
            return Step::End;
        }
        if (length < kBulkFixedLength) {
            error_ = "clip record of " + std::to_string(length) + " bytes at byte " + std::to_string(at);
            return Step::Malformed;
        }
        const std::string chunk = len_bytes + body;
        const uint32_t n = static_cast<uint8_t>(chunk[8]);
        const uint32_t a = DecodeLE32(std::string_view(chunk).substr(9, 4));
        // Testing a alone first keeps n + a from overflowing 32 bits. With L = 200, N = 20 and A =
        // 30, the sum 50 is within 200 - 118 = 82, and the fixed part is 150 bytes.
        if (a > length || n + a > length - kBulkFixedLength) {
            error_ = "name and attribute lengths " + std::to_string(n) + "+" + std::to_string(a) +
                     " exceed the record at byte " + std::to_string(at);
            return Step::Malformed;
        }
        const uint32_t fixed = length - n - a;
        out.fixed = chunk.substr(0, fixed);
        out.name = chunk.substr(fixed, n);
        out.attributes = chunk.substr(fixed + n, a);
        return Step::Record;
    }
}

void AddBulkName(BulkNameMap& names, const BulkRecordChunk& chunk) {
    // Offset 13 is chunk byte 14. Chunks from Next have at least 118 fixed bytes, so substr cannot
    // throw here.
    const uint64_t key = BulkNameKey(std::string_view(chunk.fixed).substr(13, 8));
    if (key > 0) names.emplace(key, Utf16LeBytesToUtf8(chunk.name));
}

VozavIvavId ParseBulkRecord(const BulkRecordChunk& chunk, const BulkNameMap& names, bool long_ids,
                            VideoStandard standard) {
    VozavIvavId r;
    const std::string_view q = chunk.fixed;
    const std::string_view b = q.size() > 21 ? q.substr(21) : std::string_view();
    // Positions count from 1, as in the layout description; one past the end of the block reads as
    // 0.
    auto at = [&](size_t pos) { return pos <= b.size() ? static_cast<uint8_t>(b[pos - 1]) : uint8_t{0}; };

    r.ExtID = Utf16LeBytesToUtf8(chunk.name);
    r.ID = std::string(q.substr(13, 8));
    const ClipInfoBlock blk = DecodeClipInfoBlock(b, standard);
    r.FamilyID = blk.FamilyID;
    r.OwnParent = r.ID == r.FamilyID;
    if (long_ids) {
        if (r.OwnParent) {
            r.ExtFamilyID = r.ExtID;
        } else {
            const uint64_t key = BulkNameKey(r.FamilyID);
            const auto found = key > 0 ? names.find(key) : names.end();
            // A family whose clip is not in the file, or whose ID gives key 0, falls back to the
            // ID's own text.
            r.ExtFamilyID = found != names.end() ? found->second : Windows1252ToUtf8(r.FamilyID);
        }
    } else {
        r.ExtFamilyID = Windows1252ToUtf8(r.FamilyID);
    }
    // Without a format byte, aspect and video format keep the record's defaults.
    if (blk.FormatByte) {
        r.Aspect = blk.Aspect();
        r.VideoFormat = VideoFormatText(*blk.FormatByte);
    }
    r.SOM = blk.SOM.Text();
    // The block's texts are display text without their padding already (DecodeClipInfoBlock).
    r.Description = blk.Description;
    r.Agency = blk.Agency;
    r.ClipType = blk.ClipType;
    r.StatusWord = blk.StatusWord.value_or(0);
    if (blk.RecordDate) r.RecordDate = *blk.RecordDate;
    if (blk.KillDate) r.KillDate = *blk.KillDate;
    r.RateCode = blk.RateCode.value_or(0);
    r.Duration = blk.Duration.Text();
    r.Usable = IsBulkRecordUsable(at(96), at(97));

    const std::string_view area = chunk.attributes;
    size_t pos = 0;
    // k is the attribute's number, so an empty attribute must still use up its length byte and its
    // turn. Area bytes 00 02 41 00 mean attribute 0 is empty and attribute 1 has the two bytes 41
    // 00. These values are applied after the block's and replace them, as with description and
    // agency.
    for (int k = 0; k <= 24 && pos < area.size(); ++k) {
        const size_t n = static_cast<uint8_t>(area[pos++]);
        if (n == 0) continue;
        const std::string_view value = area.substr(pos, n);   // what there is of it
        // A length that runs past the area takes what is left and ends the loop.
        pos += std::min(n, area.size() - pos);
        switch (k) {
            case clip_attribute::kRecordDate:
                // A value that does not convert leaves the date from the block in place.
                if (auto d = FileTimeDate(value)) r.RecordDate = *d;
                break;
            case clip_attribute::kCodecRecorded: r.CodecRecorded = Windows1252ToUtf8(value); break;
            case clip_attribute::kUserName: r.UserName = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kDepartment: r.Department = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kTitle: r.Title = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kDescription: r.Description = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kAgency: r.Agency = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kUserField1: r.UF1 = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kUserField1 + 1: r.UF2 = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kUserField1 + 2: r.UF3 = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kUserField1 + 3: r.UF4 = Utf16LeBytesToUtf8(value); break;
            case clip_attribute::kAfdValue: r.AFDName = GetAfdName(AfdChoiceOfValue(value)); break;
            default: break;
        }
    }
    return r;
}

bool IsBulkRecordNamed(const VozavIvavId& record, bool long_ids) {
    // Domains without long IDs pass every record; otherwise the name must still have text after
    // CleanIDText.
    return !long_ids || !CleanIDText(record.ExtID).empty();
}

}  // namespace qvx
