// verify_bet.cpp: the checks of one bet with nobody watching.
#include "verifier/verify_bet.h"

namespace zt::verifier {

// The observer records nothing, so the result is exactly what run_bet_checks returns: a summary,
// or the error of the first failing check.
std::expected<VerificationSummary, errors::VerifyError> verify_bet(
    const records::BetReceipt& receipt, const records::SettlementTranscript& transcript,
    const gdp::GdpRegistry& registry) {
  NoObserver observer;
  return run_bet_checks(receipt, transcript, registry, observer);
}

// Passing |steps| lets proof steps already hashed for earlier bets of the run be reused; the
// verdict does not change.
std::expected<VerificationSummary, errors::VerifyError> verify_bet(
    const records::BetReceipt& receipt, const records::SettlementTranscript& transcript,
    const gdp::GdpRegistry& registry, merkle::StepTable& steps) {
  NoObserver observer;
  return run_bet_checks(receipt, transcript, registry, observer, &steps);
}

}  // namespace zt::verifier
