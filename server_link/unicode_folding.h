// The UTF-16 folding of the replies of a Unicode domain, before they are dispatched: the long ID
// of DF C3 (for the tags whose decoders read it as text) and of DF 4C / DF 4D (while the domain
// pages a long-ID list, list mode 21..23) is decoded from UTF-16LE into display text and the
// count byte is rewritten to the number of characters (8 + characters for the list replies).
// Any other reply comes back as it was.
//
// The fixed text fields of the clip information block are single-byte on every domain and are
// decoded with the block (DecodeClipInfoBlock).
#pragma once

#include <string>
#include <string_view>

namespace qvx {

std::string FoldUnicodeReply(std::string_view payload, int tag, int list_mode);

// The same texts on a domain whose servers speak single-byte text: the Windows-1252 bytes become
// display text (UTF-8), so that the decoders read every domain's texts alike. The counts are
// characters, as in the Unicode form.
std::string FoldSingleByteReply(std::string_view payload, int tag, int list_mode);

}  // namespace qvx
