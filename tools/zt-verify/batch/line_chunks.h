// zt-verify/batch/line_chunks.h: cutting a byte stream into runs of whole lines with large
// reads. Each byte is searched for a newline once, so the time is linear in the
// input, also for one line of a gigabyte; memory holds one run plus the line that
// is still being read, and a line longer than a bet can be is skipped, not held.
#pragma once

#include <atomic>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "batch/input_stream.h"
#include "common/byte_run.h"
#include "json/document.h"

namespace zt::cli {

class LineChunkReader {
 public:
  static constexpr std::size_t kReadBytes = 1u << 20;   // bytes asked of each read
  static constexpr std::size_t kChunkBytes = 1u << 20;  // a run is cut once it is this long
  // kMaxLineBytes: the longest line kept, the library's document limit, as a line is
  // one JSON document holding the bet's two.
  static constexpr std::size_t kMaxLineBytes = json::kMaxDocumentBytes;

  // |fd| is read until its end or until |stop| becomes true; gzip data is inflated
  // (see InputStream); lines longer than |max_line_bytes| (newline not counted) are
  // skipped.
  LineChunkReader(int fd, const std::atomic<bool>* stop, std::size_t max_line_bytes = kMaxLineBytes)
      : input_(fd), stop_(stop), max_line_bytes_(max_line_bytes) {}

  // next: the next run of whole lines, newlines included (the stream's last line may
  // lack its newline); nothing at the end of the stream or once stopped; the reason
  // when a read fails (strerror's text, or what is wrong with gzip data). A run is
  // handed on once it is kChunkBytes long, or earlier when the input has nothing more
  // for now (a slow producer). The run is built in |reuse|'s block when it has one: a
  // block written again stays mapped and warm, where a new one costs page faults on
  // every run.
  // A line found to be longer than the limit ends the run (which may then hold no
  // bytes) and its bytes are skipped up to its newline; ends_with_long_line() tells.
  [[nodiscard]] std::expected<std::optional<ByteRun>, std::string> next(ByteRun reuse = {});

  // ends_with_long_line: whether the run next() gave last is followed, in the
  // stream, by a line too long to keep.
  bool ends_with_long_line() const { return long_line_; }

  // stopped: whether next() ended because |stop| was set (the rest is unread).
  bool stopped() const { return stopped_; }

 private:
  // skip_long_line: reads up to the newline that ends a line too long to keep; the
  // bytes after it become pending_. False when the stream ended or stopped first.
  [[nodiscard]] std::expected<bool, std::string> skip_long_line();

  InputStream input_;
  const std::atomic<bool>* stop_;
  std::size_t max_line_bytes_;
  ByteRun pending_;  // the start of a line whose newline has not been read yet
  bool at_end_ = false;
  bool stopped_ = false;
  bool long_line_ = false;      // the last run given is followed by a line too long
  bool skipping_line_ = false;  // that line's newline is not read yet
};

}  // namespace zt::cli
