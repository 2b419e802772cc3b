// zt-verify/bet/bet_documents.cpp: the receipt first, then the transcript.
#include "bet/bet_documents.h"

#include "records/parse.h"

namespace zt::cli {

// The stage only picks the prefix; error.message() follows it unchanged, so a receipt error
// "missing field `version`" becomes "failed to parse receipt: missing field `version`".
std::string document_failure(DecodeStage stage, const json::DecodeError& error) {
  return (stage == DecodeStage::receipt ? "failed to parse receipt: "
                                        : "failed to parse transcript: ") +
         error.message();
}

std::expected<DecodedBet, DocumentError> decode_bet(std::string_view receipt_json,
                                                    std::string_view transcript_json) {
  auto receipt = records::parse_bet_receipt(receipt_json);
  if (!receipt) {
    return std::unexpected(
        DocumentError{DecodeStage::receipt, document_failure(DecodeStage::receipt, receipt.error())});
  }
  auto transcript = records::parse_settlement_transcript(transcript_json);
  if (!transcript) {
    return std::unexpected(DocumentError{
        DecodeStage::transcript, document_failure(DecodeStage::transcript, transcript.error())});
  }
  return DecodedBet{std::move(*receipt), std::move(*transcript)};
}

}  // namespace zt::cli
