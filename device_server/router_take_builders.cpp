/*
 * Encodes takes as router commands. A builder reads the take with qvx::ReadRouterTake, checks what
 * its protocol's fields can carry and assembles the message in a string, adding a checksum, where
 * the protocol has one, after the bytes it covers. A refusal leaves through Refused as an empty
 * string. Small adapters give the builders the one signature kRouterTakeTable stores, and the
 * dispatch calls them through that table without asking for a reason. RouterTakeRefusal runs the
 * same builder again to learn the reason, so a check added to a builder takes effect in both
 * places.
 */
#include "device_server/router_take_builders.h"

#include <cstdio>

#include "core/device_link_protocol.h"
#include "text/code_page.h"

namespace brindle {

namespace {

// Keeps the low eight bits only, so a caller must check the range first or split a wider number
// itself, as the NVision take does.
char Byte(int v) { return static_cast<char>(static_cast<uint8_t>(v & 0xff)); }

// The cast to unsigned matters where char is signed: an accented label byte above 127 would
// otherwise be subtracted. `from` lets a checksum leave out the start byte.
int SumBytes(std::string_view s, size_t from = 0) {
    int sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += static_cast<uint8_t>(s[i]);
    return sum;
}

// The two's complement of a byte sum: what makes the bytes add up to 0 modulo 256.
int Negated(int sum) { return (256 - sum % 256) % 256; }

// The empty string is the refusal itself; the reason is optional and is left untouched when a
// builder succeeds.
std::string Refused(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return {};
}

std::string N(int v) { return std::to_string(v); }

// The width is a minimum: a larger number prints all its digits, so a fixed field needs its value
// bounded beforehand.
std::string Hex(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", width, static_cast<unsigned>(v));
    return buf;
}

// Strips spaces at both ends only; a text of nothing but spaces comes back empty.
std::string TrimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return std::string(s.substr(b, e - b));
}

// A number of a one-byte field.
bool FitsByte(int v) { return v >= 0 && v <= 255; }

// The fixed three-digit decimal field (Utah, BTS): 0..999 with leading zeros.
bool ThreeDigits(int v, std::string& out) {
    // The %03d format would print a sign or a fourth digit outside this range and shift the fields
    // after it.
    if (v < 0 || v > 999) return false;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", v);
    out = buf;
    return true;
}

// The PESA field: three digits for 0..999, "A" and the last two digits for 1000..1099 (the "A"
// standing for ten hundreds); beyond that two numbers would share one field.
bool PesaField(int v, std::string& out) {
    if (v < 0 || v > 1099) return false;
    if (v <= 999) return ThreeDigits(v, out);
    // 1005 becomes "A05": the last two of the four digits are kept, so the field stays three
    // characters wide.
    out = "A" + N(v).substr(2, 2);
    return true;
}

}  // namespace

// --- Byte-coded takes -------------------------------------------------------------------------

std::string BuildEsBusTake(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    int level = 1;
    // Counting down leaves the lowest selected level as the result: levels 3 and 5 give 3. With
    // none selected, level stays 1.
    for (int l = 8; l >= 1; --l)
        if (t.levels[static_cast<size_t>(l - 1)]) level = l;
    const int s = t.source == 0 ? 1 : t.source;
    const int d = t.destination == 0 ? 1 : t.destination;
    if (!FitsByte(s) || !FitsByte(d))
        return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) + " outside 0..255");
    std::string m = {Byte(0x02), Byte(0x07), Byte(0x42), Byte(0x00), Byte(level), Byte(0x00), Byte(s), Byte(0x00), Byte(d)};
    // The checksum leaves out the leading 0x02 and brings the remaining bytes to 0 modulo 256.
    m += Byte(Negated(SumBytes(m, 1)));
    return m;
}

std::string BuildSonyRouterTake(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    if (!FitsByte(t.source) || !FitsByte(t.destination))
        return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) + " outside 0..255");
    std::string m = {Byte(0x02), Byte(0x06), Byte(0x31), Byte(0x01), Byte(0x01), Byte(0x22), Byte(t.source), Byte(t.destination)};
    // For source 5 and destination 3 the bytes after the first add up to 99, so the checksum is
    // 157 (0x9D).
    m += Byte(Negated(SumBytes(m, 1)));
    return m;
}

std::string BuildNVisionTake(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    if (t.source < 0 || t.source > 0xffff || t.destination < 0 || t.destination > 0xffff)
        return Refused(why, "negative source or destination");
    // Both numbers go out unchanged as two bytes, high byte first: 300 is 01 2C.
    std::string m = {Byte(0xff), Byte(0xfe), Byte(0x00), Byte(0xf0), Byte(0x00), Byte(0x05), Byte(0x20),
                     Byte(t.source >> 8), Byte(t.source), Byte(t.destination >> 8), Byte(t.destination)};
    // Here the plain sum modulo 256 is sent, not its complement as in the ES Bus and Sony takes;
    // the leading 0xff is not counted.
    m += Byte(SumBytes(m, 1) % 256);
    return m;
}

std::string BuildVideoQuipTake(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    if (t.source < 1 || t.source > 10) return Refused(why, "source " + N(t.source) + " outside 1..10");
    // The command carries the source twice and no destination, so the take's destination has no
    // effect on the bytes.
    return {Byte(0xa1), Byte(t.source), Byte(t.source)};
}

// --- ProBel takes -----------------------------------------------------------------------------

std::string BuildProBelTake(std::string_view take, int16_t matrix, int16_t level_index, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    if (t.source < 0 || t.destination < 0) return Refused(why, "negative source or destination");
    // Numbers count from 0 on the wire. The floor at 0 keeps take number 0 from going negative,
    // which would spoil the divisions and remainders below.
    const int s = t.source - 1 < 0 ? 0 : t.source - 1;
    const int d = t.destination - 1 < 0 ? 0 : t.destination - 1;
    // The multiplier byte holds three bits of each number's quotient: 1024 outputs and inputs.
    if (s > 1023 || d > 1023)
        return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) + " above 1024");
    // Each number is split into a remainder of seven bits and a quotient, and the quotients share
    // the third byte, destination in the high half. Destination 130 and source 300 go as 129 and
    // 299: quotients 1 and 2 make 0x12, the remainders are 1 and 43.
    const std::string body = {Byte(0x02), Byte(matrix * 16 + level_index), Byte(16 * (d / 128) + s / 128),
                              Byte(d % 128), Byte(s % 128), Byte(0x05)};
    // The checksum is taken before any doubling and covers the whole body, its first byte
    // included. For the numbers above on matrix 1, level index 0, the sum is 85 and the checksum
    // 171.
    const std::string checked = body + Byte(Negated(SumBytes(body)));
    std::string m = {Byte(0x10), Byte(0x02)};
    for (char c : checked) {
        m += c;
        // 0x10 introduces the frame's start and end marks, so one inside the data is doubled to
        // keep it from being read as a mark. This is an ordinary case: matrix 1 with level index 0
        // gives exactly 0x10, and the checksum can too.
        if (c == 0x10) m += c;
    }
    m += Byte(0x10);
    m += Byte(0x03);
    return m;
}

std::string BuildProBel02Take(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    if (t.source < 0 || t.destination < 0) return Refused(why, "negative source or destination");
    const int s = t.source - 1 < 0 ? 0 : t.source - 1;
    const int d = t.destination - 1 < 0 ? 0 : t.destination - 1;
    // Seven bits each: 128 outputs and inputs.
    if (s > 127 || d > 127)
        return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) + " above 128");
    std::string m = {Byte(0xff), Byte(0x02), Byte(0x00), Byte(d), Byte(s)};
    // The checksum is modulo 128, so that 0xff occurs only as the start byte. Destination 10 and
    // source 5 go as 9 and 4, the sum with 0x02 is 15, and the checksum is 113.
    m += Byte((128 - SumBytes(m, 1) % 128) % 128);
    return m;
}

// --- Decimal-text takes -----------------------------------------------------------------------

std::string BuildUtahTake(std::string_view take, RouterTakeForm form, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    const int less = form == RouterTakeForm::NumbersLessOne ? 1 : 0;
    std::string s, d;
    // With NumbersLessOne a take number of 0 becomes -1 and is refused here; with NumbersAsGiven
    // it goes out as "000".
    if (!ThreeDigits(t.source - less, s) || !ThreeDigits(t.destination - less, d))
        return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) +
                                (less ? " outside 1..1000" : " outside 0..999"));
    // Levels 1 to 4 set bits 0 to 3 of the first byte and levels 5 to 8 the same bits of the
    // second, both on a base of 0x40. Levels 1 and 3 give 0x45 and 0x40.
    int a = 0x40, b = 0x40;
    for (int l = 0; l < 4; ++l) {
        if (t.levels[static_cast<size_t>(l)]) a += 1 << l;
        if (t.levels[static_cast<size_t>(l + 4)]) b += 1 << l;
    }
    return std::string{Byte(0x01), Byte(a), Byte(b)} + s + d + "\r";
}

std::string BuildUtahAvsTake(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    if (t.source < 0 || t.destination < 0) return Refused(why, "negative source or destination");
    std::string s, d;
    if (!ThreeDigits(t.source - 1 < 0 ? 0 : t.source - 1, s) || !ThreeDigits(t.destination - 1 < 0 ? 0 : t.destination - 1, d))
        return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) + " above 1000");
    std::string m = std::string{Byte(0x01)} + "G@" + s + d;
    int x = 0;
    // The exclusive or covers every byte so far, the leading 0x01 included. Source 1 and
    // destination 1 send six "0" characters, which cancel out, leaving 0x01 ^ 0x47 ^ 0x40 = 0x06;
    // with bit 0x20 set that is 0x26.
    for (char c : m) x ^= static_cast<uint8_t>(c);
    m += Byte(x | 0x20);
    return m;
}

std::string BuildBtsTake(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    std::string s, d;
    if (!ThreeDigits(t.source - 1, s) || !ThreeDigits(t.destination - 1, d))
        return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) + " outside 1..1000");
    // The destination comes first here, while the two Utah takes put the source first.
    return "ZS" + d + s + "\r";
}

std::string BuildPesaTake(std::string_view take, RouterTakeForm form, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    std::string s, d;
    if (!PesaField(t.source, s) || !PesaField(t.destination, d))
        return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) + " outside 0..1099");
    std::string m = "H" + d;
    const int levels = form == RouterTakeForm::SixLevels ? 6 : 4;
    // Each level has its own source field, so the length is fixed by the form; a level that is not
    // selected is sent as "000".
    for (int l = 0; l < levels; ++l) m += t.levels[static_cast<size_t>(l)] ? s : std::string("000");
    const int sum = SumBytes(m) % 256;
    // Each half of the sum is added to 0x30 without switching to letters, so 10 to 15 become the
    // characters ":" to "?". Destination 5 and source 12 on level 1 of four give
    // "H005012000000000", whose sum is 0x20 modulo 256, sent as "20".
    m += static_cast<char>(0x30 + sum / 16);
    m += static_cast<char>(0x30 + sum % 16);
    m += "\r\n";
    return m;
}

// --- Text takes -------------------------------------------------------------------------------

std::string BuildTarselTake(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    if (t.source < 0 || t.destination < 0) return Refused(why, "negative source or destination");
    // The numbers count from 0 on the wire; take number 0 goes out as FFFF, which names no
    // input or output of a router.
    const auto number = [](int v) { return v == 0 ? std::string("FFFF") : Hex(v - 1, 1); };
    std::string m = "@ X:";
    // Levels are named by digits counted from 0. Levels 1 and 3, destination 5 and source 12 give
    // "@ X:02/4,B" and a carriage return.
    for (int l = 0; l < 8; ++l)
        if (t.levels[static_cast<size_t>(l)]) m += static_cast<char>('0' + l);
    m += "/" + number(t.destination) + "," + number(t.source) + "\r";
    return m;
}

std::string BuildEvertzTake(std::string_view take, RouterTakeForm form, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    if (t.source < 0 || t.destination < 0) return Refused(why, "negative source or destination");
    // Indexed by level less one: level 1 is "V", level 2 is "A". The order of the letters is the
    // mapping.
    static constexpr char kLetters[] = "VABCDEFG";
    std::string m = ".S";
    for (int l = 0; l < 8; ++l)
        if (t.levels[static_cast<size_t>(l)]) m += kLetters[l];
    if (form == RouterTakeForm::SixteenLevels) m += "HIJKLMNOPQ";
    // Numbers go out in decimal as the take gives them, with nothing subtracted: levels 1 and 2,
    // destination 5 and source 12 give ".SVA5,12".
    m += N(t.destination) + "," + N(t.source) + "\r";
    return m;
}

std::string BuildGvgTake(std::string_view take, RouterTakeForm form, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    std::string m = "\x01N0";
    if (form == RouterTakeForm::ByLabels) {
        // The labels are all that is sent in this form, so the take's numbers are not checked.
        // Tabs separate the fields, which is why only the padding spaces are trimmed.
        m += "TD\t" + TrimBlanks(t.destination_label) + "\t" + TrimBlanks(t.source_label);
    } else {
        // Take number 0 goes out as FFFF; a negative one, or one past the four hexadecimal digits
        // (a number field such as "7E4"), would fold onto a real crosspoint.
        if (t.source < 0 || t.destination < 0) return Refused(why, "negative source or destination");
        // 65536 is still allowed because one is subtracted before the number is written: it
        // becomes FFFF.
        if (t.source > 0x10000 || t.destination > 0x10000)
            return Refused(why, "source " + N(t.source) + " or destination " + N(t.destination) + " above 65536");
        m += "TI\t" + FormatHex4(t.destination - 1) + "\t" + FormatHex4(t.source - 1);
    }
    // The checksum covers everything after the leading 0x01, as two hexadecimal digits; the
    // closing 0x04 is added afterwards and not counted.
    m += Hex(Negated(SumBytes(m, 1)), 2);
    m += '\x04';
    return m;
}

std::string BuildImageTake(std::string_view take, std::string* why) {
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    std::string s = TrimBlanks(t.source_label), d = TrimBlanks(t.destination_label);
    // The length is checked here because the resize below would cut a longer label without a word,
    // and the cut one could match another label.
    if (s.size() > 7 || d.size() > 7) return Refused(why, "a label longer than 7 characters");
    const auto fit = [](std::string l) {
        l.resize(7, ' ');
        // The router matches labels as it shows them: "é" goes as "É", not only a..z.
        for (char& c : l) c = static_cast<char>(qvx::UpperWindows1252Byte(static_cast<uint8_t>(c)));
        return l;
    };
    s = fit(s);
    d = fit(d);
    std::string payload = "6," + d;
    // The source label is repeated five times whatever levels the take selects. With both labels
    // padded to 7 the payload is 2 + 7 + 5 * 8 = 49 characters, so the length field reads "31".
    for (int i = 0; i < 5; ++i) payload += "," + s;
    std::string m = "\x16" + Hex(static_cast<int>(payload.size()), 2) + "\x02" + payload + "\x03";
    // The sum starts after the leading 0x16 and includes the length digits and both the 0x02 and
    // 0x03 marks.
    m += Hex(SumBytes(m, 1) & 0xffff, 4) + "\r";
    return m;
}

namespace {

// The table's calls of the builders above.
template <std::string (*Build)(std::string_view, std::string*)>
std::string OneForm(std::string_view take, RouterTakeForm, int, std::string* why) {
    // The builder is a template argument because the table holds plain function pointers, which
    // cannot carry one along; each builder gets its own adapter, and the form and level index are
    // dropped.
    return Build(take, why);
}

// For builders that serve several positions: the row's form is passed on and picks the variant,
// while the level index is dropped.
template <std::string (*Build)(std::string_view, RouterTakeForm, std::string*)>
std::string OfForm(std::string_view take, RouterTakeForm form, int, std::string* why) {
    return Build(take, form, why);
}

// The form becomes the matrix number. The dispatch loops over the levels for just these two forms,
// so a row using this adapter needs Matrix1 or Matrix0.
std::string ProBelLevelTake(std::string_view take, RouterTakeForm form, int level_index, std::string* why) {
    return BuildProBelTake(take, form == RouterTakeForm::Matrix1 ? 1 : 0, static_cast<int16_t>(level_index), why);
}

}  // namespace

// Rows without a builder carry NoTake, which the dispatch tests first, so those protocols stay
// silent; a null builder with another form would be logged as missing. The table is constexpr so
// that the check below can read it.
constexpr RouterTakeTable kRouterTakeTable = {{
    {kProtocolTarsel, "Tarsel (Movrin)", OneForm<BuildTarselTake>, RouterTakeForm::Only},
    {kProtocolImage, "Image", OneForm<BuildImageTake>, RouterTakeForm::Only},
    {kProtocolUtah, "Utah", OfForm<BuildUtahTake>, RouterTakeForm::NumbersLessOne},
    {kProtocolProBelMatrix1, "ProBel (Matrix 1)", ProBelLevelTake, RouterTakeForm::Matrix1},
    {kProtocolSony, "Sony", OneForm<BuildSonyRouterTake>, RouterTakeForm::Only},
    {kProtocolZvk, "ZVK", nullptr, RouterTakeForm::NoTake},
    {kProtocolGvg7000, "GVG 7000", OfForm<BuildGvgTake>, RouterTakeForm::ByLabels},
    {kProtocolBts, "BTS", OneForm<BuildBtsTake>, RouterTakeForm::Only},
    {kProtocolPesa4, "PESA 4 Level", OfForm<BuildPesaTake>, RouterTakeForm::FourLevels},
    {kProtocolPesa6, "PESA 6 Level", OfForm<BuildPesaTake>, RouterTakeForm::SixLevels},
    {kProtocolEsBus, "ES Bus", OneForm<BuildEsBusTake>, RouterTakeForm::Only},
    {kProtocolNVision, "NVision", OneForm<BuildNVisionTake>, RouterTakeForm::Only},
    {kProtocolProBelMatrix0, "ProBel (Matrix 0)", ProBelLevelTake, RouterTakeForm::Matrix0},
    {kProtocolVideoQuip, "VideoQuip S-103", OneForm<BuildVideoQuipTake>, RouterTakeForm::Only},
    {kProtocolEvertz, "Evertz / Quartz", OfForm<BuildEvertzTake>, RouterTakeForm::EightLevels},
    {kProtocolProBel02, "ProBel 02 Protocol", OneForm<BuildProBel02Take>, RouterTakeForm::Only},
    {kProtocolGvgNative, "GVG Native Protocol", OfForm<BuildGvgTake>, RouterTakeForm::ByIndex},
    {kProtocolUtahZeroBased, "Utah Zero Based", OfForm<BuildUtahTake>, RouterTakeForm::NumbersAsGiven},
    {kProtocolUtahAvs1, "Utah AVS-1", OneForm<BuildUtahAvsTake>, RouterTakeForm::Only},
    {kProtocolEvertz16, "Evertz 16 Levels", OfForm<BuildEvertzTake>, RouterTakeForm::SixteenLevels},
    {kProtocolRossNk, "Ross NK", nullptr, RouterTakeForm::NoTake},
}};

// Row n - 1 is position n: the dispatch finds a row by its position.
static_assert([] {
    // A swapped or duplicated row stops the build, and so does one left out, since the array's
    // unfilled last row would have position 0.
    for (size_t i = 0; i < kRouterTakeTable.size(); ++i)
        if (kRouterTakeTable[i].position != static_cast<int>(i + 1)) return false;
    return true;
}());

std::string RouterTakeRefusal(int position, std::string_view take) {
    std::string why;
    const RouterTakeRow* row = FindRouterTakeRow(kRouterTakeTable, position);
    if (!row || !row->build) return why;
    // The bytes are thrown away; only the reason counts. Level index 0 is enough for the per-level
    // protocols, because their refusals depend on the numbers alone.
    row->build(take, row->form, 0, &why);
    const qvx::RouterTake t = qvx::ReadRouterTake(take);
    // An unreadable number is reported as such instead of with the marker value in a range
    // message. It matters only if the builder refused: the label protocols accept the take without
    // looking at its numbers.
    if (!why.empty() && (t.source == qvx::kUnreadableTakeNumber || t.destination == qvx::kUnreadableTakeNumber))
        why = "a source or destination number no router counts to";
    // The builder accepts such a take, but the dispatch calls it per selected level and so sends
    // nothing when there is none; that reason can only be found here.
    if (why.empty() && TakePerLevel(row->form)) {
        bool any = false;
        for (int level = 1; level <= 8; ++level) any = any || LevelSelected(take, level);
        if (!any) why = "no level selected";
    }
    return why;
}

}  // namespace brindle
