// zt-verify/inspect/inspect_command.cpp: the library's inspection of a package, shown
// as text or JSON.
#include "inspect/inspect_command.h"

#include <cstdint>
#include <optional>
#include <span>

#include "common/exit_code.h"
#include "json/write.h"
#include "packages/packages.h"
#include "packages/signer.h"
#include "report/package_report.h"
#include "text/visible_text.h"

namespace zt::cli {
namespace {

// Everything one run learns, filled in by inspect and then read by exactly one of the writers; it
// starts out as a success.
struct Inspection {
  int exit_code = kExitVerified;
  std::optional<std::string> message;
  std::optional<gdp::loader::GdpPackage> package;
  bool registers = false;
  std::optional<std::string> registration_error;
  std::optional<bool> signer_pinned;  // absent without --signer
  std::optional<std::string> hint;    // advice when the file is no archive at all
  // The headline of a bad argument or unreadable file (exit 1).
  std::string bad_input = "the package could not be read";
};

// inspect: the library's inspection, which checks the package as registration
// would, with the tool's exit codes and words.
void inspect(const InspectOptions& options, Inspection& inspection) {
  // Keys are parsed before the file is read, so a bad --signer is reported as bad input even when
  // the package file is also unreadable.
  auto pins = parse_signer_keys(options.signers);
  if (!pins) {
    inspection.exit_code = kExitBadInput;
    inspection.message = std::move(pins.error());
    inspection.bad_input = "a --signer key is not an Ed25519 public key";
    return;
  }
  auto bytes = read_package_file(options.package_file);
  if (!bytes) {
    inspection.exit_code = bytes.error().exit_code;
    inspection.message = std::move(bytes.error().message);
    // A read failure with the load-failed exit code also becomes the registration error, so both
    // writers show it as the reason the package does not register.
    if (inspection.exit_code == kExitLoadFailed) inspection.registration_error = inspection.message;
    return;
  }
  const std::string_view text = bytes->view();
  // The bytes are viewed as unsigned without copying; |bytes| stays alive until inspect returns.
  report::PackageInspection found = report::inspect(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), *pins);
  inspection.package = std::move(found.package);
  inspection.registration_error = std::move(found.registration_error);
  // Whether the package registers follows solely from whether the library reported a registration
  // error.
  inspection.registers = !inspection.registration_error;
  inspection.signer_pinned = found.signer_pinned;
  if (!inspection.registers) {
    inspection.exit_code = kExitLoadFailed;
    inspection.message = inspection.registration_error;
    // The not-an-archive advice is sought only when registration failed.
    inspection.hint = not_an_archive_hint(text);
  } else if (found.pin_refusal) {
    inspection.exit_code = kExitLoadFailed;
    inspection.message =
        signer_refusal_message(*found.pin_refusal, inspection.package->metadata.signer_ed25519);
  }
}

// verdict_line: the first line, in the tool's own words only.
std::string verdict_line(const Inspection& inspection) {
  // Registration is decided first. After that, signer_pinned false refuses, true is OK with the
  // key named, and an absent value means no --signer was given.
  if (!inspection.registers) return "REFUSED  the package does not register";
  if (inspection.signer_pinned && !*inspection.signer_pinned) {
    return "REFUSED  the package registers, but is not signed by a --signer key";
  }
  if (inspection.signer_pinned) return "OK  the package registers and is signed by a --signer key";
  return "OK  the package registers";
}

// Every text from the package goes through visible_text: a name or description
// must not be able to print lines of its own.
void write_text(const Inspection& inspection, const InspectOptions& options, std::ostream& out) {
  out << verdict_line(inspection) << "\n";
  if (!inspection.registers && inspection.registration_error) {
    out << "  message      " << text::visible_text(*inspection.registration_error) << "\n";
  }
  if (inspection.hint) out << "  hint         " << text::visible_text(*inspection.hint) << "\n";
  // The message is shown only when it differs from the registration error already printed above.
  // For a pin refusal, that is the signer message.
  if (inspection.exit_code != kExitVerified &&
      inspection.message != inspection.registration_error) {
    out << "  message      " << text::visible_text(*inspection.message) << "\n";
  }
  out << "package      " << text::visible_text(options.package_file) << "\n";
  if (inspection.package) {
    const gdp::loader::GdpMetadata& metadata = inspection.package->metadata;
    const bool signature_file = report::has_signature_file(*inspection.package);
    out << "id           " << text::visible_text(metadata.id) << "\n"
        << "version      " << text::visible_text(metadata.version) << "\n";
    if (metadata.name) out << "name         " << text::visible_text(*metadata.name) << "\n";
    if (metadata.description) {
      out << "description  " << text::visible_text(*metadata.description) << "\n";
    }
    // A package without a mapper shows "(none)"; the parameters are printed as one line of JSON.
    out << "mapper       " << text::visible_text(metadata.mapper.value_or("(none)")) << "\n"
        << "parameters   " << json::to_json(json::Value(metadata.parameters)) << "\n";
    const auto& artifact = inspection.package->mapping_artifact;
    if (artifact) {
      out << "artifact     " << text::visible_text(artifact->role_name) << " ("
          << artifact->bytes.size() << (artifact->bytes.size() == 1 ? " byte" : " bytes")
          << "), sha256 " << report::artifact_sha256(*artifact) << "\n";
    } else {
      out << "artifact     none\n";
    }
    out << "declared     mapping_sha256 "
        << text::visible_text(metadata.mapping_sha256.value_or("(none)")) << "\n";
    if (metadata.signer_ed25519) {
      // A declared key without a gdp.sig file is flagged, as is a gdp.sig file without a key
      // below.
      out << "signed       yes, by key " << text::visible_text(*metadata.signer_ed25519)
          << (signature_file ? "" : " (but gdp.sig is missing)") << "\n";
    } else {
      out << "signed       no" << (signature_file ? " (gdp.sig without a key)" : "") << "\n";
    }
  }
}

void write_json(const Inspection& inspection, const InspectOptions& options, std::ostream& out) {
  json::Object object;
  json::put(object, "command", "inspect");
  // The exit code is written as an unsigned JSON number.
  json::put(object, "exit_code", static_cast<std::uint64_t>(inspection.exit_code));
  json::put(object, "message", json::text_or_null(inspection.message));
  json::put(object, "file", options.package_file);
  json::put(object, "registers", inspection.registers);
  json::put(object, "registration_error", json::text_or_null(inspection.registration_error));
  json::put(object, "hint", json::text_or_null(inspection.hint));
  json::put(
      object, "signer_pinned",
      inspection.signer_pinned ? json::Value(*inspection.signer_pinned) : json::Value(nullptr));
  // A null pointer is passed when no package was loaded, such as after a bad argument or an
  // unreadable file.
  report::put_package_members(object, inspection.package ? &*inspection.package : nullptr);
  out << json::to_json(json::Value(std::move(object))) << "\n";
}

}  // namespace

// JSON output is the full object for every exit code. In text, bad input prints only its headline
// and message, since there is no package to describe.
int run_inspect(const InspectOptions& options, std::ostream& out) {
  Inspection inspection;
  inspect(options, inspection);
  if (options.json) {
    write_json(inspection, options, out);
  } else if (inspection.exit_code == kExitBadInput) {
    out << "ERROR  " << inspection.bad_input << "\n"
        << "  message  " << text::visible_text(*inspection.message) << "\n";
  } else {
    write_text(inspection, options, out);
  }
  return inspection.exit_code;
}

}  // namespace zt::cli
