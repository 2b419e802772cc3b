// zt-verify/serve/http_body.h: a request's body, taken from the connection's bytes
// as they arrive (by Content-Length or chunked), never past a size limit, and
// gzip-decoded under the same limit.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "serve/http_head.h"

namespace zt::cli {

class BodyDecoder {
 public:
  // |limit| is the largest body accepted; a larger one fails with 413.
  BodyDecoder(const RequestHead& head, std::size_t limit);

  // take: decodes what it can of |bytes| and returns how many it used; the rest
  // belongs to the next request. Fails with 413 past the limit, 400 for a
  // malformed chunk.
  [[nodiscard]] std::expected<std::size_t, HttpError> take(std::string_view bytes);

  [[nodiscard]] bool done() const { return state_ == State::Done; }
  // body: the decoded body (complete once done). A body of known length has its
  // room reserved at the start, so its size is the memory it holds.
  [[nodiscard]] std::string& body() { return body_; }

 private:
  enum class State { Length, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

  std::expected<std::size_t, HttpError> take_line(std::string_view bytes, std::string& line);
  std::expected<void, HttpError> start_chunk(std::string_view line);

  State state_;
  std::size_t limit_;
  std::uint64_t remaining_ = 0;  // bytes of the body (Length) or of the chunk left
  std::string line_;             // a chunk-size or trailer line being read
  std::size_t trailer_bytes_ = 0;
  std::string body_;
};

// inflate_gzip: the decoded |compressed| body; 413 when it decodes to more than
// |limit| bytes (found without decoding past it), 400 when it is not gzip.
[[nodiscard]] std::expected<std::string, HttpError> inflate_gzip(std::string_view compressed,
                                                                 std::size_t limit);

}  // namespace zt::cli
