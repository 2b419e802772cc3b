// ffi/signer_arguments.cpp: each key must be a C string holding 64 hex digits.
#include "ffi/signer_arguments.h"

#include <vector>

namespace zt::ffi {

std::expected<gdp::SignerPins, std::string> signer_pins_from_c(const char* const* keys,
                                                               std::size_t count) {
  // With no signers the array is never read, so a null array with count 0 is accepted.
  if (count == 0) return gdp::SignerPins();
  if (keys == nullptr) return std::unexpected(std::string("signer key array is null"));
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A null entry becomes an empty text, which from_keys then refuses with that entry's index
    // instead of it being dereferenced.
    texts.emplace_back(keys[i] == nullptr ? "" : keys[i]);
  }
  auto pins = gdp::SignerPins::from_keys(texts);
  if (!pins) {
    // The error is the index of the first key that was refused.
    return std::unexpected("signer key " + std::to_string(pins.error()) +
                           " is not an Ed25519 public key of 64 hexadecimal digits");
  }
  return std::move(*pins);
}

}  // namespace zt::ffi
