// Windows-1252, the code page of the station's INI and text files and of the texts that the
// servers of a single-byte domain send and take. In memory every text is UTF-8; these are the
// only crossings between the two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// Every byte is one character: bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page
// leaves undefined, read as the control characters U+0081 ... U+009D and are written back as the
// same bytes.
char32_t Windows1252Char(uint8_t byte);
// The byte that stands for c; nothing when the code page lacks c.
std::optional<uint8_t> Windows1252Byte(char32_t c);

// Windows1252ToUtf8 maps every byte to one character; Utf8ToWindows1252 maps every character to
// one byte, "?" for a character the code page lacks and for each byte of malformed UTF-8.
std::string Windows1252ToUtf8(std::string_view bytes);
std::string Utf8ToWindows1252(std::string_view text);
// The Windows-1252 bytes of a text when the code page holds every character of it; std::nullopt
// when it does not (a Greek or Cyrillic letter, say) or the text is not valid UTF-8. Where a
// character must not silently become "?" (a text sent to a server, a name in a settings file),
// the caller refuses instead.
std::optional<std::string> Utf8ToWindows1252Exact(std::string_view text);
// As Utf8ToWindows1252, but a byte that begins no UTF-8 character is kept as the code-page byte it
// already is: for a line that quotes bytes a server keeps in the code page (a ClipID8) among text.
std::string Utf8ToWindows1252KeepingStrayBytes(std::string_view text);

// A byte with its letter case folded the way FoldCase folds the character it stands for
// (capitals to small letters: "É" to "é", "Š" to "š", "Ÿ" to "ÿ"), so that names in the
// station's files match without regard to case.
uint8_t FoldWindows1252Byte(uint8_t byte);
// Every byte of a text in the code page folded so.
std::string FoldWindows1252(std::string_view bytes);
// The capital of a byte's letter, the inverse of that fold ("é" to "É", "š" to "Š"); other bytes
// stand as they are.
uint8_t UpperWindows1252Byte(uint8_t byte);

}  // namespace qvx
