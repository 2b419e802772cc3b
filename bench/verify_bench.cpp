// verify_bench.cpp: verify_bet on a realistic honest bet of a no-op game (proof of
// 16 nodes, 3 beacons, a client seed), beside the bare digests the same bet needs,
// which bound what the verifier can reach.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "crypto/sha256.h"
#include "ffi/process_registry.h"
#include "rng/derivations.h"
#include "verifier/leaf_fields.h"
#include "verifier/verify_bet.h"

namespace {

using zt::records::Bytes;

// The depth of the generated proof, and the number of 64-byte step hashes the bare-digest baseline
// repeats.
constexpr int kProofNodes = 16;

Bytes filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

Bytes digest_bytes(const zt::crypto::Digest& d) { return {d.begin(), d.end()}; }

// The receipt and transcript of one bet, the pair that verify_bet takes.
struct Bet {
  zt::records::BetReceipt receipt;
  zt::records::SettlementTranscript transcript;
};

// Builds a bet that verifies. The seed commit is the hash of the seed, the proof is computed
// upward from the real leaf so its root matches, and the mix and entropy come from the same inputs
// the verifier recomputes.
Bet honest_noop_bet() {
  Bet bet;
  zt::records::BetCommitment c;
  c.session_id = "5f0c8a3e-7d41-4b8e-9a55-2f6c1d9e0b77";
  c.bet_nonce = 1234567;
  c.stake = "25.00";
  c.gdp_id = "bench-noop";
  c.rng_id = "zt-vl-1.0-A";
  c.rng_params_commit = filled(32, 0x11);
  const Bytes server_seed = filled(32, 0x5e);
  c.server_seed_commit = zt::crypto::sha256_bytes(server_seed);
  c.client_seed = filled(32, 0x33);
  c.beacon_plan_id = "drand-nist-2of3";
  c.timestamp_ms = 1767225600000;

  Bytes running = digest_bytes(zt::crypto::commitment_leaf_hash(zt::verifier::leaf_fields(c)));
  bet.receipt.version = "1.0";
  bet.receipt.bet_id = "bet-000123";
  bet.receipt.bet_leaf = running;
  for (int level = 0; level < kProofNodes; ++level) {
    const Bytes sibling = filled(32, static_cast<std::uint8_t>(0x80 + level));
    // Sides alternate: at level 0 the running hash goes first and the sibling is marked right; at
    // level 1 the sibling goes first and is marked left. Both proof positions are therefore
    // exercised.
    const bool left = level % 2 == 1;
    const Bytes& first = left ? sibling : running;
    const Bytes& second = left ? running : sibling;
    std::vector<std::uint8_t> step(first.begin(), first.end());
    step.insert(step.end(), second.begin(), second.end());
    // Each level hashes the 64-byte concatenation, and the result feeds the next level; after
    // kProofNodes levels it is the root.
    running = zt::crypto::sha256_bytes(step);
    bet.receipt.merkle_proof.push_back(
        {sibling, left ? zt::records::ProofPosition::left : zt::records::ProofPosition::right});
  }
  bet.receipt.merkle_root = running;
  bet.receipt.operator_sig = "ed25519:...";

  bet.transcript.bet_id = bet.receipt.bet_id;
  bet.transcript.server_seed_plain = server_seed;
  bet.transcript.beacon_values = {
      {"drand", filled(32, 0xd1)}, {"nist", filled(64, 0x4e)}, {"operator", filled(32, 0x0f)}};
  const auto mix = zt::rng::compute_beacon_mix_id(bet.transcript.beacon_values);
  bet.transcript.beacon_mix_id = digest_bytes(mix);
  bet.transcript.rng_entropy =
      digest_bytes(zt::rng::compute_rng_entropy(server_seed, c.client_seed, c.bet_nonce, mix));
  bet.transcript.outcome.payout = "25.00";
  bet.transcript.operator_sig = "ed25519:...";
  // The commitment is moved in last, after every use of c above.
  bet.receipt.commitment = std::move(c);
  return bet;
}

// Adds the build type to the benchmark output, and in builds with assertions a warning about the
// timings.
void add_context() {
  benchmark::AddCustomContext("zt_build_type", ZT_BUILD_TYPE);
#ifndef NDEBUG
  benchmark::AddCustomContext("zt_warning", "assertions enabled; timings are not representative");
#endif
}

void BM_VerifyBet_Noop16Nodes3Beacons(benchmark::State& state) {
  // Only the first thread registers the mapper, under the same game id the bet names, so
  // registration happens once rather than once per thread.
  if (state.thread_index() == 0)
    zt::gdp::register_noop_mapper(zt::ffi::process_registry(), "bench-noop");
  const Bet bet = honest_noop_bet();
  for (auto _ : state) {
    auto result =
        zt::verifier::verify_bet(bet.receipt, bet.transcript, zt::ffi::process_registry());
    // A failed verdict stops the loop with its error message, so a broken bet is never timed as a
    // fast rejection.
    if (!result) {
      state.SkipWithError(result.error().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyBet_Noop16Nodes3Beacons)->Threads(1)->ThreadPerCpu()->UseRealTime();

// The digests the same bet costs, computed directly: the verifier's floor.
void BM_VerifyBet_BareDigests(benchmark::State& state) {
  const Bet bet = honest_noop_bet();
  const auto& c = *bet.receipt.commitment;
  // A 64-byte buffer, the size of one concatenated proof step, hashed once per proof node.
  Bytes step(64);
  std::vector<std::uint8_t> beacons;
  for (const auto& [name, value] : bet.transcript.beacon_values) {
    beacons.insert(beacons.end(), value.begin(), value.end());
  }
  // Sized for seed, client seed, 8-byte nonce and 32-byte mix: 32+32+8+32 = 104 bytes, which takes
  // two SHA-256 compressions.
  Bytes entropy_material(32 + 32 + 8 + 32);
  for (auto _ : state) {
    // Leaf serialization is timed with the hashes. Each iteration hashes the leaf, the kProofNodes
    // steps, the seed, the concatenated beacons and the entropy material.
    const Bytes leaf_bytes = zt::crypto::commitment_leaf_bytes(zt::verifier::leaf_fields(c));
    benchmark::DoNotOptimize(zt::crypto::sha256(leaf_bytes));
    for (int i = 0; i < kProofNodes; ++i) benchmark::DoNotOptimize(zt::crypto::sha256(step));
    benchmark::DoNotOptimize(zt::crypto::sha256(bet.transcript.server_seed_plain));
    benchmark::DoNotOptimize(zt::crypto::sha256(beacons));
    benchmark::DoNotOptimize(zt::crypto::sha256(entropy_material));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VerifyBet_BareDigests);

// A namespace-scope initializer, so add_context runs once during static initialization, before any
// benchmark runs.
const bool kContextAdded = (add_context(), true);

}  // namespace
