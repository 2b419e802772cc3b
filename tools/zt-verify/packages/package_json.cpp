// zt-verify/packages/package_json.cpp: the package members of inspect's and upload's JSON.
#include "packages/package_json.h"

#include <cstdint>

#include "common/json_output.h"
#include "crypto/bytes.h"
#include "crypto/sha256.h"

namespace zt::cli {
namespace {

// Any kind other than Wasm is reported as "source".
const char* artifact_kind(const gdp::loader::MappingArtifact& artifact) {
  return artifact.kind == gdp::loader::MappingArtifact::Kind::Wasm ? "wasm" : "source";
}

}  // namespace

std::string artifact_sha256(const gdp::loader::MappingArtifact& artifact) {
  return crypto::to_hex(crypto::sha256(artifact.bytes));
}

bool has_signature_file(const gdp::loader::GdpPackage& package) {
  return package.files.contains("gdp.sig");
}

// Each member is first put as null, so the object has the same keys whatever happens; with no
// package that is the whole result.
void put_package_members(json::Object& object, const gdp::loader::GdpPackage* package) {
  for (const char* key :
       {"id", "version", "name", "description", "mapper", "parameters", "mapping_sha256",
        "signer_ed25519", "signed", "signature_file", "artifact"}) {
    put(object, key, nullptr);
  }
  if (package == nullptr) return;
  const gdp::loader::GdpMetadata& metadata = package->metadata;
  // Without a mapping artifact, "artifact" stays null while the metadata members below are still
  // filled in.
  if (const auto& found = package->mapping_artifact) {
    json::Object artifact;
    put(artifact, "name", found->role_name);
    put(artifact, "kind", artifact_kind(*found));
    // The byte count is widened to uint64 for the JSON number.
    put(artifact, "size", static_cast<std::uint64_t>(found->bytes.size()));
    // The digest is computed from the artifact's bytes, so it can be compared with the
    // mapping_sha256 that gdp.json claims.
    put(artifact, "sha256", artifact_sha256(*found));
    put(object, "artifact", std::move(artifact));
  }
  put(object, "id", metadata.id);
  put(object, "version", metadata.version);
  put(object, "name", text_or_null(metadata.name));
  put(object, "description", text_or_null(metadata.description));
  put(object, "mapper", text_or_null(metadata.mapper));
  put(object, "parameters", metadata.parameters);
  put(object, "mapping_sha256", text_or_null(metadata.mapping_sha256));
  put(object, "signer_ed25519", text_or_null(metadata.signer_ed25519));
  // "signed" follows the metadata's signer_ed25519, while "signature_file" only reports whether
  // gdp.sig is in the archive, so the two can differ.
  put(object, "signed", metadata.signer_ed25519.has_value());
  put(object, "signature_file", has_signature_file(*package));
}

}  // namespace zt::cli
