// equivalence_driver.cpp: the library's number reading, role names and Ed25519
// on cases read from a file, one per line, each answer on a line of its own.
// Built natively and as a WASI program, so that equivalence_test.py can compare
// the two builds answer by answer.
//
//   number TOKEN            -> kind and value (the double's bits in hex), or "range"
//   role HEX                -> role_name of the bytes, in hex
//   ed25519 KEY SIG MESSAGE -> decodes_to_point and verify_ed25519 (all hex)
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gdp/loader/ed25519.h"
#include "gdp/loader/role_name.h"
#include "json/number.h"

namespace {

std::optional<std::vector<std::uint8_t>> from_hex(const std::string& hex) {
  if (hex == "-") return std::vector<std::uint8_t>{};  // the empty byte string
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out.empty() ? "-" : out;
}

std::string number_answer(const std::string& token) {
  const auto number = zt::json::classify_number(token);
  if (!number) return "range";
  switch (number->kind) {
    case zt::json::Number::Kind::kUnsigned:
      return "unsigned " + std::to_string(number->u);
    case zt::json::Number::Kind::kSigned:
      return "signed " + std::to_string(number->i);
    case zt::json::Number::Kind::kDouble:
      break;
  }
  char bits[32];
  std::snprintf(bits, sizeof bits, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(number->d)));
  return std::string("double ") + bits + " " + zt::json::format_double(number->d);
}

std::string ed25519_answer(const std::vector<std::uint8_t>& key,
                           const std::vector<std::uint8_t>& signature,
                           const std::vector<std::uint8_t>& message) {
  if (key.size() != zt::gdp::loader::kEd25519KeyBytes ||
      signature.size() != zt::gdp::loader::kEd25519SignatureBytes) {
    return "bad case";
  }
  const std::span<const std::uint8_t, zt::gdp::loader::kEd25519KeyBytes> key_span(key.data(),
                                                                                  key.size());
  const std::span<const std::uint8_t, zt::gdp::loader::kEd25519SignatureBytes> signature_span(
      signature.data(), signature.size());
  return std::string(zt::gdp::loader::decodes_to_point(key_span) ? "point" : "no-point") + " " +
         (zt::gdp::loader::verify_ed25519(key_span, signature_span, message) ? "valid" : "invalid");
}

std::string answer(const std::string& line) {
  std::istringstream fields(line);
  std::string kind;
  fields >> kind;
  if (kind == "number") {
    std::string token;
    fields >> token;
    return number_answer(token);
  }
  if (kind == "role") {
    std::string hex;
    fields >> hex;
    const auto bytes = from_hex(hex);
    if (!bytes) return "bad case";
    return to_hex(zt::gdp::loader::role_name(std::string(bytes->begin(), bytes->end())));
  }
  if (kind == "ed25519") {
    std::string key, signature, message;
    fields >> key >> signature >> message;
    const auto k = from_hex(key), s = from_hex(signature), m = from_hex(message);
    if (!k || !s || !m) return "bad case";
    return ed25519_answer(*k, *s, *m);
  }
  return "bad case";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zt_equivalence_driver CASES_FILE\n";
    return 2;
  }
  // C stdio: the wasm build's C++ library has no file streams.
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::cerr << "zt_equivalence_driver: cannot read the cases file\n";
    return 2;
  }
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  std::istringstream cases(text);
  for (std::string line; std::getline(cases, line);) std::cout << answer(line) << '\n';
  return 0;
}
