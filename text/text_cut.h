// The one way to cut a text to a length: an ID, a numbered ID, a protect suffix, a description, an
// attribute text. Every cut keeps whole characters, so that no path can send a server half a
// character (a UTF-8 sequence cut in two is refused by a single-byte domain's link and becomes
// U+FFFD on a Unicode domain, and the clip it names is not the one the operator typed). Nothing
// else in the station cuts such a text (the build's house rule `id-text-cut` holds it).
//
// What a length counts is the kind of the server domain the text goes to:
//
//   8-byte domain (IDs of 8)         The ClipID8 is eight bytes on the wire, the server's
//                                    Windows-1252, one byte a letter (a typed ID is converted first,
//                                    PadShownID8): the length is bytes of that form, that is letters.
//                                    CutToBytes(id, 8) keeps the whole characters that fit in eight
//                                    bytes; PadID8 then pads with NULs.
//   long-ID domain (IDs of 9 to 32)  The long ID goes as Windows-1252, one byte a character: the
//                                    length is characters, CutToChars(id, 32).
//   extended domain (33 and more)    Characters as well, CutToChars(id, 32), whether the domain is
//                                    single-byte or Unicode (there the link sends UTF-16 and cuts
//                                    that form again to what its count byte holds).
//   descriptions, agencies, suffix,  Characters: CutToChars(text, the field's length).
//   text attributes
//
// A length counts code points. A byte that is not part of a valid UTF-8 sequence (a ClipID8 as a
// single-byte server sent it, in its code page) is a character of its own, one byte long: it is
// never dropped nor glued to the character before it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvx {

// The text's first max_chars characters (all of it when it has no more).
std::string CutToChars(std::string_view text, std::size_t max_chars);

// The text's first characters that together take at most max_bytes bytes (all of it when it is no
// longer): never a character's first bytes without its last.
std::string CutToBytes(std::string_view text, std::size_t max_bytes);

// How a domain's IDs are measured (above): bytes on an 8-byte domain, characters on the others.
enum class IdMeasure { Bytes, Characters };

// The length of an ID in the domain's measure, and the ID cut to a length in it.
std::size_t IdLength(std::string_view id, IdMeasure measure);
std::string CutId(std::string_view id, std::size_t max_length, IdMeasure measure);

}  // namespace qvx
