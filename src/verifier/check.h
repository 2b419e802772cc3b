// verifier/check.h: the checks of a bet, in the order they are made, and the check
// each verification error comes from.
#pragma once

#include <cstdint>

#include "errors/verify_error.h"

namespace zt::verifier {

// The values are those of the C interface's ZT_CORE_CHECK_* constants.
enum class Check : std::uint8_t {
  bet_id,
  commitment,
  bet_leaf,
  merkle_proof,
  server_seed,
  beacon_mix,
  rng_entropy,
  mapper,
  outcome,
};

inline constexpr Check kChecks[] = {Check::bet_id,       Check::commitment,  Check::bet_leaf,
                                    Check::merkle_proof, Check::server_seed, Check::beacon_mix,
                                    Check::rng_entropy,  Check::mapper,      Check::outcome};

// check_name: the stable key of |check|, e.g. "merkle_proof".
const char* check_name(Check check);

// check_of: the check whose failure gives an error of |kind|.
Check check_of(errors::VerifyKind kind);

}  // namespace zt::verifier
