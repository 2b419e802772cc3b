// zt-verify/common/document_hints.cpp: recognising the usual ways a document is given wrongly.
#include "common/document_hints.h"

#include <cstdint>

#include "records/parse.h"
#include "text/hex.h"
#include "text/utf8.h"

namespace zt::cli {
namespace {

// The UTF-8 encoding of U+FEFF, which some editors write at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// True for text made only of spaces, tabs, CR and LF. Empty text is also true, but decode_hint
// handles it first.
bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

// The offset comes from first_invalid_utf8. The byte at that offset is shown through byte_text
// together with the offset.
std::string not_utf8_hint(std::string_view role, std::string_view text) {
  const std::size_t offset = text::first_invalid_utf8(text).value_or(0);
  return "the " + std::string(role) + " is not UTF-8: byte " +
         text::byte_text(static_cast<unsigned char>(text[offset])) + " at offset " +
         std::to_string(offset) +
         " does not start or continue a UTF-8 character; save the file as UTF-8";
}

// The checks run in order: empty, blank, byte order mark for the document named by |role|, and
// then each text is decoded as the other kind of document. For example, with role "transcript", a
// transcript that decodes as a receipt and a receipt that does not decode as a transcript give the
// advice about the second document.
std::optional<std::string> decode_hint(std::string_view role, std::string_view receipt_text,
                                       std::string_view transcript_text) {
  const std::string_view text = role == "receipt" ? receipt_text : transcript_text;
  const std::string name(role);
  if (text.empty()) return "the " + name + " file is empty";
  if (is_blank(text)) return "the " + name + " file holds only blank space";
  if (text.starts_with(kByteOrderMark)) {
    return "the " + name +
           " starts with a UTF-8 byte order mark (bytes ef bb bf), which JSON does not "
           "allow; save the file without it";
  }
  // Both parses run whichever role failed, so a full swap is reported even when only the first
  // failure is being explained.
  const bool receipt_is_transcript = records::parse_settlement_transcript(receipt_text).has_value();
  const bool transcript_is_receipt = records::parse_bet_receipt(transcript_text).has_value();
  if (receipt_is_transcript && transcript_is_receipt) {
    return std::string(
        "the receipt and the transcript look swapped: give the receipt first, "
        "then the transcript");
  }
  if (role == "receipt" && receipt_is_transcript) {
    return std::string(
        "the receipt file holds a settlement transcript; give the bet receipt "
        "first, then the transcript");
  }
  if (role == "transcript" && transcript_is_receipt) {
    return std::string(
        "the transcript file holds a bet receipt; give the settlement transcript "
        "as the second document");
  }
  return std::nullopt;
}

}  // namespace zt::cli
