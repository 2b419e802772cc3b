// package_loader.cpp: validation of a read package and the whole load.
#include "gdp/loader/package_loader.h"

#include "gdp/loader/archive_stream.h"
#include "gdp/loader/package_checks.h"

namespace zt::gdp::loader {

std::expected<GdpPackage, GdpLoadError> validate_package(GdpPackage package) {
  // The hash is checked before the signature, so a package that fails both reports the hash error.
  if (auto hash = check_mapping_hash(package); !hash) return std::unexpected(hash.error());
  if (auto signature = verify_package_signature(package); !signature) {
    return std::unexpected(signature.error());
  }
  return package;
}

std::expected<GdpPackage, GdpLoadError> load_package(std::span<const std::uint8_t> package_bytes,
                                                     std::uint64_t max_archive_bytes) {
  auto package = read_package_archive(package_bytes, max_archive_bytes);
  if (!package) return package;
  return validate_package(std::move(*package));
}

GdpLoadError oversized_package_error() {
  // Always names kMaxArchiveBytes and the uncompressed wording ("archive exceeds 256 MiB"),
  // whatever lower limit a caller passes to read_package_archive.
  return GdpLoadError{
      GdpLoadKind::ArchiveIo, archive_too_large_message(false, kMaxArchiveBytes), {}};
}

}  // namespace zt::gdp::loader
