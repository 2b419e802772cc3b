// commitment_leaf_test.cpp: the canonical commitment bytes, byte for byte, and the
// leaf digest over them.
#include "crypto/commitment_leaf.h"

#include <gtest/gtest.h>

#include "test_bytes.h"

namespace zt::crypto {
namespace {

using test::from_hex;
using test::to_hex;

// One-byte commitments and a three-byte client seed keep each field easy to pick out in the hex.
const std::vector<std::uint8_t> kParamsCommit = from_hex("ab");
const std::vector<std::uint8_t> kSeedCommit = from_hex("cd");
const std::vector<std::uint8_t> kClientSeed = from_hex("c0ffee");

// Every field is set except client_seed, which stays at its default.
CommitmentFields example_commitment() {
  CommitmentFields c;
  c.session_id = "s1";
  c.bet_nonce = 7;
  c.stake = "10";
  c.gdp_id = "g";
  c.rng_id = "r";
  c.rng_params_commit = kParamsCommit;
  c.server_seed_commit = kSeedCommit;
  c.beacon_plan_id = "p";
  c.timestamp_ms = 1000;
  return c;
}

TEST(CommitmentLeaf, CanonicalBytesOfTheExample) {
  const CommitmentFields c = example_commitment();
  // Fields are joined with no length prefixes or separators. Strings appear as their raw bytes, so
  // "s1" is 7331. Integers are 8-byte big-endian, so 1000 is 00000000000003e8. An empty client
  // seed adds nothing.
  EXPECT_EQ(to_hex(commitment_leaf_bytes(c)),
            "7331"              // session_id
            "0000000000000007"  // bet_nonce
            "3130"
            "67"
            "72"  // stake, gdp_id, rng_id
            "ab"
            "cd"                  // rng_params_commit, server_seed_commit; no client seed
            "70"                  // beacon_plan_id
            "00000000000003e8");  // timestamp_ms
  // A fixed digest over the bytes above, so any change in the layout or in the hashing shows here.
  EXPECT_EQ(to_hex(commitment_leaf_hash(c)),
            "21428ff19624e342a4f49676a8456613356f559cd1b25a7c3163da23f3d2ee2a");
}

TEST(CommitmentLeaf, ClientSeedAndIntegers) {
  CommitmentFields c = example_commitment();
  c.client_seed = kClientSeed;
  c.bet_nonce = 1;
  c.timestamp_ms = 0;
  // A present client seed sits between server_seed_commit and beacon_plan_id.
  EXPECT_EQ(to_hex(commitment_leaf_bytes(c)),
            "7331"
            "0000000000000001"
            "3130"
            "67"
            "72"
            "ab"
            "cd"
            "c0ffee"
            "70"
            "0000000000000000");
  // The all-ones nonce fills all 8 bytes unsigned. The empty stake and the cleared seed leave no
  // bytes at all.
  c.bet_nonce = 0xffffffffffffffff;
  c.stake = "";
  c.client_seed = {};
  EXPECT_EQ(to_hex(commitment_leaf_bytes(c)),
            "7331"
            "ffffffffffffffff"
            "67"
            "72"
            "ab"
            "cd"
            "70"
            "0000000000000000");
}

// The layout has no separators, so these are the same bytes and the same leaf.
TEST(CommitmentLeaf, CollidingLayouts) {
  // "10" followed by "0g" and "100" followed by "g" both give the bytes 31303067, so the leaves
  // match.
  CommitmentFields short_stake = example_commitment();
  short_stake.stake = "10";
  short_stake.gdp_id = "0g";
  CommitmentFields long_stake = example_commitment();
  long_stake.stake = "100";
  long_stake.gdp_id = "g";
  EXPECT_EQ(commitment_leaf_bytes(short_stake), commitment_leaf_bytes(long_stake));
  EXPECT_EQ(commitment_leaf_hash(short_stake), commitment_leaf_hash(long_stake));
}

}  // namespace
}  // namespace zt::crypto
