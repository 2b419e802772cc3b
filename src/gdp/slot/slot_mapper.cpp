// slot_mapper.cpp: SlotMapper::verify_outcome over the bet's entropy stream, and its
// description for people.
#include "gdp/slot/slot_mapper.h"

#include <utility>

#include "gdp/slot/slot_check.h"
#include "gdp/slot/slot_draws.h"

namespace zt::gdp {

// The receipt is not used; the result depends only on the reels, the transcript's raw outcome and
// the stream.
std::expected<void, errors::VerifyError> SlotMapper::verify_outcome(
    const records::BetReceipt&, const records::SettlementTranscript& transcript,
    rng::EntropyStream& stream) const {
  return check_slot_outcome(std::span<const Reel>(reels_), transcript.outcome.raw, stream);
}

MapperDescription SlotMapper::describe() const {
  json::Array lengths;
  // Only each reel's length is published, not its symbols. Reels [[1,2,3],[4,5]] describe as
  // {"reel_lengths":[3,2]}.
  for (const Reel& reel : reels_) lengths.emplace_back(static_cast<std::uint64_t>(reel.size()));
  json::Object parameters;
  parameters.emplace("reel_lengths", std::move(lengths));
  return {"slot", json::Value(std::move(parameters))};
}

DrawDescription SlotMapper::describe_draws(rng::EntropyStream& stream) const {
  json::Array stops;
  // Deriving the stops draws from |stream|, so the caller's stream has advanced after this call.
  // The result holds one stop per reel.
  for (const std::uint64_t stop : derive_slot_stops(std::span<const Reel>(reels_), stream)) {
    stops.emplace_back(stop);
  }
  json::Object derived;
  derived.emplace("stops", std::move(stops));
  return {json::Value(std::move(derived)), {}};
}

}  // namespace zt::gdp
