// report/package_report.cpp: the package members and the registration verdict.
#include "report/package_report.h"

#include <optional>
#include <utility>

#include "crypto/bytes.h"
#include "crypto/sha256.h"
#include "gdp/loader/package_loader.h"
#include "gdp/registration.h"
#include "json/write.h"

namespace zt::report {
namespace {

using json::put;

// These codes are the ones inspect_package documents: 0 it would register, 2 it would not, and 5 a
// pinned key did not sign it.
constexpr std::uint64_t kCodeRegisters = 0;
constexpr std::uint64_t kCodeNotRegistered = 2;
constexpr std::uint64_t kCodeSignerRefused = 5;

// Any artifact kind other than Wasm is reported as "source".
const char* artifact_kind(const gdp::loader::MappingArtifact& artifact) {
  return artifact.kind == gdp::loader::MappingArtifact::Kind::Wasm ? "wasm" : "source";
}

// registration_error: why the package would not register, or nothing.
std::optional<std::string> registration_error(std::span<const std::uint8_t> package_bytes) {
  // Loads the package fully, as registration would. A load failure is wrapped as a PackageLoad
  // registration error, and that error's message() is returned. A mapper build failure's message
  // is returned unchanged.
  auto package = gdp::loader::load_package(package_bytes);
  if (!package) {
    return gdp::GdpRegistrationError{gdp::GdpRegistrationKind::PackageLoad,
                                     package.error().message()}
        .message();
  }
  if (auto mapper = gdp::build_mapper(package->metadata); !mapper) {
    return mapper.error().message();
  }
  return std::nullopt;
}

}  // namespace

PackageInspection inspect(std::span<const std::uint8_t> package_bytes,
                          const gdp::SignerPins& pins) {
  // Reading the archive and the full registration check each parse package_bytes on their own. So
  // package can be set while registration_error is set too, as with a readable archive whose hash
  // or signature fails.
  PackageInspection inspection;
  // The archive alone is enough to show what the package claims, even when its
  // hash or signature does not check out.
  if (auto package = gdp::loader::read_package_archive(package_bytes)) {
    inspection.package = std::move(*package);
  }
  inspection.registration_error = registration_error(package_bytes);
  // Pins are checked only when registration would succeed and at least one key is pinned.
  // Otherwise signer_pinned and pin_refusal stay empty, and inspection_json writes them as null.
  if (!inspection.registration_error && !pins.empty()) {
    auto pinned = pins.check(inspection.package->metadata.signer_ed25519);
    inspection.signer_pinned = pinned.has_value();
    if (!pinned) inspection.pin_refusal = pinned.error();
  }
  return inspection;
}

json::Object inspection_json(const PackageInspection& inspection) {
  json::Object object;
  put_package_members(object, inspection.package ? &*inspection.package : nullptr);
  // code starts from the registration error alone. A pin refusal can only happen when that error
  // is empty. It raises code to 5 and replaces the message, but registers and registration_error
  // still report only the registration result. So a refused package shows code 5 with registers
  // true.
  const std::optional<std::string>& error = inspection.registration_error;
  std::uint64_t code = error ? kCodeNotRegistered : kCodeRegisters;
  std::optional<std::string> message = error;
  if (inspection.pin_refusal) {
    code = kCodeSignerRefused;
    message = gdp::pin_refusal_message(*inspection.pin_refusal,
                                       inspection.package->metadata.signer_ed25519);
  }
  put(object, "code", code);
  put(object, "message", json::text_or_null(message));
  put(object, "registers", !error.has_value());
  put(object, "registration_error", json::text_or_null(error));
  // Null when no key was pinned or when registration failed; otherwise whether a pinned key signed
  // it.
  put(object, "signer_pinned",
      inspection.signer_pinned ? json::Value(*inspection.signer_pinned) : json::Value(nullptr));
  return object;
}

json::Value inspect_package(std::span<const std::uint8_t> package_bytes,
                            const gdp::SignerPins& pins) {
  return inspection_json(inspect(package_bytes, pins));
}

// Hashes the artifact bytes the archive actually holds, not the mapping_sha256 the metadata
// claims. put_package_members writes both, so they can be compared.
std::string artifact_sha256(const gdp::loader::MappingArtifact& artifact) {
  return crypto::to_hex(crypto::sha256(artifact.bytes));
}

bool has_signature_file(const gdp::loader::GdpPackage& package) {
  return package.files.contains("gdp.sig");
}

void put_package_members(json::Object& object, const gdp::loader::GdpPackage* package) {
  // Every key is set to null first, so the object has the same members with or without a package.
  // The code below overwrites them, and artifact stays null when the package has no mapping
  // artifact.
  for (const char* key :
       {"id", "version", "name", "description", "mapper", "parameters", "mapping_sha256",
        "signer_ed25519", "signed", "signature_file", "artifact"}) {
    put(object, key, nullptr);
  }
  if (package == nullptr) return;
  const gdp::loader::GdpMetadata& metadata = package->metadata;
  if (const auto& found = package->mapping_artifact) {
    json::Object artifact;
    put(artifact, "name", found->role_name);
    put(artifact, "kind", artifact_kind(*found));
    put(artifact, "size", static_cast<std::uint64_t>(found->bytes.size()));
    put(artifact, "sha256", artifact_sha256(*found));
    put(object, "artifact", std::move(artifact));
  }
  put(object, "id", metadata.id);
  put(object, "version", metadata.version);
  put(object, "name", json::text_or_null(metadata.name));
  put(object, "description", json::text_or_null(metadata.description));
  put(object, "mapper", json::text_or_null(metadata.mapper));
  put(object, "parameters", metadata.parameters);
  put(object, "mapping_sha256", json::text_or_null(metadata.mapping_sha256));
  put(object, "signer_ed25519", json::text_or_null(metadata.signer_ed25519));
  // signed says only that the metadata names a signer key. signature_file separately says whether
  // the archive holds a gdp.sig member.
  put(object, "signed", metadata.signer_ed25519.has_value());
  put(object, "signature_file", has_signature_file(*package));
}

}  // namespace zt::report
