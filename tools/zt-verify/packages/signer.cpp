// zt-verify/packages/signer.cpp: the --signer keys and the words for a refusal.
#include "packages/signer.h"

#include <span>

namespace zt::cli {

std::expected<gdp::SignerPins, std::string> parse_signer_keys(
    const std::vector<std::string>& keys) {
  // On failure, from_keys reports the index of the first bad key, which is used to quote that key
  // back.
  auto pins = gdp::SignerPins::from_keys(std::span(keys));
  if (!pins) {
    return std::unexpected("--signer " + keys[pins.error()] +
                           ": an Ed25519 public key is 64 hexadecimal digits");
  }
  return std::move(*pins);
}

std::string signer_refusal_message(gdp::PinRefusal refusal,
                                   const std::optional<std::string>& signer) {
  // An unsigned refusal, or one whose package records no signer, gets the unsigned wording.
  if (refusal == gdp::PinRefusal::unsigned_package || !signer) {
    return "package is unsigned, but --signer requires a pinned signer";
  }
  // The signer is quoted as gdp.json gives it.
  return "package is signed by " + *signer + ", which is not a --signer key";
}

}  // namespace zt::cli
