// step_table_test.cpp: walks that share a table of proof steps reach exactly the
// roots that walks without one reach.
#include "merkle/step_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../crypto/test_bytes.h"
#include "crypto/sha256.h"
#include "merkle/merkle_proof.h"

namespace zt::merkle {
namespace {

using records::Bytes;
using records::MerkleProofNode;
using records::ProofPosition;

Bytes hash(const Bytes& data) { return crypto::sha256_bytes(data); }
Bytes digest_of(std::size_t i) { return hash(test::bytes_of("node " + std::to_string(i))); }
Bytes parent_of(const Bytes& left, const Bytes& right) {
  std::vector<std::uint8_t> both(left.begin(), left.end());
  both.insert(both.end(), right.begin(), right.end());
  return hash(both);
}

bool walk_reaches(const Bytes& leaf, const std::vector<MerkleProofNode>& proof, const Bytes& root,
                  StepTable& steps) {
  return ProofWalk(leaf, proof, &steps).reaches(root);
}

// Steps the table holds must not answer for steps that differ from them only in the
// side, the running value, one byte of the sibling, or the length of either half.
TEST(StepTable, RemembersOnlyTheSameInputs) {
  const Bytes leaf = digest_of(0);
  const Bytes sibling = digest_of(1);
  Bytes near_sibling = sibling;
  near_sibling[31] ^= 0x80;
  const Bytes short_sibling(sibling.begin(), sibling.end() - 1);
  const Bytes short_leaf(leaf.begin(), leaf.end() - 1);
  const Bytes other_leaf = digest_of(2);

  struct Walk {
    const char* name;
    Bytes leaf;
    std::vector<MerkleProofNode> proof;
  };
  const std::vector<Walk> walks = {
      {"the step", leaf, {{sibling, ProofPosition::right}}},
      {"other side", leaf, {{sibling, ProofPosition::left}}},
      {"other running value", other_leaf, {{sibling, ProofPosition::right}}},
      {"sibling one bit apart", leaf, {{near_sibling, ProofPosition::right}}},
      {"short sibling", leaf, {{short_sibling, ProofPosition::right}}},
      {"short leaf", short_leaf, {{sibling, ProofPosition::right}}},
      {"two steps", leaf, {{sibling, ProofPosition::right}, {sibling, ProofPosition::left}}},
  };
  // Each walk's true root, then every walk against every root, twice over one
  // table: the second round finds its steps remembered.
  std::vector<Bytes> roots;
  for (const Walk& walk : walks) {
    ProofWalk plain(walk.leaf, walk.proof);
    plain.reaches({});
    roots.emplace_back(plain.running().begin(), plain.running().end());
  }
  StepTable steps;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t w = 0; w < walks.size(); ++w) {
      for (std::size_t r = 0; r < roots.size(); ++r) {
        SCOPED_TRACE(std::string(walks[w].name) + " against the root of " + walks[r].name);
        EXPECT_EQ(walk_reaches(walks[w].leaf, walks[w].proof, roots[r], steps),
                  verify_merkle_proof(walks[w].leaf, walks[w].proof, roots[r]));
      }
    }
  }
}

// A whole tree through one table: every proof holds, and a proof spoilt on any one
// level (a sibling's bit, or its side) fails although the steps above and below it
// are remembered.
TEST(StepTable, EveryBetOfATree) {
  constexpr std::size_t kLevels = 9;
  std::vector<std::vector<Bytes>> levels(1);
  for (std::size_t i = 0; i < (std::size_t{1} << kLevels); ++i) levels[0].push_back(digest_of(i));
  while (levels.back().size() > 1) {
    const std::vector<Bytes>& below = levels.back();
    std::vector<Bytes> above;
    for (std::size_t i = 0; i < below.size(); i += 2)
      above.push_back(parent_of(below[i], below[i + 1]));
    levels.push_back(std::move(above));
  }
  const Bytes& root = levels.back()[0];
  auto proof_of = [&](std::size_t index) {
    std::vector<MerkleProofNode> proof;
    for (std::size_t level = 0; level < kLevels; ++level, index /= 2) {
      const std::size_t sibling = index ^ 1;
      proof.push_back(
          {levels[level][sibling], sibling < index ? ProofPosition::left : ProofPosition::right});
    }
    return proof;
  };

  StepTable steps;
  for (std::size_t i = 0; i < levels[0].size(); ++i) {
    const std::size_t bet = (i * 197) % levels[0].size();  // an order that jumps about
    const std::vector<MerkleProofNode> proof = proof_of(bet);
    EXPECT_TRUE(walk_reaches(levels[0][bet], proof, root, steps)) << bet;
    const std::size_t level = bet % kLevels;
    std::vector<MerkleProofNode> flipped_bit = proof;
    flipped_bit[level].hash[bet % 32] ^= 1;
    EXPECT_FALSE(walk_reaches(levels[0][bet], flipped_bit, root, steps)) << bet;
    std::vector<MerkleProofNode> other_side = proof;
    other_side[level].position = other_side[level].position == ProofPosition::left
                                     ? ProofPosition::right
                                     : ProofPosition::left;
    EXPECT_FALSE(walk_reaches(levels[0][bet], other_side, root, steps)) << bet;
  }
}

// Far more distinct steps than the table has slots: it grows several times on the
// way, and each step is still hashed right after the table has grown or its slot
// has been taken over.
TEST(StepTable, MoreStepsThanSlots) {
  constexpr std::size_t kSteps = (std::size_t{1} << StepTable::kMaxSlotBits) * 2;
  StepTable steps;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < kSteps; i += round == 0 ? 1 : 4099) {
      const Bytes leaf = digest_of(i);
      const std::vector<MerkleProofNode> proof = {{digest_of(i + 1), ProofPosition::right}};
      ASSERT_TRUE(walk_reaches(leaf, proof, parent_of(leaf, proof[0].hash), steps)) << i;
    }
  }
}

TEST(StepTable, TurnedOffByTheEnvironment) {
  ASSERT_EQ(setenv("ZT_MERKLE_STEP_TABLE", "off", 1), 0);
  EXPECT_EQ(make_step_table(), nullptr);
  ASSERT_EQ(setenv("ZT_MERKLE_STEP_TABLE", "on", 1), 0);
  EXPECT_NE(make_step_table(), nullptr);
  ASSERT_EQ(unsetenv("ZT_MERKLE_STEP_TABLE"), 0);
  EXPECT_NE(make_step_table(), nullptr);
}

}  // namespace
}  // namespace zt::merkle
