// gdp/signer_pins.cpp: key validation and the comparison with a package's signer.
#include "gdp/signer_pins.h"

#include <algorithm>

#include "text/hex.h"

namespace zt::gdp {
namespace {

// An Ed25519 public key is 32 bytes, and each byte is written as two hexadecimal digits.
constexpr std::size_t kKeyDigits = 64;

// Only ASCII A to Z are folded and every other byte passes through unchanged, which makes
// hexadecimal comparisons case-insensitive.
std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

bool SignerPins::is_pinned_key(std::string_view key) {
  return key.size() == kKeyDigits && std::ranges::all_of(key, text::is_hex_digit);
}

// Stops at the first malformed key and returns its index: keys {valid, "xyz", valid} fail with 1.
// Accepted keys are stored lower-cased.
std::expected<SignerPins, std::size_t> SignerPins::from_keys(std::span<const std::string> keys) {
  SignerPins pins;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!is_pinned_key(keys[i])) return std::unexpected(i);
    pins.keys_.push_back(lower_case(keys[i]));
  }
  return pins;
}

std::expected<void, PinRefusal> SignerPins::check(const std::optional<std::string>& signer) const {
  if (keys_.empty()) return {};
  if (!signer) return std::unexpected(PinRefusal::unsigned_package);
  // The signer is lower-cased to match the stored pins; a signer that is not 64 hex digits can
  // never equal one.
  if (std::ranges::find(keys_, lower_case(*signer)) == keys_.end()) {
    return std::unexpected(PinRefusal::other_signer);
  }
  return {};
}

std::string pin_refusal_message(PinRefusal refusal, const std::optional<std::string>& signer) {
  if (refusal == PinRefusal::unsigned_package || !signer) {
    return "package is unsigned, but a pinned signer is required";
  }
  return "package is signed by " + *signer + ", which is not a pinned signer";
}

}  // namespace zt::gdp
