// gdp/signer_pins.h: pinning package signers. A package's signature shows only
// that gdp.json was signed by the key named in that same gdp.json: anyone can sign
// a package with a key of their own. Pinning compares that key with keys the
// caller trusts.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt::gdp {

enum class PinRefusal { unsigned_package, other_signer };

class SignerPins {
 public:
  SignerPins() = default;

  // from_keys: each key an Ed25519 public key written as 64 hexadecimal digits, in
  // either case. Fails with the index of the first key that is not.
  [[nodiscard]] static std::expected<SignerPins, std::size_t> from_keys(
      std::span<const std::string> keys);

  // is_pinned_key: whether |key| has that form.
  static bool is_pinned_key(std::string_view key);

  bool empty() const { return keys_.empty(); }
  // keys: the pinned keys in lower case, in the order given.
  const std::vector<std::string>& keys() const { return keys_; }

  // check: accepts every package when no key is pinned; otherwise the package's
  // signer_ed25519 must be present and equal, ignoring case, to a pinned key.
  [[nodiscard]] std::expected<void, PinRefusal> check(
      const std::optional<std::string>& signer) const;

 private:
  std::vector<std::string> keys_;
};

// pin_refusal_message: e.g. "package is signed by 3b6a..., which is not a pinned
// signer". |signer| is the package's signer_ed25519.
std::string pin_refusal_message(PinRefusal refusal, const std::optional<std::string>& signer);

}  // namespace zt::gdp
