// gdp/registration.h: turning a loaded package into a registered mapper, and the
// one error package registration can end with.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "gdp/gdp_registry.h"
#include "gdp/loader/gdp_package.h"
#include "gdp/loader/load_error.h"
#include "gdp/loader/package_loader.h"
#include "gdp/outcome_mapper.h"
#include "gdp/signer_pins.h"

namespace zt::gdp {

enum class GdpRegistrationKind {
  PackageLoad,
  MissingMapper,
  UnsupportedMapperType,       // detail: the mapper type, verbatim
  InvalidMapperConfiguration,  // detail text
};

struct GdpRegistrationError {
  GdpRegistrationKind kind;
  std::string detail;  // for PackageLoad: the GdpLoadError's message

  std::string message() const;
  friend bool operator==(const GdpRegistrationError&, const GdpRegistrationError&) = default;
};

// build_mapper: the plinko or slot mapper the metadata names, registered nowhere.
[[nodiscard]] std::expected<MapperHandle, GdpRegistrationError> build_mapper(
    const loader::GdpMetadata& metadata);

// register_mapper_from_metadata: builds the plinko or slot mapper the metadata
// names and binds it to the metadata's id in |registry|. On failure nothing is
// registered.
[[nodiscard]] std::expected<void, GdpRegistrationError> register_mapper_from_metadata(
    loader::GdpPackage package, GdpRegistry& registry);

// register_gdp_package: load_package, then register_mapper_from_metadata.
[[nodiscard]] std::expected<void, GdpRegistrationError> register_gdp_package(
    std::span<const std::uint8_t> package_bytes, GdpRegistry& registry);

// PackageRefusal: why a package was not registered against pinned signers.
struct PackageRefusal {
  enum class Kind {
    load,    // the archive did not read or validate
    signer,  // it validated, but no pinned key signed it
    mapper,  // its mapper could not be built
  };
  Kind kind;
  std::string message;                        // the library's text
  std::optional<PinRefusal> pin;              // for Kind::signer
  std::optional<loader::GdpPackage> package;  // for Kind::signer and Kind::mapper
};

// register_pinned_package: load and validate the package, check its signer
// against |pins| (any signer when none is pinned), build its mapper and bind it to
// the package's id in |registry|. Returns the registered package; on failure nothing is
// registered and a mapper bound earlier to the same id stays in place.
// |max_archive_bytes| lowers the archive limit, as for read_package_archive.
[[nodiscard]] std::expected<loader::GdpPackage, PackageRefusal> register_pinned_package(
    std::span<const std::uint8_t> package_bytes, const SignerPins& pins, GdpRegistry& registry,
    std::uint64_t max_archive_bytes = loader::kMaxArchiveBytes);

}  // namespace zt::gdp
