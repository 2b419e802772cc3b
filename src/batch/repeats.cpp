// batch/repeats.cpp: the keys of a line and the tables that find repeats. A
// commitment key's slot holds the line it was first seen on and the low bits of
// that line's bet_id key, so a replay is told apart from a duplicate without a
// second lookup.
#include "batch/repeats.h"

#include <cstring>
#include <functional>

namespace zt::batch {
namespace {

constexpr int kIdTagBits = 24;
constexpr std::uint64_t kIdTagMask = (std::uint64_t{1} << kIdTagBits) - 1;

// mix: a 64-bit finaliser, so keys of different kinds built from one hash differ.
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

std::uint64_t nonzero(std::uint64_t key) { return key == 0 ? 1 : key; }

std::uint64_t hash_of(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace

BetKeys bet_keys(const LineOutcome& outcome, std::uint64_t line) {
  BetKeys keys;
  keys.line = line;
  keys.id_key = nonzero(hash_of(outcome.bet_id));
  if (outcome.has_commitment) {
    const std::string_view leaf(reinterpret_cast<const char*>(outcome.bet_leaf.data()),
                                outcome.bet_leaf.size());
    keys.leaf_key = nonzero(mix(hash_of(leaf) ^ 0x6c656166));
    keys.session_key = nonzero(mix(hash_of(outcome.session_id) + mix(outcome.bet_nonce + 1)));
  }
  return keys;
}

void Repeats::prefetch(const BetKeys& keys) const {
  ids_.prefetch(keys.id_key);
  if (keys.leaf_key != 0) {
    commitments_.prefetch(keys.leaf_key);
    commitments_.prefetch(keys.session_key);
  }
}

std::optional<std::uint64_t> Repeats::replay_of(std::uint64_t key, const BetKeys& keys) {
  const std::uint64_t tag = keys.id_key & kIdTagMask;
  const auto first = commitments_.first_value_of(key, (keys.line << kIdTagBits) | tag);
  if (!first || (*first & kIdTagMask) == tag) return std::nullopt;
  return *first >> kIdTagBits;
}

Repeat Repeats::add(const BetKeys& keys) {
  Repeat repeat;
  repeat.duplicate_of = ids_.first_value_of(keys.id_key, keys.line);
  if (keys.leaf_key == 0) return repeat;
  if (keys.line >= kMaxReplayLine) {
    replays_complete_ = false;
    return repeat;
  }
  const auto by_leaf = replay_of(keys.leaf_key, keys);
  const auto by_session = replay_of(keys.session_key, keys);
  repeat.replay_of = by_leaf ? by_leaf : by_session;
  return repeat;
}

namespace {

constexpr std::size_t kRecordHead = 4 * sizeof(std::uint64_t) + sizeof(std::uint32_t);

}  // namespace

void append_packed_keys(std::string& out, const BetKeys& keys, std::string_view bet_id) {
  const std::uint64_t words[4] = {keys.line, keys.id_key, keys.leaf_key, keys.session_key};
  const auto size = static_cast<std::uint32_t>(bet_id.size());
  out.append(reinterpret_cast<const char*>(words), sizeof(words));
  out.append(reinterpret_cast<const char*>(&size), sizeof(size));
  out.append(bet_id.substr(0, size));
}

bool PackedKeys::next(BetKeys& keys, std::string_view& bet_id) {
  if (rest_.empty()) return false;
  if (rest_.size() < kRecordHead) {
    malformed_ = true;
    return false;
  }
  std::uint64_t words[4];
  std::uint32_t size = 0;
  std::memcpy(words, rest_.data(), sizeof(words));
  std::memcpy(&size, rest_.data() + sizeof(words), sizeof(size));
  if (rest_.size() - kRecordHead < size) {
    malformed_ = true;
    return false;
  }
  keys = BetKeys{words[0], words[1], words[2], words[3]};
  bet_id = rest_.substr(kRecordHead, size);
  rest_.remove_prefix(kRecordHead + size);
  return true;
}

}  // namespace zt::batch
