// text/utf8.h: strict UTF-8 (RFC 3629: shortest forms only, no surrogates, at most
// U+10FFFF): validation, decoding and encoding, for every part of the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zt::text {

bool is_ascii(std::string_view bytes);

// utf8_sequence_length: the length of the well-formed UTF-8 sequence starting at
// |bytes[i]| (shortest form, no surrogates, at most U+10FFFF), or 0 if there is none.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t i);

// maximal_subpart_length: where no well-formed sequence starts at |bytes[i]|, how
// many bytes there begin one before it breaks off (at least 1): the part one
// U+FFFD replaces when invalid text is shown lossily.
std::size_t maximal_subpart_length(std::string_view bytes, std::size_t i);

bool is_valid_utf8(std::string_view bytes);

// first_invalid_utf8: the offset of the first byte that does not start or continue
// a well-formed sequence, or nothing when all of |bytes| is valid UTF-8.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

// decode_utf8: the code point of the sequence at |bytes[i]| and its length; an
// ill-formed byte yields U+FFFD with length 1.
struct CodePoint {
  std::uint32_t value;
  std::size_t length;
};
CodePoint decode_utf8(std::string_view bytes, std::size_t i);

// append_utf8: appends the UTF-8 form of |code_point|, which is at most U+10FFFF and
// no surrogate.
void append_utf8(std::string& out, std::uint32_t code_point);

}  // namespace zt::text
