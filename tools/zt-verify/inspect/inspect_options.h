// zt-verify/inspect/inspect_options.h: the `inspect` subcommand on the command line: its
// argument, options and help text.
#pragma once

#include <CLI/CLI.hpp>

#include "inspect/inspect_command.h"

namespace zt::cli {

// add_inspect_command: `zt-verify inspect`, filling |options| when parsed.
CLI::App* add_inspect_command(CLI::App& app, InspectOptions& options);

}  // namespace zt::cli
