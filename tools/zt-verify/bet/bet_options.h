// zt-verify/bet/bet_options.h: the `bet` and `explain` subcommands on the command line:
// their arguments, options and help texts.
#pragma once

#include <CLI/CLI.hpp>

#include "bet/bet_command.h"
#include "bet/explain_command.h"

namespace zt::cli {

// add_bet_command: `zt-verify bet`, filling |options| when parsed.
CLI::App* add_bet_command(CLI::App& app, BetOptions& options);

// add_explain_command: `zt-verify explain`, filling |options| when parsed.
CLI::App* add_explain_command(CLI::App& app, ExplainOptions& options);

}  // namespace zt::cli
