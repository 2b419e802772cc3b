// plinko_mapper.cpp: PlinkoMapper::verify_outcome over the bet's entropy stream, and
// its description for people.
#include "gdp/plinko/plinko_mapper.h"

#include <string>
#include <utility>

#include "gdp/plinko/plinko_check.h"
#include "gdp/plinko/plinko_draws.h"

namespace zt::gdp {
namespace {

// Draws shown for a board; a board configured with more levels than this is shown
// in part (the check itself still covers every step).
constexpr std::uint64_t kMaxShownSteps = 4096;

}  // namespace

std::expected<void, errors::VerifyError> PlinkoMapper::verify_outcome(
    const records::BetReceipt&, const records::SettlementTranscript& transcript,
    rng::EntropyStream& stream) const {
  return check_plinko_outcome(levels_, transcript.outcome.raw, stream);
}

MapperDescription PlinkoMapper::describe() const {
  json::Object parameters;
  parameters.emplace("levels", levels_);
  return {"plinko", json::Value(std::move(parameters))};
}

DrawDescription PlinkoMapper::describe_draws(rng::EntropyStream& stream) const {
  const auto path = derive_plinko_path(levels_, stream, kMaxShownSteps);
  json::Array steps;
  std::uint64_t bucket = 0;
  for (const std::uint64_t step : path) {
    steps.emplace_back(step);
    bucket += step;
  }
  json::Object derived;
  derived.emplace("path", std::move(steps));
  DrawDescription description;
  if (path.size() == levels_) {
    derived.emplace("bucket", bucket);
  } else {
    description.notes.push_back("only the first " + std::to_string(path.size()) + " of " +
                                std::to_string(levels_) + " path steps are shown");
  }
  description.derived = json::Value(std::move(derived));
  return description;
}

}  // namespace zt::gdp
