// bet_trace.cpp: trace_bet, an observer of run_bet_checks that writes down each
// check as it is made. The verdict is run_bet_checks' own; the observer only adds
// the values around it (canonical bytes, Merkle steps, hash inputs), and each
// mapper describes itself and its draws.
#include "verifier/bet_trace.h"

#include <cstdint>
#include <span>
#include <string>

#include "crypto/bytes.h"
#include "crypto/sha256.h"
#include "merkle/merkle_proof.h"
#include "rng/entropy_stream.h"
#include "verifier/bet_checks.h"
#include "verifier/leaf_fields.h"

namespace zt::verifier {
namespace {

using crypto::to_hex;
// Each recorded value is tagged as recomputed here, taken from a document as a claim, or taken
// from a document as an input to a computation.
constexpr ValueRole kComputed = ValueRole::computed;
constexpr ValueRole kReported = ValueRole::reported;
constexpr ValueRole kInput = ValueRole::input;

// digest_length_note: says in words why a reported digest cannot equal a SHA-256.
void note_digest_length(TraceCheck& check, const std::string& field,
                        std::span<const std::uint8_t> bytes) {
  // A value of digest length gets no note; only a length mismatch is explained. For example, a
  // one-byte merkle_root gives "merkle_root is 1 byte; a SHA-256 digest is 32".
  if (bytes.size() == crypto::kSha256Bytes) return;
  check.notes.push_back(field + " is " + std::to_string(bytes.size()) +
                        (bytes.size() == 1 ? " byte" : " bytes") + "; a SHA-256 digest is " +
                        std::to_string(crypto::kSha256Bytes));
}

CheckState state_of(bool passed) { return passed ? CheckState::passed : CheckState::failed; }

// The observer that trace_bet passes to run_bet_checks. It holds references to the receipt, the
// transcript and the trace, so all three must outlive it.
class TraceRecorder {
 public:
  TraceRecorder(const records::BetReceipt& receipt, const records::SettlementTranscript& transcript,
                BetTrace& trace)
      : receipt_(receipt), transcript_(transcript), trace_(trace) {
    // Adds one not_run entry per element of kChecks, so checks skipped after a failure stay
    // not_run. at() finds an entry by its Check value, so kChecks must list Check in enum order
    // starting at zero.
    for (const Check check : kChecks) {
      trace_.checks.push_back(TraceCheck{check, CheckState::not_run, {}, {}, {}});
    }
  }

  void bet_ids(bool passed) {
    TraceCheck& check = at(Check::bet_id, passed);
    check.values.push_back({"receipt_bet_id", receipt_.bet_id, kReported});
    check.values.push_back({"transcript_bet_id", transcript_.bet_id, kReported});
  }

  void commitment(bool passed) {
    TraceCheck& check = at(Check::commitment, passed);
    // Every later method dereferences receipt_.commitment without testing it. That holds only
    // because run_bet_checks stops here when the commitment is missing, so no later observer call
    // is made.
    if (!passed) {
      check.notes.push_back(
          "the receipt has no commitment, so nothing that depends on it can be recomputed");
      return;
    }
    const records::BetCommitment& commitment = *receipt_.commitment;
    check.values.push_back({"gdp_id", commitment.gdp_id, kInput});
    check.values.push_back({"session_id", commitment.session_id, kInput});
    check.values.push_back({"bet_nonce", commitment.bet_nonce, kInput});
  }

  void bet_leaf(const crypto::Digest& leaf, bool passed) {
    TraceCheck& check = at(Check::bet_leaf, passed);
    // The canonical bytes from the same leaf_fields that run_bet_checks hashed, shown next to the
    // resulting leaf.
    check.values.push_back(
        {"commitment_bytes",
         to_hex(crypto::commitment_leaf_bytes(leaf_fields(*receipt_.commitment))), kComputed});
    check.values.push_back({"computed_leaf", to_hex(leaf), kComputed});
    check.values.push_back({"reported_bet_leaf", to_hex(receipt_.bet_leaf), kReported});
    note_digest_length(check, "bet_leaf", receipt_.bet_leaf);
  }

  void merkle_proof(bool passed) {
    TraceCheck& check = at(Check::merkle_proof, passed);
    // The verifier's walk, a step at a time, for display.
    merkle::ProofWalk walk(receipt_.bet_leaf, receipt_.merkle_proof);
    check.values.push_back({"leaf", to_hex(walk.running()), kInput});
    for (std::size_t i = 0; i < receipt_.merkle_proof.size(); ++i) {
      const records::MerkleProofNode& node = receipt_.merkle_proof[i];
      walk.step();
      // Steps are numbered from 1, and result is the running hash after folding in that node's
      // sibling.
      check.steps.push_back(
          {{"step", static_cast<std::uint64_t>(i + 1)},
           {"side", node.position == records::ProofPosition::right ? "right" : "left"},
           {"sibling", to_hex(node.hash)},
           {"result", to_hex(walk.running())}});
      note_digest_length(check, "the hash of proof node " + std::to_string(i + 1), node.hash);
    }
    check.values.push_back({"computed_root", to_hex(walk.running()), kComputed});
    check.values.push_back({"reported_merkle_root", to_hex(receipt_.merkle_root), kReported});
    note_digest_length(check, "merkle_root", receipt_.merkle_root);
  }

  void server_seed(const crypto::Digest& digest, bool passed) {
    TraceCheck& check = at(Check::server_seed, passed);
    check.values.push_back({"server_seed_plain", to_hex(transcript_.server_seed_plain), kInput});
    check.values.push_back({"computed_commit", to_hex(digest), kComputed});
    const records::Bytes& committed = receipt_.commitment->server_seed_commit;
    check.values.push_back({"reported_server_seed_commit", to_hex(committed), kReported});
    note_digest_length(check, "server_seed_commit", committed);
  }

  void beacon_mix(const crypto::Digest& mix, bool passed) {
    // Kept for rng_entropy, whose observer call receives only the final entropy while the mix is
    // one of its inputs. rng_entropy is only observed after this check passed, so the field is set
    // by then.
    beacon_mix_id_ = mix;
    TraceCheck& check = at(Check::beacon_mix, passed);
    // One step per beacon, in the iteration order of beacon_values.
    for (const auto& [name, value] : transcript_.beacon_values) {
      check.steps.push_back({{"beacon", name}, {"value", to_hex(value)}});
    }
    if (transcript_.beacon_values.empty()) {
      check.notes.push_back(
          "the transcript has no beacon values; the mix is the digest of nothing");
    }
    check.values.push_back({"computed_beacon_mix_id", to_hex(mix), kComputed});
    check.values.push_back(
        {"reported_beacon_mix_id", to_hex(transcript_.beacon_mix_id), kReported});
    note_digest_length(check, "beacon_mix_id", transcript_.beacon_mix_id);
  }

  void rng_entropy(const crypto::Digest& entropy, bool passed) {
    TraceCheck& check = at(Check::rng_entropy, passed);
    const records::BetCommitment& commitment = *receipt_.commitment;
    // The nonce is shown as its big-endian u64 bytes; for example, nonce 5 shows as
    // 0000000000000005. The steps list the parts in the same order they are passed to
    // compute_rng_entropy.
    std::vector<std::uint8_t> nonce;
    crypto::append_u64_be(nonce, commitment.bet_nonce);
    check.steps.push_back(
        {{"part", "server_seed_plain"}, {"value", to_hex(transcript_.server_seed_plain)}});
    if (commitment.client_seed) {
      check.steps.push_back({{"part", "client_seed"}, {"value", to_hex(*commitment.client_seed)}});
    } else {
      // A missing client seed adds no step, only this note.
      check.notes.push_back("the commitment has no client seed; it adds nothing to the material");
    }
    check.steps.push_back({{"part", "bet_nonce"}, {"value", to_hex(nonce)}});
    check.steps.push_back({{"part", "beacon_mix_id"}, {"value", to_hex(beacon_mix_id_)}});
    check.values.push_back({"computed_rng_entropy", to_hex(entropy), kComputed});
    check.values.push_back({"reported_rng_entropy", to_hex(transcript_.rng_entropy), kReported});
    note_digest_length(check, "rng_entropy", transcript_.rng_entropy);
  }

  void mapper(const gdp::MapperHandle& mapper) {
    // The check passes exactly when the registry returned a mapper, and gdp_id is recorded either
    // way.
    TraceCheck& check = at(Check::mapper, mapper != nullptr);
    check.values.push_back({"gdp_id", receipt_.commitment->gdp_id, kInput});
    if (!mapper) {
      check.notes.push_back("no mapper is registered for game " + receipt_.commitment->gdp_id);
      return;
    }
    gdp::MapperDescription description = mapper->describe();
    check.values.push_back({"mapper", std::move(description.type), kInput});
    // Parameters are left out when the mapper describes none.
    if (!description.parameters.is_null()) {
      check.values.push_back({"parameters", std::move(description.parameters), kInput});
    }
  }

  void outcome(const gdp::OutcomeMapper& mapper, const crypto::Digest& entropy,
               const std::expected<void, errors::VerifyError>& result) {
    TraceCheck& check = at(Check::outcome, result.has_value());
    // For a mapper that accepts every outcome, this overrides the passed or failed state set just
    // above.
    if (!mapper.checks_outcome()) check.state = CheckState::not_checked;
    check.values.push_back({"reported_outcome", transcript_.outcome.raw, kReported});
    // A fresh stream from the same entropy, so describe_draws sees the draws from the start,
    // independent of the stream verify_outcome already consumed.
    rng::EntropyStream stream(entropy);
    gdp::DrawDescription draws = mapper.describe_draws(stream);
    if (!draws.derived.is_null()) {
      check.values.push_back({"derived_outcome", std::move(draws.derived), kComputed});
    }
    for (std::string& note : draws.notes) check.notes.push_back(std::move(note));
  }

 private:
  // Every observer call goes through here. It sets the state of that check's entry and returns the
  // entry for its values and notes.
  TraceCheck& at(Check which, bool passed) {
    TraceCheck& check = trace_.checks[static_cast<std::size_t>(which)];
    check.state = state_of(passed);
    return check;
  }

  const records::BetReceipt& receipt_;
  const records::SettlementTranscript& transcript_;
  BetTrace& trace_;
  // Zero until beacon_mix is observed.
  crypto::Digest beacon_mix_id_{};  // as the beacon check computed it
};

}  // namespace

// The trace is returned whether or not a check fails. failure is set only when run_bet_checks
// returns an error, and then its state entries show where it stopped.
BetTrace trace_bet(const records::BetReceipt& receipt,
                   const records::SettlementTranscript& transcript,
                   const gdp::GdpRegistry& registry) {
  BetTrace trace;
  TraceRecorder recorder(receipt, transcript, trace);
  auto verdict = run_bet_checks(receipt, transcript, registry, recorder);
  if (!verdict) trace.failure = std::move(verdict.error());
  return trace;
}

const char* check_state_name(CheckState state) {
  switch (state) {
    case CheckState::passed:
      return "passed";
    case CheckState::failed:
      return "failed";
    case CheckState::not_run:
      return "not_run";
    case CheckState::not_checked:
      return "not_checked";
  }
  // Reached only for a value outside the enum's four states.
  return "not_run";
}

}  // namespace zt::verifier
