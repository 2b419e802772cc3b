// zt-verify/batch/input_stream.h: the bytes of a batch input as the lines were written:
// a gzip stream, recognised by its first two bytes whatever the file is called, is
// inflated on the way, so line numbers and messages are those of the plain file.
// Works on pipes as well as files: the first bytes are kept, not sought back to.
#pragma once

#include <sys/types.h>
#include <zlib.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zt::cli {

class InputStream {
 public:
  explicit InputStream(int fd);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // read: as read(2): up to |capacity| bytes into |out|, 0 at the end, -1 with errno
  // set (EINTR when a signal came: call again). Damaged or truncated gzip data gives
  // -1 with errno EBADMSG.
  ssize_t read(char* out, std::size_t capacity);

  // error_text: what went wrong for the errno of a failed read(): the gzip fault,
  // e.g. "the gzip data is damaged (invalid block type)", or strerror's text.
  std::string error_text(int error) const;

 private:
  enum class Kind { undecided, plain, gzip };

  ssize_t read_plain(char* out, std::size_t capacity);
  ssize_t read_gzip(char* out, std::size_t capacity);
  // decide: reads until the first two bytes are known; false when a read failed.
  bool decide();
  ssize_t fail(std::string message);

  int fd_;
  Kind kind_ = Kind::undecided;
  std::vector<char> pending_;  // read but not yet handed on (plain) or inflated (gzip)
  std::size_t pending_start_ = 0;
  bool input_ended_ = false;
  z_stream zlib_{};
  bool zlib_ready_ = false;
  bool member_ended_ = false;  // the last gzip member is complete
  std::string gzip_error_;
};

// starts_with_gzip_magic: whether the file |fd| begins with gzip's two magic bytes,
// read in place (pread), so the stream's position is unchanged.
bool starts_with_gzip_magic(int fd);

}  // namespace zt::cli
