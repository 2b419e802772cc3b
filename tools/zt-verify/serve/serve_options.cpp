// zt-verify/serve/serve_options.cpp: --listen, the package options and
// --allow-package-upload, with the help that follows the options.
#include "serve/serve_options.h"

#include "packages/package_options.h"

namespace zt::cli {
namespace {

// Printed after the option list; the raw string starts with a newline so the prose begins on its
// own line below the options.
constexpr const char* kServeFooter = R"(
Starts a small web server on this machine and prints the address to open in your
browser. The page takes a bet's receipt and transcript (paste them or drop the files),
shows the verdict in plain words and every check with its result. The page and the
checks run here: nothing is sent anywhere else. Stop the server with Ctrl-C.

The page also answers a JSON API (GET /api/games, POST /api/verify, POST /api/explain,
POST /api/packages); docs/cli.md describes it. serve has no --json option: its
answers are the API's.

Examples:
  zt-verify serve --gdp plinko-classic.tar.gz --gdp slot-3x5.tar
  zt-verify serve --listen 127.0.0.1:18080 --gdp plinko-classic.tar.gz
  zt-verify serve --listen 127.0.0.1:0 --gdp game.tar.gz --signer KEY --allow-package-upload)";

}  // namespace

CLI::App* add_serve_command(CLI::App& app, ServeOptions& options) {
  CLI::App* command =
      app.add_subcommand("serve", "Serve the verifier page for players on this machine");
  // The address is taken as plain text into |options.listen|; CLI11 checks no format here, and
  // HOST:PORT is only the type name shown in the help.
  command
      ->add_option("--listen", options.listen,
                   "Address to listen on (default 127.0.0.1:8080, this machine only; "
                   "port 0 picks a free port)")
      ->type_name("HOST:PORT");
  // Per the help, the names given here matter when --listen is not a loopback address, and
  // requests naming any other host are refused.
  command
      ->add_option("--allow-host", options.allow_hosts,
                   "A name the page is reached by, when --listen is not a loopback address "
                   "(repeat for each; requests for other names are refused)")
      ->type_name("NAME");
  // The package options, such as the --gdp and --signer used in the footer's examples, are added
  // by the shared helper into |options.packages|.
  add_package_options(*command, options.packages);
  // A flag that is false unless given; per its help, an upload still goes through the --signer
  // check.
  command->add_flag("--allow-package-upload", options.allow_package_upload,
                    "Let the page load game packages; an upload replaces that game for "
                    "everyone using the server (--signer still applies)");
  command->footer(kServeFooter);
  return command;
}

}  // namespace zt::cli
