// batch/repeats.h: finding the lines of a batch that repeat an earlier line's bet.
//
// A duplicate repeats the bet_id of an earlier line. A replay carries the committed
// bet of an earlier line (the same bet_leaf, or the same session_id and bet_nonce)
// under another bet_id: the commitment does not cover the bet_id, so one honest bet
// verifies under any number of ids. Both are found in bounded memory: keys are kept
// as 64-bit hashes with the line they were first seen on, up to a fixed number of
// keys, so two different keys with one hash would be taken as one (among two
// million keys the chance is about one in ten million).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/key_table.h"
#include "batch/line_check.h"

namespace zt::batch {

// BetKeys: what finding repeats needs of one line whose receipt decoded.
struct BetKeys {
  std::uint64_t line = 0;
  std::uint64_t id_key = 0;       // of the bet_id
  std::uint64_t leaf_key = 0;     // of the bet_leaf; 0 without a commitment
  std::uint64_t session_key = 0;  // of the session_id with the bet_nonce; 0 likewise
};

// bet_keys: the keys of |outcome| (receipt_decoded must be set) on |line|.
BetKeys bet_keys(const LineOutcome& outcome, std::uint64_t line);

struct Repeat {
  std::optional<std::uint64_t> duplicate_of;  // the first line with the same bet_id
  std::optional<std::uint64_t> replay_of;     // the first line with the same committed
                                              // bet, when its bet_id was another
};

class Repeats {
 public:
  static constexpr std::size_t kMaxIds = std::size_t{1} << 21;  // 2,097,152 ids, 64 MiB
  // Two keys a bet (leaf, session and nonce): the same number of bets as ids.
  static constexpr std::size_t kMaxCommitmentKeys = 2 * kMaxIds;
  // Replays are tracked on lines below this number (the line shares a slot with
  // part of the bet_id's key).
  static constexpr std::uint64_t kMaxReplayLine = std::uint64_t{1} << 40;

  // add: what the line of |keys| repeats; lines come in increasing order.
  Repeat add(const BetKeys& keys);
  // prefetch: announces the lookups of a later add(keys).
  void prefetch(const BetKeys& keys) const;

  bool duplicates_complete() const { return ids_.complete(); }
  bool replays_complete() const { return commitments_.complete() && replays_complete_; }

 private:
  std::optional<std::uint64_t> replay_of(std::uint64_t key, const BetKeys& keys);

  KeyTable ids_{kMaxIds};
  KeyTable commitments_{kMaxCommitmentKeys};
  bool replays_complete_ = true;
};

// Packed keys: BetKeys with each line's bet_id, in a byte string that lines can be
// sent in to another process of the same build (the hashes are only comparable
// within one build).
void append_packed_keys(std::string& out, const BetKeys& keys, std::string_view bet_id);

// PackedKeys: reads a byte string of append_packed_keys records one at a time.
class PackedKeys {
 public:
  explicit PackedKeys(std::string_view bytes) : rest_(bytes) {}
  // next: the next record into |keys| and |bet_id| (a view into the bytes); false at
  // the end, or when the bytes are cut or malformed (then malformed() is true).
  bool next(BetKeys& keys, std::string_view& bet_id);
  bool malformed() const { return malformed_; }

 private:
  std::string_view rest_;
  bool malformed_ = false;
};

}  // namespace zt::batch
