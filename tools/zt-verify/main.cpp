// zt-verify/main.cpp: the program's overview and exit codes, and the wiring: each
// subcommand registers its own arguments, options and help, and the one that was
// parsed runs.
#include <CLI/CLI.hpp>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "bet/bet_options.h"
#include "common/command_line.h"
#include "common/exit_code.h"
#include "common/output_stream.h"
#include "inspect/inspect_options.h"
#include "serve/serve_options.h"

namespace {

constexpr const char* kOverview =
    R"(zt-verify checks settled bets of provably fair games without trusting the operator.

A bet comes as two JSON documents from the operator:
  receipt      issued when the bet was placed: the committed bet parameters, the
               bet's Merkle leaf, an inclusion proof and the operator's published root.
  transcript   issued when the bet was settled: the revealed server seed, the public
               beacon values, the derived rng entropy and the reported outcome.
zt-verify recomputes every commitment from first principles and replays the outcome
with the game's deterministic mapper. A game's mapper comes from its game definition
package (GDP): a tar or tar.gz file whose gdp.json names the game id, the mapper
(plinko or slot) and its parameters, usually signed with an Ed25519 key.
)";

constexpr const char* kFooter = R"(
Exit codes:
  0    verified
  1    bad argument, or a file that cannot be read or is not UTF-8; an output file
       that is an input or another output (refused before anything is written);
       output that could not be written (a full disk, say)
  2    a document or package did not decode, load or register
  3    a bet failed verification
  4    a bet's game has no package (--gdp) or --noop, so its outcome was not checked
       (and nothing else failed)
  5    batch: the input holds no bets
  130  batch: stopped by Ctrl-C; the summary covers the bets verified until then
Add --json to bet, explain, batch or inspect for one JSON object on standard output.
Run 'zt-verify help COMMAND' or 'zt-verify COMMAND --help' for the options of a command.)";

}  // namespace

int main(int argc, char** argv) {
  // Everything printed to std::cout goes through a checked stream: a failed write
  // ends the run with exit 1 and its reason.
  zt::cli::StandardOutput standard_output;
  zt::cli::OutputStream& out = standard_output.stream();
  CLI::App app{kOverview, "zt-verify"};
  app.footer(kFooter);
  app.set_version_flag("--version", std::string("zt-verify ") + ZT_VERSION);
  app.require_subcommand(1);

  zt::cli::BetOptions bet;
  zt::cli::ExplainOptions explain;
  zt::cli::BatchOptions batch;
  zt::cli::InspectOptions inspect;
  zt::cli::ServeOptions serve;
  const CLI::App* bet_command = zt::cli::add_bet_command(app, bet);
  const CLI::App* explain_command = zt::cli::add_explain_command(app, explain);
  const CLI::App* batch_command = zt::cli::add_batch_command(app, batch);
  const CLI::App* inspect_command = zt::cli::add_inspect_command(app, inspect);
  const CLI::App* serve_command = zt::cli::add_serve_command(app, serve);

  if (auto exit_code =
          zt::cli::parse_command_line(app, std::vector<std::string>(argv + 1, argv + argc))) {
    return zt::cli::finish_standard_output(out, *exit_code);
  }
  try {
    // batch reports a failed write in its summary, which then goes to standard error.
    if (batch_command->parsed()) return zt::cli::run_batch_command(batch, out);
    int exit_code = 1;
    if (bet_command->parsed()) exit_code = zt::cli::run_bet(bet, out);
    if (explain_command->parsed()) exit_code = zt::cli::run_explain(explain, out);
    if (inspect_command->parsed()) exit_code = zt::cli::run_inspect(inspect, out);
    if (serve_command->parsed()) exit_code = zt::cli::run_serve(serve, out, std::cerr);
    return zt::cli::finish_standard_output(out, exit_code);
  } catch (const std::bad_alloc&) {
    // Inputs are read within fixed limits; decoding one near them can still need
    // more memory than this process may have.
    std::cerr << "zt-verify: out of memory: the input needs more memory than this process "
                 "may use\n";
    return zt::cli::kExitLoadFailed;
  }
}
