// zt-verify/inspect/inspect_options.cpp: PACKAGE, --signer and --json, with the help that
// follows the options.
#include "inspect/inspect_options.h"

#include "packages/package_options.h"

namespace zt::cli {
namespace {

constexpr const char* kInspectFooter = R"(
Shows the package's id, version, mapper and parameters, its mapping artifact with
the artifact's SHA-256, whether gdp.json is signed and by which key, and whether
the package registers (the library's exact error if not).

A valid signature only proves that gdp.json was signed by the key named inside that
same gdp.json. To know who made a package, compare that key with one you trust:
--signer KEY refuses packages that are unsigned or signed by any other key.

Examples:
  zt-verify inspect plinko-classic.tar.gz
  zt-verify inspect game.tar.gz --signer e7f4c0bad9cd8cca16cb7179e9449488f304a10e5760dae2cc1d56f1e09f8ea6)";

}  // namespace

// Returns the subcommand so main can ask it whether it was the one parsed.
CLI::App* add_inspect_command(CLI::App& app, InspectOptions& options) {
  CLI::App* command = app.add_subcommand(
      "inspect", "Show what a game definition package holds and whether it registers");
  // PACKAGE is a required positional argument; the empty type name leaves no placeholder after it
  // in the help.
  command->add_option("PACKAGE", options.package_file, "The package file (tar or tar.gz)")
      ->required()
      ->type_name("");
  // Uses the same repeatable --signer as the verifying subcommands, so each occurrence adds one
  // key to options.signers.
  add_signer_option(*command, options.signers,
                    "Refuse the package unless signed by this Ed25519 public key (repeat "
                    "--signer for more keys)");
  // A plain flag with no value: options.json becomes true only when --json is given.
  command->add_flag("--json", options.json, "Print the result as one JSON object");
  // Shown after the option list by `inspect --help`.
  command->footer(kInspectFooter);
  return command;
}

}  // namespace zt::cli
