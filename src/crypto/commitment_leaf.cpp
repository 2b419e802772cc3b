// commitment_leaf.cpp: the canonical commitment bytes, built in one buffer sized
// exactly up front, and their SHA-256.
#include "crypto/commitment_leaf.h"

#include <array>
#include <span>

#include "crypto/bytes.h"

namespace zt::crypto {
namespace {

// Views the characters of |text| as unsigned bytes without copying, so the span is valid only
// while the caller's text is.
std::span<const std::uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<std::uint8_t> commitment_leaf_bytes(const CommitmentFields& commitment) {
  const std::span<const std::uint8_t> client_seed = commitment.client_seed;
  std::vector<std::uint8_t> out;
  // The exact total of the ten fields, the two integers counted as 8 bytes each, so none of the
  // appends below reallocates; an empty client seed adds 0.
  out.reserve(commitment.session_id.size() + kU64Bytes + commitment.stake.size() +
              commitment.gdp_id.size() + commitment.rng_id.size() +
              commitment.rng_params_commit.size() + commitment.server_seed_commit.size() +
              client_seed.size() + commitment.beacon_plan_id.size() + kU64Bytes);
  append_bytes(out, text_bytes(commitment.session_id));
  append_u64_be(out, commitment.bet_nonce);
  append_bytes(out, text_bytes(commitment.stake));
  append_bytes(out, text_bytes(commitment.gdp_id));
  append_bytes(out, text_bytes(commitment.rng_id));
  // Byte fields go in raw, back to back, with no length or separator, so only the fixed field
  // order says where one ends and the next begins.
  append_bytes(out, commitment.rng_params_commit);
  append_bytes(out, commitment.server_seed_commit);
  append_bytes(out, client_seed);
  append_bytes(out, text_bytes(commitment.beacon_plan_id));
  append_u64_be(out, commitment.timestamp_ms);
  return out;
}

// The same bytes hashed from where the fields lie, without building them first.
Digest commitment_leaf_hash(const CommitmentFields& commitment) {
  // The two integers are encoded into local arrays first because the hash takes byte spans; the
  // arrays must live until finish_with returns.
  std::array<std::uint8_t, kU64Bytes> nonce;
  std::array<std::uint8_t, kU64Bytes> timestamp;
  store_u64_be(commitment.bet_nonce, nonce);
  store_u64_be(commitment.timestamp_ms, timestamp);
  // The parts must stay in exactly the order of commitment_leaf_bytes, or this digest would stop
  // matching SHA-256 of those bytes.
  return Sha256State().finish_with({
      text_bytes(commitment.session_id),
      nonce,
      text_bytes(commitment.stake),
      text_bytes(commitment.gdp_id),
      text_bytes(commitment.rng_id),
      commitment.rng_params_commit,
      commitment.server_seed_commit,
      commitment.client_seed,
      text_bytes(commitment.beacon_plan_id),
      timestamp,
  });
}

}  // namespace zt::crypto
