// verifier/check.cpp: names of the checks and the check of each error kind.
#include "verifier/check.h"

namespace zt::verifier {

// Each case returns the enumerator's own spelling, so the keys follow the order of kChecks. A
// value outside the enumerators falls out of the switch and is named "outcome", the last check.
const char* check_name(Check check) {
  switch (check) {
    case Check::bet_id:
      return "bet_id";
    case Check::commitment:
      return "commitment";
    case Check::bet_leaf:
      return "bet_leaf";
    case Check::merkle_proof:
      return "merkle_proof";
    case Check::server_seed:
      return "server_seed";
    case Check::beacon_mix:
      return "beacon_mix";
    case Check::rng_entropy:
      return "rng_entropy";
    case Check::mapper:
      return "mapper";
    case Check::outcome:
      return "outcome";
  }
  return "outcome";
}

// There are ten error kinds for nine checks: a malformed outcome and a wrong outcome both belong
// to the outcome check, so the check alone does not tell them apart. A kind outside the switch
// also falls back to outcome.
Check check_of(errors::VerifyKind kind) {
  using errors::VerifyKind;
  switch (kind) {
    case VerifyKind::BetIdMismatch:
      return Check::bet_id;
    case VerifyKind::MissingCommitment:
      return Check::commitment;
    case VerifyKind::LeafMismatch:
      return Check::bet_leaf;
    case VerifyKind::MerkleProofFailed:
      return Check::merkle_proof;
    case VerifyKind::ServerSeedMismatch:
      return Check::server_seed;
    case VerifyKind::BeaconMixMismatch:
      return Check::beacon_mix;
    case VerifyKind::EntropyMismatch:
      return Check::rng_entropy;
    case VerifyKind::MappingNotImplemented:
      return Check::mapper;
    case VerifyKind::OutcomeFormat:
    case VerifyKind::OutcomeMismatch:
      return Check::outcome;
  }
  return Check::outcome;
}

}  // namespace zt::verifier
