// zt-verify/common/output_stream.cpp: write(2) behind a 64 KiB buffer; EPIPE ends the
// process by SIGPIPE even when the parent had that signal ignored, so a reader that
// quit never gets an error message in its place.
#include "common/output_stream.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/exit_code.h"

namespace zt::cli {
namespace {

[[noreturn]] void end_by_sigpipe() {
  signal(SIGPIPE, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);  // the status a shell shows for it, should the signal not end us
}

}  // namespace

FdWriteBuffer::FdWriteBuffer(int fd, bool owned)
    : fd_(fd), owned_(owned), buffer_(new char[kBufferBytes]) {
  setp(buffer_.get(), buffer_.get() + kBufferBytes);
}

FdWriteBuffer::~FdWriteBuffer() { (void)finish(); }

bool FdWriteBuffer::finish() {
  drain();
  if (owned_ && fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
  }
  return !error_;
}

FdWriteBuffer::int_type FdWriteBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FdWriteBuffer::xsputn(const char* data, std::streamsize count) {
  const auto bytes = static_cast<std::size_t>(count);
  if (bytes == 0) return 0;
  if (bytes > static_cast<std::size_t>(epptr() - pptr())) {
    if (!drain()) return 0;
    if (bytes >= kBufferBytes) return write_all(data, bytes) ? count : 0;
  }
  std::memcpy(pptr(), data, bytes);
  pbump(static_cast<int>(bytes));
  return count;
}

int FdWriteBuffer::sync() { return drain() ? 0 : -1; }

bool FdWriteBuffer::drain() {
  if (error_) return false;
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.get(), buffer_.get() + kBufferBytes);
  return pending == 0 || write_all(buffer_.get(), pending);
}

bool FdWriteBuffer::write_all(const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t wrote = ::write(fd_, data, count);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) end_by_sigpipe();
      fail(errno);
      return false;
    }
    data += wrote;
    count -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// fail: keeps the first reason; from now on every byte goes to overflow, which
// refuses it.
void FdWriteBuffer::fail(int error_number) {
  if (!error_) error_ = std::strerror(error_number);
  setp(nullptr, nullptr);
}

OutputStream::OutputStream(int fd, bool owned) : std::ostream(nullptr), buffer_(fd, owned) {
  rdbuf(&buffer_);
}

StandardOutput::StandardOutput()
    : stream_(STDOUT_FILENO), original_(std::cout.rdbuf(stream_.rdbuf())) {}

StandardOutput::~StandardOutput() { std::cout.rdbuf(original_); }

int finish_standard_output(OutputStream& out, int exit_code) {
  if (out.finish()) return exit_code;
  std::cerr << "zt-verify: cannot write standard output: " << *out.error() << "\n";
  return kExitBadInput;
}

}  // namespace zt::cli
