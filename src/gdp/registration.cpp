// registration.cpp: GdpRegistrationError texts, building a plinko or slot mapper
// from package metadata, and registering a package from its bytes.
#include "gdp/registration.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "gdp/gdp_registry.h"
#include "gdp/loader/package_loader.h"
#include "gdp/plinko/plinko_mapper.h"
#include "gdp/slot/slot_mapper.h"
#include "json/parse_value.h"

namespace zt::gdp {
namespace {

std::unexpected<GdpRegistrationError> invalid_configuration(std::string detail) {
  return std::unexpected(
      GdpRegistrationError{GdpRegistrationKind::InvalidMapperConfiguration, std::move(detail)});
}

// Checks run in this order: present, an unsigned JSON integer, nonzero. So {"levels": 0} fails
// with "levels must be greater than zero", and {"levels": 16} gives a mapper of 16 rows.
std::expected<MapperHandle, GdpRegistrationError> build_plinko(const json::Object& parameters) {
  auto levels = parameters.find("levels");
  if (levels == parameters.end()) return invalid_configuration("missing levels parameter");
  if (!levels->second.is_unsigned())
    return invalid_configuration("levels must be unsigned integer");
  if (levels->second.as_unsigned() == 0) {
    return invalid_configuration("levels must be greater than zero");
  }
  return std::make_shared<const PlinkoMapper>(levels->second.as_unsigned());
}

// Every reel must hold at least one symbol, and every symbol must fit in one byte (0 to 255),
// because a Reel stores uint8_t values.
std::expected<MapperHandle, GdpRegistrationError> build_slot(const json::Object& parameters) {
  auto reels_param = parameters.find("reels");
  if (reels_param == parameters.end()) return invalid_configuration("missing reels parameter");
  // The whole value is decoded before any reel is looked at, so a decoding error
  // anywhere wins over an empty reel before it.
  auto decoded = json::decode_u64_lists(reels_param->second);
  // The decoder's own error text becomes the detail, so message() reads "invalid mapper
  // configuration: " followed by that text.
  if (!decoded) return invalid_configuration(std::move(decoded.error()));
  if (decoded->empty()) return invalid_configuration("slot mapper requires at least one reel");

  std::vector<Reel> reels;
  reels.reserve(decoded->size());
  // Reels are checked in order and the first fault stops the build. For reels [[1,2],[],[300]] the
  // error is "reel 1 must contain at least one symbol", and the out-of-range 300 in reel 2 is
  // never reached.
  for (std::size_t t = 0; t < decoded->size(); ++t) {
    const std::vector<std::uint64_t>& symbols = (*decoded)[t];
    if (symbols.empty()) {
      return invalid_configuration("reel " + std::to_string(t) +
                                   " must contain at least one symbol");
    }
    Reel& reel = reels.emplace_back();
    reel.reserve(symbols.size());
    for (std::uint64_t symbol : symbols) {
      // The range check must come before the narrowing cast below; without it 256 would be stored
      // as 0.
      if (symbol > 255) {
        return invalid_configuration("symbol value " + std::to_string(symbol) +
                                     " out of range in reel " + std::to_string(t));
      }
      reel.push_back(static_cast<std::uint8_t>(symbol));
    }
  }
  return std::make_shared<const SlotMapper>(std::move(reels));
}

}  // namespace

// MissingMapper ignores detail; the other kinds put detail after a fixed prefix. The trailing
// return covers an enum value outside the listed enumerators.
std::string GdpRegistrationError::message() const {
  switch (kind) {
    case GdpRegistrationKind::PackageLoad:
      return "failed to load GDP package: " + detail;
    case GdpRegistrationKind::MissingMapper:
      return "gdp metadata missing mapper field";
    case GdpRegistrationKind::UnsupportedMapperType:
      return "unsupported mapper type " + detail;
    case GdpRegistrationKind::InvalidMapperConfiguration:
      return "invalid mapper configuration: " + detail;
  }
  return detail;
}

// The mapper name is compared exactly: "plinko", or either "slot" or "slots" for the slot mapper.
// Any other name, such as "Plinko", gives UnsupportedMapperType with the name kept verbatim as
// detail.
std::expected<MapperHandle, GdpRegistrationError> build_mapper(
    const loader::GdpMetadata& metadata) {
  if (!metadata.mapper)
    return std::unexpected(GdpRegistrationError{GdpRegistrationKind::MissingMapper, {}});
  const std::string_view type = *metadata.mapper;
  if (type == "plinko") return build_plinko(metadata.parameters);
  if (type == "slot" || type == "slots") return build_slot(metadata.parameters);
  return std::unexpected(
      GdpRegistrationError{GdpRegistrationKind::UnsupportedMapperType, *metadata.mapper});
}

std::expected<void, GdpRegistrationError> register_mapper_from_metadata(loader::GdpPackage package,
                                                                        GdpRegistry& registry) {
  // The registry is touched only after the mapper has built, so a failure leaves it unchanged. The
  // package is taken by value so its id can be moved into the registry.
  auto mapper = build_mapper(package.metadata);
  if (!mapper) return std::unexpected(std::move(mapper.error()));
  registry.register_mapper(std::move(package.metadata.id), std::move(*mapper));
  return {};
}

std::expected<void, GdpRegistrationError> register_gdp_package(
    std::span<const std::uint8_t> package_bytes, GdpRegistry& registry) {
  // This uses load_package's default archive limit, and a load failure keeps only the loader's
  // message text.
  auto package = loader::load_package(package_bytes);
  if (!package) {
    return std::unexpected(
        GdpRegistrationError{GdpRegistrationKind::PackageLoad, package.error().message()});
  }
  return register_mapper_from_metadata(std::move(*package), registry);
}

std::expected<loader::GdpPackage, PackageRefusal> register_pinned_package(
    std::span<const std::uint8_t> package_bytes, const SignerPins& pins, GdpRegistry& registry,
    std::uint64_t max_archive_bytes) {
  // The steps run in a fixed order: load, signer check, mapper build, then registration. Every
  // refusal after a successful load hands the loaded package back, so the caller can still inspect
  // what was refused.
  auto package = loader::load_package(package_bytes, max_archive_bytes);
  if (!package) {
    // The stored message is the full registration text, beginning "failed to load GDP package: ",
    // not the bare loader message.
    return std::unexpected(PackageRefusal{
        PackageRefusal::Kind::load,
        GdpRegistrationError{GdpRegistrationKind::PackageLoad, package.error().message()}.message(),
        std::nullopt, std::nullopt});
  }
  const std::optional<std::string>& signer = package->metadata.signer_ed25519;
  // An empty SignerPins accepts every package, signed or not, so this branch can refuse only when
  // pins were given.
  if (auto pinned = pins.check(signer); !pinned) {
    return std::unexpected(PackageRefusal{PackageRefusal::Kind::signer,
                                          pin_refusal_message(pinned.error(), signer),
                                          pinned.error(), std::move(*package)});
  }
  auto mapper = build_mapper(package->metadata);
  if (!mapper) {
    return std::unexpected(PackageRefusal{PackageRefusal::Kind::mapper, mapper.error().message(),
                                          std::nullopt, std::move(*package)});
  }
  // The id is copied, not moved, because the whole package is returned to the caller afterwards.
  registry.register_mapper(package->metadata.id, std::move(*mapper));
  return std::move(*package);
}

}  // namespace zt::gdp
