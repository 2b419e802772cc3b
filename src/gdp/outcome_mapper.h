// gdp/outcome_mapper.h: the interface of a game's deterministic outcome mapper.
// Mappers are immutable once built and shared through atomically counted handles,
// so one mapper may verify outcomes on many threads at once.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "errors/verify_error.h"
#include "json/value.h"
#include "records/records.h"
#include "rng/entropy_stream.h"

namespace zt::gdp {

// MapperDescription: a mapper as people see it: its type ("plinko", "slot",
// "noop") and the parameters that tell it from others of its type, e.g.
// {"levels": 12}, or null when it has none.
struct MapperDescription {
  std::string type;
  json::Value parameters;
};

// DrawDescription: what a mapper derives from a stream, as people see it: the
// derived outcome (e.g. {"path": [...], "bucket": 7}), null when it draws nothing,
// and notes in words, e.g. that only part of a long path is shown.
struct DrawDescription {
  json::Value derived;
  std::vector<std::string> notes;
};

class OutcomeMapper {
 public:
  virtual ~OutcomeMapper() = default;

  // verify_outcome: checks transcript.outcome.raw against what the mapper derives
  // from |stream|. Fails with an OutcomeFormat or OutcomeMismatch VerifyError.
  [[nodiscard]] virtual std::expected<void, errors::VerifyError> verify_outcome(
      const records::BetReceipt& receipt, const records::SettlementTranscript& transcript,
      rng::EntropyStream& stream) const = 0;

  // checks_outcome: whether verify_outcome compares the outcome with anything; a
  // bet verified by a mapper that does not is verified up to its outcome only.
  virtual bool checks_outcome() const { return true; }

  // describe: the mapper's type and parameters.
  virtual MapperDescription describe() const = 0;

  // describe_draws: the outcome the mapper derives from |stream| (a fresh stream of
  // the bet's entropy), drawing as verify_outcome does.
  virtual DrawDescription describe_draws(rng::EntropyStream& stream) const = 0;
};

using MapperHandle = std::shared_ptr<const OutcomeMapper>;

// NoopMapper accepts every outcome; it reads nothing and draws nothing.
class NoopMapper final : public OutcomeMapper {
 public:
  std::expected<void, errors::VerifyError> verify_outcome(const records::BetReceipt&,
                                                          const records::SettlementTranscript&,
                                                          rng::EntropyStream&) const override {
    return {};
  }
  bool checks_outcome() const override { return false; }
  MapperDescription describe() const override { return {"noop", nullptr}; }
  DrawDescription describe_draws(rng::EntropyStream&) const override {
    return {nullptr, {"the no-op mapper accepts any outcome; nothing was drawn or compared"}};
  }
};

}  // namespace zt::gdp
