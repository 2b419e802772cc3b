// batch/key_table.h: remembering 64-bit keys with a value each (the line a key was
// first seen on), in bounded memory: an open addressing table that stops growing
// at a fixed number of keys. Finding repeated bet_ids and replayed bets uses it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

namespace zt::batch {

class KeyTable {
 public:
  // |max_keys|: the most keys remembered; later new keys are counted as missed.
  explicit KeyTable(std::size_t max_keys) : max_keys_(max_keys) {}

  // first_value_of: the value stored for |key| when it was seen before (|key| is never 0);
  // otherwise stores |value| for it (unless the table is full) and returns nothing.
  std::optional<std::uint64_t> first_value_of(std::uint64_t key, std::uint64_t value);

  // prefetch: starts loading the slot where |key| is looked for. The table is far
  // larger than the caches, so a lookup announced a few keys ahead does not wait.
  void prefetch(std::uint64_t key) const;

  // complete: false once a key could not be remembered because the table was full.
  bool complete() const { return complete_; }

 private:
  struct Slot {
    std::uint64_t key = 0;  // 0: empty
    std::uint64_t value = 0;
  };
  struct Free {
    void operator()(Slot* slots) const { std::free(slots); }
  };
  using Slots = std::unique_ptr<Slot[], Free>;
  // empty_slots: |count| empty slots; a large table asks for huge pages, as every
  // lookup lands on a random page of it.
  static Slots empty_slots(std::size_t count);
  void grow();

  std::size_t max_keys_;
  Slots slots_;
  std::size_t size_ = 0;  // slots
  std::size_t used_ = 0;
  bool complete_ = true;
};

}  // namespace zt::batch
