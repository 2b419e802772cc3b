// zt-verify/batch/batch_command.h: `zt-verify batch`, many bets from a JSON Lines file.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "common/output_stream.h"
#include "packages/packages.h"

namespace zt::cli {

struct BatchOptions {
  std::string input_file;  // "-" for standard input
  PackageOptions packages;
  unsigned jobs = 0;                         // 0: one per hardware thread
  std::optional<std::string> failures_file;  // "-" for standard output
  std::optional<std::string> results_file;   // "-" for standard output
  bool json = false;
  bool progress = true;  // drawn only when standard error is a terminal
};

// run_batch_command: registers the mappers, verifies every line, writes the
// summary to |out| (standard output; "-" reports go there too) and returns the exit
// code: 0 every bet verified, 1 bad argument, unreadable input, an output that
// would overwrite an input or another output, or a failed write, 2 a package did
// not register, 3 a bet failed, 4 bets failed only because their game has no
// package, 5 the input held no bets, 130 stopped by Ctrl-C. When |out| cannot
// take the summary, it goes to standard error.
int run_batch_command(const BatchOptions& options, OutputStream& out);

}  // namespace zt::cli
