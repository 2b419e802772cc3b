// stage_bench.cpp: where the time of one bet goes, stage by stage, over the
// generated benchmark corpus (see make_corpus.py). Each benchmark reports its
// time per bet (items are bets), except the stream block, whose items are blocks.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "corpus_file.h"
#include "crypto/sha256.h"
#include "ffi/process_registry.h"
#include "merkle/merkle_proof.h"
#include "records/parse.h"
#include "rng/derivations.h"
#include "rng/entropy_stream.h"
#include "verifier/leaf_fields.h"

namespace {

// One corpus bet decoded ahead of time. It holds the first Digest-size bytes of its rng entropy as
// a fixed-size key and its mapper, found by game id, so each stage benchmark times only its own
// stage.
struct DecodedBet {
  zt::records::BetReceipt receipt;
  zt::records::SettlementTranscript transcript;
  zt::crypto::Digest entropy{};
  zt::gdp::MapperHandle mapper;
};

// The raw file feeds the decode stages and the decoded bets feed the later stages; both keep the
// corpus's bet order.
struct Stages {
  zt::bench::CorpusFile file;
  std::vector<DecodedBet> bets;
};

// Built once, on first use, through a function-local static. It loads the corpus, registers its
// packages so the mapper lookups below can find each game, and then decodes every bet.
const Stages& stages() {
  static const Stages instance = [] {
    Stages s{zt::bench::load_corpus_file(ZT_BENCH_CORPUS_DIR), {}};
    zt::bench::register_corpus_packages(s.file);
    for (const auto& bet : s.file.bets) {
      DecodedBet decoded{*zt::records::parse_bet_receipt(bet.receipt),
                         *zt::records::parse_settlement_transcript(bet.transcript),
                         {},
                         {}};
      // Copies exactly entropy.size() bytes, so each transcript's rng_entropy must hold at least
      // that many.
      std::copy_n(decoded.transcript.rng_entropy.begin(), decoded.entropy.size(),
                  decoded.entropy.begin());
      // Looked up once here, so the mapper stages time only verify_outcome.
      decoded.mapper =
          zt::ffi::process_registry().lookup_mapper(decoded.receipt.commitment->gdp_id);
      s.bets.push_back(std::move(decoded));
    }
    return s;
  }();
  return instance;
}

// Items are bets, counted as iterations times corpus size: 1000 iterations over 50 bets report
// 50000 items.
void per_bet(benchmark::State& state, std::size_t bets) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bets));
}

void BM_Stage_DecodeReceipt(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    // Parses the raw text from file.bets rather than the pre-decoded bets, so decoding is what
    // gets timed.
    for (const auto& bet : s.file.bets) {
      auto receipt = zt::records::parse_bet_receipt(bet.receipt);
      benchmark::DoNotOptimize(receipt);
    }
  }
  per_bet(state, s.file.bets.size());
}
BENCHMARK(BM_Stage_DecodeReceipt);

void BM_Stage_DecodeTranscript(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    for (const auto& bet : s.file.bets) {
      auto transcript = zt::records::parse_settlement_transcript(bet.transcript);
      benchmark::DoNotOptimize(transcript);
    }
  }
  per_bet(state, s.file.bets.size());
}
BENCHMARK(BM_Stage_DecodeTranscript);

void BM_Stage_Leaf(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    for (const auto& bet : s.bets) {
      // Hashes the leaf from the pre-decoded receipt; the commitment is dereferenced, so every
      // corpus receipt must carry one.
      benchmark::DoNotOptimize(
          zt::crypto::commitment_leaf_hash(zt::verifier::leaf_fields(*bet.receipt.commitment)));
    }
  }
  per_bet(state, s.bets.size());
}
BENCHMARK(BM_Stage_Leaf);

void BM_Stage_Proof(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    for (const auto& bet : s.bets) {
      // Walks the stored leaf through the receipt's proof up to its root; the per-bet figure
      // averages over the proof lengths in the corpus.
      benchmark::DoNotOptimize(zt::merkle::verify_merkle_proof(
          bet.receipt.bet_leaf, bet.receipt.merkle_proof, bet.receipt.merkle_root));
    }
  }
  per_bet(state, s.bets.size());
}
BENCHMARK(BM_Stage_Proof);

// The seed commitment, the beacon mix and the rng entropy.
void BM_Stage_SeedBeaconsEntropy(benchmark::State& state) {
  const Stages& s = stages();
  for (auto _ : state) {
    for (const auto& bet : s.bets) {
      // The seed hash comes first and independently; the beacon mix must be computed before the
      // entropy, because the entropy takes the mix as input along with the seeds and nonce.
      benchmark::DoNotOptimize(zt::crypto::sha256(bet.transcript.server_seed_plain));
      const auto mix = zt::rng::compute_beacon_mix_id(bet.transcript.beacon_values);
      benchmark::DoNotOptimize(zt::rng::compute_rng_entropy(
          bet.transcript.server_seed_plain, bet.receipt.commitment->client_seed,
          bet.receipt.commitment->bet_nonce, mix));
    }
  }
  per_bet(state, s.bets.size());
}
BENCHMARK(BM_Stage_SeedBeaconsEntropy);

// Blocks of a fresh stream, four per stream as a 16-level plinko draws.
void BM_Stage_StreamBlock(benchmark::State& state) {
  const Stages& s = stages();
  // Sized to four blocks, so one fill_bytes on a fresh stream draws exactly four.
  std::array<std::uint8_t, 4 * zt::rng::EntropyStream::kBlockBytes> out;
  std::size_t blocks = 0;
  for (auto _ : state) {
    for (const auto& bet : s.bets) {
      zt::rng::EntropyStream stream(bet.entropy);
      stream.fill_bytes(out);
      benchmark::DoNotOptimize(out);
      // The counter runs across all iterations, so items here are blocks, four per bet pass,
      // rather than bets.
      blocks += 4;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(blocks));
}
BENCHMARK(BM_Stage_StreamBlock);

// One mapper family's bets: their stream and the mapper's check.
void mapper_stage(benchmark::State& state, std::string_view family) {
  const Stages& s = stages();
  std::size_t bets = 0;
  for (auto _ : state) {
    for (const auto& bet : s.bets) {
      // Selects bets by gdp_id prefix; bets of other families are neither replayed nor counted, so
      // items are only this family's bets.
      if (!bet.receipt.commitment->gdp_id.starts_with(family)) continue;
      // A new stream keyed with the bet's entropy, so every replay starts from the stream's
      // beginning.
      zt::rng::EntropyStream stream(bet.entropy);
      auto verdict = bet.mapper->verify_outcome(bet.receipt, bet.transcript, stream);
      if (!verdict) state.SkipWithError("a corpus outcome did not replay");
      ++bets;
    }
  }
  // The count runs across all iterations, which gives a per-bet time for this family alone.
  state.SetItemsProcessed(static_cast<std::int64_t>(bets));
}

// The prefix includes the dash, so only ids that begin with "plinko-" are chosen.
void BM_Stage_PlinkoMapper(benchmark::State& state) { mapper_stage(state, "plinko-"); }
BENCHMARK(BM_Stage_PlinkoMapper);

void BM_Stage_SlotMapper(benchmark::State& state) { mapper_stage(state, "slot-"); }
BENCHMARK(BM_Stage_SlotMapper);

}  // namespace
