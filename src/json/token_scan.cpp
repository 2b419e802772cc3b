// token_scan.cpp: exact faults of single tokens.
#include "json/token_scan.h"

#include "text/hex.h"
#include "text/utf8.h"

namespace zt::json {
namespace {

// Fault texts shared by several scanners; every fault built with one of the two EOF texts carries
// text.size() as its position.
constexpr std::string_view kEofInString = "EOF while parsing a string";
constexpr std::string_view kEofInValue = "EOF while parsing a value";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kInvalidCodePoint = "invalid unicode code point";
// A \u escape whose four characters are not all hex digits.
constexpr std::string_view kBadHexDigit = kInvalidCodePoint;
// Used both for a trailing half that comes first and for a leading half whose partner is not a
// trailing half.
constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
// Used when a leading half is not followed at once by a backslash and a 'u'.
constexpr std::string_view kUnexpectedEndOfEscape = "unexpected end of hex escape";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Four hex digits at |i|. Fewer than four bytes before the end of the text are the
// end of the string, whatever those bytes are; otherwise the first non-hex one is
// the fault.
std::expected<unsigned, TokenFault> read_hex4(std::string_view text, std::size_t i) {
  if (text.size() - i < 4) return std::unexpected(TokenFault{kEofInString, text.size()});
  unsigned value = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    const int digit = text::hex_value(text[k]);
    // As in every fault here, the position is one past the offending byte.
    if (digit < 0) return std::unexpected(TokenFault{kBadHexDigit, k + 1});
    // For "00e9" the value goes 0, 0, 14, 233 (0xE9).
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

bool is_leading_surrogate(unsigned cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool is_trailing_surrogate(unsigned cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

// The \u escape whose four digits start at |i|; returns the index after it (and
// after the trailing half of a surrogate pair).
std::expected<std::size_t, TokenFault> scan_unicode_escape(std::string_view text, std::size_t i,
                                                           ScanMode mode) {
  const auto first = read_hex4(text, i);
  if (!first) return std::unexpected(first.error());
  i += 4;
  // Skipping checks only that the four characters are hex digits; surrogate pairing is checked
  // only when decoding.
  if (mode == ScanMode::kSkip) return i;
  if (is_trailing_surrogate(*first)) return std::unexpected(TokenFault{kLoneSurrogate, i});
  if (!is_leading_surrogate(*first)) return i;
  if (i >= text.size()) return std::unexpected(TokenFault{kEofInString, text.size()});
  if (text[i] != '\\') return std::unexpected(TokenFault{kUnexpectedEndOfEscape, i + 1});
  ++i;
  if (i >= text.size()) return std::unexpected(TokenFault{kEofInString, text.size()});
  if (text[i] != 'u') return std::unexpected(TokenFault{kUnexpectedEndOfEscape, i + 1});
  ++i;
  const auto second = read_hex4(text, i);
  if (!second) return std::unexpected(second.error());
  i += 4;
  if (!is_trailing_surrogate(*second)) return std::unexpected(TokenFault{kLoneSurrogate, i});
  return i;
}

// Digits after a '.' or an exponent marker: at least one is required.
std::expected<std::size_t, TokenFault> scan_digits(std::string_view text, std::size_t i,
                                                   ScanMode mode) {
  // Running out of text here gives a different text per mode, both placed at text.size(): "1." at
  // the end is an invalid number when skipping and EOF in a value when decoding.
  if (i >= text.size()) {
    return std::unexpected(
        TokenFault{mode == ScanMode::kSkip ? kInvalidNumber : kEofInValue, text.size()});
  }
  // "1.x" or "1e+x" fails at the x.
  if (!is_digit(text[i])) return std::unexpected(TokenFault{kInvalidNumber, i + 1});
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

}  // namespace

std::size_t skip_whitespace(std::string_view text, std::size_t i) {
  while (i < text.size() && is_json_whitespace(text[i])) ++i;
  return i;
}

std::expected<std::size_t, TokenFault> scan_string(std::string_view text, std::size_t quote,
                                                   ScanMode mode) {
  // Set by an ill-formed non-ASCII byte; the loop goes on so that a later fault is reported
  // instead.
  bool ill_formed = false;
  std::size_t i = quote + 1;
  for (;;) {
    if (i >= text.size()) return std::unexpected(TokenFault{kEofInString, text.size()});
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') {
      // The deferred UTF-8 fault is placed at the closing quote, not at the bad byte.
      if (ill_formed) return std::unexpected(TokenFault{kInvalidCodePoint, i + 1});
      return i + 1;
    }
    // Raw bytes below 0x20 are faults in both modes.
    if (c < 0x20) {
      return std::unexpected(
          TokenFault{"control character (\\u0000-\\u001F) found while parsing a string", i + 1});
    }
    if (c == '\\') {
      ++i;
      // A backslash that is the last byte of the text leaves the string unterminated.
      if (i >= text.size()) return std::unexpected(TokenFault{kEofInString, text.size()});
      switch (text[i]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          ++i;
          continue;
        case 'u': {
          const auto end = scan_unicode_escape(text, i + 1, mode);
          if (!end) return std::unexpected(end.error());
          i = *end;
          continue;
        }
        default:
          return std::unexpected(TokenFault{"invalid escape", i + 1});
      }
    }
    // When skipping, non-ASCII bytes pass one at a time unchecked; when decoding, a well-formed
    // sequence is jumped as a whole.
    if (c >= 0x80 && mode == ScanMode::kDecode) {
      const std::size_t length = text::utf8_sequence_length(text, i);
      if (length == 0) {
        // Reported only once the string is complete: a later fault comes first.
        ill_formed = true;
        // Moving one byte keeps the scan going: a 0xC3 byte followed directly by the closing quote
        // has no continuation byte, so the fault lands on that quote.
        ++i;
      } else {
        i += length;
      }
      continue;
    }
    ++i;
  }
}

std::expected<std::size_t, TokenFault> scan_number(std::string_view text, std::size_t start,
                                                   ScanMode mode) {
  // start must index a byte of text, the '-' or first digit of the number.
  std::size_t i = start;
  if (text[i] == '-') ++i;
  // A lone '-' at the end follows the same mode rule as scan_digits.
  if (i >= text.size()) {
    return std::unexpected(
        TokenFault{mode == ScanMode::kSkip ? kInvalidNumber : kEofInValue, text.size()});
  }
  // "012" fails at the 1, position start + 2.
  if (text[i] == '0') {
    ++i;
    // Only one leading zero.
    if (i < text.size() && is_digit(text[i]))
      return std::unexpected(TokenFault{kInvalidNumber, i + 1});
  } else if (is_digit(text[i])) {
    while (i < text.size() && is_digit(text[i])) ++i;
  } else {
    return std::unexpected(TokenFault{kInvalidNumber, i + 1});
  }
  if (i < text.size() && text[i] == '.') {
    const auto end = scan_digits(text, i + 1, mode);
    if (!end) return end;
    i = *end;
  }
  // The exponent sign is optional but a digit must follow, so "1e" and "1e+" both fail in
  // scan_digits.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const auto end = scan_digits(text, i, mode);
    if (!end) return end;
    i = *end;
  }
  // The index after the number; whatever follows, such as the x of "1x", is left to the caller.
  return i;
}

std::expected<std::size_t, TokenFault> scan_literal(std::string_view text, std::size_t start) {
  // The first letter picks the word, so any byte other than 'n' or 't' is taken as the start of
  // "false"; the loop then checks from the second letter.
  const std::string_view word = text[start] == 'n' ? "null" : text[start] == 't' ? "true" : "false";
  for (std::size_t k = 1; k < word.size(); ++k) {
    const std::size_t i = start + k;
    if (i >= text.size()) return std::unexpected(TokenFault{kEofInValue, text.size()});
    // "trve" fails at the v.
    if (text[i] != word[k]) return std::unexpected(TokenFault{"expected ident", i + 1});
  }
  return start + word.size();
}

}  // namespace zt::json
