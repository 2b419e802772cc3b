// zt-verify/batch/input_stream.cpp: the first bytes decide; gzip input goes through zlib's
// inflate with gzip framing, member after member, as gunzip reads concatenated
// files.
#include "batch/input_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zt::cli {
namespace {

// Compressed input is read from the descriptor 256 KiB at a time into pending_, which inflate then
// consumes from pending_start_.
constexpr std::size_t kCompressedReadBytes = 1u << 18;
constexpr unsigned char kGzipMagic[2] = {0x1f, 0x8b};

}  // namespace

// The destructor does not close fd_; it only releases zlib's state.
InputStream::InputStream(int fd) : fd_(fd) {}

InputStream::~InputStream() {
  // zlib_ready_ is set only after inflateInit2 succeeds, so inflateEnd never runs on an
  // uninitialised stream.
  if (zlib_ready_) inflateEnd(&zlib_);
}

ssize_t InputStream::read(char* out, std::size_t capacity) {
  // The first read sniffs the kind; if that read fails, kind_ stays undecided and the next call
  // tries again, keeping any bytes already in pending_.
  if (kind_ == Kind::undecided && !decide()) return -1;
  return kind_ == Kind::gzip ? read_gzip(out, capacity) : read_plain(out, capacity);
}

std::string InputStream::error_text(int error) const {
  // A gzip failure message wins over errno's text, since fail() sets errno to EBADMSG.
  return !gzip_error_.empty() ? gzip_error_ : std::string(std::strerror(error));
}

bool InputStream::decide() {
  char buffer[2];
  // Short reads are repeated until two bytes arrive or the input ends; input shorter than two
  // bytes is read as plain.
  while (pending_.size() < 2 && !input_ended_) {
    const ssize_t got = ::read(fd_, buffer, 2 - pending_.size());
    if (got < 0) return false;
    if (got == 0) input_ended_ = true;
    pending_.insert(pending_.end(), buffer, buffer + got);
  }
  const bool gzip = pending_.size() == 2 &&
                    static_cast<unsigned char>(pending_[0]) == kGzipMagic[0] &&
                    static_cast<unsigned char>(pending_[1]) == kGzipMagic[1];
  kind_ = gzip ? Kind::gzip : Kind::plain;
  // The sniffed magic bytes stay in pending_ at pending_start_ 0, so inflate sees the whole gzip
  // header.
  if (gzip) {
    // 16 + MAX_WBITS: gzip framing only, with its CRC and length checked.
    if (inflateInit2(&zlib_, 16 + MAX_WBITS) != Z_OK) {
      fail("zlib could not start inflating");
      return false;
    }
    zlib_ready_ = true;
  }
  return true;
}

ssize_t InputStream::read_plain(char* out, std::size_t capacity) {
  if (pending_start_ < pending_.size()) {
    const std::size_t count = std::min(capacity, pending_.size() - pending_start_);
    std::memcpy(out, pending_.data() + pending_start_, count);
    pending_start_ += count;
    return static_cast<ssize_t>(count);
  }
  // If decide() already saw the end, the descriptor is not read again.
  if (input_ended_) return 0;
  return ::read(fd_, out, capacity);
}

ssize_t InputStream::fail(std::string message) {
  gzip_error_ = std::move(message);
  errno = EBADMSG;
  return -1;
}

ssize_t InputStream::read_gzip(char* out, std::size_t capacity) {
  // After one gzip failure, every later read fails with the same message.
  if (!gzip_error_.empty()) return fail(gzip_error_);
  while (true) {
    if (pending_start_ == pending_.size() && !input_ended_) {
      pending_.resize(kCompressedReadBytes);
      const ssize_t got = ::read(fd_, pending_.data(), pending_.size());
      if (got < 0) {
        // Dropping the buffer lets the next call retry the read from a clean state.
        pending_.clear();
        pending_start_ = 0;
        return -1;
      }
      pending_.resize(static_cast<std::size_t>(got));
      pending_start_ = 0;
      input_ended_ = got == 0;
    }
    const std::size_t available = pending_.size() - pending_start_;
    if (available == 0 && input_ended_) {
      // End of input is clean only right after a member's end; otherwise the stream was truncated.
      if (member_ended_) return 0;
      return fail("the gzip data ends too early (the file is cut short)");
    }
    if (member_ended_) {
      // Another member follows, as in files written by `cat a.gz b.gz`.
      inflateReset(&zlib_);
      member_ended_ = false;
    }
    zlib_.next_in = reinterpret_cast<Bytef*>(pending_.data() + pending_start_);
    zlib_.avail_in = static_cast<uInt>(available);
    zlib_.next_out = reinterpret_cast<Bytef*>(out);
    // avail_out is a uInt, so each inflate call is capped at 1 GiB of output.
    zlib_.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity, 1u << 30));
    const int status = inflate(&zlib_, Z_NO_FLUSH);
    pending_start_ = pending_.size() - zlib_.avail_in;
    const std::size_t produced = reinterpret_cast<char*>(zlib_.next_out) - out;
    if (status == Z_STREAM_END) {
      member_ended_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      return fail(std::string("the gzip data is damaged (") +
                  (zlib_.msg != nullptr ? zlib_.msg : "inflate failed") + ")");
    }
    // A call that produced nothing, such as at a member's end, loops rather than return 0, which
    // would read as end of input.
    if (produced > 0) return static_cast<ssize_t>(produced);
  }
}

bool starts_with_gzip_magic(int fd) {
  unsigned char magic[2] = {};
  // pread at offset 0 leaves the descriptor's file offset where it was.
  return pread(fd, magic, 2, 0) == 2 && magic[0] == kGzipMagic[0] && magic[1] == kGzipMagic[1];
}

}  // namespace zt::cli
