// zt-verify/packages/packages.cpp: loading, pinning and registering packages and no-op ids.
#include "packages/packages.h"

#include <cstdint>
#include <span>

#include "common/exit_code.h"
#include "common/read_file.h"
#include "ffi/process_registry.h"
#include "gdp/loader/package_loader.h"
#include "gdp/registration.h"
#include "json/write.h"
#include "packages/signer.h"

namespace zt::cli {
namespace {

// Wraps a failure; |file| is the package at fault, or nullopt for a problem on the command line
// itself.
std::unexpected<RegistrationFailure> failure(int exit_code, std::optional<std::string> file,
                                             std::string message) {
  return std::unexpected(RegistrationFailure{exit_code, std::move(file), std::move(message)});
}

// register_package: the library's registration against the pinned signers (load,
// validate, pin, build, register), with the tool's words for a signer refusal and
// advice for a file that is no archive.
std::expected<Registration, RegistrationFailure> register_package(const std::string& path,
                                                                  const gdp::SignerPins& pins) {
  // A read failure already carries its exit code (1, or 2 for an oversized file) and is passed on
  // unchanged.
  auto bytes = read_package_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));

  const std::string_view text = bytes->view();
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  // The library loads, validates, checks the pins, builds the mapper and registers it into the
  // process-wide registry in this one call.
  auto package =
      gdp::register_pinned_package(std::span(data, text.size()), pins, ffi::process_registry());
  if (package) return registration_of(package->metadata, path);

  gdp::PackageRefusal& refusal = package.error();
  std::string message = std::move(refusal.message);
  // For a load refusal the library text is kept and a hint is appended when the bytes look like no
  // archive, e.g. "... (the file is not a tar or tar.gz archive)".
  if (refusal.kind == gdp::PackageRefusal::Kind::load) {
    if (auto hint = not_an_archive_hint(text)) message += " (" + *hint + ")";
  } else if (refusal.kind == gdp::PackageRefusal::Kind::signer) {
    // A signer refusal replaces the library text with the tool's wording; this reads refusal.pin
    // and refusal.package, which this kind is expected to carry.
    message = signer_refusal_message(*refusal.pin, refusal.package->metadata.signer_ed25519);
  }
  // Every refusal, whatever its kind, ends in exit 2 and names the package path.
  return failure(kExitLoadFailed, path, std::move(message));
}

}  // namespace

std::expected<std::vector<Registration>, RegistrationFailure> register_mappers(
    const PackageOptions& options) {
  // The keys are checked before any file is read, so a malformed --signer fails with exit 1 before
  // anything is registered.
  auto pinned = parse_signer_keys(options.signers);
  if (!pinned) return failure(kExitBadInput, std::nullopt, std::move(pinned.error()));

  std::vector<Registration> registrations;
  // Stops at the first package that fails; packages registered before it stay in the process
  // registry.
  for (const std::string& path : options.gdp_files) {
    auto registration = register_package(path, *pinned);
    if (!registration) return std::unexpected(std::move(registration.error()));
    registrations.push_back(std::move(*registration));
  }
  // All --noop ids are checked before any is registered, so a refused --noop leaves no no-op
  // mapper behind.
  for (const std::string& id : options.noop_ids) {
    const Registration* package = registration_for(registrations, id);
    if (package != nullptr && package->file && !options.force_noop) {
      return failure(kExitBadInput, std::nullopt,
                     "--noop " + id + " would replace the mapper of package " + *package->file +
                         " for the same game, so its outcomes would go unchecked; drop --noop " +
                         id + ", or add --force-noop if that is what you want");
    }
  }
  for (const std::string& id : options.noop_ids) {
    gdp::register_noop_mapper(ffi::process_registry(), id);
    // No-op entries are appended after every package, so registration_for, which searches from the
    // end, returns the no-op for an id that also has a package.
    registrations.push_back(Registration{id, "noop", nullptr, std::nullopt, std::nullopt});
  }
  return registrations;
}

std::expected<ByteRun, RegistrationFailure> read_package_file(const std::string& path) {
  // The read is capped at the library's archive limit, so an oversized file is never held whole.
  auto bytes = read_file(path, gdp::loader::kMaxArchiveBytes);
  if (bytes) return std::move(*bytes);
  // Oversized means exit 2 with the same text the library gives for an archive over its limit; any
  // other read failure means exit 1.
  if (bytes.error().kind == ReadFailure::Kind::too_large) {
    return failure(kExitLoadFailed, path,
                   load_failure_message(gdp::loader::oversized_package_error()));
  }
  return failure(kExitBadInput, path, std::move(bytes.error().message));
}

Registration registration_of(const gdp::loader::GdpMetadata& metadata, const std::string& file) {
  // A package without a mapper name gets an empty mapper string.
  return Registration{metadata.id, metadata.mapper.value_or(""), json::Value(metadata.parameters),
                      file, metadata.signer_ed25519};
}

std::string load_failure_message(const gdp::loader::GdpLoadError& error) {
  // Wrapping the error as a PackageLoad registration error gives the same "failed to load GDP
  // package: ..." text that the library's registration produces.
  return gdp::GdpRegistrationError{gdp::GdpRegistrationKind::PackageLoad, error.message()}
      .message();
}

const Registration* registration_for(const std::vector<Registration>& registrations,
                                     std::string_view gdp_id) {
  // Searching from the back makes the last registration for an id the one in force.
  for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
    if (it->gdp_id == gdp_id) return &*it;
  }
  return nullptr;
}

std::string describe_registration(const Registration& registration) {
  // Only no-op registrations have no file.
  if (!registration.file) return "the no-op mapper (--noop)";
  return registration.mapper + " " + json::to_json(registration.parameters) + " from " +
         *registration.file;
}

std::optional<std::string> not_an_archive_hint(std::string_view bytes) {
  constexpr std::size_t kTarMagicOffset = 257;
  // A gzip or tar signature means the file is an archive that failed for some other reason, so no
  // hint is given.
  if (bytes.starts_with("\x1f\x8b")) return std::nullopt;  // gzip
  // A tar header carries "ustar" at byte 257, so a file shorter than 262 bytes cannot match.
  if (bytes.size() >= kTarMagicOffset + 5 && bytes.substr(kTarMagicOffset, 5) == "ustar") {
    return std::nullopt;
  }
  // Leading whitespace and UTF-8 byte-order-mark bytes are skipped; find_first_not_of treats them
  // as a set of single bytes, not as one sequence.
  const std::size_t first = bytes.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  if (first != std::string_view::npos && (bytes[first] == '{' || bytes[first] == '[')) {
    return std::string(
        "the file is not a tar or tar.gz archive but JSON; a receipt or transcript is given "
        "as RECEIPT or TRANSCRIPT, and --gdp takes the game's package");
  }
  // Under 512 bytes the file cannot hold even one tar header block; a longer file that is not
  // recognised gets no hint, e.g. a 100-byte text file gets the hint and a 2000-byte one does not.
  if (bytes.size() < 512) return std::string("the file is not a tar or tar.gz archive");
  return std::nullopt;
}

json::Object registration_json(const Registration& registration) {
  json::Object entry;
  json::put(entry, "gdp_id", registration.gdp_id);
  json::put(entry, "mapper", registration.mapper);
  json::put(entry, "parameters", registration.parameters);
  json::put(entry, "file", json::text_or_null(registration.file));
  json::put(entry, "signer_ed25519", json::text_or_null(registration.signer));
  return entry;
}

json::Value registrations_json(const std::vector<Registration>& registrations) {
  json::Array list;
  for (const Registration& registration : registrations) {
    // The order of |registrations| is kept, so the entries in force come last.
    list.emplace_back(registration_json(registration));
  }
  return list;
}

}  // namespace zt::cli
