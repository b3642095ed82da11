// The station's users: up to 12 people, each with a name, a password and one of three privilege
// levels, kept in USER.INI in the program folder, and the record of who is logged in.
//
// USER.INI holds one section "USERS": the key Unicode ("1" when the entries are in the Unicode
// form, "0" or absent for the older single-byte form) and the keys User_1 .. User_12, one user
// entry each. An entry is a row of decimal numbers joined by "-":
//
//   length L + kUserLengthOffset
//   L name codes, each + kUserNameOffset
//   the privilege level + kUserLevelOffset
//   the password part (below)
//
// The name's codes are its UTF-16LE bytes (Unicode form) or one Windows-1252 byte a character
// (older form). The password part is either
//   - a password hash: the marker kUserHashMarker, then one number per character of the
//     Argon2id hash string (libsodium's crypto_pwhash_str, "$argon2id$v=19$m=...") + the
//     password offset. The marker is a code no text can give (codes are bytes, 0..255), so a
//     hashed entry can never be read as a password in the clear. This is what the station
//     writes; or
//   - (older entries only, read but never written) the password's codes like the name's, in the
//     clear. Such an entry still logs in; the next save of the users writes it hashed.
// An empty name with no password gives an entry of exactly two numbers.
//
// A hashed entry is longer than the 254 characters an ordinary INI read gives back, so the
// entries are read whole (see UserTable::Load).
//
// Slot 0 of the table is the empty user: nobody logged in has level 0, so every check for level
// 1 or more refuses without a special case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/number_reading.h"
#include "platform/ini_file.h"

namespace platform {
class Services;
}

namespace qvx {

// 0 no rights (the empty user), 1 Operator, 2 Master Operator, 3 Administrator; a higher level
// has every right of a lower one.
using PrivilegeLevel = int16_t;
inline constexpr PrivilegeLevel kNoRights = 0;
inline constexpr PrivilegeLevel kOperator = 1;
inline constexpr PrivilegeLevel kMasterOperator = 2;
inline constexpr PrivilegeLevel kAdministrator = 3;

inline constexpr int kUserCount = 12;   // slots 1..12; slot 0 is the empty user

// The constants added to each field of a user entry (the same for writing and reading).
inline constexpr int kUserLengthOffset = 11;
inline constexpr int kUserNameOffset = 37;
inline constexpr int kUserLevelOffset = 5;
inline constexpr int kUserPasswordOffset = 19;
// First number of a hashed password part.
inline constexpr int kUserHashMarker = kUserPasswordOffset + 256;

// How much work a password hash costs. The station uses Interactive(); tests use Minimum() so
// that they stay fast under the sanitizers. The cost is stored in each hash, so hashes of either
// cost verify.
struct PasswordHashCost {
    unsigned long long ops = 0;
    std::size_t mem = 0;
    static PasswordHashCost Interactive();
    static PasswordHashCost Minimum();
};

// The Argon2id hash string of a password, or the empty text when hashing fails (out of memory).
std::string HashPassword(std::string_view password, PasswordHashCost cost);
// Whether the password matches the hash; false for a hash that is not a valid hash string.
bool VerifyPassword(std::string_view hash, std::string_view password);
// Whether a text is a password hash as HashPassword writes it ("$argon2id$...").
bool IsPasswordHash(std::string_view text);

struct UserRecord {
    std::string Name;            // as stored (not trimmed), UTF-8
    // Argon2id hash of the trimmed password; empty when the user has no hash yet.
    std::string PasswordHash;
    // The password in the clear, held only for a user that has no hash yet: an entry of the
    // older forms, the built-in default user, or a password the user editor has just set. It is
    // never written to a file: the next save hashes it and clears it.
    std::string ClearPassword;
    PrivilegeLevel Privilege = kNoRights;

    // A new password (the editor trims it first): held in the clear until the next save.
    void SetPassword(std::string_view password);
    bool HasPassword() const { return !PasswordHash.empty() || !ClearPassword.empty(); }
    // Whether the typed password, trimmed, is the user's password.
    bool PasswordMatches(std::string_view typed) const;
    bool IsEmpty() const { return Name.empty() && !HasPassword() && Privilege == kNoRights; }
};

// The entry text of one user: name, level and, when the hash is not empty, the hashed password
// part. A password is never written in the clear: hash it first (UserTable::Save does).
std::string EncodeUserEntry(std::string_view name, std::string_view password_hash,
                            PrivilegeLevel level);

// The user an entry holds, in the Unicode form (unicode true) or the older form (false). An entry that
// cannot be read in full (empty, a part that is not a number, a count beyond the numbers
// present, a code outside 0..255, a damaged hash) gives the empty user.
UserRecord DecodeUserEntry(std::string_view entry, bool unicode);

// The user that stands in for User_1 when USER.INI has no User_1 key: a new station needs one
// Administrator to manage the others. Its values come from the station's local settings
// (LOCAL.INI, core/local_settings.h); Password may be in the clear or a hash string.
struct DefaultUserSetting {
    std::string Name = "admin";
    std::string Password = "admin";
    PrivilegeLevel Privilege = kAdministrator;
};

class UserTable {
public:
    explicit UserTable(DefaultUserSetting default_user = {},
                       PasswordHashCost cost = PasswordHashCost::Interactive());

    // Start-up: reads the 12 users from the file (a missing or unreadable file gives the default
    // user in slot 1 and 11 empty slots; after an unreadable one Save refuses until a Load reads
    // the file). Nobody is logged out by it.
    void Load(const std::string& user_ini_path);
    void LoadFrom(const platform::IniFile& file);

    // Writes Unicode=1 and all 12 entries, every password hashed (clear passwords are hashed now
    // and forgotten). The file is replaced in one step; on any failure (a file that cannot be
    // read, a hash that cannot be made, a write error) it is left as it was and the error is
    // returned. The table keeps its users either way.
    platform::IniStatus Save(const std::string& user_ini_path);
    // The same on a file in memory; false when a password could not be hashed (nothing set).
    bool SaveTo(platform::IniFile& file);

    // Slot 0..12; any other slot gives the empty user.
    const UserRecord& User(int slot) const;
    // Replaces user 1..12 (the user editor's Apply); other slots are ignored.
    void SetUser(int slot, UserRecord user);

    // The logged-in user 1..12, 0 when nobody is; set only by login and logout.
    int16_t CurrentUserIndex() const { return current_; }
    void SetCurrentUserIndex(int16_t slot);
    // The logged-in user's rights: the stored level when it is a level (1..3), else none (0).
    // Every check reads the level here, never the stored number: a hand-edited USER.INI with a
    // level of 9 gives no rights, whichever check asks.
    PrivilegeLevel CurrentPrivilege() const;
    // Whether the logged-in user's rights reach `required`, without a word to anyone (the
    // privilege check below asks it and shows the refusal).
    bool HoldsPrivilege(int16_t required) const { return required <= CurrentPrivilege(); }

    // The login's match: the typed name trimmed (not empty) is compared, without regard to
    // letter case, with the stored names in slot order; the first match is the only candidate,
    // and its password must match the typed one (both trimmed, exactly). The slot, or 0.
    // Names and passwords may hold any character, "-" included.
    int16_t FindLogin(std::string_view typed_name, std::string_view typed_password) const;

    const DefaultUserSetting& DefaultUser() const { return default_user_; }
    const PasswordHashCost& HashCost() const { return cost_; }

private:
    using Hashes = std::array<std::string, kUserCount + 1>;
    UserRecord DefaultUserRecord() const;
    std::optional<Hashes> HashAll() const;
    void WriteEntries(platform::IniFile& file, const Hashes& hashes) const;
    void Adopt(const Hashes& hashes);

    DefaultUserSetting default_user_;
    PasswordHashCost cost_;
    std::array<UserRecord, kUserCount + 1> users_;
    int16_t current_ = 0;
    // Why the last Load could not read its file ("" when it was read, or was missing): the table
    // then holds none of the file's users, and saving it whole would erase them.
    std::string unread_;
};

// The rights a stored level gives: 1..3 as they are; any other value (a damaged or hand-edited
// USER.INI entry, say 9 or -1) gives no rights at all, so such a user can neither pass a check
// nor see the Settings menu.
PrivilegeLevel EffectivePrivilege(PrivilegeLevel stored);

// The level's text ("Operator", "Master Operator", "Administrator"); empty for any other level.
std::string_view PrivilegeLevelText(PrivilegeLevel level);

// Letter case folded as the login compares names (Unicode upper case where the system knows it).
std::string UpperCaseText(std::string_view text);
// Whether the text begins with the prefix, letter case folded as UpperCaseText folds it. Both
// are measured in characters: a capital may take more or fewer bytes than its small letter ("I"
// one, "ı" two), so a text as long as the prefix in characters is never too short for it.
bool BeginsWithUpperCase(std::string_view text, std::string_view prefix);

// The privilege check every operator action that changes equipment or stored data runs first:
// "GO" when the logged-in user's rights (CurrentPrivilege) reach `required`; otherwise
// the refusal message is shown (exclamation icon, OK) and, once it is closed, "STOP". Callers
// abandon on "STOP".
inline constexpr std::string_view kPrivilegeGo = "GO";
inline constexpr std::string_view kPrivilegeStop = "STOP";
std::string_view CheckPrivilege(const UserTable& users, platform::Services& services,
                                int16_t required);

}  // namespace qvx
