// zt-verify/bet/bet_files.cpp: files and packages first, then the explanation.
#include "bet/bet_files.h"

#include <optional>

#include "bet/explain_json.h"
#include "common/exit_code.h"
#include "common/read_file.h"
#include "json/document.h"
#include "records/bet_documents.h"

namespace zt::cli {
namespace {

// read_document: the text of |stage|'s file; otherwise |explanation| says why there
// is none: an unreadable file, or one longer than any document the library decodes,
// which fails as decoding it would, without being read whole. (An error value of
// json::Value in std::expected trips GCC 12's maybe-uninitialized warning.)
std::optional<ByteRun> read_document(const std::string& path, records::DecodeStage stage,
                                     json::Value& explanation) {
  auto text = read_file(path, json::kMaxDocumentBytes);
  if (text) return std::move(*text);
  if (text.error().kind == ReadFailure::Kind::unreadable) {
    explanation = explain_error_json(kExitBadInput, "input", std::move(text.error().message));
  } else {
    explanation =
        explain_error_json(kExitLoadFailed, records::stage_name(stage),
                           records::document_failure(stage, json::oversized_document_error()));
  }
  return std::nullopt;
}

}  // namespace

ExplainedBet explain_bet_files(const std::string& receipt_file, const std::string& transcript_file,
                               const PackageOptions& packages) {
  ExplainedBet result;
  if (receipt_file == "-" && transcript_file == "-") {
    result.explanation = explain_error_json(
        kExitBadInput, "arguments",
        "only one of RECEIPT and TRANSCRIPT can be - (standard input); name a file for the other");
    return result;
  }
  const auto receipt =
      read_document(receipt_file, records::DecodeStage::receipt, result.explanation);
  if (!receipt) return result;
  const auto transcript =
      read_document(transcript_file, records::DecodeStage::transcript, result.explanation);
  if (!transcript) return result;

  auto registrations = register_mappers(packages);
  if (!registrations) {
    const RegistrationFailure& failure = registrations.error();
    std::string message = failure.message;
    if (failure.file && failure.exit_code == kExitLoadFailed) {
      message = "package " + *failure.file + " did not register: " + message;
    }
    result.explanation = explain_error_json(
        failure.exit_code, failure.exit_code == kExitBadInput ? "arguments" : "package",
        std::move(message));
    return result;
  }
  result.registrations = std::move(*registrations);
  result.explanation = explain_bet_json(receipt->view(), transcript->view());
  return result;
}

int exit_code_of(const json::Value& explanation) {
  const json::Value* code = explanation.find("exit_code");
  return code != nullptr && code->is_unsigned() ? static_cast<int>(code->as_unsigned())
                                                : kExitBadInput;
}

}  // namespace zt::cli
