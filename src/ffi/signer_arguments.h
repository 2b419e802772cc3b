// ffi/signer_arguments.h: the pinned keys a host passes as an array of C strings.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "gdp/signer_pins.h"

namespace zt::ffi {

// signer_pins_from_c: |count| keys at |keys| (NULL allowed when |count| is 0).
// Fails with the C interface's message for the first unusable key.
std::expected<gdp::SignerPins, std::string> signer_pins_from_c(const char* const* keys,
                                                               std::size_t count);

}  // namespace zt::ffi
