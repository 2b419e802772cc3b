// verify_bet_test.cpp: every check of the verifier with its message, the order of
// the checks (bets wrong in two ways report the earlier fault), and the hand-over
// to the mapper. Honest bets are built here with the crypto primitives, the way an
// operator builds them.
#include "verifier/verify_bet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../crypto/test_bytes.h"
#include "crypto/sha256.h"
#include "gdp/gdp_registry.h"
#include "rng/derivations.h"
#include "verifier/bet_trace.h"
#include "verifier/leaf_fields.h"

namespace zt::verifier {
namespace {

using records::Bytes;
using records::ProofPosition;
using test::bytes_of;

// registry: the games these tests register, each under an id of its own.
gdp::GdpRegistry& registry() {
  // A function-local static, so every test in the process shares one registry: mappers registered
  // by one test stay registered for the later ones, which is why each test registers under an id
  // of its own.
  static gdp::GdpRegistry games;
  return games;
}

// Returns the bytes of |a| followed by those of |b|, the input of each Merkle node hash below.
Bytes concat(const Bytes& a, const Bytes& b) {
  std::vector<std::uint8_t> out(a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Assumes |bytes| is not empty; it turns a 32-byte digest into 31 bytes.
void drop_last_byte(Bytes& bytes) { bytes = Bytes(bytes.begin(), bytes.end() - 1); }

// The original bytes remain as a prefix, so a 33-byte value passes only a check that compares just
// the first 32 bytes.
void add_zero_byte(Bytes& bytes) {
  std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
  longer.push_back(0);
  bytes = longer;
}

// The two documents verify_bet takes, kept together so that a Fault can alter either one.
struct Bet {
  records::BetReceipt receipt;
  records::SettlementTranscript transcript;
};

// The operator's inputs; honest_bet derives every digest from them.
struct BetInputs {
  // The id SetUpTestSuite gives the no-op mapper, so a default bet gets past the mapper lookup and
  // verifies.
  std::string gdp_id = "verifier-test-noop";
  // Resetting this gives a bet with no client seed; the entropy derivation then takes
  // std::nullopt.
  std::optional<Bytes> client_seed = bytes_of("player seed");
  Bytes server_seed = bytes_of("server seed of bet 42");
  records::BeaconValues beacons = {{"drand", test::from_hex("01ab")},
                                   {"nist", test::from_hex("02cd")}};
};

// Every check passes on the result: the leaf is hashed from the finished commitment, the root is
// rebuilt from the leaf and its proof, and the mix and entropy are derived from the same inputs
// the transcript reports.
Bet honest_bet(const BetInputs& in = {}) {
  Bet bet;
  records::BetCommitment c;
  c.session_id = "session-7";
  c.bet_nonce = 42;
  c.stake = "1.50";
  c.gdp_id = in.gdp_id;
  c.rng_id = "zt-vl-1.0-A";
  c.rng_params_commit = crypto::sha256_bytes(bytes_of("params"));
  c.server_seed_commit = crypto::sha256_bytes(in.server_seed);
  c.client_seed = in.client_seed;
  c.beacon_plan_id = "plan-1";
  c.timestamp_ms = 1700000000000;

  // The leaf is hashed only after every field of |c| is set; a later change to the commitment
  // needs a new leaf, as kRecommitted makes.
  const crypto::Digest leaf_digest = crypto::commitment_leaf_hash(leaf_fields(c));
  const Bytes leaf(leaf_digest.begin(), leaf_digest.end());
  const Bytes left = crypto::sha256_bytes(bytes_of("left sibling"));
  const Bytes right = crypto::sha256_bytes(bytes_of("right sibling"));
  bet.receipt.version = "1";
  bet.receipt.bet_id = "bet-42";
  bet.receipt.bet_leaf = leaf;
  // Step 0 has its sibling on the right of the running node and step 1 on the left, so the root is
  // H(left || H(leaf || right)), which is what the next line computes.
  bet.receipt.merkle_proof = {{right, ProofPosition::right}, {left, ProofPosition::left}};
  bet.receipt.merkle_root =
      crypto::sha256_bytes(concat(left, crypto::sha256_bytes(concat(leaf, right))));
  bet.receipt.operator_sig = "sig";

  // The entropy takes the nonce 42, which the trace test below shows as the 8 bytes
  // 000000000000002a.
  const crypto::Digest mix = rng::compute_beacon_mix_id(in.beacons);
  const crypto::Digest entropy =
      rng::compute_rng_entropy(in.server_seed, in.client_seed, c.bet_nonce, mix);
  bet.transcript.bet_id = "bet-42";
  bet.transcript.server_seed_plain = in.server_seed;
  bet.transcript.beacon_values = in.beacons;
  bet.transcript.beacon_mix_id = mix;
  bet.transcript.rng_entropy = entropy;
  bet.transcript.operator_sig = "sig";
  // The commitment is moved in only after its last use above, at the entropy derivation.
  bet.receipt.commitment = std::move(c);
  return bet;
}

// Dereferences the optional without a check, so a Fault that calls it must not follow
// kNoCommitment in a case.
records::BetCommitment& commitment(Bet& bet) { return *bet.receipt.commitment; }

// Gives "verified" on success, otherwise the exact message, so that it can be compared with the
// k-constants below.
std::string error_of(const Bet& bet) {
  const auto result = verify_bet(bet.receipt, bet.transcript, registry());
  return result ? "verified" : result.error().message();
}

// The leaf's layout has no separators: an absent client seed and an empty one are
// the same bytes, so the same leaf.
TEST(LeafFields, AbsentAndEmptyClientSeedGiveTheSameLeaf) {
  // A copy of an honest commitment; the two copies differ only in the client seed.
  records::BetCommitment absent = *honest_bet().receipt.commitment;
  absent.client_seed.reset();
  records::BetCommitment empty = absent;
  empty.client_seed = Bytes{};
  // Both the serialized bytes and the hash are compared, so the equality is shown before hashing
  // as well as after.
  EXPECT_EQ(crypto::commitment_leaf_bytes(leaf_fields(absent)),
            crypto::commitment_leaf_bytes(leaf_fields(empty)));
  EXPECT_EQ(crypto::commitment_leaf_hash(leaf_fields(absent)),
            crypto::commitment_leaf_hash(leaf_fields(empty)));
}

// SetUpTestSuite runs once before the first VerifyBet test; the LeafFields test needs no mapper
// and does not use the fixture.
class VerifyBet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gdp::register_noop_mapper(registry(), "verifier-test-noop"); }
};

TEST_F(VerifyBet, HonestBetVerifies) {
  const Bet bet = honest_bet();
  const auto result = verify_bet(bet.receipt, bet.transcript, registry());
  ASSERT_TRUE(result) << result.error().message();
  // The result's digests are Digest arrays, so they are turned into Bytes to compare them with the
  // transcript's fields.
  EXPECT_EQ(Bytes(result->rng_entropy.begin(), result->rng_entropy.end()),
            bet.transcript.rng_entropy);
  EXPECT_EQ(Bytes(result->beacon_mix_id.begin(), result->beacon_mix_id.end()),
            bet.transcript.beacon_mix_id);
}

// An empty beacon map still yields a mix id, and the entropy takes no client seed; both must agree
// with what verify_bet recomputes.
TEST_F(VerifyBet, HonestBetWithoutClientSeedOrBeaconsVerifies) {
  BetInputs in;
  in.client_seed.reset();
  in.beacons.clear();
  EXPECT_EQ(error_of(honest_bet(in)), "verified");
}

// The exact texts that verify_bet and trace_bet report for each check.
constexpr std::string_view kBetId = "settlement transcript references different bet id";
constexpr std::string_view kMissing = "bet commitment payload missing from receipt";
constexpr std::string_view kLeaf = "bet leaf does not match recomputed commitment hash";
constexpr std::string_view kMerkle = "merkle proof failed to reconstruct reported root";
constexpr std::string_view kSeed = "server seed commitment mismatch";
constexpr std::string_view kBeacon = "beacon mix identifier mismatch";
constexpr std::string_view kEntropy = "rng entropy mismatch";

using Fault = std::function<void(Bet&)>;

// Differs from "bet-42" only in case, so the ids are compared byte for byte.
const Fault kWrongBetId = [](Bet& b) { b.transcript.bet_id = "Bet-42"; };
const Fault kNoCommitment = [](Bet& b) { b.receipt.commitment.reset(); };
const Fault kLeafShort = [](Bet& b) { drop_last_byte(b.receipt.bet_leaf); };
// "1.5" is the same amount as "1.50" but not the same text; the leaf is hashed over the text, so
// the leaf check fails.
const Fault kStakeChanged = [](Bet& b) { commitment(b).stake = "1.5"; };
// The second step now claims its sibling is on the right, so the rebuilt root is H(H(leaf ||
// right) || left), not the reported one.
const Fault kPositionFlipped = [](Bet& b) {
  b.receipt.merkle_proof[1].position = ProofPosition::right;
};
// Flips the lowest bit of the root's first byte; the proof still yields the old root.
const Fault kRootChanged = [](Bet& b) { b.receipt.merkle_root[0] ^= 1; };
// The leaf check recomputes the leaf from the commitment, so changing a committed
// value and the receipt's leaf together leaves only the inclusion check to catch it.
const Fault kRecommitted = [](Bet& b) {
  commitment(b).timestamp_ms += 1;
  const crypto::Digest leaf = crypto::commitment_leaf_hash(leaf_fields(commitment(b)));
  b.receipt.bet_leaf = leaf;
};
// One extra byte changes the seed's hash, so it no longer matches server_seed_commit.
const Fault kSeedRevealedWrong = [](Bet& b) { add_zero_byte(b.transcript.server_seed_plain); };
// operator[] on a key that exists: the value changes, the set of names does not.
const Fault kBeaconChanged = [](Bet& b) { b.transcript.beacon_values["nist"][0] ^= 1; };
// operator[] inserts a new name; the mix covers every entry, so it changes.
const Fault kBeaconAdded = [](Bet& b) { b.transcript.beacon_values["extra"] = {0x00}; };
const Fault kBeaconRemoved = [](Bet& b) { b.transcript.beacon_values.erase("drand"); };
// A 31-byte mix id: a reported value of the wrong length must be refused as a mismatch, not cut
// short.
const Fault kMixShort = [](Bet& b) { drop_last_byte(b.transcript.beacon_mix_id); };
const Fault kEntropyLong = [](Bet& b) { add_zero_byte(b.transcript.rng_entropy); };
// A well-formed 32-byte entropy derived without the committed client seed, so only its content is
// wrong; the client seed must take part in the derivation.
const Fault kEntropyWithoutClientSeed = [](Bet& b) {
  const auto& c = commitment(b);
  const crypto::Digest entropy =
      rng::compute_rng_entropy(b.transcript.server_seed_plain, std::nullopt, c.bet_nonce,
                               rng::compute_beacon_mix_id(b.transcript.beacon_values));
  b.transcript.rng_entropy = entropy;
};

// |faults| are applied in their listed order to a fresh honest bet; |message| is the one error
// expected.
struct FaultCase {
  std::string_view name;
  std::vector<Fault> faults;
  std::string_view message;
};

TEST_F(VerifyBet, EachCheckAndItsMessage) {
  const FaultCase cases[] = {
      {"bet_id_case_differs", {kWrongBetId}, kBetId},
      {"commitment_absent", {kNoCommitment}, kMissing},
      {"leaf_one_byte_short", {kLeafShort}, kLeaf},
      {"committed_stake_changed", {kStakeChanged}, kLeaf},
      {"proof_position_flipped", {kPositionFlipped}, kMerkle},
      {"root_changed", {kRootChanged}, kMerkle},
      {"commitment_and_leaf_changed_together", {kRecommitted}, kMerkle},
      {"server_seed_not_the_committed_one", {kSeedRevealedWrong}, kSeed},
      {"beacon_value_changed", {kBeaconChanged}, kBeacon},
      {"beacon_added", {kBeaconAdded}, kBeacon},
      {"beacon_removed", {kBeaconRemoved}, kBeacon},
      {"mix_id_one_byte_short", {kMixShort}, kBeacon},
      {"entropy_one_byte_long", {kEntropyLong}, kEntropy},
      {"entropy_computed_without_client_seed", {kEntropyWithoutClientSeed}, kEntropy},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh bet for each case, so faults from one case do not carry into the next.
    Bet bet = honest_bet();
    for (const Fault& fault : c.faults) fault(bet);
    EXPECT_EQ(error_of(bet), c.message);
    // The trace runs the same checks, so it fails the same way.
    const BetTrace trace = trace_bet(bet.receipt, bet.transcript, registry());
    ASSERT_TRUE(trace.failure.has_value());
    EXPECT_EQ(trace.failure->message(), c.message);
  }
}

// trace_value: the value |name| of |check| as text, or "<absent>".
std::string trace_value(const BetTrace& trace, Check check, std::string_view name) {
  // trace.at(check) gives that check's record; the first value with the name that holds a string
  // is returned, and values of other JSON types are skipped.
  for (const TraceValue& value : trace.at(check).values) {
    if (value.name == name && value.value.is_string()) return value.value.as_string();
  }
  return "<absent>";
}

TEST_F(VerifyBet, TraceShowsTheWalkOfEachCheck) {
  const Bet bet = honest_bet();
  const BetTrace trace = trace_bet(bet.receipt, bet.transcript, registry());
  ASSERT_FALSE(trace.failure.has_value());
  // The honest bet's game has the no-op mapper: its outcome is not checked.
  for (const TraceCheck& check : trace.checks) {
    // Every check passes except the outcome, which the no-op mapper leaves as not_checked.
    EXPECT_EQ(check.state,
              check.check == Check::outcome ? CheckState::not_checked : CheckState::passed)
        << check_name(check.check);
  }
  // In each digest check the recomputed value is the one compared with the report.
  for (const Check check : {Check::bet_leaf, Check::merkle_proof, Check::server_seed,
                            Check::beacon_mix, Check::rng_entropy}) {
    const std::vector<TraceValue>& values = trace.at(check).values;
    // The last computed value is searched for from the end and compared with the first reported
    // one.
    const auto computed = std::find_if(values.rbegin(), values.rend(), [](const TraceValue& v) {
      return v.role == ValueRole::computed;
    });
    const auto reported = std::find_if(values.begin(), values.end(), [](const TraceValue& v) {
      return v.role == ValueRole::reported;
    });
    ASSERT_NE(computed, values.rend()) << check_name(check);
    ASSERT_NE(reported, values.end()) << check_name(check);
    EXPECT_EQ(computed->value, reported->value) << check_name(check);
  }

  const TraceCheck& merkle = trace.at(Check::merkle_proof);
  // One step per proof entry; each step's element 1 is the sibling's side as text, and element 3
  // of the last step is the node that becomes the root.
  ASSERT_EQ(merkle.steps.size(), 2u);
  EXPECT_EQ(merkle.steps[0][1].value, json::Value("right"));
  EXPECT_EQ(merkle.steps[1][1].value, json::Value("left"));
  EXPECT_EQ(merkle.steps[1][3].value,
            json::Value(trace_value(trace, Check::merkle_proof, "computed_root")));
  EXPECT_EQ(trace_value(trace, Check::merkle_proof, "computed_root"),
            trace_value(trace, Check::merkle_proof, "reported_merkle_root"));

  const TraceCheck& beacons = trace.at(Check::beacon_mix);
  // Steps follow the map's key order, so "drand" comes before "nist" and the second step shows the
  // nist value as hex.
  ASSERT_EQ(beacons.steps.size(), 2u);
  EXPECT_EQ(beacons.steps[0][0].value, json::Value("drand"));
  EXPECT_EQ(beacons.steps[1][1].value, json::Value("02cd"));

  // Server seed, client seed, the nonce as 8 big-endian bytes, the beacon mix.
  const TraceCheck& entropy = trace.at(Check::rng_entropy);
  ASSERT_EQ(entropy.steps.size(), 4u);
  // Step 2 is the nonce 42 as 16 hex digits.
  EXPECT_EQ(entropy.steps[2][1].value, json::Value("000000000000002a"));
  EXPECT_EQ(trace_value(trace, Check::mapper, "mapper"), "noop");
}

TEST_F(VerifyBet, TraceSaysInWordsWhatCannotBeCompared) {
  Bet short_leaf = honest_bet();
  kLeafShort(short_leaf);
  BetTrace trace = trace_bet(short_leaf.receipt, short_leaf.transcript, registry());
  // The leaf check fails with a note in words because a 31-byte value cannot be compared with a
  // digest, and the checks after it are marked not_run, not failed.
  EXPECT_EQ(trace.at(Check::bet_leaf).state, CheckState::failed);
  EXPECT_EQ(trace.at(Check::bet_leaf).notes,
            std::vector<std::string>{"bet_leaf is 31 bytes; a SHA-256 digest is 32"});
  EXPECT_EQ(trace.at(Check::merkle_proof).state, CheckState::not_run);

  Bet no_commitment = honest_bet();
  kNoCommitment(no_commitment);
  trace = trace_bet(no_commitment.receipt, no_commitment.transcript, registry());
  // A missing commitment yields exactly one note on the commitment check.
  EXPECT_EQ(trace.at(Check::commitment).notes.size(), 1u);

  BetInputs unknown;
  unknown.gdp_id = "verifier-test-unknown";
  const Bet unregistered = honest_bet(unknown);
  trace = trace_bet(unregistered.receipt, unregistered.transcript, registry());
  // The mapper check names the unknown game id in its note, and the outcome check after it is
  // not_run.
  EXPECT_EQ(trace.at(Check::mapper).notes,
            std::vector<std::string>{"no mapper is registered for game verifier-test-unknown"});
  EXPECT_EQ(trace.at(Check::outcome).state, CheckState::not_run);
}

TEST_F(VerifyBet, ServerSeedCommitmentMustBeExactly32Bytes) {
  // A commitment of the right digest plus one byte: the leaf is rebuilt over it so
  // only the seed check can object.
  BetInputs in;
  Bet bet = honest_bet(in);
  // server_seed_commit is now 33 bytes, its first 32 being the honest digest.
  add_zero_byte(commitment(bet).server_seed_commit);
  const crypto::Digest leaf = crypto::commitment_leaf_hash(leaf_fields(commitment(bet)));
  bet.receipt.bet_leaf = leaf;
  // With no proof steps, the root has to equal the leaf itself; making it so lets the inclusion
  // check pass.
  bet.receipt.merkle_proof.clear();
  bet.receipt.merkle_root = bet.receipt.bet_leaf;
  EXPECT_EQ(error_of(bet), kSeed);
}

// Faults are applied in an order other than the order of the checks, so the expected message
// follows the order of the checks: for example the bet id check comes before the check that the
// commitment is present.
TEST_F(VerifyBet, EarlierCheckWinsWhenTwoFail) {
  const FaultCase cases[] = {
      {"bet_id_before_missing_commitment", {kNoCommitment, kWrongBetId}, kBetId},
      {"missing_commitment_before_everything_else",
       {kNoCommitment, kRootChanged, kBeaconChanged},
       kMissing},
      {"leaf_before_merkle", {kRootChanged, kLeafShort}, kLeaf},
      {"merkle_before_seed", {kSeedRevealedWrong, kPositionFlipped}, kMerkle},
      {"seed_before_beacon", {kBeaconChanged, kSeedRevealedWrong}, kSeed},
      {"beacon_before_entropy", {kEntropyLong, kBeaconRemoved}, kBeacon},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bet bet = honest_bet();
    for (const Fault& fault : c.faults) fault(bet);
    EXPECT_EQ(error_of(bet), c.message);
  }
}

TEST_F(VerifyBet, ReorderedBeaconsInTheDocumentStillVerify) {
  // The record map is ordered by key whatever order the JSON gave; inserting the
  // same values in another order yields the same map.
  BetInputs in;
  // "nist" is inserted first; the map still holds "drand" first.
  records::BeaconValues reordered;
  reordered.emplace("nist", in.beacons.at("nist"));
  reordered.emplace("drand", in.beacons.at("drand"));
  Bet bet = honest_bet(in);
  bet.transcript.beacon_values = reordered;
  EXPECT_EQ(error_of(bet), "verified");
}

TEST_F(VerifyBet, UnregisteredGameThenNoopRegistration) {
  BetInputs in;
  in.gdp_id = "plinko-classic-verifier-test";
  const Bet bet = honest_bet(in);
  // The MappingNotImplemented message ends with the game id taken from the commitment.
  EXPECT_EQ(error_of(bet),
            "deterministic mapping verification not yet implemented for GDP "
            "plinko-classic-verifier-test");
  // Ids differ by case: registering another spelling does not help.
  gdp::register_noop_mapper(registry(), "Plinko-classic-verifier-test");
  // The kind is still MappingNotImplemented: the lookup is exact, byte for byte.
  EXPECT_EQ(verify_bet(bet.receipt, bet.transcript, registry()).error().kind,
            errors::VerifyKind::MappingNotImplemented);
  // The exact id now has a mapper; the static registry keeps it for any later test.
  gdp::register_noop_mapper(registry(), "plinko-classic-verifier-test");
  EXPECT_EQ(error_of(bet), "verified");
}

TEST_F(VerifyBet, UnregisteredGameComesAfterEntropy) {
  BetInputs in;
  in.gdp_id = "never-registered-verifier-test";
  Bet bet = honest_bet(in);
  kEntropyLong(bet);
  // The entropy check comes before the mapper lookup, so an unregistered game with wrong entropy
  // reports the entropy.
  EXPECT_EQ(error_of(bet), kEntropy);
}

// A mapper that records what it was given and fails with a chosen error.
class RecordingMapper final : public gdp::OutcomeMapper {
 public:
  // The same error is returned on every call.
  explicit RecordingMapper(errors::VerifyError error) : error_(std::move(error)) {}

  std::expected<void, errors::VerifyError> verify_outcome(
      const records::BetReceipt& receipt, const records::SettlementTranscript& transcript,
      rng::EntropyStream& stream) const override {
    // Addresses are stored so the test can show the mapper got the very objects verify_bet was
    // given; they are valid only while the test's bet lives.
    seen_receipt = &receipt;
    seen_transcript = &transcript;
    // Read before any draw: the stream's state at entry.
    counter_at_entry = stream.counter();
    offset_at_entry = stream.offset();
    first_bytes.resize(8);
    // Draws 8 bytes, which the test compares with the first 8 bytes of a new stream.
    stream.fill_bytes(first_bytes);
    return std::unexpected(error_);
  }
  gdp::MapperDescription describe() const override { return {"recording", nullptr}; }
  gdp::DrawDescription describe_draws(rng::EntropyStream&) const override { return {}; }

  // mutable because verify_outcome is const.
  mutable const records::BetReceipt* seen_receipt = nullptr;
  mutable const records::SettlementTranscript* seen_transcript = nullptr;
  // 99 marks that verify_outcome never ran.
  mutable std::uint64_t counter_at_entry = 99;
  mutable std::size_t offset_at_entry = 99;
  mutable std::vector<std::uint8_t> first_bytes;

 private:
  errors::VerifyError error_;
};

TEST_F(VerifyBet, MapperGetsTheBetAndAFreshStreamAndItsErrorPassesThrough) {
  // Shared by the test and the registry, so the test can read what the mapper recorded after
  // verify_bet returns.
  const auto mapper = std::make_shared<RecordingMapper>(
      errors::VerifyError::outcome_format("missing outcome.path"));
  registry().register_mapper("verifier-test-recording", mapper);
  BetInputs in;
  in.gdp_id = "verifier-test-recording";
  const Bet bet = honest_bet(in);

  EXPECT_EQ(error_of(bet), "deterministic mapping outcome format invalid: missing outcome.path");
  EXPECT_EQ(mapper->seen_receipt, &bet.receipt);
  EXPECT_EQ(mapper->seen_transcript, &bet.transcript);
  // A fresh stream at entry: counter 0 and offset kBlockBytes, the same state as a new
  // EntropyStream.
  EXPECT_EQ(mapper->counter_at_entry, 0u);
  EXPECT_EQ(mapper->offset_at_entry, rng::EntropyStream::kBlockBytes);
  crypto::Digest entropy;
  // Copies the transcript's entropy into a Digest; it is 32 bytes here because the bet is honest.
  std::copy(bet.transcript.rng_entropy.begin(), bet.transcript.rng_entropy.end(), entropy.begin());
  rng::EntropyStream expected_stream(entropy);
  std::vector<std::uint8_t> expected(8);
  expected_stream.fill_bytes(expected);
  EXPECT_EQ(mapper->first_bytes, expected);
}

TEST_F(VerifyBet, OutcomeMismatchDetailIsKept) {
  registry().register_mapper(
      "verifier-test-mismatch",
      std::make_shared<RecordingMapper>(
          errors::VerifyError::outcome_mismatch("bucket mismatch: derived 2 vs reported 3")));
  BetInputs in;
  in.gdp_id = "verifier-test-mismatch";
  // The detail from the mapper is kept after the fixed prefix.
  EXPECT_EQ(error_of(honest_bet(in)),
            "deterministic mapping outcome mismatch: bucket mismatch: derived 2 vs reported 3");
}

}  // namespace
}  // namespace zt::verifier
