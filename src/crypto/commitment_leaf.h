// crypto/commitment_leaf.h: the canonical bytes of a bet commitment and their
// SHA-256, the bet's Merkle leaf. The byte layout is a wire format operators reproduce.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "crypto/sha256.h"

namespace zt::crypto {

// CommitmentFields: the ten fields of a commitment, in declared order, as views of
// bytes the caller keeps alive. An absent client seed is empty.
struct CommitmentFields {
  std::string_view session_id;
  std::uint64_t bet_nonce = 0;
  std::string_view stake;
  std::string_view gdp_id;
  std::string_view rng_id;
  std::span<const std::uint8_t> rng_params_commit;
  std::span<const std::uint8_t> server_seed_commit;
  std::span<const std::uint8_t> client_seed;
  std::string_view beacon_plan_id;
  std::uint64_t timestamp_ms = 0;
};

// commitment_leaf_bytes: the ten fields concatenated in declared order, integers
// as 8 big-endian bytes, an empty client seed contributing nothing.
std::vector<std::uint8_t> commitment_leaf_bytes(const CommitmentFields& commitment);
Digest commitment_leaf_hash(const CommitmentFields& commitment);

}  // namespace zt::crypto
