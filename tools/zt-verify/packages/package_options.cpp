// zt-verify/packages/package_options.cpp: registering the package options with CLI11.
#include "packages/package_options.h"

namespace zt::cli {

// expected(1) takes one value per occurrence, allow_extra_args(false) keeps the option from
// absorbing the next positional word, and TakeAll keeps every occurrence's value in order instead
// of only the last.
CLI::Option* repeatable(CLI::Option* option) {
  return option->expected(1)->allow_extra_args(false)->multi_option_policy(
      CLI::MultiOptionPolicy::TakeAll);
}

void add_signer_option(CLI::App& command, std::vector<std::string>& signers,
                       const std::string& description) {
  // KEY is the placeholder the help shows after --signer.
  repeatable(command.add_option("--signer", signers, description))->type_name("KEY");
}

void add_package_options(CLI::App& command, PackageOptions& packages) {
  // Each --gdp appends one path, and register_mappers registers them in this order.
  repeatable(command.add_option("--gdp", packages.gdp_files,
                                "Register the game definition package in this file (repeat "
                                "--gdp for each package)"))
      ->type_name("PACKAGE");
  repeatable(command.add_option("--noop", packages.noop_ids,
                                "Accept any outcome for game ID; everything else is still "
                                "checked (repeat --noop for each game)"))
      ->type_name("ID");
  // A flag with no value, checked by register_mappers only when a --noop id matches a package.
  command.add_flag("--force-noop", packages.force_noop,
                   "Let --noop replace the mapper of a package given for the same game");
  // Here the keys go into packages.signers, and the help says that a match with any one of them is
  // enough.
  add_signer_option(command, packages.signers,
                    "Refuse packages not signed by this Ed25519 public key, 64 hex digits "
                    "(repeat --signer for more keys: any of them will do)");
}

}  // namespace zt::cli
