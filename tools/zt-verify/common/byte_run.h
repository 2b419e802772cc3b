// zt-verify/common/byte_run.h: a block of bytes that grows cheaply, for inputs of any
// size: a run of batch lines, or a whole file.
#pragma once

#include <cstddef>
#include <string_view>

namespace zt::cli {

// ByteRun: bytes in one malloc'd block that grows with realloc, which moves large
// blocks by remapping pages rather than copying them, so a line of a gigabyte
// needs about a gigabyte, not three.
class ByteRun {
 public:
  ByteRun() = default;
  ~ByteRun();
  ByteRun(ByteRun&& other) noexcept;
  ByteRun& operator=(ByteRun&& other) noexcept;
  ByteRun(const ByteRun&) = delete;
  ByteRun& operator=(const ByteRun&) = delete;

  std::string_view view() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // spare: room for |count| more bytes after the current ones (growing by half at
  // least); commit() then adds the ones written.
  char* spare(std::size_t count);
  void commit(std::size_t count) { size_ += count; }
  // clear: no bytes, the block kept for reuse.
  void clear() { size_ = 0; }
  // truncate: only the first |size| bytes kept, |size| at most size().
  void truncate(std::size_t size) { size_ = size; }
  std::size_t capacity() const { return capacity_; }
  // move_tail: the bytes from |from| on, appended to |to|; this run keeps the bytes
  // before |from|.
  void move_tail(std::size_t from, ByteRun& to);

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace zt::cli
