// mapper_stream_test.cpp: the plinko and slot mappers reading a transcript and a
// real entropy stream, alone and while their registry entries are replaced.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "gdp/draw_below.h"
#include "gdp/gdp_registry.h"
#include "gdp/plinko/plinko_mapper.h"
#include "gdp/slot/slot_mapper.h"
#include "scripted_stream.h"

namespace zt::gdp {
namespace {

// Byte i of the key is seed + i, wrapping past 255, so each seed used in this file gives a
// different key and the tests never share a stream.
crypto::Digest key_of(std::uint8_t seed) {
  crypto::Digest key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = std::uint8_t(seed + i);
  return key;
}

// Only the outcome's raw value is set; every other transcript field keeps its default.
records::SettlementTranscript transcript_with(json::Value raw) {
  records::SettlementTranscript transcript;
  transcript.outcome.raw = std::move(raw);
  return transcript;
}

// The outcomes a stream keyed by |key| produces, read from a twin of that stream.
json::Value plinko_outcome(const crypto::Digest& key, std::size_t levels) {
  // The twin is a separate stream built from the same key, so the expected outcome is drawn
  // without advancing the stream the mapper later reads. Each level takes one draw_below(twin, 2),
  // and the bucket is the sum of the steps: a path of 1, 0, 1 gives bucket 2.
  rng::EntropyStream twin(key);
  json::Array path;
  std::uint64_t bucket = 0;
  for (std::size_t i = 0; i < levels; ++i) {
    path.emplace_back(draw_below(twin, 2));
    bucket += path.back().as_unsigned();
  }
  return json::Object{{"path", std::move(path)}, {"bucket", json::Value(bucket)}};
}

// One draw per reel, in reel order, each bounded by that reel's size, so the mapper must draw the
// same way to reproduce the stops.
json::Value slot_outcome(const crypto::Digest& key, const std::vector<Reel>& reels) {
  rng::EntropyStream twin(key);
  json::Array stops;
  for (const Reel& reel : reels) stops.emplace_back(draw_below(twin, reel.size()));
  return json::Object{{"stops", std::move(stops)}};
}

// The expected outcome comes from a twin stream, so a passing verification means the mapper drew
// the same values from its own stream.
TEST(MapperStream, PlinkoReadsTheTranscriptAndTheStream) {
  const crypto::Digest key = key_of(1);
  const PlinkoMapper mapper(16);
  const records::BetReceipt receipt;
  json::Value raw = plinko_outcome(key, 16);

  rng::EntropyStream stream(key);
  EXPECT_EQ(testing::describe(mapper.verify_outcome(receipt, transcript_with(raw), stream)), "ok");

  // Flipping one step (and the bucket with it) breaks the match at that step.
  json::Object flipped = raw.as_object();
  json::Array path = flipped.at("path").as_array();
  // 1 - step turns a 0 step into 1 and a 1 step into 0, so step 5 always differs from the derived
  // value.
  const std::uint64_t step = path[5].as_unsigned();
  path[5] = json::Value(std::uint64_t{1} - step);
  flipped["path"] = std::move(path);
  // The first stream was already advanced by the passing verification, so a stream rebuilt from
  // the key is needed for the second check to start again from block 0.
  rng::EntropyStream fresh(key);
  EXPECT_EQ(testing::describe(mapper.verify_outcome(receipt, transcript_with(flipped), fresh)),
            "mismatch: path step 5 mismatch: derived " + std::to_string(step) + " vs reported " +
                std::to_string(1 - step));
}

TEST(MapperStream, SlotReadsTheTranscriptAndTheStream) {
  const crypto::Digest key = key_of(2);
  // The three reels have distinct sizes, so the third stop ranges over 13 values, which the shift
  // below wraps with % 13.
  const std::vector<Reel> reels = {Reel(7, 1), Reel(11, 2), Reel(13, 3)};
  const SlotMapper mapper(reels);
  const records::BetReceipt receipt;
  json::Value raw = slot_outcome(key, reels);

  rng::EntropyStream stream(key);
  EXPECT_EQ(testing::describe(mapper.verify_outcome(receipt, transcript_with(raw), stream)), "ok");
  EXPECT_EQ(stream.counter(), 1u);  // three 8-byte draws from block 0

  json::Object shifted = raw.as_object();
  json::Array stops = shifted.at("stops").as_array();
  const std::uint64_t stop = stops[2].as_unsigned();
  // Adding 1 modulo 13 always changes the stop and keeps it within the third reel's range; for
  // example, 12 becomes 0.
  stops[2] = json::Value((stop + 1) % 13);
  shifted["stops"] = std::move(stops);
  rng::EntropyStream fresh(key);
  EXPECT_EQ(testing::describe(mapper.verify_outcome(receipt, transcript_with(shifted), fresh)),
            "mismatch: stop 2 mismatch: derived " + std::to_string(stop) + " vs reported " +
                std::to_string((stop + 1) % 13));
}

// Readers look mappers up and verify with them while a writer keeps replacing
// them under the same ids with equivalent new mappers; every verification must
// succeed with whichever mapper it looked up.
TEST(MapperStream, VerifiesWhileEntriesAreReplaced) {
  constexpr int kReaders = 4;
  constexpr int kRounds = 2000;
  const crypto::Digest key = key_of(3);
  // Only the symbol value of the slot reels changes between rounds, never their lengths. Every
  // replacement mapper therefore draws the same stops, and the single precomputed slot transcript
  // stays correct.
  const std::vector<std::size_t> lengths = {3, 5, 7, 11, 13};
  auto slot_reels = [&](std::uint8_t symbol) {
    std::vector<Reel> reels;
    for (std::size_t length : lengths) reels.emplace_back(length, symbol);
    return reels;
  };
  // The expected transcripts are built once, before any thread starts, and all readers only read
  // them.
  const records::SettlementTranscript plinko = transcript_with(plinko_outcome(key, 12));
  const records::SettlementTranscript slot = transcript_with(slot_outcome(key, slot_reels(0)));
  const records::BetReceipt receipt;

  GdpRegistry registry;
  registry.register_mapper("concurrent.plinko", std::make_shared<const PlinkoMapper>(12));
  registry.register_mapper("concurrent.slot", std::make_shared<const SlotMapper>(slot_reels(0)));

  // Failures are counted atomically across readers and checked once, after every thread has
  // joined.
  std::atomic<int> failures = 0;
  std::atomic<bool> writer_done = false;
  std::vector<std::thread> threads;
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&] {
      // Each reader runs at least kRounds iterations and keeps going until the writer has
      // finished, so its lookups overlap the whole run of replacements. Even iterations use plinko
      // and odd ones use slot.
      for (int i = 0; i < kRounds || !writer_done; ++i) {
        const bool use_plinko = i % 2 == 0;
        MapperHandle mapper =
            registry.lookup_mapper(use_plinko ? "concurrent.plinko" : "concurrent.slot");
        // Each verification gets a new stream from the shared key, so it starts at the same draws
        // the expected outcomes came from.
        rng::EntropyStream stream(key);
        // A null handle counts as a failure. Both ids stay registered the whole time, so a lookup
        // during a replacement must return either the old mapper or the new one.
        if (mapper == nullptr ||
            !mapper->verify_outcome(receipt, use_plinko ? plinko : slot, stream)) {
          ++failures;
        }
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Plinko is replaced by an identical mapper. Slot is replaced by one whose symbol is i cast
      // to uint8, which wraps after 255, while the reel lengths stay the same.
      registry.register_mapper("concurrent.plinko", std::make_shared<const PlinkoMapper>(12));
      registry.register_mapper("concurrent.slot",
                               std::make_shared<const SlotMapper>(slot_reels(std::uint8_t(i))));
    }
    // Set only after the last replacement, so readers still running past kRounds cover every
    // write.
    writer_done = true;
  });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace zt::gdp
