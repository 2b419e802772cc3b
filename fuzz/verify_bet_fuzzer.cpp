// fuzz/verify_bet_fuzzer.cpp: whole verification of one bet. The input is a receipt
// text, a NUL byte and a transcript text. The bet goes through the C++ decoders and
// verify_bet, and through zt_core_verify_bet; the C ABI must return the code and
// message that the C++ results imply. Mappers are registered under the ids of the
// seed bets, so mutated bets reach the plinko, slot and no-op mappers. The bet is
// verified again with a table of proof steps kept from input to input, which must
// give the same verdict and message.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_checks.h"
#include "merkle/step_table.h"
#include "records/parse.h"
#include "seed_mappers.h"
#include "verifier/verify_bet.h"
#include "zt/zt_core.h"

namespace {

// expected_outcome: the C ABI's code and message for two UTF-8 texts, from the
// C++ decoders and verifier.
std::pair<std::int32_t, std::string> expected_outcome(std::string_view receipt_text,
                                                      std::string_view transcript_text) {
  auto receipt = zt::records::parse_bet_receipt(receipt_text);
  if (!receipt) return {2, "failed to parse receipt: " + receipt.error().message()};
  auto transcript = zt::records::parse_settlement_transcript(transcript_text);
  if (!transcript) return {2, "failed to parse transcript: " + transcript.error().message()};
  auto verdict = zt::verifier::verify_bet(*receipt, *transcript);
  static zt::merkle::StepTable steps;
  auto remembered = zt::verifier::verify_bet(*receipt, *transcript, steps);
  zt::fuzz::require(remembered.has_value() == verdict.has_value(),
                    "remembered proof steps changed the verdict");
  if (!verdict) {
    zt::fuzz::require(remembered.error().message() == verdict.error().message(),
                      "remembered proof steps changed the message");
    return {3, verdict.error().message()};
  }
  return {0, {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (zt::fuzz::register_seed_mappers(), true);
  (void)registered;

  auto [receipt_part, rest] = zt::fuzz::split_at_nul(zt::fuzz::as_text(data, size));
  // The C ABI sees the transcript only up to its first NUL.
  std::string receipt(receipt_part);
  std::string transcript(zt::fuzz::split_at_nul(rest).first);

  std::int32_t code = zt_core_verify_bet(receipt.c_str(), transcript.c_str());
  if (!zt::fuzz::is_utf8(receipt) || !zt::fuzz::is_utf8(transcript)) {
    zt::fuzz::require(code == 1, "text that is not UTF-8 was accepted");
    zt::fuzz::require_last_error("input bytes are not valid UTF-8", "not UTF-8");
    return 0;
  }
  auto [expected_code, expected_message] = expected_outcome(receipt, transcript);
  zt::fuzz::require(code == expected_code, "C ABI code differs from the C++ verdict");
  if (code == 0) {
    zt::fuzz::require(zt_core_last_error_message() == nullptr, "success left a message");
  } else {
    zt::fuzz::require_last_error(expected_message, "verification");
  }
  return 0;
}
