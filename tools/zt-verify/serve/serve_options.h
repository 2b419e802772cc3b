// zt-verify/serve/serve_options.h: the `serve` subcommand on the command line: its
// options and help text.
#pragma once

#include <CLI/CLI.hpp>

#include "serve/serve_command.h"

namespace zt::cli {

// add_serve_command: `zt-verify serve`, filling |options| when parsed.
CLI::App* add_serve_command(CLI::App& app, ServeOptions& options);

}  // namespace zt::cli
