// zt-verify/batch/batch_options.h: the `batch` subcommand on the command line: its
// arguments, options and help text.
#pragma once

#include <CLI/CLI.hpp>

#include "batch/batch_command.h"

namespace zt::cli {

// add_batch_command: `zt-verify batch`, filling |options| when parsed.
CLI::App* add_batch_command(CLI::App& app, BatchOptions& options);

}  // namespace zt::cli
