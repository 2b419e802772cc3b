// zt-verify/batch/line_chunks.cpp: read(2) in large blocks into one growing buffer; the
// position of the last newline is updated from each block's own bytes only.
#include "batch/line_chunks.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace zt::cli {

std::expected<bool, std::string> LineChunkReader::skip_long_line() {
  while (true) {
    if (stop_ != nullptr && stop_->load()) {
      stopped_ = true;
      return false;
    }
    pending_.clear();
    const ssize_t got = input_.read(pending_.spare(kReadBytes), kReadBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(input_.error_text(errno));
    }
    if (got == 0) {
      at_end_ = true;
      return false;
    }
    pending_.commit(static_cast<std::size_t>(got));
    const char* start = pending_.view().data();
    if (const void* found = std::memchr(start, '\n', pending_.size())) {
      ByteRun rest;
      pending_.move_tail(static_cast<const char*>(found) - start + 1, rest);
      pending_ = std::move(rest);
      skipping_line_ = false;
      return true;
    }
  }
}

std::expected<std::optional<ByteRun>, std::string> LineChunkReader::next(ByteRun reuse) {
  long_line_ = false;
  if (skipping_line_) {
    auto skipped = skip_long_line();
    if (!skipped) return std::unexpected(std::move(skipped.error()));
    if (!*skipped) return std::nullopt;
  }
  // The run starts with the pending partial line, copied to the front of |reuse|;
  // a pending part larger than that block becomes the run itself instead.
  ByteRun run = std::move(reuse);
  run.clear();
  if (run.capacity() < pending_.size()) {
    std::swap(run, pending_);
  } else {
    pending_.move_tail(0, run);
  }
  // One past the last newline in |run|, 0 when it has none yet.
  std::size_t line_end = 0;
  bool drained = false;  // the last read returned less than asked: no more input waits
  if (!run.empty()) {
    if (const void* found = memrchr(run.view().data(), '\n', run.size())) {
      line_end = static_cast<const char*>(found) - run.view().data() + 1;
    }
  }
  while (true) {
    if (stop_ != nullptr && stop_->load()) {
      stopped_ = true;
      return std::nullopt;
    }
    if (at_end_) {
      if (run.empty()) return std::nullopt;
      return std::optional<ByteRun>(std::move(run));
    }
    if (line_end > 0 && (run.size() >= kChunkBytes || drained)) break;

    const std::size_t kept = run.size();
    const ssize_t got = input_.read(run.spare(kReadBytes), kReadBytes);
    if (got < 0) {
      if (errno == EINTR) continue;  // a signal: the loop checks whether to stop
      return std::unexpected(input_.error_text(errno));
    }
    run.commit(static_cast<std::size_t>(got));
    drained = static_cast<std::size_t>(got) < kReadBytes;
    if (got == 0) {
      at_end_ = true;
      continue;
    }
    const char* start = run.view().data();
    if (const void* found = memrchr(start + kept, '\n', static_cast<std::size_t>(got))) {
      line_end = static_cast<const char*>(found) - start + 1;
    }
    if (run.size() - line_end > max_line_bytes_) {
      // The line being read is already too long: the run ends before it, and its
      // bytes are dropped rather than held.
      run.truncate(line_end);
      long_line_ = true;
      skipping_line_ = true;
      return std::optional<ByteRun>(std::move(run));
    }
  }
  // The run keeps its whole lines; the partial line after them starts the next one.
  pending_.clear();
  run.move_tail(line_end, pending_);
  return std::optional<ByteRun>(std::move(run));
}

}  // namespace zt::cli
