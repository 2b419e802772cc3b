// zt-verify/serve/http_body.cpp: reading a body by length or in chunks, and gzip.
#include "serve/http_body.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "gdp/loader/gzip_inflater.h"

namespace zt::cli {
namespace {

// The longest chunk-size line, and all trailer lines together.
constexpr std::size_t kMaxChunkLineBytes = 1024;
// The cap covers all trailer lines together, each counted with its CRLF.
constexpr std::size_t kMaxTrailerBytes = 8 * 1024;

// Every failure is 400 unless the caller passes another status.
std::unexpected<HttpError> bad(std::string message, int status = 400) {
  return std::unexpected(HttpError{status, std::move(message)});
}

std::unexpected<HttpError> too_large(std::size_t limit) {
  // The limit is shown in whole MiB rounded down, e.g. 10485760 gives "10 MiB" and any limit under
  // 1 MiB shows "0 MiB".
  return bad("the request body is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB",
             413);
}

}  // namespace

// A chunked body starts by reading a size line; otherwise the body is Content-Length bytes, or 0
// when that header is absent.
BodyDecoder::BodyDecoder(const RequestHead& head, std::size_t limit)
    : state_(head.chunked ? State::ChunkSize : State::Length),
      limit_(limit),
      remaining_(head.chunked ? 0 : head.content_length.value_or(0)) {
  if (state_ == State::Length) {
    if (remaining_ > limit_) {
      state_ = State::Done;  // never read: the server answers 413 from the head
    } else {
      // Reserving the full length up front means a body of known length never reallocates; a zero
      // length is done before any byte arrives.
      body_.reserve(remaining_);
      if (remaining_ == 0) state_ = State::Done;
    }
  }
}

std::expected<std::size_t, HttpError> BodyDecoder::take_line(std::string_view bytes,
                                                             std::string& line) {
  // Takes bytes up to and including the first LF, or all of them when there is none, appending to
  // a line that may span several calls; the cap applies to the accumulated line, e.g. 1000 bytes
  // held plus 30 more fails.
  const std::size_t end = bytes.find('\n');
  const std::size_t used = end == std::string_view::npos ? bytes.size() : end + 1;
  if (line.size() + used > kMaxChunkLineBytes) return bad("a chunk line is too long");
  line.append(bytes.substr(0, used));
  return used;
}

std::expected<void, HttpError> BodyDecoder::start_chunk(std::string_view line) {
  // Chunk extensions after ';' are ignored.
  const std::string_view size = line.substr(0, line.find(';'));
  // At most 15 hex digits keeps the value under 2^60, so the loop below cannot overflow uint64.
  if (size.empty() || size.size() > 15) return bad("a chunk size is not a hexadecimal number");
  std::uint64_t value = 0;
  for (char c : size) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return bad("a chunk size is not a hexadecimal number");
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  // Comparing against the room left avoids overflow in body size plus chunk size, e.g. limit 100,
  // body 90, chunk 0x20 (32) gives 413.
  if (value > limit_ - body_.size()) return too_large(limit_);
  remaining_ = value;
  // A zero-size chunk is the last one and is followed by the trailer.
  state_ = value == 0 ? State::Trailer : State::ChunkData;
  return {};
}

std::expected<std::size_t, HttpError> BodyDecoder::take(std::string_view bytes) {
  std::size_t used = 0;
  // Bytes after Done are left unused, so the count returned tells the caller where the next
  // request starts.
  while (used < bytes.size() && state_ != State::Done) {
    const std::string_view rest = bytes.substr(used);
    if (state_ == State::Length || state_ == State::ChunkData) {
      // Copies whichever is smaller, what the body or chunk still needs or what has arrived.
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, rest.size()));
      body_.append(rest.substr(0, count));
      used += count;
      remaining_ -= count;
      // Chunk data must be followed by its own CRLF, checked in ChunkEnd.
      if (remaining_ == 0) state_ = state_ == State::Length ? State::Done : State::ChunkEnd;
      continue;
    }
    auto taken = take_line(rest, line_);
    if (!taken) return std::unexpected(taken.error());
    used += *taken;
    // An unfinished line waits for more bytes; since take_line used everything, the loop ends
    // here.
    if (!line_.ends_with('\n')) continue;
    // A line ending in a bare LF is refused.
    if (!line_.ends_with("\r\n")) return bad("a chunk line does not end with CRLF");
    const std::string_view line = std::string_view(line_).substr(0, line_.size() - 2);
    if (line.find('\r') != std::string_view::npos) return bad("a chunk line holds a bare CR");
    if (state_ == State::ChunkSize) {
      if (auto started = start_chunk(line); !started) return std::unexpected(started.error());
    } else if (state_ == State::ChunkEnd) {
      // After a chunk's data only an empty line is accepted, so extra data beyond the declared
      // size shows up here.
      if (!line.empty()) return bad("a chunk is longer than its size");
      state_ = State::ChunkSize;
    } else {  // Trailer: lines up to an empty one, read and dropped
      // The raw line, CRLF included, counts toward the trailer cap.
      trailer_bytes_ += line_.size();
      if (trailer_bytes_ > kMaxTrailerBytes) return bad("the chunked trailer is too long");
      if (line.empty()) state_ = State::Done;
    }
    line_.clear();
  }
  return used;
}

std::expected<std::string, HttpError> inflate_gzip(std::string_view compressed, std::size_t limit) {
  gdp::loader::GzipInflater inflater(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(compressed.data()), compressed.size()));
  std::string out;
  for (;;) {
    auto chunk = inflater.next_chunk();
    // Any inflater error becomes a 400 that carries the inflater's message.
    if (!chunk) return bad("the request body is not valid gzip: " + chunk.error());
    // An empty chunk ends decoding and returns everything inflated so far.
    if (chunk->empty()) return out;
    // Checked before appending, with a subtraction that cannot overflow, so the output never grows
    // past |limit|.
    if (chunk->size() > limit - out.size()) return too_large(limit);
    out.append(reinterpret_cast<const char*>(chunk->data()), chunk->size());
  }
}

}  // namespace zt::cli
