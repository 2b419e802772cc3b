// zt-verify/bet/bet_command.cpp: verifying one bet: the verdict, the list of checks and,
// when the bet failed, where to see the values.
#include "bet/bet_command.h"

#include "bet/bet_files.h"
#include "bet/explain_text.h"
#include "json/write.h"
#include "text/visible_text.h"

namespace zt::cli {
namespace {

// Prints the explanation at check detail, then the file names and the mapper only when it lists at
// least one check. Objects from explain_error_json, and decode or UTF-8 failures, carry an empty
// "checks" array, so for them the output stops after the explanation's own text.
void write_text(const ExplainedBet& bet, const BetOptions& options, std::ostream& out) {
  write_explanation_text(bet.explanation, Detail::checks, out);
  const json::Value* checks = bet.explanation.find("checks");
  if (checks == nullptr || !checks->is_array() || checks->as_array().empty()) return;
  out << "  receipt     " << text::visible_text(options.receipt_file) << "\n"
      << "  transcript  " << text::visible_text(options.transcript_file) << "\n";
  const json::Value* gdp_id = bet.explanation.find("gdp_id");
  if (gdp_id != nullptr && gdp_id->is_string()) {
    // Prints the mapper line only when a registration matches the bet's gdp_id; with no such
    // registration, or no gdp_id string, the line is left out.
    if (const Registration* mapper = registration_for(bet.registrations, gdp_id->as_string())) {
      out << "  mapper      " << text::visible_text(describe_registration(*mapper)) << "\n";
    }
  }
  const json::Value* verdict = bet.explanation.find("verdict");
  // Any verdict but "verified" gets the pointer to explain; an "error" verdict cannot reach here,
  // since it returned above with no checks.
  if (verdict != nullptr && *verdict != json::Value("verified")) {
    out << "Run 'zt-verify explain' with the same arguments to see every recomputed and "
           "reported value.\n";
  }
}

// write_json: the explanation's verdict members and each check's name and status,
// plus the files and the registrations.
void write_json(const ExplainedBet& bet, const BetOptions& options, std::ostream& out) {
  json::Object result;
  // Every key is written, an absent one as a default json::Value, so the object has the same
  // members whatever the verdict.
  for (const char* key : {"exit_code", "verdict", "stage", "message", "hint", "failed_check",
                          "bet_id", "gdp_id", "outcome_checked", "not_checked"}) {
    const json::Value* value = bet.explanation.find(key);
    json::put(result, key, value != nullptr ? *value : json::Value());
  }
  json::Array checks;
  if (const json::Value* all = bet.explanation.find("checks"); all && all->is_array()) {
    for (const json::Value& check : all->as_array()) {
      json::Object entry;
      // Only name and status are kept from each check; the values, steps and notes that explain
      // prints are left out.
      json::put(entry, "name", *check.find("name"));
      json::put(entry, "status", *check.find("status"));
      checks.emplace_back(std::move(entry));
    }
  }
  json::put(result, "command", "bet");
  json::put(result, "checks", std::move(checks));
  json::put(result, "receipt_file", options.receipt_file);
  json::put(result, "transcript_file", options.transcript_file);
  json::put(result, "registrations", registrations_json(bet.registrations));
  out << json::to_json(json::Value(std::move(result))) << "\n";
}

}  // namespace

// The exit code comes from the explanation in both output forms, so text and --json runs of the
// same bet return the same code.
int run_bet(const BetOptions& options, std::ostream& out) {
  const ExplainedBet bet =
      explain_bet_files(options.receipt_file, options.transcript_file, options.packages);
  if (options.json) {
    write_json(bet, options, out);
  } else {
    write_text(bet, options, out);
  }
  return exit_code_of(bet.explanation);
}

}  // namespace zt::cli
