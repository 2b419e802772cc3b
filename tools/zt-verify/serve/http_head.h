// zt-verify/serve/http_head.h: the head of an HTTP/1.1 request (request line and
// header fields), found and parsed strictly: anything a second reader could frame
// differently is refused, so the server and any proxy in front of it agree on
// where every request ends.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zt::cli {

// Limits on a request's head; a longer one is refused before it is buffered.
inline constexpr std::size_t kMaxRequestLineBytes = 8 * 1024;   // else 414
inline constexpr std::size_t kMaxHeaderBlockBytes = 32 * 1024;  // else 431
inline constexpr std::size_t kMaxHeaderLines = 100;             // else 431

// HttpError: a request refused with |status| and a message for the client.
struct HttpError {
  int status;
  std::string message;
};

struct RequestHead {
  std::string method;
  std::string target;  // as sent, e.g. "/api/packages?file=x.tar"
  std::string path;    // the target up to '?'
  std::string query;   // after '?', without it
  std::vector<std::pair<std::string, std::string>> fields;  // names in lower case
  std::optional<std::uint64_t> content_length;
  bool chunked = false;
  bool keep_alive = true;  // HTTP/1.1 without "Connection: close"

  // field: the value of the field |name| (lower case), if sent.
  [[nodiscard]] const std::string* field(std::string_view name) const;
  // has_body: a body follows the head (a length above zero, or chunked).
  [[nodiscard]] bool has_body() const { return chunked || content_length.value_or(0) > 0; }
  // query_value: the decoded value of the query parameter |name|, or "".
  [[nodiscard]] std::string query_value(std::string_view name) const;
};

// find_head_end: the length of the head at the start of |buffer|, through its
// empty line; nullopt while more bytes are needed. Fails with 414 or 431 as soon
// as the bytes already there exceed a limit, so a client cannot make the server
// hold more than the limits.
[[nodiscard]] std::expected<std::optional<std::size_t>, HttpError> find_head_end(
    std::string_view buffer);

// parse_head: the head found by find_head_end. Refuses with 400 a malformed
// request line, a field line without a colon, a folded line, NUL, a bare CR or
// another control character, a repeated or unreadable Content-Length,
// Content-Length together with Transfer-Encoding, a transfer coding other than
// chunked, and a missing or repeated Host; with 505 an HTTP version other than
// 1.0 and 1.1.
[[nodiscard]] std::expected<RequestHead, HttpError> parse_head(std::string_view head);

}  // namespace zt::cli
