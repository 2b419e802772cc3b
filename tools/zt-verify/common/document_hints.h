// zt-verify/common/document_hints.h: advice for documents that do not decode. The library's
// message says what is wrong in its fixed words; these hints say what the person
// probably did and what to do instead (an empty file, a byte order mark, a file that
// is not UTF-8, receipt and transcript swapped, ...).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zt::cli {

// not_utf8_hint: e.g. "the receipt is not UTF-8: byte 0xe9 at offset 17 ...", for a
// |role| ("receipt", "transcript") whose text is not valid UTF-8.
std::string not_utf8_hint(std::string_view role, std::string_view text);

// decode_hint: advice for a |role| document that did not decode, looking at both
// texts; nothing when there is no better advice than the library's message.
std::optional<std::string> decode_hint(std::string_view role, std::string_view receipt_text,
                                       std::string_view transcript_text);

}  // namespace zt::cli
