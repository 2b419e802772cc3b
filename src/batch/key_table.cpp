// batch/key_table.cpp: linear probing over a power-of-two table, at most half full.
#include "batch/key_table.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstring>
#include <utility>

#include "platform/out_of_memory.h"

namespace zt::batch {

void KeyTable::prefetch(std::uint64_t key) const {
  if (size_ != 0) __builtin_prefetch(&slots_[key & (size_ - 1)]);
}

std::optional<std::uint64_t> KeyTable::first_value_of(std::uint64_t key, std::uint64_t value) {
  // Doubles while the table would pass half full, but stops once it holds 2 * max_keys_ slots;
  // since used_ never passes max_keys_, an empty slot always ends the probe. The first call, with
  // size_ 0, allocates 1024 slots.
  if (2 * (used_ + 1) > size_ && size_ < 2 * max_keys_) grow();
  const std::size_t mask = size_ - 1;
  for (std::size_t i = key & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.key == key) return slot.value;
    if (slot.key == 0) {
      // A new key past max_keys_ is not stored, so later repeats of it go unseen.
      if (used_ >= max_keys_) {
        complete_ = false;
        return std::nullopt;
      }
      slot = Slot{key, value};
      ++used_;
      return std::nullopt;
    }
  }
}

KeyTable::Slots KeyTable::empty_slots(std::size_t count) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t bytes = count * sizeof(Slot);
  // Only tables of 2 MiB or more get huge-page alignment, e.g. 131072 slots of 16 bytes.
  const std::size_t alignment = bytes >= kHugePage ? kHugePage : alignof(Slot);
  void* memory = std::aligned_alloc(alignment, bytes);
  if (memory == nullptr) platform::out_of_memory();
#if defined(MADV_HUGEPAGE)
  if (alignment == kHugePage) madvise(memory, bytes, MADV_HUGEPAGE);  // a hint only
#endif
  std::memset(memory, 0, bytes);  // every slot empty
  return Slots(static_cast<Slot*>(memory));
}

void KeyTable::grow() {
  const std::size_t old_size = std::exchange(size_, size_ == 0 ? 1024 : 2 * size_);
  const Slots old = std::exchange(slots_, empty_slots(size_));
  const std::size_t mask = size_ - 1;
  // Old keys are all distinct, so each goes into the first empty slot of its new probe run without
  // comparing keys.
  for (std::size_t k = 0; k < old_size; ++k) {
    const Slot& slot = old[k];
    if (slot.key == 0) continue;
    std::size_t i = slot.key & mask;
    while (slots_[i].key != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace zt::batch
