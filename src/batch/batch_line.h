// batch/batch_line.h: taking one JSON Lines record of a batch apart into the
// receipt and transcript texts it holds.
//
// A line is a JSON object with the members "receipt" and "transcript" (others are
// ignored). Each is either a JSON string holding the document's text, or the
// document itself written inline (an object, or any other value). An inline
// document is handed on as the exact bytes of the line, not re-serialised, so
// decoding errors report the same positions as for that text in a file of its own.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zt::batch {

struct BatchDocuments {
  std::string_view receipt;     // a view into the line or into a buffer
  std::string_view transcript;  // the same
  std::string name;             // the line's "name" member when it is a string, else empty
};

// split_batch_line: |line| must be valid UTF-8. String members are unescaped into
// |receipt_buffer| and |transcript_buffer|, which the result may point into. A
// line that is not such an object fails with a message that says what is wrong and
// where (1-based byte column), e.g. "line has no \"transcript\" member" or "line is
// not valid JSON at column 17"; each starts with "line ". |known_values|, when
// given, holds views into |line| that are each known to be one whole JSON value
// (documents a decoder took whole): a member value that starts where one does is
// stepped over without being read.
[[nodiscard]] std::expected<BatchDocuments, std::string> split_batch_line(
    std::string_view line, std::string& receipt_buffer, std::string& transcript_buffer,
    const BatchDocuments* known_values = nullptr);

// guess_inline_documents: the receipt and transcript texts of a line whose object
// starts with the two documents as inline objects, in either order, with blanks
// allowed between the parts and other members allowed after them. The first is found
// from the line's start and the second from its end back to its member's name,
// without scanning the first. Only a guess, as a string inside a document may hold
// the same bytes; nothing when the line does not have that shape. Each guessed text
// starts where its member's value starts, so a decoder that takes it as one whole
// document has found that value's end at the text's end; split_batch_line given
// both as known values then reads only the bytes around them.
std::optional<BatchDocuments> guess_inline_documents(std::string_view line);

// is_blank_line: only JSON whitespace. Blank lines hold no bet and are skipped.
bool is_blank_line(std::string_view line);

}  // namespace zt::batch
