/*
 * Keeps the station's users: it decodes their entries from an INI section into numbered slots,
 * checks logins and privileges against them, and writes them back with hashed passwords. A
 * password read in clear stays so in memory until a save succeeds; then the hash takes its place
 * and the clear text is wiped. Slot 0 stands for nobody and is what a failed login or a slot out
 * of range comes to. Load goes before Save, because a failed read is remembered and blocks later
 * saves.
 */
#include "core/users.h"

#include <sodium.h>

#include <locale.h>
#include <wctype.h>
#include <optional>
#include <vector>

#include "core/number_reading.h"
#include "core/string_table.h"
#include "core/text_utils.h"
#include "platform/services.h"

namespace qvx {

namespace {

constexpr std::string_view kUsersSection = "USERS";
constexpr std::string_view kHashPrefix = "$argon2id$";

// Overwrites a password held in memory before the string lets it go.
void Forget(std::string& secret) {
    // Clearing a string only resets its length; sodium_memzero overwrites the bytes in a way the
    // compiler may not drop.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

// sodium_init gives 0 the first time, 1 when already done and -1 on failure, so it may be called
// before every use.
bool SodiumReady() { return sodium_init() >= 0; }

std::string UserKey(int n) { return "User_" + std::to_string(n); }

// One part of an entry as a number: digits only, and few enough of them that no field can
// overflow; anything else is a damaged entry.
std::optional<long> EntryNumber(std::string_view part) {
    // Nine digits make at most 999999999, which fits even a 32-bit long. The empty part of "12--5"
    // or of a trailing dash is refused here too.
    if (part.empty() || part.size() > 9) return std::nullopt;
    long v = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Splits an entry at its dashes; one bad part spoils the whole. A result has at least one number,
// since an empty entry fails, so the decoder may read element 0 unasked.
std::optional<std::vector<long>> EntryNumbers(std::string_view entry) {
    std::vector<long> out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t dash = entry.find('-', pos);
        const auto n = EntryNumber(entry.substr(pos, dash == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : dash - pos));
        if (!n) return std::nullopt;
        out.push_back(*n);
        if (dash == std::string_view::npos) break;
        pos = dash + 1;
    }
    return out;
}

// The bytes of numbers [from, to) less the offset; nothing when one is not a byte.
std::optional<std::string> EntryCodes(const std::vector<long>& numbers, std::size_t from,
                                      std::size_t to, int offset) {
    // With from equal to to the result is an empty string, not a failure: that is how an entry
    // without a password part reads.
    std::string codes;
    codes.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const long code = numbers[i] - offset;
        if (code < 0 || code > 255) return std::nullopt;
        codes += static_cast<char>(code);
    }
    return codes;
}

std::string CodesText(std::string_view codes, bool unicode) {
    return unicode ? Utf16LeBytesToUtf8(codes) : Windows1252ToUtf8(codes);
}

void AppendCodes(std::string& entry, std::string_view codes, int offset) {
    // Taken as unsigned char so that bytes above 127 count as 128 to 255; EntryCodes refuses
    // anything negative after the offset is removed.
    for (unsigned char c : codes) {
        entry += '-';
        entry += std::to_string(c + offset);
    }
}

// The locale is handed to each towupper_l call, so the locale of the process stays as it is.
locale_t Utf8Locale() {
    // Built once and never changed; without a UTF-8 locale only ASCII letters are folded.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

// ---- password hashes ----

PasswordHashCost PasswordHashCost::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost PasswordHashCost::Minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

// Gives an empty text on failure, which HashAll relies on. The salt is random, so hashing one
// password twice gives two different texts; compare with VerifyPassword, never by equality.
std::string HashPassword(std::string_view password, PasswordHashCost cost) {
    if (!SodiumReady()) return {};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), cost.ops, cost.mem) != 0)
        return {};
    return std::string(out);
}

// Judges the form only: the prefix with something after it, and printable ASCII without spaces.
// The length stays below crypto_pwhash_STRBYTES so that a closing null still fits.
bool IsPasswordHash(std::string_view text) {
    if (text.size() <= kHashPrefix.size() || text.size() >= crypto_pwhash_STRBYTES) return false;
    if (text.substr(0, kHashPrefix.size()) != kHashPrefix) return false;
    for (char c : text)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

bool VerifyPassword(std::string_view hash, std::string_view password) {
    if (!IsPasswordHash(hash) || !SodiumReady()) return false;
    // libsodium wants a null-terminated text and a view has no terminator; the zeros left after
    // the copy supply it. The cost is read from the hash itself, so hashes made at another cost
    // still verify.
    char str[crypto_pwhash_STRBYTES] = {};
    hash.copy(str, hash.size());
    return crypto_pwhash_str_verify(str, password.data(), password.size()) == 0;
}

// ---- one user ----

void UserRecord::SetPassword(std::string_view password) {
    // Wiped before the new value is assigned, so the argument must not be a view of this record's
    // own ClearPassword. The old hash goes too, because PasswordMatches would prefer it.
    Forget(ClearPassword);
    PasswordHash.clear();
    ClearPassword = std::string(password);
}

bool UserRecord::PasswordMatches(std::string_view typed) const {
    // HashAll trims before hashing as well, so both ways of checking ignore outer spaces.
    const std::string_view t = Trim(typed);
    if (!PasswordHash.empty()) return VerifyPassword(PasswordHash, t);
    // sodium_memcmp reads the same number of bytes from both sides, so the lengths must agree
    // first.
    if (t.size() != Trim(ClearPassword).size()) return false;
    return sodium_memcmp(t.data(), Trim(ClearPassword).data(), t.size()) == 0;
}

std::string EncodeUserEntry(std::string_view name, std::string_view password_hash,
                            PrivilegeLevel level) {
    const std::string name_codes = Utf8ToUtf16LeBytes(name);
    // The length counts UTF-16 bytes, not characters: "AB" gives 4, and its entry holds the
    // length, four name codes and the level, six numbers before any password.
    std::string entry = std::to_string(name_codes.size() + kUserLengthOffset);
    AppendCodes(entry, name_codes, kUserNameOffset);
    entry += '-';
    entry += std::to_string(static_cast<long>(level) + kUserLevelOffset);
    if (!password_hash.empty()) {
        entry += '-';
        entry += std::to_string(kUserHashMarker);
        AppendCodes(entry, password_hash, kUserPasswordOffset);
    }
    return entry;
}

UserRecord DecodeUserEntry(std::string_view entry, bool unicode) {
    const auto numbers = EntryNumbers(entry);
    if (!numbers) return {};
    const std::vector<long>& n = *numbers;
    const long length = n[0] - kUserLengthOffset;
    // The length and the level need two numbers besides the name. With length 4 there must be six:
    // name at 1 to 4, level at 5, password from 6. This check keeps every index below within the
    // list.
    if (length < 0 || static_cast<std::size_t>(length) + 2 > n.size()) return {};
    const std::size_t level_at = static_cast<std::size_t>(length) + 1;
    const auto name_codes = EntryCodes(n, 1, level_at, kUserNameOffset);
    const auto level = CInt16(static_cast<double>(n[level_at] - kUserLevelOffset));
    // Any damage gives a blank record, never a half-read user.
    if (!name_codes || !level) return {};

    UserRecord user;
    user.Name = CodesText(*name_codes, unicode);
    user.Privilege = *level;
    const std::size_t pass_at = level_at + 1;
    // The marker decides how the rest is read: after it comes a hash, without it a clear password,
    // possibly empty.
    if (pass_at < n.size() && n[pass_at] == kUserHashMarker) {
        const auto hash = EntryCodes(n, pass_at + 1, n.size(), kUserPasswordOffset);
        if (!hash || !IsPasswordHash(*hash)) return {};
        user.PasswordHash = *hash;
    } else {
        auto clear = EntryCodes(n, pass_at, n.size(), kUserPasswordOffset);
        if (!clear) return {};
        user.ClearPassword = CodesText(*clear, unicode);
        // The raw bytes are a second copy of the password, so they are wiped once converted.
        Forget(*clear);
    }
    return user;
}

// ---- the table ----

UserTable::UserTable(DefaultUserSetting default_user, PasswordHashCost cost)
    : default_user_(std::move(default_user)), cost_(cost) {}

UserRecord UserTable::DefaultUserRecord() const {
    UserRecord u;
    u.Name = default_user_.Name;
    u.Privilege = default_user_.Privilege;
    if (IsPasswordHash(default_user_.Password))
        u.PasswordHash = default_user_.Password;
    else
        u.ClearPassword = default_user_.Password;
    return u;
}

void UserTable::Load(const std::string& user_ini_path) {
    platform::IniFile file;
    const platform::IniStatus read = file.Load(user_ini_path);
    unread_ = read.ok() ? std::string() : read.message;
    if (!read) file = platform::IniFile{};   // unreadable: every read defaults
    LoadFrom(file);
}

void UserTable::LoadFrom(const platform::IniFile& file) {
    // The key is a whole number: "0.4" is 0, the older form.
    const bool unicode = RoundHalfEven(Val(file.Get(kUsersSection, "Unicode", "0"))) != 0;
    for (int slot = 1; slot <= kUserCount; ++slot) {
        const std::string key = UserKey(slot);
        // A missing key differs from a damaged one: only when User_1 is absent does slot 1 get the
        // default user, while an unreadable entry leaves the slot blank.
        if (!file.Find(kUsersSection, key)) {
            users_[slot] = slot == 1 ? DefaultUserRecord() : UserRecord{};
            continue;
        }
        const std::string entry = file.FindWhole(kUsersSection, key).value_or("");
        users_[slot] = DecodeUserEntry(Trim(entry), unicode);
    }
    users_[0] = UserRecord{};
}

// Changes nothing in the table, and one failed hash gives no result at all, so a caller never
// writes a partial set. Existing hashes are reused; a slot with neither name nor password keeps an
// empty one.
std::optional<UserTable::Hashes> UserTable::HashAll() const {
    Hashes hashes;
    for (int slot = 1; slot <= kUserCount; ++slot) {
        const UserRecord& u = users_[slot];
        if (!u.PasswordHash.empty()) {
            hashes[slot] = u.PasswordHash;
        } else if (!u.Name.empty() || !u.ClearPassword.empty()) {
            // A named user always gets a hash, of an empty password too, so that the file never
            // tells whose password is empty.
            hashes[slot] = HashPassword(Trim(u.ClearPassword), cost_);
            if (hashes[slot].empty()) return std::nullopt;
        }
    }
    return hashes;
}

void UserTable::WriteEntries(platform::IniFile& file, const Hashes& hashes) const {
    // EncodeUserEntry writes names as UTF-16, so the flag must say so. Every slot is rewritten
    // with it, leaving none in the older form.
    file.Set(kUsersSection, "Unicode", "1");
    for (int slot = 1; slot <= kUserCount; ++slot) {
        const UserRecord& u = users_[slot];
        file.Set(kUsersSection, UserKey(slot), EncodeUserEntry(u.Name, hashes[slot], u.Privilege));
    }
}

void UserTable::Adopt(const Hashes& hashes) {
    for (int slot = 1; slot <= kUserCount; ++slot) {
        users_[slot].PasswordHash = hashes[slot];
        Forget(users_[slot].ClearPassword);
    }
}

bool UserTable::SaveTo(platform::IniFile& file) {
    const auto hashes = HashAll();
    if (!hashes) return false;
    WriteEntries(file, *hashes);
    // Adopted as soon as the entries are in the caller's file object; unlike Save, this does not
    // wait for the disk.
    Adopt(*hashes);
    return true;
}

platform::IniStatus UserTable::Save(const std::string& user_ini_path) {
    if (!unread_.empty()) {
        return platform::IniStatus::Fail(std::make_error_code(std::errc::io_error),
                                         "cannot write " + user_ini_path + ": it could not be read when QVX started (" +
                                             unread_ + "); restart QVX to read it before changing the users");
    }
    platform::IniFile file;
    // Read afresh so that the entries are set into the file's present contents.
    if (auto st = file.Load(user_ini_path); !st) return st;
    // The table takes the new hashes only once they are on disk: after a failure it still holds
    // what it held, so a later save can write it.
    const auto hashes = HashAll();
    if (!hashes) {
        return platform::IniStatus::Fail(std::make_error_code(std::errc::not_enough_memory),
                                         "cannot hash the passwords for " + user_ini_path);
    }
    WriteEntries(file, *hashes);
    auto status = file.Save();
    if (status) Adopt(*hashes);
    return status;
}

const UserRecord& UserTable::User(int slot) const {
    if (slot < 0 || slot > kUserCount) return users_[0];
    return users_[static_cast<std::size_t>(slot)];
}

void UserTable::SetUser(int slot, UserRecord user) {
    if (slot < 1 || slot > kUserCount) return;
    // Move assignment would not wipe the old password's characters.
    Forget(users_[static_cast<std::size_t>(slot)].ClearPassword);
    users_[static_cast<std::size_t>(slot)] = std::move(user);
}

void UserTable::SetCurrentUserIndex(int16_t slot) {
    current_ = (slot >= 0 && slot <= kUserCount) ? slot : 0;
}

int16_t UserTable::FindLogin(std::string_view typed_name, std::string_view typed_password) const {
    const std::string_view name = Trim(typed_name);
    // Unused slots have empty names, so an empty typed name would otherwise match one of them.
    if (name.empty()) return 0;
    const std::string wanted = UpperCaseText(name);
    for (int slot = 1; slot <= kUserCount; ++slot) {
        if (UpperCaseText(users_[slot].Name) != wanted) continue;
        // The first user of the name is the only candidate, whatever its password says.
        return users_[slot].PasswordMatches(typed_password) ? static_cast<int16_t>(slot) : 0;
    }
    return 0;
}

std::string UpperCaseText(std::string_view text) {
    // Works on whole characters, each replaced by exactly one, so the character count never
    // changes.
    std::u32string chars = ToChars(text);
    const locale_t loc = Utf8Locale();
    for (char32_t& c : chars) {
        if (loc != static_cast<locale_t>(0))
            c = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc));
        else if (c >= U'a' && c <= U'z')
            c -= 32;
    }
    return FromChars(chars);
}

bool BeginsWithUpperCase(std::string_view text, std::string_view prefix) {
    const std::u32string chars = ToChars(text);
    // Counted in characters, since a byte count could cut one in two: "é" is one character but two
    // bytes in UTF-8. An empty prefix matches any text.
    const size_t n = ToChars(prefix).size();
    if (n > chars.size()) return false;
    return UpperCaseText(FromChars(std::u32string_view(chars).substr(0, n))) == UpperCaseText(prefix);
}

std::string_view CheckPrivilege(const UserTable& users, platform::Services& services,
                                int16_t required) {
    // Shows the message only on refusal, and returns after it; the caller must test the returned
    // text.
    if (users.HoldsPrivilege(required)) return kPrivilegeGo;
    const StringTable& texts = StringTable::Station();
    services.MsgBox(std::string(texts.Text(559)), platform::MsgButtons::OK,
                    platform::MsgIcon::Exclamation, std::string(texts.Text(206)));
    return kPrivilegeStop;
}

PrivilegeLevel UserTable::CurrentPrivilege() const { return EffectivePrivilege(User(current_).Privilege); }

PrivilegeLevel EffectivePrivilege(PrivilegeLevel stored) {
    // A stored level outside the known range counts as no rights, so a number above kAdministrator
    // does not pass as a high level.
    return stored >= kOperator && stored <= kAdministrator ? stored : kNoRights;
}

std::string_view PrivilegeLevelText(PrivilegeLevel level) {
    if (level < kOperator || level > kAdministrator) return {};
    // The texts lie in level order from 556: kOperator gives 556, the next level 557.
    return StringTable::Station().Text(556 + level - kOperator);
}

}  // namespace qvx
