// zt-verify/common/command_line.h: parsing the command line into the subcommands that
// main.cpp wired up, and answering help, --version and usage errors the same way
// for every subcommand.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zt::cli {

// parse_command_line: parses |arguments| (without the program name) into |app|.
// Returns nothing when a subcommand was given correctly and should run; otherwise
// the exit code, after printing the help or version that was asked for, or the
// usage error (with a suggestion when one is likely, and the usage line of the
// subcommand typed) on standard error, and as JSON on standard output for --json.
std::optional<int> parse_command_line(CLI::App& app, const std::vector<std::string>& arguments);

}  // namespace zt::cli
