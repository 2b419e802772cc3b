// zt-verify/common/byte_run.cpp: malloc, realloc and free, and moving a tail.
#include "common/byte_run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace zt::cli {

ByteRun::~ByteRun() { std::free(data_); }

// The moved-from run is left with no block and no size, so its destructor frees nothing.
ByteRun::ByteRun(ByteRun&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteRun& ByteRun::operator=(ByteRun&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

// Growth takes the larger of exactly what is needed and 1.5 times the capacity: capacity 100, size
// 90, count 20 gives max(110, 150) = 150. If realloc fails, the old block stays and bad_alloc is
// thrown.
char* ByteRun::spare(std::size_t count) {
  if (capacity_ - size_ < count) {
    const std::size_t capacity = std::max(size_ + count, capacity_ + capacity_ / 2);
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
  }
  return data_ + size_;
}

// The tail is copied into the spare room of |to| and committed there before this run's size is cut
// to |from|.
void ByteRun::move_tail(std::size_t from, ByteRun& to) {
  if (size_ > from) {
    std::memcpy(to.spare(size_ - from), data_ + from, size_ - from);
    to.commit(size_ - from);
  }
  size_ = from;
}

}  // namespace zt::cli
