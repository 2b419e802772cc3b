// merkle/step_table.h: proof steps already hashed in this run (running value and
// sibling -> parent), so that the bets of one tree, whose proofs share their upper
// steps, hash each inner node about once. A remembered step stands in only for a
// hash of exactly the same inputs: both halves and the side are compared in full.
// One table belongs to one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "crypto/sha256.h"
#include "records/records.h"

namespace zt::merkle {

class StepTable {
 public:
  // The slots, 128 bytes each, are allocated when a second walk starts, so a run
  // of one bet pays nothing for them. The table starts with 2^11 slots (256 KiB) and
  // doubles, its steps forgotten, each time it has remembered four times as many
  // steps as it has slots, up to 2^17 slots (16 MiB) whatever the input: a short run
  // writes (and takes from the system) a few pages, not the whole table.
  static constexpr unsigned kFirstSlotBits = 11;
  static constexpr unsigned kMaxSlotBits = 17;

  StepTable();
  ~StepTable();
  StepTable(const StepTable&) = delete;
  StepTable& operator=(const StepTable&) = delete;

  // start_walk: whether the walk about to start may use the table; false for the
  // first walk, whose steps could only serve later ones at the cost of the slots,
  // and when the slots cannot be allocated (every step is then hashed).
  bool start_walk();
  // prefetch: starts loading the slot of |sibling|'s step, so that find, a few steps
  // later, does not wait on memory.
  void prefetch(const records::MerkleProofNode& sibling) const;
  // find: the parent of |running| and |sibling| if this step was remembered, else null.
  const crypto::Digest* find(std::span<const std::uint8_t, crypto::kSha256Bytes> running,
                             const records::MerkleProofNode& sibling) const;
  // remember: keeps the step, in place of whatever its slot held.
  void remember(std::span<const std::uint8_t, crypto::kSha256Bytes> running,
                const records::MerkleProofNode& sibling, const crypto::Digest& parent);

 private:
  struct Slot;
  // The slot is chosen from the sibling alone, which the proof gives before the walk
  // reaches it, so slots can be loaded ahead. The sibling's bytes come from the
  // input; a key drawn for each table keeps them from choosing the slot.
  std::size_t slot_of(const records::MerkleProofNode& sibling) const;

  // grow: a table twice the size in place of this one, when memory allows.
  void grow();

  std::array<std::uint64_t, 5> key_{};
  Slot* slots_ = nullptr;
  unsigned slot_bits_ = kFirstSlotBits;
  std::size_t remembered_ = 0;  // steps remembered since the slots were allocated
  bool walked_ = false;
};

// make_step_table: a table for one run, or null when the environment variable
// ZT_MERKLE_STEP_TABLE is "off" (every step is then hashed, as for a single bet).
std::unique_ptr<StepTable> make_step_table();

}  // namespace zt::merkle
