#include "core/users.h"

#include <gtest/gtest.h>

#include <map>

#include <filesystem>
#include <string>
#include <vector>

#include "core/local_settings.h"
#include "core/text_utils.h"
#include "platform/ini_file.h"
#include "platform/services.h"
#include "tests/core/temp_home.h"

namespace qvx {
namespace {

using qvx_test::ReadBytes;
using qvx_test::TempHome;
using qvx_test::WriteBytes;

const PasswordHashCost kCheap = PasswordHashCost::Minimum();

// An entry as stations of the older kind wrote it: the password's codes in the clear.
std::string ClearEntry(const std::string& name_codes, int level, const std::string& pass_codes) {
    std::string e = std::to_string(name_codes.size() + kUserLengthOffset);
    for (unsigned char c : name_codes) e += "-" + std::to_string(c + kUserNameOffset);
    e += "-" + std::to_string(level + kUserLevelOffset);
    for (unsigned char c : pass_codes) e += "-" + std::to_string(c + kUserPasswordOffset);
    return e;
}
std::string UnicodeClearEntry(const std::string& name, int level, const std::string& password) {
    return ClearEntry(Utf8ToUtf16LeBytes(name), level, Utf8ToUtf16LeBytes(password));
}

std::vector<std::string> Numbers(const std::string& entry) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (true) {
        const auto dash = entry.find('-', pos);
        out.push_back(entry.substr(pos, dash == std::string::npos ? dash : dash - pos));
        if (dash == std::string::npos) return out;
        pos = dash + 1;
    }
}

// The password part of an entry as the numbers after the level.
std::vector<std::string> PasswordPart(const std::string& entry) {
    auto n = Numbers(entry);
    const std::size_t length = std::stoul(n[0]) - kUserLengthOffset;
    return {n.begin() + static_cast<long>(length) + 2, n.end()};
}

TEST(UserEntry, RoundTripsNamesOfAnyScriptWithTheirHash) {
    const std::string hash = HashPassword("secret", kCheap);
    ASSERT_TRUE(IsPasswordHash(hash));
    struct Row { const char* name; PrivilegeLevel level; };
    const Row rows[] = {
        {"Operator One", kOperator},
        {"Jürgen Müller", kMasterOperator},
        {"Оператор Смены", kAdministrator},   // Cyrillic
        {"操作员", kOperator},                 // CJK
        {"night-shift", kOperator},            // "-" in a name is just another code
        {"", kNoRights},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string entry = EncodeUserEntry(r.name, hash, r.level);
        EXPECT_EQ(entry.find_first_not_of("0123456789-"), std::string::npos);
        const UserRecord u = DecodeUserEntry(entry, true);
        EXPECT_EQ(u.Name, r.name);
        EXPECT_EQ(u.Privilege, r.level);
        EXPECT_EQ(u.PasswordHash, hash);
        EXPECT_TRUE(u.ClearPassword.empty());
        EXPECT_TRUE(u.PasswordMatches(" secret "));
        EXPECT_FALSE(u.PasswordMatches("Secret"));
    }
}

TEST(UserEntry, EmptyUserIsTwoNumbersAndComesBackEmpty) {
    const std::string entry = EncodeUserEntry("", "", kNoRights);
    EXPECT_EQ(entry, std::to_string(kUserLengthOffset) + "-" + std::to_string(kUserLevelOffset));
    EXPECT_TRUE(DecodeUserEntry(entry, true).IsEmpty());
}

TEST(UserEntry, HashedPasswordPartStartsWithAMarkerNoTextCanGive) {
    const std::string hash = HashPassword("pw", kCheap);
    const auto part = PasswordPart(EncodeUserEntry("A", hash, kOperator));
    ASSERT_EQ(part.size(), hash.size() + 1);
    EXPECT_EQ(part[0], std::to_string(kUserHashMarker));
    EXPECT_GT(kUserHashMarker - kUserPasswordOffset, 255);
}

TEST(UserEntry, OlderClearFormsStillDecode) {
    // Unicode form: one-character name, two-character password: eight numbers.
    const std::string unicode = UnicodeClearEntry("A", kMasterOperator, "pw");
    EXPECT_EQ(Numbers(unicode).size(), 8u);
    UserRecord u = DecodeUserEntry(unicode, true);
    EXPECT_EQ(u.Name, "A");
    EXPECT_EQ(u.Privilege, kMasterOperator);
    EXPECT_EQ(u.ClearPassword, "pw");
    EXPECT_TRUE(u.PasswordHash.empty());
    EXPECT_TRUE(u.PasswordMatches("pw"));

    // Legacy form: one Windows-1252 byte per character.
    const std::string legacy = ClearEntry("J\xF6rg", kOperator, "\xE9t\xE9");
    u = DecodeUserEntry(legacy, false);
    EXPECT_EQ(u.Name, "Jörg");
    EXPECT_EQ(u.ClearPassword, "été");

    // Numbers beyond what the format needs belong to the password, which runs to the end.
    u = DecodeUserEntry(ClearEntry("AB", kOperator, "xyz"), false);
    EXPECT_EQ(u.ClearPassword, "xyz");
}

TEST(UserEntry, DamagedEntriesGiveTheEmptyUser) {
    const std::string good = UnicodeClearEntry("Bob", kOperator, "pw");
    const std::string hash_codes_bad =
        EncodeUserEntry("Bob", "$argon2id$v=19$m=8,t=1,p=1$abc$def", kOperator) + "-" +
        std::to_string(kUserPasswordOffset + 1);   // a control character inside the hash
    const struct { const char* why; std::string entry; } rows[] = {
        {"empty", ""},
        {"not a number", "abc"},
        {"empty part", "17-" + std::to_string(kUserNameOffset) + "--5"},
        {"blank inside", good.substr(0, 2) + " " + good.substr(2)},
        {"sign", "+" + good},
        {"count beyond the numbers", std::to_string(kUserLengthOffset + 20) + "-40-41-5"},
        {"no level", std::to_string(kUserLengthOffset + 2) + "-100-37"},
        {"name code above 255", std::to_string(kUserLengthOffset + 1) + "-" +
                                    std::to_string(kUserNameOffset + 256) + "-6"},
        {"length below its offset", std::to_string(kUserLengthOffset - 1) + "-6"},
        {"password code above 255", ClearEntry("A", 1, "") + "-" +
                                        std::to_string(kUserPasswordOffset + 300)},
        {"marker without hash", EncodeUserEntry("Bob", "", kOperator) + "-" +
                                    std::to_string(kUserHashMarker)},
        {"hash that is no hash", EncodeUserEntry("Bob", "", kOperator) + "-" +
                                     std::to_string(kUserHashMarker) + "-" +
                                     std::to_string(kUserPasswordOffset + 'x')},
        {"control character in hash", hash_codes_bad},
        {"huge number", "99999999999999999999-5"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why + std::string(": ") + r.entry);
        EXPECT_TRUE(DecodeUserEntry(r.entry, true).IsEmpty());
    }
    EXPECT_FALSE(DecodeUserEntry(good, true).IsEmpty());
}

class UserFile : public ::testing::Test {
protected:
    TempHome home;
    std::string path = home / "USER.INI";
    DefaultUserSetting default_user{"admin", "admin", kAdministrator};
    UserTable users{default_user, kCheap};

    void WriteUsers(const std::vector<std::pair<std::string, std::string>>& keys) {
        std::string text = "[USERS]\r\n";
        for (const auto& [k, v] : keys) text += k + "=" + v + "\r\n";
        WriteBytes(path, text);
    }
};

TEST_F(UserFile, MissingFileGivesTheDefaultUserAndElevenEmptySlots) {
    users.Load(path);
    EXPECT_EQ(users.User(1).Name, "admin");
    EXPECT_EQ(users.User(1).Privilege, kAdministrator);
    EXPECT_EQ(users.FindLogin("ADMIN", "admin"), 1);
    for (int slot = 2; slot <= kUserCount; ++slot) EXPECT_TRUE(users.User(slot).IsEmpty());
    EXPECT_TRUE(users.User(0).IsEmpty());
    EXPECT_TRUE(users.User(13).IsEmpty());
    EXPECT_TRUE(users.User(-1).IsEmpty());
}

TEST_F(UserFile, DefaultUserStandsOnlyForAMissingUser1) {
    WriteUsers({{"Unicode", "1"}, {"User_2", UnicodeClearEntry("Eve", kOperator, "e")}});
    users.Load(path);
    EXPECT_EQ(users.User(1).Name, "admin");
    EXPECT_EQ(users.User(2).Name, "Eve");

    // A key present with an empty value is an empty user, not the default.
    WriteUsers({{"Unicode", "1"}, {"User_1", ""}});
    users.Load(path);
    EXPECT_TRUE(users.User(1).IsEmpty());
}

TEST_F(UserFile, UnicodeKeyChoosesTheForm) {
    const std::string legacy = ClearEntry("M\xFCller", kOperator, "x");
    const struct { const char* unicode; const char* want; } rows[] = {
        {"0", "Müller"},
        {nullptr, "Müller"},   // absent: the older form
        {"1", ""},             // the same numbers as UTF-16LE: an odd count, other characters
        // The key is read as a whole number: a fraction rounds, halves to the even neighbour.
        {"0.4", "Müller"},
        {"0.5", "Müller"},
        {"-0.5", "Müller"},
        {"0.6", ""},
        {"2.5", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.unicode ? r.unicode : "(absent)");
        if (r.unicode)
            WriteUsers({{"Unicode", r.unicode}, {"User_3", legacy}});
        else
            WriteUsers({{"User_3", legacy}});
        users.Load(path);
        if (*r.want) {
            EXPECT_EQ(users.User(3).Name, r.want);
        } else {
            EXPECT_NE(users.User(3).Name, "Müller");
        }
    }
}

TEST_F(UserFile, ADamagedUserDoesNotDisturbTheOthers) {
    WriteUsers({{"Unicode", "1"},
                {"User_1", UnicodeClearEntry("Ann", kOperator, "a")},
                {"User_2", "12-x-5"},
                {"User_3", std::to_string(kUserLengthOffset + 40) + "-50-5"},
                {"User_4", UnicodeClearEntry("Dan", kMasterOperator, "d")}});
    users.Load(path);
    EXPECT_EQ(users.User(1).Name, "Ann");
    EXPECT_TRUE(users.User(2).IsEmpty());
    EXPECT_TRUE(users.User(3).IsEmpty());
    EXPECT_EQ(users.User(4).Name, "Dan");
    EXPECT_EQ(users.FindLogin("dan", "d"), 4);
}

TEST_F(UserFile, OlderEntriesLogInAndAreSavedHashed) {
    // Passwords in the clear, in both forms; the Cyrillic user's password holds "-".
    WriteUsers({{"Unicode", "1"},
                {"User_1", UnicodeClearEntry("Анна", kAdministrator, "пароль-1")},
                {"User_2", UnicodeClearEntry("王伟", kOperator, "秘密")},
                {"User_5", UnicodeClearEntry("", kOperator, "")}});
    users.Load(path);
    EXPECT_EQ(users.FindLogin("анна", "пароль-1"), 1);
    EXPECT_EQ(users.FindLogin("王伟", "秘密"), 2);

    ASSERT_TRUE(users.Save(path).ok());
    const std::string saved = ReadBytes(path);
    EXPECT_EQ(saved.find(UnicodeClearEntry("Анна", kAdministrator, "пароль-1")), std::string::npos);

    platform::IniFile file;
    ASSERT_TRUE(file.Load(path).ok());
    EXPECT_EQ(file.Get("USERS", "Unicode", ""), "1");
    UserTable again{default_user, kCheap};
    again.Load(path);
    for (int slot = 1; slot <= kUserCount; ++slot) {
        SCOPED_TRACE(slot);
        const UserRecord& u = again.User(slot);
        EXPECT_TRUE(u.ClearPassword.empty());
        // Every user with a name carries a hash, and the file holds no password in the clear.
        if (!u.Name.empty()) {
            EXPECT_TRUE(IsPasswordHash(u.PasswordHash));
        }
    }
    EXPECT_EQ(again.User(1).Name, "Анна");
    EXPECT_EQ(again.User(2).Name, "王伟");
    EXPECT_EQ(again.FindLogin("АННА", "пароль-1"), 1);
    EXPECT_EQ(again.FindLogin("王伟", "秘密"), 2);
    EXPECT_EQ(again.FindLogin("王伟", "秘"), 0);
    // An empty user stays an entry of two numbers.
    EXPECT_EQ(file.Get("USERS", "User_5", "?"),
              std::to_string(kUserLengthOffset) + "-" + std::to_string(kUserLevelOffset + 1));
    // The saving table forgets its clear passwords too.
    for (int slot = 1; slot <= kUserCount; ++slot) EXPECT_TRUE(users.User(slot).ClearPassword.empty());
}

TEST_F(UserFile, DefaultUserIsSavedHashedAsUser1) {
    users.Load(path);
    ASSERT_TRUE(users.Save(path).ok());
    const std::string saved = ReadBytes(path);
    // "admin" in the clear would be these numbers in a row.
    std::string clear;
    for (char c : std::string("admin")) clear += "-" + std::to_string(c + kUserPasswordOffset);
    EXPECT_EQ(saved.find(clear), std::string::npos);
    UserTable again{DefaultUserSetting{"other", "other", kOperator}, kCheap};
    again.Load(path);
    EXPECT_EQ(again.FindLogin("admin", "admin"), 1);
    EXPECT_EQ(again.FindLogin("other", "other"), 0);
}

TEST_F(UserFile, LongNamesAndHashesSurviveTheFile) {
    // 25 characters of CJK: a hashed entry far beyond the 254 characters of an ordinary read.
    const std::string name = "東京放送局第二スタジオ編集室夜間担当者名前長い例";
    UserRecord u;
    u.Name = name;
    u.Privilege = kMasterOperator;
    u.SetPassword("twelve-chars");
    users.SetUser(7, u);
    ASSERT_TRUE(users.Save(path).ok());
    UserTable again{default_user, kCheap};
    again.Load(path);
    EXPECT_EQ(again.User(7).Name, name);
    EXPECT_EQ(again.FindLogin(name, "twelve-chars"), 7);
}

TEST_F(UserFile, FailedSaveLeavesFileAndTableAsTheyWere) {
    std::filesystem::create_directory(path);   // a folder where the file should be
    users.Load(home / "none.ini");
    EXPECT_FALSE(users.Save(path).ok());
    EXPECT_EQ(users.User(1).ClearPassword, "admin");   // still there for a later save
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// USER.INI could not be read at the start (a folder in its place here, a file the station may not
// read in the field): the table holds only the default user. Once the file can be read again,
// the user editor's save must not write that table over it and erase every operator's entry.
TEST_F(UserFile, ASaveAfterAFileThatCouldNotBeReadAtTheStartLeavesTheFileAlone) {
    std::filesystem::create_directories(std::filesystem::path(path) / "x");
    users.Load(path);
    ASSERT_EQ(users.User(1).Name, "admin");
    std::filesystem::remove_all(path);
    WriteUsers({{"Unicode", "1"}, {"User_1", "ignored-by-this-test"}, {"User_2", "kept"}});
    const std::string file = ReadBytes(path);

    const platform::IniStatus st = users.Save(path);
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message.find(path), std::string::npos) << st.message;
    EXPECT_EQ(ReadBytes(path), file) << "every user of the file is kept";
    EXPECT_EQ(users.User(1).ClearPassword, "admin") << "the table keeps what it held";

    users.Load(path);   // the next start reads the file, and saves again
    EXPECT_TRUE(users.Save(path).ok());
}

TEST_F(UserFile, SavingTwiceKeepsTheHashes) {
    users.Load(path);
    ASSERT_TRUE(users.Save(path).ok());
    const std::string first = ReadBytes(path);
    ASSERT_TRUE(users.Save(path).ok());
    EXPECT_EQ(ReadBytes(path), first);
}

TEST(Login, MatchesAsTheLoginWindowDoes) {
    UserTable users{{}, kCheap};
    const struct { int slot; const char* name; const char* password; } stored[] = {
        {1, "Anna", "Pass"},
        {2, "Bob ", "b"},           // a stored trailing blank
        {3, "Carl", "  c1  "},      // a stored password with blanks around it
        {4, "anna", "second"},      // the same name again
        {5, "a-b", "x-y"},
        {6, "Ёлка", "ё"},
    };
    for (const auto& s : stored) {
        UserRecord u;
        u.Name = s.name;
        u.SetPassword(s.password);
        u.Privilege = kOperator;
        users.SetUser(s.slot, u);
    }
    const struct { const char* name; const char* password; int want; } rows[] = {
        {"anna", "Pass", 1},        // letter case of the name does not matter
        {"Anna", "pass", 0},        // of the password it does
        {"  Anna  ", " Pass ", 1},  // blanks around what was typed are ignored
        {"Bob", "b", 0},            // the stored name is not trimmed
        {"Carl", "c1", 3},          // the stored password is
        {"anna", "second", 0},      // only the first user of a name is a candidate
        {"a-b", "x-y", 5},          // "-" may be typed
        {"ёлка", "ё", 6},           // letter case beyond ASCII
        {"", "", 0},
        {"nobody", "", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + "/" + r.password);
        EXPECT_EQ(users.FindLogin(r.name, r.password), r.want);
    }
}

TEST(CheckPrivilege, AnswersByTheLoggedInUsersLevel) {
    UserTable users{{}, kCheap};
    for (int level = 1; level <= 3; ++level) {
        UserRecord u;
        u.Name = "u" + std::to_string(level);
        u.Privilege = static_cast<PrivilegeLevel>(level);
        users.SetUser(level, u);
    }
    const struct { int16_t user; int16_t required; std::string_view want; } rows[] = {
        {0, 1, "STOP"}, {0, 2, "STOP"}, {0, 0, "GO"},   // nobody logged in
        {1, 1, "GO"},   {1, 2, "STOP"},
        {2, 1, "GO"},   {2, 2, "GO"},
        {3, 2, "GO"},   {3, 3, "GO"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("user " + std::to_string(r.user) + " needs " + std::to_string(r.required));
        platform::TestServices services;
        if (r.want == kPrivilegeStop) services.QueueAnswer(platform::MsgAnswer::OK);
        users.SetCurrentUserIndex(r.user);
        EXPECT_EQ(CheckPrivilege(users, services, r.required), r.want);
        if (r.want == kPrivilegeGo) {
            EXPECT_TRUE(services.Boxes().empty());
            continue;
        }
        ASSERT_EQ(services.Boxes().size(), 1u);
        const auto& box = services.Boxes()[0].box;
        EXPECT_EQ(box.text,
                  "You currently do not have the privilege to perform this function.  Contact your "
                  "administrator.");
        EXPECT_EQ(box.title, "Warning!");
        EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
        EXPECT_EQ(box.buttons, platform::MsgButtons::OK);
        EXPECT_TRUE(services.Boxes()[0].scripted);
    }
}

TEST(CheckPrivilege, AStoredLevelOutside1To3GivesNoRights) {
    // USER.INI can hold any number as a level (a hand-edited or damaged entry); only 1..3 are
    // levels, anything else must not pass a check, whatever it asks for.
    const int16_t stored[] = {-1, 0, 1, 2, 3, 4, 9};
    for (const int16_t level : stored) {
        UserTable users{{}, kCheap};
        UserRecord u;
        u.Name = "someone";
        u.Privilege = level;
        users.SetUser(5, u);
        users.SetCurrentUserIndex(5);
        // The level every check reads, the quiet ones included, is the checked one.
        EXPECT_EQ(users.CurrentPrivilege(), level >= 1 && level <= 3 ? level : kNoRights) << level;
        for (int16_t required = 1; required <= 3; ++required) {
            SCOPED_TRACE("stored level " + std::to_string(level) + ", required " +
                         std::to_string(required));
            const bool go = level >= 1 && level <= 3 && required <= level;
            EXPECT_EQ(users.HoldsPrivilege(required), go);
            platform::TestServices services;
            if (!go) services.QueueAnswer(platform::MsgAnswer::OK);
            EXPECT_EQ(CheckPrivilege(users, services, required), go ? kPrivilegeGo : kPrivilegeStop);
            EXPECT_EQ(services.Boxes().size(), go ? 0u : 1u);
        }
    }
}

TEST(CheckPrivilege, ALevelChangedInTheTableCountsAtOnce) {
    UserTable users{{}, kCheap};
    UserRecord u;
    u.Name = "op";
    u.Privilege = kOperator;
    users.SetUser(4, u);
    users.SetCurrentUserIndex(4);
    platform::TestServices services;
    services.QueueAnswer(platform::MsgAnswer::OK);
    EXPECT_EQ(CheckPrivilege(users, services, 2), kPrivilegeStop);
    u.Privilege = kMasterOperator;
    users.SetUser(4, u);
    EXPECT_EQ(CheckPrivilege(users, services, 2), kPrivilegeGo);
    EXPECT_EQ(PrivilegeLevelText(kMasterOperator), "Master Operator");
    EXPECT_EQ(PrivilegeLevelText(0), "");
}

TEST(LocalSettings, DefaultUserAndLogFolderComeFromLocalIni) {
    TempHome home;
    LocalSettings s = LoadLocalSettings(home.str());   // no LOCAL.INI
    EXPECT_EQ(s.DefaultUser.Name, "admin");
    EXPECT_EQ(s.DefaultUser.Password, "admin");
    EXPECT_EQ(s.DefaultUser.Privilege, kAdministrator);
    EXPECT_EQ(s.LogFolder, home / "TARSEL QVX LOGS");

    WriteBytes(home / "LOCAL.INI",
               "[Default_User]\r\nName=Chief\r\nPassword=s3cret-x\r\nLevel=1\r\n"
               "[Paths]\r\nLog_Folder=logs/qvx\r\n");
    s = LoadLocalSettings(home.str());
    EXPECT_EQ(s.DefaultUser.Name, "Chief");
    EXPECT_EQ(s.DefaultUser.Password, "s3cret-x");
    EXPECT_EQ(s.DefaultUser.Privilege, kOperator);
    EXPECT_EQ(s.LogFolder, home / "logs/qvx");

    const struct { const char* level; PrivilegeLevel want; } rows[] = {
        {"2", kMasterOperator}, {"0", kAdministrator}, {"7", kAdministrator},
        {"x", kAdministrator},  {"", kAdministrator},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        WriteBytes(home / "LOCAL.INI", std::string("[Default_User]\r\nLevel=") + r.level +
                                           "\r\n[Paths]\r\nLog_Folder=/var/log/qvx\r\n");
        s = LoadLocalSettings(home.str());
        EXPECT_EQ(s.DefaultUser.Privilege, r.want);
        EXPECT_EQ(s.LogFolder, "/var/log/qvx");
    }
}

TEST(LocalSettings, ComPortsNameTheirDevices) {
    TempHome home;
    EXPECT_TRUE(LoadLocalSettings(home.str()).ComPorts.empty());
    WriteBytes(home / "LOCAL.INI",
               "[Com_Port_2]\r\nDevice_Path= /dev/ttyUSB0 \r\n[Com_Port_3]\r\nDevice_Path=\r\n"
               "[Com_Port_24]\r\nDevice_Path=/dev/pts/7\r\n[Com_Port_25]\r\nDevice_Path=/dev/ttyX\r\n");
    const LocalSettings s = LoadLocalSettings(home.str());
    // A blank path and a port past COM24 name nothing.
    EXPECT_EQ(s.ComPorts, (std::map<int, std::string>{{2, "/dev/ttyUSB0"}, {24, "/dev/pts/7"}}));
}

TEST(LocalSettings, DefaultPasswordMayBeGivenAsAHash) {
    const std::string hash = HashPassword("from-hash", kCheap);
    UserTable users{DefaultUserSetting{"boss", hash, kAdministrator}, kCheap};
    TempHome home;
    users.Load(home / "USER.INI");
    EXPECT_EQ(users.User(1).PasswordHash, hash);
    EXPECT_EQ(users.FindLogin("boss", "from-hash"), 1);
    EXPECT_EQ(users.FindLogin("boss", hash), 0);
}

}  // namespace
}  // namespace qvx
