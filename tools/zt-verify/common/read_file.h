// zt-verify/common/read_file.h: reading a whole input file (or standard input for "-"),
// never more than a limit: a file, a pipe or a device that holds more is refused
// after limit + 1 bytes, so no input can make the tool hold more than that.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "common/byte_run.h"

namespace zt::cli {

struct ReadFailure {
  enum class Kind { unreadable, too_large };
  Kind kind;
  // unreadable: "cannot read <path>: <reason>", where the reason is the strerror
  // text, or "out of memory" when the bytes did not fit; too_large: empty, the
  // caller says what the limit is for.
  std::string message;
};

// read_file: the file's bytes when it holds at most |max_bytes|. A regular file
// whose size is already larger is refused without reading; any other file is read
// with the limit as its cap, as its size says nothing (pipes, devices, /proc).
[[nodiscard]] std::expected<ByteRun, ReadFailure> read_file(const std::string& path,
                                                            std::size_t max_bytes);

}  // namespace zt::cli
