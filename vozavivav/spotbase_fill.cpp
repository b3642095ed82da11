/*
 * Works out what the clip grid displays: which entry comes first for a scroll position, and the
 * texts and colour of one row. A row passes through the rules first, since the cell texts take
 * columns 5 and 7 from the look those rules return. The colour there is an index from 1 to 9; the
 * RGB number behind it is converted separately. The functions share no state, so rows can be
 * worked out in any order.
 */
#include "vozavivav/spotbase_fill.h"

#include <algorithm>
#include <cmath>

#include "core/text_utils.h"
#include "core/users.h"
#include "server_link/id_utilities.h"
#include "vozavivav/clip_record.h"

namespace qvx {

// With n = 100001 and rows = 48, k is 2, span is 99953, steps is 49977 and the maximum is -31999 +
// 49977 = 17978. An empty view returns the defaults, and a view that fits on the screen has span
// 0, so its single position shows entry 1.
SpotBaseScroll ComputeSpotBaseScroll(int32_t n, int32_t rows, int position) {
    SpotBaseScroll s;
    if (n <= 0) return s;
    s.k = n <= 63999 ? 1 : n <= 127999 ? 2 : n <= 191999 ? 3 : 4;
    const int32_t span = std::max<int32_t>(0, n - rows);          // entries past the first screen
    // Rounding down would leave the last entry out of reach whenever span is not a multiple of k.
    const int32_t steps = (span + s.k - 1) / s.k;                  // rounded up
    s.max = kSpotBaseScrollMin + steps;
    const int p = std::clamp(position, kSpotBaseScrollMin, s.max);
    const int64_t first = static_cast<int64_t>(p - kSpotBaseScrollMin) * s.k + 1;
    // The rounded-up last step can overshoot: in the example above position 17978 gives 99955,
    // which is cut to 99954 so that row 48 holds entry 100001.
    s.first = static_cast<int32_t>(std::min<int64_t>(first, span + 1));
    return s;
}

namespace {

bool HasFlag(double flags, int bit_value) {
    // Written as a negated range test so that NaN is refused too, before the conversion to int.
    if (!(flags >= 0 && flags <= 32767)) return false;
    const int v = static_cast<int>(std::floor(flags));
    return (v & bit_value) != 0;
}

bool EndsWithCifs(const std::string& codec) {
    // Without this test size() - 4 would wrap around for short texts and substr would throw.
    if (codec.size() < 4) return false;
    return UpperCaseText(codec.substr(codec.size() - 4)) == "CIFS";
}

}  // namespace

SpotBaseRowLook SpotBaseRowRules(const VozavIvavRowView& row, bool long_ids, DateValue today,
                                 const SpotBaseLookSettings& settings, const StringTable& strings) {
    SpotBaseRowLook look;
    const auto text = [&](int n) { return std::string(strings.Text(n)); };
    look.status = text(259);                                                // 1 ON LINE
    if (row.IDType() == 0) { look.id_type = text(249); look.colour = 1; }     // 2 PARENT
    if (row.IDType() == 1) { look.id_type = text(250); look.colour = 2; }     // 3 SUBCLIP
    const double f = row.IDTypeFlags();
    // The flag tests are not exclusive: flags of 6 set LOOP first and then TIMELINE, leaving
    // colour 5.
    if (HasFlag(f, 2)) { look.id_type = text(251); look.colour = 4; }       // 4 LOOP
    if (HasFlag(f, 4)) { look.id_type = text(254); look.colour = 5; }       // 5 TIMELINE
    if (HasFlag(f, 16)) { look.id_type = text(255); look.colour = 6; }      // 6 PROJECT
    if (HasFlag(f, 128)) { look.id_type = text(256); look.colour = 7; }     // 7 NLE
    // Compared by whole days: a kill date of today at 08:00 does not count as expired until
    // tomorrow. The ID type set above is kept.
    if (row.KillDate() != DateValue{} && row.KillDate() < today.StartOfDay()) {            // 8 EXPIRED
        look.status = text(252);
        look.colour = 3;
    }
    // Replaces the ID type and colour but not the status, so an expired clip that is not ready
    // shows both texts. A duration that is not 11 characters long leaves frames at 0 and therefore
    // counts as not ready.
    if (HasFlag(f, 1024)) {                                                 // 9 NOT READY
        const std::string codec = long_ids ? std::string(row.CodecRecorded()) : std::string();
        bool not_ready = EndsWithCifs(codec);
        if (!not_ready) {
            FrameCount frames = 0;
            if (row.Duration().size() == 11)
                frames = Timecode::FromTextFields(settings.standard, row.Duration()).Frames();
            not_ready = frames <= 1;
        }
        if (not_ready) {
            look.id_type = "NOT READY";
            look.colour = 8;
        }
    }
    const int field = settings.custom_field;                                // 10 Custom
    const std::string custom(Trim(settings.custom_text));
    // An empty text is refused because it would be a prefix of any value. Element 0 of the array
    // below is a filler that lets field index it directly.
    if (field >= 1 && field <= 5 && !custom.empty()) {
        const std::string_view values[6] = {{}, row.Agency(), row.UF1(), row.UF2(), row.UF3(), row.UF4()};
        if (BeginsWithUpperCase(values[field], custom)) {
            look.status = "Custom";
            look.colour = 9;
        }
    }
    return look;
}

std::string SpotBaseDateText(DateValue date) {
    if (date == DateValue{}) return "";
    return FormatClipDate(date, date != date.StartOfDay());
}

// The indexes are table columns, in the same order as the column table of spotbase_search.cpp,
// whatever position a column is displayed at.
std::array<std::string, 21> SpotBaseCellTexts(const VozavIvavRowView& row, bool long_ids, const SpotBaseRowLook& look) {
    std::array<std::string, 21> c;
    // The IDs as the operator reads them: a ClipID8 keeps its NUL padding in the hidden columns.
    c[0] = CleanIDText(row.Code());
    c[1] = row.Description();
    c[2] = row.Duration();
    c[3] = SpotBaseDateText(row.KillDate());
    c[4] = row.Start();
    c[5] = look.status;
    c[6] = CleanIDText(row.Family());
    c[7] = look.id_type;
    c[8] = row.Agency();
    c[9] = row.ClipType();
    c[10] = SpotBaseDateText(row.RecordDate());
    c[11] = row.VideoFormat();
    c[12] = row.Link();
    if (long_ids) {
        c[13] = row.Department();
        c[14] = row.Title();
        c[15] = row.CodecRecorded();
        c[16] = row.UserName();
        c[17] = row.UF1();
        c[18] = row.UF2();
        c[19] = row.UF3();
        c[20] = row.UF4();
    }
    return c;
}

int32_t SpotBaseColourOf(double rgb_number) {
    // Numbers outside 0 to 16777215 (three full bytes), and NaN, become 0, which is black.
    if (!(rgb_number >= 0 && rgb_number <= 16777215)) return 0;
    return static_cast<int32_t>(rgb_number);
}

}  // namespace qvx
