// merkle/step_table.cpp: a direct-mapped table of proof steps, keyed per table.
#include "merkle/step_table.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

namespace zt::merkle {

namespace {

// Which side the sibling stands on, 1 or 2; a slot never written holds 0.
std::uint8_t side_of(const records::MerkleProofNode& sibling) {
  return sibling.position == records::ProofPosition::right ? 1 : 2;
}

std::uint64_t word_at(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

struct alignas(64) StepTable::Slot {
  std::array<std::uint8_t, crypto::kSha256Bytes> sibling;
  std::array<std::uint8_t, crypto::kSha256Bytes> running;
  crypto::Digest parent;
  std::uint8_t side;
};
StepTable::StepTable() { static_assert(sizeof(Slot) == 128, "two cache lines a slot"); }

StepTable::~StepTable() { std::free(slots_); }

bool StepTable::start_walk() {
  if (slots_ != nullptr) return true;
  if (!walked_) {
    walked_ = true;
    return false;
  }
  std::random_device device;
  for (std::uint64_t& word : key_) word = (std::uint64_t{device()} << 32) | device();
  key_[4] |= 1;  // the last multiplier is odd
  // calloc's zeroed pages come from the system untouched: a short run pays only for
  // the slots it writes.
  slots_ = static_cast<Slot*>(std::calloc(std::size_t{1} << slot_bits_, sizeof(Slot)));
  // Without its memory the walk hashes every step, as without a table.
  return slots_ != nullptr;
}

std::size_t StepTable::slot_of(const records::MerkleProofNode& sibling) const {
  // Two keyed products over the sibling's four words, then a keyed odd multiplier
  // whose top bits pick the slot.
  const std::uint8_t* bytes = sibling.hash.data();
  const std::uint64_t mixed = (word_at(bytes) + key_[0]) * (word_at(bytes + 8) + key_[1]) +
                              (word_at(bytes + 16) + key_[2]) * (word_at(bytes + 24) + key_[3]) +
                              side_of(sibling);
  return static_cast<std::size_t>(((mixed ^ (mixed >> 29)) * key_[4]) >> (64 - slot_bits_));
}

void StepTable::prefetch(const records::MerkleProofNode& sibling) const {
  const Slot* slot = &slots_[slot_of(sibling)];
  __builtin_prefetch(slot);
  __builtin_prefetch(reinterpret_cast<const char*>(slot) + 64);
}

const crypto::Digest* StepTable::find(std::span<const std::uint8_t, crypto::kSha256Bytes> running,
                                      const records::MerkleProofNode& sibling) const {
  const Slot& slot = slots_[slot_of(sibling)];
  if (slot.side != side_of(sibling)) return nullptr;
  if (std::memcmp(slot.sibling.data(), sibling.hash.data(), crypto::kSha256Bytes) != 0)
    return nullptr;
  if (std::memcmp(slot.running.data(), running.data(), crypto::kSha256Bytes) != 0) return nullptr;
  return &slot.parent;
}

void StepTable::grow() {
  // A bigger table spreads the steps over other slots, so it starts empty; zeroed
  // pages from calloc cost nothing until they are written.
  Slot* bigger = static_cast<Slot*>(std::calloc(std::size_t{2} << slot_bits_, sizeof(Slot)));
  remembered_ = 0;
  if (bigger == nullptr) return;  // the table stays as it is
  std::free(slots_);
  slots_ = bigger;
  ++slot_bits_;
}

void StepTable::remember(std::span<const std::uint8_t, crypto::kSha256Bytes> running,
                         const records::MerkleProofNode& sibling, const crypto::Digest& parent) {
  if (slot_bits_ < kMaxSlotBits && ++remembered_ > (std::size_t{4} << slot_bits_)) grow();
  Slot& slot = slots_[slot_of(sibling)];
  std::memcpy(slot.sibling.data(), sibling.hash.data(), crypto::kSha256Bytes);
  std::memcpy(slot.running.data(), running.data(), crypto::kSha256Bytes);
  slot.parent = parent;
  slot.side = side_of(sibling);
}

std::unique_ptr<StepTable> make_step_table() {
  const char* setting = std::getenv("ZT_MERKLE_STEP_TABLE");
  if (setting != nullptr && std::string_view(setting) == "off") return nullptr;
  return std::make_unique<StepTable>();
}

}  // namespace zt::merkle
