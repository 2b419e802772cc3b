// tests/unit/batch/repeats_test.cpp: duplicates and replays over a sequence of lines,
// and packed keys surviving the trip to another process (or not, when cut).
#include "batch/repeats.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zt::batch {
namespace {

using Line = std::optional<std::uint64_t>;

// A receipt's keys: bet_id, and leaf/session/nonce when it held a commitment.
LineOutcome bet(std::string bet_id, int leaf, std::string session = "s", std::uint64_t nonce = 0) {
  LineOutcome outcome;
  outcome.receipt_decoded = true;
  outcome.bet_id = std::move(bet_id);
  if (leaf >= 0) {
    outcome.has_commitment = true;
    outcome.bet_leaf = records::Bytes(32, static_cast<std::uint8_t>(leaf));
    outcome.session_id = std::move(session);
    outcome.bet_nonce = nonce;
  }
  return outcome;
}

struct Expected {
  Line duplicate_of;
  Line replay_of;
};

TEST(Repeats, TellDuplicateIdsFromReplayedBets) {
  const std::vector<std::pair<LineOutcome, Expected>> lines = {
      {bet("a", 1, "s", 1), {}},       // 1
      {bet("b", 1, "s", 1), {{}, 1}},  // 2: bet of 1 under another id
      {bet("c", 1, "s", 1), {{}, 1}},  // 3: the same bet a third time
      {bet("a", 1, "s", 1), {1, {}}},  // 4: same id, same bet: a duplicate only
      {bet("d", 2, "s", 1), {{}, 1}},  // 5: another leaf, but session and nonce of 1
      {bet("e", 3, "s", 2), {}},       // 6: a bet of its own
      {bet("e", 4, "t", 9), {6, {}}},  // 7: a repeated id on another bet
      {bet("f", -1), {}},              // 8: no commitment: ids only
      {bet("f", -1), {8, {}}},         // 9
      {bet("g", 3, "s", 2), {{}, 6}},  // 10: replays 6 (first with that leaf)
  };
  Repeats repeats;
  std::uint64_t number = 0;
  for (const auto& [outcome, expected] : lines) {
    const Repeat got = repeats.add(bet_keys(outcome, ++number));
    EXPECT_EQ(got.duplicate_of, expected.duplicate_of) << "line " << number;
    EXPECT_EQ(got.replay_of, expected.replay_of) << "line " << number;
  }
  EXPECT_TRUE(repeats.duplicates_complete());
  EXPECT_TRUE(repeats.replays_complete());
}

TEST(Repeats, ManyDistinctBetsRepeatNothing) {
  Repeats repeats;
  for (std::uint64_t line = 1; line <= 5000; ++line) {
    LineOutcome outcome = bet("bet-" + std::to_string(line), 0, "s", line);
    outcome.bet_leaf[0] = static_cast<std::uint8_t>(line);
    outcome.bet_leaf[1] = static_cast<std::uint8_t>(line >> 8);
    const Repeat got = repeats.add(bet_keys(outcome, line));
    ASSERT_FALSE(got.duplicate_of || got.replay_of) << line;
  }
  EXPECT_EQ(repeats.add(bet_keys(bet("bet-17", 99, "u", 1), 6000)).duplicate_of, Line(17));
}

TEST(PackedKeys, RoundTripAndRefuseCutBytes) {
  std::string packed;
  append_packed_keys(packed, bet_keys(bet("first", 1), 3), "first");
  append_packed_keys(packed, bet_keys(bet("", -1), 7), "");
  PackedKeys records(packed);
  BetKeys keys;
  std::string_view id;
  ASSERT_TRUE(records.next(keys, id));
  EXPECT_EQ(keys.line, 3u);
  EXPECT_EQ(id, "first");
  EXPECT_NE(keys.leaf_key, 0u);
  ASSERT_TRUE(records.next(keys, id));
  EXPECT_EQ((std::tuple{keys.line, id, keys.leaf_key}), (std::tuple{7u, std::string_view(), 0u}));
  EXPECT_FALSE(records.next(keys, id));
  EXPECT_FALSE(records.malformed());
  for (std::size_t cut : {std::size_t{1}, std::size_t{20}, packed.size() - 1}) {
    PackedKeys short_records(std::string_view(packed).substr(0, cut));
    while (short_records.next(keys, id)) {
    }
    EXPECT_TRUE(short_records.malformed()) << cut;
  }
}

}  // namespace
}  // namespace zt::batch
