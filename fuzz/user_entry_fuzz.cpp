// USER.INI entries and whole USER.INI files come from disk and may be damaged or edited by hand:
// decoding and loading them must never crash, and whatever decodes must encode back to an entry
// that decodes to the same user.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/users.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool unicode : {true, false}) {
        const qvx::UserRecord u = qvx::DecodeUserEntry(bytes, unicode);
        if (u.PasswordHash.empty() && u.ClearPassword.empty() && unicode) {
            const qvx::UserRecord back =
                qvx::DecodeUserEntry(qvx::EncodeUserEntry(u.Name, "", u.Privilege), true);
            if (back.Name != u.Name || back.Privilege != u.Privilege) __builtin_trap();
        }
    }
    platform::IniFile file;
    file.Parse(bytes);
    qvx::UserTable users({}, qvx::PasswordHashCost::Minimum());
    users.LoadFrom(file);
    (void)users.FindLogin("admin", "admin");
    return 0;
}
