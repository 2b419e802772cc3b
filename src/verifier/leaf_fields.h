// verifier/leaf_fields.h: a receipt's commitment as the fields its Merkle leaf is
// built from; crypto knows the leaf's layout, not the records.
#pragma once

#include "crypto/bytes.h"
#include "crypto/commitment_leaf.h"
#include "records/records.h"

namespace zt::verifier {

// leaf_fields: views of |commitment|'s fields, valid while it lives; an absent
// client seed is empty, as it adds nothing to the leaf.
inline crypto::CommitmentFields leaf_fields(const records::BetCommitment& commitment) {
  return crypto::CommitmentFields{commitment.session_id,
                                  commitment.bet_nonce,
                                  commitment.stake,
                                  commitment.gdp_id,
                                  commitment.rng_id,
                                  commitment.rng_params_commit,
                                  commitment.server_seed_commit,
                                  crypto::bytes_or_none(commitment.client_seed),
                                  commitment.beacon_plan_id,
                                  commitment.timestamp_ms};
}

}  // namespace zt::verifier
