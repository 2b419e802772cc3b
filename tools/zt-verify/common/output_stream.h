// zt-verify/common/output_stream.h: an ostream over a file descriptor whose every
// write is checked. The first failed write keeps its reason and ends the output,
// so the command can say at the end that its output is incomplete and why. A
// closed pipe (the reader, say a pager or head, quit) ends the process quietly,
// by SIGPIPE, as it ends other command-line tools.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

namespace zt::cli {

// FdWriteBuffer: buffers writes to |fd| and hands them to write(2), retrying
// interrupted and partial writes. After a failed write it keeps the strerror
// text and refuses every later byte, so the stream turns bad. It borrows |fd|
// unless |owned|, in which case finish() closes it. Not for use by several
// threads at once.
class FdWriteBuffer final : public std::streambuf {
 public:
  static constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

  FdWriteBuffer(int fd, bool owned);
  ~FdWriteBuffer() override;
  FdWriteBuffer(const FdWriteBuffer&) = delete;
  FdWriteBuffer& operator=(const FdWriteBuffer&) = delete;

  int fd() const { return fd_; }
  // error: the reason the first failed write gave, e.g. "No space left on device".
  const std::optional<std::string>& error() const { return error_; }
  // finish: writes what is buffered and closes an owned descriptor (a failed
  // close counts as a failed write: a network file system may only report then).
  // True when every byte ever given reached the file. May be called again.
  bool finish();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  bool drain();
  bool write_all(const char* data, std::size_t count);
  void fail(int error_number);

  int fd_;
  bool owned_;
  std::unique_ptr<char[]> buffer_;
  std::optional<std::string> error_;
};

// OutputStream: an ostream writing through its own FdWriteBuffer.
class OutputStream final : public std::ostream {
 public:
  explicit OutputStream(int fd, bool owned = false);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  int fd() const { return buffer_.fd(); }
  // finish, error: as FdWriteBuffer's.
  [[nodiscard]] bool finish() { return buffer_.finish(); }
  const std::optional<std::string>& error() const { return buffer_.error(); }

 private:
  FdWriteBuffer buffer_;
};

// StandardOutput: std::cout redirected through an OutputStream on descriptor 1 for
// as long as it lives, so everything printed there (help and usage text too) is
// checked; the original buffer is restored when it ends.
class StandardOutput {
 public:
  StandardOutput();
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  OutputStream& stream() { return stream_; }

 private:
  OutputStream stream_;
  std::streambuf* original_;
};

// finish_standard_output: |exit_code| once everything written to |out| reached
// standard output; otherwise, after saying on standard error that standard output
// could not be written and why, exit code 1.
int finish_standard_output(OutputStream& out, int exit_code);

}  // namespace zt::cli
