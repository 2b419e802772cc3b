// zt-verify/common/read_file.cpp: read(2) into a ByteRun up to the limit; pipes and process
// substitutions work as well as regular files.
#include "common/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace zt::cli {
namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;

std::unexpected<ReadFailure> cannot_read(const std::string& path, const std::string& reason) {
  return std::unexpected(
      ReadFailure{ReadFailure::Kind::unreadable, "cannot read " + path + ": " + reason});
}

std::unexpected<ReadFailure> too_large() {
  return std::unexpected(ReadFailure{ReadFailure::Kind::too_large, {}});
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd != STDIN_FILENO) ::close(fd);
  }
};

// read_capped: every byte of |fd| up to |max_bytes| + 1; more than |max_bytes| is
// too large. |size_hint| (a regular file's size) sizes the first read, so such a
// file takes one block of its own size.
std::expected<ByteRun, ReadFailure> read_capped(int fd, const std::string& path,
                                                std::size_t max_bytes, std::size_t size_hint) {
  const std::size_t cap = max_bytes + 1;
  ByteRun bytes;
  std::size_t want = std::min(cap, std::max(kReadBytes, size_hint + 1));
  while (bytes.size() < cap) {
    const ssize_t got = ::read(fd, bytes.spare(want), want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return cannot_read(path, std::strerror(errno));
    }
    if (got == 0) return bytes;
    bytes.commit(static_cast<std::size_t>(got));
    want = std::min(kReadBytes, cap - bytes.size());
  }
  return too_large();
}

}  // namespace

std::expected<ByteRun, ReadFailure> read_file(const std::string& path, std::size_t max_bytes) {
  int fd = STDIN_FILENO;
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot_read(path, std::strerror(errno));
  }
  const FdCloser closer{fd};
  struct stat info {};
  std::size_t size_hint = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_bytes) return too_large();
    size_hint = static_cast<std::size_t>(size);
  }
  try {
    return read_capped(fd, path, max_bytes, size_hint);
  } catch (const std::bad_alloc&) {
    return cannot_read(path, "out of memory");
  }
}

}  // namespace zt::cli
