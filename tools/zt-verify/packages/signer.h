// zt-verify/packages/signer.h: the --signer keys as the library's signer pins, and the
// tool's words for a package they refuse.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "gdp/signer_pins.h"

namespace zt::cli {

// parse_signer_keys: the --signer values as pins. Each must be an Ed25519 public
// key written as 64 hexadecimal digits, in either case; the error names the first
// that is not.
[[nodiscard]] std::expected<gdp::SignerPins, std::string> parse_signer_keys(
    const std::vector<std::string>& keys);

// signer_refusal_message: why a package whose signer_ed25519 is |signer| is
// refused, in terms of --signer, e.g. "package is signed by 3b6a..., which is not a
// --signer key".
std::string signer_refusal_message(gdp::PinRefusal refusal,
                                   const std::optional<std::string>& signer);

}  // namespace zt::cli
