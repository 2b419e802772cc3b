// zt-verify/serve/http_head.cpp: finding and parsing a request's head.
#include "serve/http_head.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zt::cli {
namespace {

// Every line of the head, including the blank one that ends it, is split on CRLF. A bare LF is not
// a line end here: it stays inside a line, where parse_head refuses it as a control character in a
// value or as a non-token byte in a name.
constexpr std::string_view kLineEnd = "\r\n";

// Builds the error side of every result in this file. The status defaults to 400 and is given
// explicitly only for 414, 431 and 505.
std::unexpected<HttpError> bad(std::string message, int status = 400) {
  return std::unexpected(HttpError{status, std::move(message)});
}

// is_token: an HTTP token (method, field name, transfer coding): letters, digits
// and !#$%&'*+-.^_`|~, at least one.
bool is_token(std::string_view text) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  // The empty check matters because all_of is true on an empty range, so "" would otherwise pass
  // as a method or field name.
  return !text.empty() && std::ranges::all_of(text, [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

// Tab is the one control byte allowed in a field value. NUL, CR, LF, every other byte below 0x20
// and DEL count as control, while bytes 0x80 and above do not.
bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t') || byte == 0x7f;
}

// Lowers ASCII letters byte by byte, without any locale, so names and tokens compare the same
// everywhere; other bytes pass through unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

// Strips spaces and tabs at both ends; a text of only blanks gives an empty view. For "  chunked
// \t" first is 2 and the last non-blank is 8, so 8 - 2 + 1 = 7 bytes, "chunked", remain.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// content_length: the digits of a Content-Length; a value past 64 bits is kept
// as the largest one, which any body limit refuses with 413.
std::optional<std::uint64_t> content_length(std::string_view text) {
  // An empty value, a sign, an inner blank or any other non-digit makes the length unreadable, and
  // check_framing answers 400.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // Saturates instead of wrapping: value * 10 + digit fits only while value <= (max - digit) /
    // 10, and once past that the value stays at max for every later digit. A 25-digit length
    // therefore becomes the largest uint64, never a small wrapped number that could pass the body
    // limit.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

// Returns -1 for a non-hex byte, so callers test for >= 0 before combining two digits.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// percent_decoded: a query component with %XX and '+' decoded.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // '+' stands for a space, as in form-encoded queries.
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      // Two hex digits after '%' give one byte, high digit times 16 plus low; "%2F" gives 2 * 16 +
      // 15 = 47.
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      // Skips the two digits just consumed so they are not copied as text as well.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::expected<void, HttpError> parse_request_line(std::string_view line, RequestHead& head) {
  // Exactly two spaces are allowed. A missing space or a third one, as in "GET  / HTTP/1.1" with
  // its double space, fails the test below.
  const std::size_t first = line.find(' ');
  // Carries npos forward when there is no first space, so a single test covers both missing
  // spaces.
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
    return bad("the request line must be METHOD TARGET HTTP/1.1");
  }
  const std::string_view method = line.substr(0, first);
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!is_token(method)) return bad("the request method is not a token");
  // The target must be origin-form, starting with '/' and holding no blank, control or non-ASCII
  // byte. Absolute URLs and "*" are refused.
  if (!target.starts_with('/') || std::ranges::any_of(target, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte >= 0x7f;
      })) {
    return bad("the request target must be a path starting with /");
  }
  // HTTP/1.0 closes after the answer by default. For 1.1, check_framing can still turn keep_alive
  // off through Connection.
  if (version == "HTTP/1.0") {
    head.keep_alive = false;
  } else if (version != "HTTP/1.1") {
    // A well-formed but unserved version gets 505; anything else in the version slot is a
    // malformed line and gets 400.
    if (version.starts_with("HTTP/")) return bad("only HTTP/1.1 and HTTP/1.0 are served", 505);
    return bad("the request line must be METHOD TARGET HTTP/1.1");
  }
  head.method = std::string(method);
  head.target = std::string(target);
  const std::size_t question = target.find('?');
  // substr with npos takes the whole target, so path is everything before the first '?'. The query
  // stays empty without a '?', and "/a?" also gives an empty query.
  head.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) head.query = std::string(target.substr(question + 1));
  return {};
}

// The fields that must appear at most once: each decides how the request is read
// or whether it is answered.
constexpr std::array<std::string_view, 6> kSingleFields = {
    "content-length", "transfer-encoding", "host", "origin", "content-encoding", "expect"};

std::expected<void, HttpError> check_framing(RequestHead& head) {
  // Stored names are already lower case, so "Host" and "host" count as the same field, and sending
  // both is a repeat.
  for (std::string_view name : kSingleFields) {
    const auto count =
        std::ranges::count_if(head.fields, [&](const auto& f) { return f.first == name; });
    if (count > 1) return bad("the request has more than one " + std::string(name) + " field");
  }
  // Host is required for HTTP/1.0 requests as well.
  if (!head.field("host")) return bad("the request has no Host field");
  const std::string* length = head.field("content-length");
  const std::string* coding = head.field("transfer-encoding");
  if (length && coding) return bad("the request has both Content-Length and Transfer-Encoding");
  if (length) {
    head.content_length = content_length(*length);
    if (!head.content_length) return bad("Content-Length must be a number of bytes");
  }
  if (coding) {
    // The value is already trimmed, so only "chunked" in any letter case passes. A list such as
    // "gzip, chunked" is refused.
    if (lower(*coding) != "chunked") return bad("the only transfer coding taken is chunked");
    if (!head.keep_alive) return bad("HTTP/1.0 requests cannot be chunked");
    head.chunked = true;
  }
  // Connection is a comma list. Any member equal to "close", compared trimmed and
  // case-insensitively (for example "keep-alive, Close"), ends keep-alive. No member can turn it
  // back on for HTTP/1.0.
  if (const std::string* connection = head.field("connection")) {
    std::string_view tokens = *connection;
    while (!tokens.empty()) {
      const std::size_t comma = tokens.find(',');
      if (lower(trimmed(tokens.substr(0, comma))) == "close") head.keep_alive = false;
      // With no comma left, substr(0, npos) above took the whole rest, and clearing the rest ends
      // the loop.
      tokens = comma == std::string_view::npos ? std::string_view{} : tokens.substr(comma + 1);
    }
  }
  return {};
}

}  // namespace

const std::string* RequestHead::field(std::string_view name) const {
  // Returns the first match only. |name| must already be lower case, since stored names are
  // lowered. The pointer stays valid while |fields| is unchanged.
  const auto found = std::ranges::find_if(fields, [&](const auto& f) { return f.first == name; });
  return found == fields.end() ? nullptr : &found->second;
}

// Walks the &-separated pairs and decodes each name before comparing, so "a%62=1" matches "ab".
// The first match wins. A name with no '=' gives "", exactly like an absent one.
std::string RequestHead::query_value(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (percent_decoded(pair.substr(0, equals)) == name) {
      return equals == std::string_view::npos ? "" : percent_decoded(pair.substr(equals + 1));
    }
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
  }
  return "";
}

std::expected<std::optional<std::size_t>, HttpError> find_head_end(std::string_view buffer) {
  const std::size_t line_end = buffer.find(kLineEnd);
  // npos exceeds any limit, so a missing CRLF also lands here. With at most 8 KiB buffered it is a
  // partial line and more bytes are awaited; past that the line is already too long, and 414 comes
  // before its end arrives.
  if (line_end > kMaxRequestLineBytes) {
    if (line_end == std::string_view::npos && buffer.size() <= kMaxRequestLineBytes) {
      return std::nullopt;
    }
    return bad("the request line is longer than 8 KiB", 414);
  }
  // Field bytes are counted from after the request line, so the request line is not charged to the
  // 32 KiB block.
  const std::size_t fields_start = line_end + kLineEnd.size();
  std::size_t start = fields_start;
  for (std::size_t lines = 0;; ++lines) {
    const std::size_t end = buffer.find(kLineEnd, start);
    // block covers the field bytes through the current, possibly partial, line. An unfinished line
    // that already exceeds the limit is refused without waiting for its CRLF.
    const std::size_t block = (end == std::string_view::npos ? buffer.size() : end) - fields_start;
    if (block > kMaxHeaderBlockBytes || lines > kMaxHeaderLines) {
      return bad("the request's header fields exceed 32 KiB or 100 lines", 431);
    }
    if (end == std::string_view::npos) return std::nullopt;
    // A CRLF right at start is the empty line, and the returned length includes it. For "GET /
    // HTTP/1.1\r\n\r\n", line_end is 14 and fields_start is 16; end equals start at 16, so 18 is
    // returned, the whole head.
    if (end == start) return end + kLineEnd.size();
    start = end + kLineEnd.size();
  }
}

std::expected<RequestHead, HttpError> parse_head(std::string_view head) {
  RequestHead request;
  std::size_t line_end = head.find(kLineEnd);
  if (auto parsed = parse_request_line(head.substr(0, line_end), request); !parsed) {
    return std::unexpected(parsed.error());
  }
  // Each round starts just past the previous CRLF. The loop stops at the first empty line, and a
  // head without one is refused rather than read past its end.
  for (std::size_t start = line_end + kLineEnd.size();; start = line_end + kLineEnd.size()) {
    line_end = head.find(kLineEnd, start);
    if (line_end == std::string_view::npos) return bad("the request head has no end");
    const std::string_view line = head.substr(start, line_end - start);
    if (line.empty()) break;
    // Obsolete line folding is refused outright rather than joined to the previous line.
    if (line.front() == ' ' || line.front() == '\t') {
      return bad("folded header lines are not accepted");
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return bad("a header line has no colon");
    const std::string_view name = line.substr(0, colon);
    // Only blanks around the value are dropped. A space before the colon stays in the name and
    // fails the token test, so "Host : x" is refused.
    const std::string_view value = trimmed(line.substr(colon + 1));
    if (!is_token(name)) return bad("a header field name is not a token");
    if (std::ranges::any_of(value, is_control)) {
      return bad("a header field holds a control character (NUL, CR or LF)");
    }
    // Names are lowered, and repeats are kept in order so that check_framing can count them.
    request.fields.emplace_back(lower(name), std::string(value));
  }
  if (auto checked = check_framing(request); !checked) return std::unexpected(checked.error());
  return request;
}

}  // namespace zt::cli
