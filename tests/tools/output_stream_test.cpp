// output_stream_test.cpp: the checked output stream keeps every byte in order across
// its buffer's edges, and a failed write keeps its reason and refuses what follows.
#include "common/output_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zt::cli {
namespace {

constexpr std::size_t kBuffer = FdWriteBuffer::kBufferBytes;

// Deterministic bytes in 0..250, seeded per chunk so that neighbouring chunks differ and a
// reordering would show: seed 1 gives 1, 32, 63, ...
std::string bytes_of(std::size_t count, std::size_t seed) {
  std::string out(count, '\0');
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<char>((seed + i * 31) % 251);
  return out;
}

TEST(OutputStream, KeepsEveryByteInOrderAcrossTheBufferEdges) {
  struct Case {
    const char* name;
    std::vector<std::size_t> writes;  // sizes; 1 goes through put()
  };
  const Case cases[] = {
      {"fills the buffer exactly, then one more", {kBuffer - 1, 1, 1}},
      {"a write the size of the free space", {10, kBuffer - 10, 5}},
      {"a write larger than the buffer after buffered bytes", {3, 2 * kBuffer + 1, 2}},
      {"a write of exactly the buffer's size into an empty one", {kBuffer, 1}},
      {"nothing at all", {}},
  };
  for (const Case& c : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string expected;
    {
      // The stream gets a duplicate of the temporary file's descriptor, so the FILE keeps its own
      // descriptor for the pread and fclose below.
      OutputStream out(dup(fileno(file)), true);
      for (std::size_t i = 0; i < c.writes.size(); ++i) {
        const std::string chunk = bytes_of(c.writes[i], i);
        // One-byte chunks go through put() to cover the single-character path alongside write().
        if (chunk.size() == 1) {
          out.put(chunk[0]);
        } else {
          out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        expected += chunk;
      }
      // finish() pushes out whatever is still buffered; the inner scope ends the stream before the
      // file is read.
      EXPECT_TRUE(out.finish()) << c.name;
      EXPECT_FALSE(out.error().has_value()) << c.name;
    }
    // One byte more than expected is asked for, so any extra written bytes would make got longer
    // and fail the comparison.
    std::string got(expected.size() + 1, '\0');
    // pread at offset 0 reads from the start, wherever the writes left the file offset.
    const ssize_t read = pread(fileno(file), got.data(), got.size(), 0);
    got.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
    EXPECT_TRUE(got == expected) << c.name << ": " << got.size() << " of " << expected.size();
    std::fclose(file);
  }
}

TEST(OutputStream, AFailedWriteKeepsTheFirstReasonAndRefusesTheRest) {
  // Every write to /dev/full fails with ENOSPC.
  OutputStream full(open("/dev/full", O_WRONLY | O_CLOEXEC), true);
  full << bytes_of(kBuffer + 1, 0);  // more than the buffer: written at once, and fails
  EXPECT_TRUE(full.bad());
  EXPECT_EQ(full.error(), "No space left on device");
  // A second report does not replace the first reason.
  EXPECT_FALSE(full.finish());
  EXPECT_EQ(full.error(), "No space left on device");

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  // With both ends closed, fds[1] no longer names an open descriptor; the failure only shows once
  // finish() flushes the buffer.
  close(fds[1]);
  OutputStream closed(fds[1]);  // not a descriptor any more
  closed << "a line\n";
  EXPECT_TRUE(closed.good());  // still buffered
  EXPECT_FALSE(closed.finish());
  EXPECT_EQ(closed.error(), "Bad file descriptor");
  // Once a write has failed, later output sets badbit instead of being buffered.
  closed << "more\n";
  EXPECT_TRUE(closed.bad());
}

}  // namespace
}  // namespace zt::cli
