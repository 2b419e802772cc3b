// zt-verify/packages/package_options.h: the command-line options that name the mappers
// a run registers (--gdp, --noop, --force-noop, --signer), shared by every subcommand
// that verifies bets.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "packages/packages.h"

namespace zt::cli {

// repeatable: |option| takes exactly one value each time it is given and may be
// given again, so the word after its value is never swallowed.
CLI::Option* repeatable(CLI::Option* option);

// add_signer_option: the repeatable --signer KEY; |description| says what a key that
// does not match refuses.
void add_signer_option(CLI::App& command, std::vector<std::string>& signers,
                       const std::string& description);

// add_package_options: --gdp, --noop, --force-noop and --signer into |packages|.
void add_package_options(CLI::App& command, PackageOptions& packages);

}  // namespace zt::cli
