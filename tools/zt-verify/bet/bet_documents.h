// zt-verify/bet/bet_documents.h: decoding one bet from its two JSON texts, with the C
// ABI's message for each failure, so the tool reports exactly what a host program
// of the library would see.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "json/decode_error.h"
#include "records/records.h"

namespace zt::cli {

struct DecodedBet {
  records::BetReceipt receipt;
  records::SettlementTranscript transcript;
};

enum class DecodeStage { receipt, transcript };

struct DocumentError {
  DecodeStage stage;
  std::string message;  // "failed to parse receipt: ..." or "failed to parse transcript: ..."
};

// document_failure: the message of |stage|'s document failing with |error|, e.g.
// "failed to parse receipt: missing field `version` at line 1 column 2".
std::string document_failure(DecodeStage stage, const json::DecodeError& error);

// decode_bet: the receipt first, then the transcript. The texts must be UTF-8.
[[nodiscard]] std::expected<DecodedBet, DocumentError> decode_bet(std::string_view receipt_json,
                                                                  std::string_view transcript_json);

}  // namespace zt::cli
