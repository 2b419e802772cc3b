// zt-verify/bet/bet_options.cpp: RECEIPT, TRANSCRIPT, the package options and --json,
// with the help that follows each subcommand's options.
#include "bet/bet_options.h"

#include "packages/package_options.h"

namespace zt::cli {
namespace {

// The five members named here as not vouched for are the ones not_checked_members puts in every
// explanation's "not_checked", so the two lists need to change together.
constexpr const char* kBetFooter = R"(
The packages are registered first, in the order given, then the --noop ids. A bet's
commitment names its game in gdp_id; that game's mapper checks the outcome.
RECEIPT or TRANSCRIPT (not both) may be -, standard input. Options may stand
before, between or after RECEIPT and TRANSCRIPT; each takes one value.

A verified bet does not vouch for payout, aux, operator_sig, root_index or bet_id:
the commitment does not cover them. bet_id is only compared between receipt and
transcript, so the same committed bet could come again under another bet_id.
When a bet fails, 'zt-verify explain' with the same arguments shows every
recomputed and reported value.

Examples:
  zt-verify bet plinko-1.receipt.json plinko-1.transcript.json --gdp plinko-classic.tar.gz
  zt-verify bet dice-1.receipt.json dice-1.transcript.json --noop dice-noop
  producer | zt-verify bet - transcript.json --gdp game.tar.gz    (- reads standard input)
  zt-verify bet r.json t.json --gdp game.tar.gz --signer e7f4c0bad9cd8cca16cb7179e9449488f304a10e5760dae2cc1d56f1e09f8ea6 --json)";

// Its claim that the verdict and message match 'bet' holds because run_bet and run_explain both
// get their explanation from explain_bet_files with the same arguments.
constexpr const char* kExplainFooter = R"(
Runs the same checks as 'bet', in the same order, and shows for each what was
recomputed and what the operator reported: the canonical commitment bytes and the
leaf, every Merkle step, the seed commitment, the beacon values in the order they
are hashed, the entropy material, and the mapper's drawn values and derived outcome
beside the reported one. The first failing check is marked; the checks after it
are not run. The verdict and message are always those of 'bet'.

Examples:
  zt-verify explain plinko-1.receipt.json plinko-1.transcript.json --gdp plinko-classic.tar.gz
  zt-verify explain r.json t.json --gdp game.tar.gz --json)";

// add_bet_arguments: the two documents of one bet and the package options, as
// bet and explain take them.
void add_bet_arguments(CLI::App& command, std::string& receipt_file, std::string& transcript_file,
                       PackageOptions& packages) {
  // Names without dashes make CLI11 positionals, so the first two free arguments fill RECEIPT and
  // TRANSCRIPT; required() makes a missing one a parse error, and type_name("") drops the type
  // placeholder from the help line.
  command.add_option("RECEIPT", receipt_file, "The bet receipt JSON file")
      ->required()
      ->type_name("");
  command.add_option("TRANSCRIPT", transcript_file, "The settlement transcript JSON file")
      ->required()
      ->type_name("");
  // Bet and explain take the same package options through this one call, so both register the same
  // mappers for the same arguments.
  add_package_options(command, packages);
}

}  // namespace

// CLI11 keeps references into |options| and fills them when the command line is parsed, so
// |options| must outlive parsing; the returned subcommand lets the caller see whether bet was
// chosen.
CLI::App* add_bet_command(CLI::App& app, BetOptions& options) {
  CLI::App* command = app.add_subcommand("bet", "Verify one bet from its receipt and transcript");
  add_bet_arguments(*command, options.receipt_file, options.transcript_file, options.packages);
  command->add_flag("--json", options.json, "Print the verdict as one JSON object");
  command->footer(kBetFooter);
  return command;
}

// Differs from add_bet_command only in its description, the --json help and the footer; the
// arguments come from the same add_bet_arguments.
CLI::App* add_explain_command(CLI::App& app, ExplainOptions& options) {
  CLI::App* command = app.add_subcommand(
      "explain", "Show every check of one bet with the values recomputed and reported");
  add_bet_arguments(*command, options.receipt_file, options.transcript_file, options.packages);
  command->add_flag("--json", options.json, "Print the explanation as one JSON object");
  command->footer(kExplainFooter);
  return command;
}

}  // namespace zt::cli
