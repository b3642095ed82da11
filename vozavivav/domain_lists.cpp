// Each domain's agency and type lists: the texts the clips' information offers, cleaned as the
// domain keeps them, each listed once and given a node under "By Agency" or "By Type" of the
// SpotBase tree.
#include <string>
#include <string_view>
#include <vector>

#include "core/text_utils.h"
#include "vozavivav/vozavivav_store.h"

namespace qvx {

void VozavIvavStore::ParseClipInfo(int domain, VozavIvavId& record, std::string_view block) {
    if (!ParseClipInfoBlock(record, block, standard_).complete) return;
    const ServerDomain* sd = DomainRecord(domain);
    if (!(sd && sd->ExtendedIDs)) AddDomainAgency(domain, record.Agency);
    AddDomainType(domain, record.ClipType);
}

std::string VozavIvavStore::CleanDomainText(int domain, std::string_view text) const {
    const ServerDomain* sd = DomainRecord(domain);
    if (sd && sd->Unicode) return std::string(text);
    return CleanCodePageText(text);
}

std::string VozavIvavStore::CleanCodePageText(std::string_view text) {
    // Each character by its code in the station's code page: control codes, [ \ ] ^, the
    // backquote and everything from { up become blanks. A character the code page lacks reads
    // as "?" there and stays.
    std::string out;
    for (char32_t c : ToChars(text)) {
        int code = 63;
        if (c < 0x80) {
            code = static_cast<int>(c);
        } else {
            const std::string one = FromChars(std::u32string(1, c));
            const std::string cp = Utf8ToWindows1252(one);
            if (cp.size() == 1 && cp != "?") code = static_cast<uint8_t>(cp[0]);
        }
        const bool blank = code <= 31 || (code >= 91 && code <= 94) || code == 96 || code >= 123;
        if (blank) {
            out += ' ';
        } else {
            out += FromChars(std::u32string(1, c));
        }
    }
    return std::string(Trim(out));
}

namespace {
void AddToList(std::vector<std::string>& list, int& count, const std::string& s) {
    ++count;
    if (list.empty() || static_cast<int>(list.size()) - 1 < count) {
        list.resize(static_cast<size_t>(count) + 101);
    }
    list[static_cast<size_t>(count)] = s;
}
bool Listed(const std::vector<std::string>& list, const std::string& s) {
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i] == s) return true;
    }
    return false;
}
}  // namespace

void VozavIvavStore::AddDomainType(int domain, std::string_view text) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    const std::string s = CleanDomainText(domain, text);
    if (s.empty() || Listed(t->Types, s)) return;
    AddToList(t->Types, t->TypeCount, s);
    const std::string d = std::to_string(domain);
    site_.AddTreeNode("P0" + d + "C08I0", "P0" + d + "C08I" + std::to_string(t->TypeCount), s);
}

void VozavIvavStore::AddDomainAgency(int domain, std::string_view text) {
    VozavIvavTable* t = Mutable(domain);
    if (!t) return;
    const std::string s = CleanDomainText(domain, text);
    if (s.empty() || s[0] == '@' || Listed(t->Agencies, s)) return;
    AddToList(t->Agencies, t->AgencyCount, s);
    const std::string d = std::to_string(domain);
    site_.AddTreeNode("P0" + d + "C04I0", "P0" + d + "C04I" + std::to_string(t->AgencyCount), s);
}

}  // namespace qvx
