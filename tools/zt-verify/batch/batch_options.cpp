// zt-verify/batch/batch_options.cpp: FILE, the package options, --jobs, the report
// files, --no-progress and --json, with the help that follows the options.
#include "batch/batch_options.h"

#include "packages/package_options.h"

namespace zt::cli {
namespace {

// The raw string starts with a newline, which keeps a blank line between the option list and this
// text.
constexpr const char* kBatchFooter = R"(
FILE holds one bet per line (JSON Lines), each an object with the members "receipt"
and "transcript". Each member is either the document itself, written inline, or a
JSON string holding the document's text. A string member "name" is copied into the
reports; other members are ignored. Blank lines are skipped, and a line that is not
such an object counts as a failed bet. A pretty-printed document spreads over many
lines and cannot be read here: give it to 'zt-verify bet' instead. A gzip-compressed
FILE (or standard input) is recognised by its first bytes, whatever its name, and
read as the lines it holds: line numbers and messages are those of the plain file.

The summary groups failures by message, with positions left out, and shows at
most 1000 groups (the rest as "other messages"); it counts the bets accepted
without an outcome check (--noop) and lists bet_ids that occur on several lines.
--failures FILE gets LINE<TAB>MESSAGE<TAB>BET_ID<TAB>NAME per failed bet;
--results FILE gets one JSON object per line, in input order:
  {"line":7,"verdict":"failed","code":3,"message":"...","bet_id":"...","name":null,
   "positions_in":null}
verdict is verified, failed, unregistered, error or blank; positions_in is
"receipt" or "transcript" when the message's line and column count in that
document. FILE can be - for standard output. A report file that is the input, a
package, standard output or the other report is refused before anything is
written (exit 1). Ctrl-C stops reading: the bets read so far are finished and
written, the summary is marked interrupted, exit 130.

Examples:
  zt-verify batch bets.jsonl --gdp plinko-classic.tar.gz --gdp slot-3x5.tar
  zt-verify batch bets.jsonl.gz --noop dice-noop --jobs 4 --failures failed.tsv
  producer | zt-verify batch - --gdp game.tar.gz --json)";

}  // namespace

CLI::App* add_batch_command(CLI::App& app, BatchOptions& options) {
  CLI::App* command =
      app.add_subcommand("batch", "Verify many bets from a JSON Lines file, on all cores");
  // FILE is the one required positional argument. The empty type_name leaves no type placeholder
  // after it in the help.
  command
      ->add_option("FILE", options.input_file,
                   "The JSON Lines file (plain or gzip), or - for standard input")
      ->required()
      ->type_name("");
  add_package_options(*command, options.packages);
  // A value outside 1 to 4096 is rejected while parsing. The empty description stops the range
  // from being printed twice, because the help text already states it.
  command
      ->add_option("--jobs", options.jobs, "Threads to verify on, 1 to 4096 (default: all cores)")
      ->check(CLI::Range(1u, 4096u).description(""))
      ->type_name("N");
  command
      ->add_option("--failures", options.failures_file,
                   "Write each failing line as LINE<TAB>MESSAGE<TAB>BET_ID<TAB>NAME to FILE "
                   "(- for standard output)")
      ->type_name("FILE");
  command
      ->add_option("--results", options.results_file,
                   "Write one JSON object per input line, in order, to FILE (- for standard "
                   "output)")
      ->type_name("FILE");
  // The callback captures options by reference, so options must outlive the parse. The flag can
  // only turn the bar off.
  command->add_flag_callback(
      "--no-progress", [&options] { options.progress = false; },
      "Never draw the progress bar (it is drawn only on a terminal)");
  command->add_flag("--json", options.json, "Print the summary as one JSON object");
  // The footer is printed after the options in the subcommand's help.
  command->footer(kBatchFooter);
  return command;
}

}  // namespace zt::cli
