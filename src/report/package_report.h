// report/package_report.h: what a game definition package claims, and whether it
// would register, as a JSON value. The C interface's zt_core_inspect_package hands
// it out as text; zt-verify inspect and the page's upload show the same members.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "gdp/loader/gdp_package.h"
#include "gdp/signer_pins.h"
#include "json/value.h"

namespace zt::report {

// PackageInspection: what inspect_package finds, before it is written as JSON, so a
// face can show it in its own words.
struct PackageInspection {
  // What the archive holds when it reads, even if its hash or signature is wrong.
  std::optional<gdp::loader::GdpPackage> package;
  // Why it would not register (load, validate, mapper build), the library's text.
  std::optional<std::string> registration_error;
  // For a package that would register, with keys pinned: whether one signed it,
  // and if not, why not.
  std::optional<bool> signer_pinned;
  std::optional<gdp::PinRefusal> pin_refusal;
};

// inspect: the PackageInspection inspect_package writes out.
PackageInspection inspect(std::span<const std::uint8_t> package_bytes, const gdp::SignerPins& pins);

// inspection_json: |inspection| as the object inspect_package describes.
json::Object inspection_json(const PackageInspection& inspection);

// inspect_package: reads the archive of |package_bytes| and checks it as
// registration would (load, validate, signer pin, mapper build), registering
// nothing. The object's members:
//   code                0 it would register, 2 it does not load or build its
//                       mapper, 5 it is not signed by a pinned key
//   message             null, or why it would not register
//   registers           whether it loads, validates and builds its mapper
//   registration_error  null, or the library's text for why it does not
//   signer_pinned       null when no key is pinned, else whether a pinned key signed it
// and the members of put_package_members.
json::Value inspect_package(std::span<const std::uint8_t> package_bytes,
                            const gdp::SignerPins& pins);

// artifact_sha256: the lower-case hex SHA-256 of the mapping artifact's bytes.
std::string artifact_sha256(const gdp::loader::MappingArtifact& artifact);

// has_signature_file: whether the archive holds a gdp.sig member.
bool has_signature_file(const gdp::loader::GdpPackage& package);

// put_package_members: sets the members id, version, name, description, mapper,
// parameters, mapping_sha256, signer_ed25519, signed, signature_file and artifact
// ({"name", "kind", "size", "sha256"}) of |object| from |package|. With no
// package (the bytes are no readable archive) every one of them is null.
void put_package_members(json::Object& object, const gdp::loader::GdpPackage* package);

}  // namespace zt::report
