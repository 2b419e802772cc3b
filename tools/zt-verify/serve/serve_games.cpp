// zt-verify/serve/serve_games.cpp: the loaded-games list and package uploads. An upload
// goes through the library's pinned registration, as --gdp does, and holds the
// catalog's lock while it registers, so the list never disagrees with the
// library's registry.
#include "serve/serve_games.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <span>

#include "common/exit_code.h"
#include "ffi/process_registry.h"
#include "gdp/loader/package_loader.h"
#include "gdp/registration.h"
#include "json/write.h"
#include "packages/signer.h"
#include "report/package_report.h"

namespace zt::cli {
namespace {

std::string utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return std::string(text, length);
}

bool is_pinned(const std::optional<std::string>& signer, const gdp::SignerPins& pins) {
  return !pins.empty() && signer && pins.check(signer).has_value();
}

// remove_game: drops the game loaded for |gdp_id|, if any; true when there was one.
bool remove_game(std::vector<LoadedGame>& games, const std::string& gdp_id) {
  return std::erase_if(games, [&](const LoadedGame& loaded) {
           return loaded.registration.gdp_id == gdp_id;
         }) > 0;
}

json::Value game_json(const LoadedGame& game) {
  json::Object entry = registration_json(game.registration);
  json::put(entry, "pinned", game.pinned);
  json::put(entry, "source", game.uploaded ? "upload" : "command line");
  json::put(entry, "loaded_at", game.loaded_at);
  return entry;
}

// upload_body: the members of `zt-verify inspect --json`, filled from what the
// archive holds (also when it then fails validation or the signer pin).
json::Object upload_body(const gdp::loader::GdpPackage* package, const std::string& file) {
  json::Object object;
  json::put(object, "command", "upload");
  json::put(object, "file", file);
  json::put(object, "hint", nullptr);  // advice when the upload is no archive at all
  report::put_package_members(object, package);
  return object;
}

void set_outcome(json::Object& body, bool registered, std::optional<std::string> message,
                 std::optional<std::string> registration_error, std::optional<bool> pinned) {
  json::put(body, "exit_code",
            static_cast<std::uint64_t>(registered ? kExitVerified : kExitLoadFailed));
  json::put(body, "registers", registered);
  json::put(body, "message", json::text_or_null(message));
  json::put(body, "registration_error", json::text_or_null(registration_error));
  json::put(body, "signer_pinned", pinned ? json::Value(*pinned) : json::Value(nullptr));
  json::put(body, "replaced", false);
}

// load_refusal_body: the body for an upload that did not load, describing what
// the archive holds when it reads at all (its hash or signature may be what
// failed), else with advice on what the file is.
json::Object load_refusal_body(std::span<const std::uint8_t> bytes, std::string_view text,
                               const std::string& file) {
  auto archive = gdp::loader::read_package_archive(bytes, kMaxUploadArchiveBytes);
  if (archive) return upload_body(&*archive, file);
  json::Object body = upload_body(nullptr, file);
  json::put(body, "hint", json::text_or_null(not_an_archive_hint(text)));
  return body;
}

// refused: the answer to an upload that was not registered. |registration_failed|
// tells a library failure (load, validation, build) from a signer refusal.
UploadResult refused(json::Object body, const std::string& message, std::optional<bool> pinned,
                     bool registration_failed) {
  set_outcome(body, false, message, registration_failed ? std::optional(message) : std::nullopt,
              pinned);
  return UploadResult{false, std::move(body)};
}

}  // namespace

GameCatalog::GameCatalog(const std::vector<Registration>& registrations, gdp::SignerPins pins)
    : pins_(std::move(pins)) {
  const std::string now = utc_now();
  for (const Registration& registration : registrations) {
    // A later registration of the same id replaces the earlier one, as in the registry.
    remove_game(games_, registration.gdp_id);
    games_.push_back(LoadedGame{registration, is_pinned(registration.signer, pins_), false, now});
  }
}

json::Object GameCatalog::games_json() const {
  std::lock_guard lock(mutex_);
  json::Array games;
  for (const LoadedGame& game : games_) games.push_back(game_json(game));
  json::Array changes;
  for (const GameChange& change : changes_) {
    json::Object entry;
    json::put(entry, "gdp_id", change.gdp_id);
    json::put(entry, "time", change.time);
    json::put(entry, "replaced", change.replaced);
    json::put(entry, "file", change.file);
    changes.emplace_back(std::move(entry));
  }
  json::Array signers;
  for (const std::string& key : pins_.keys()) signers.emplace_back(key);
  json::Object result;
  json::put(result, "games", std::move(games));
  json::put(result, "changes", std::move(changes));
  json::put(result, "revision", revision_);
  json::put(result, "signers", std::move(signers));
  return result;
}

UploadResult GameCatalog::upload(std::string_view package_bytes, const std::string& file) {
  const std::span<const std::uint8_t> bytes(
      reinterpret_cast<const std::uint8_t*>(package_bytes.data()), package_bytes.size());
  // Uploads one at a time, so their memory never adds up.
  std::lock_guard upload(upload_mutex_);
  std::lock_guard lock(mutex_);
  auto package =
      gdp::register_pinned_package(bytes, pins_, ffi::process_registry(), kMaxUploadArchiveBytes);
  if (!package) {
    const gdp::PackageRefusal& refusal = package.error();
    if (refusal.kind == gdp::PackageRefusal::Kind::load) {
      return refused(load_refusal_body(bytes, package_bytes, file), refusal.message, std::nullopt,
                     true);
    }
    json::Object body = upload_body(&*refusal.package, file);
    if (refusal.kind == gdp::PackageRefusal::Kind::signer) {
      return refused(std::move(body),
                     signer_refusal_message(*refusal.pin, refusal.package->metadata.signer_ed25519),
                     false, false);
    }
    return refused(std::move(body), refusal.message, pinned_if_any(), true);
  }
  json::Object body = upload_body(&*package, file);
  const std::optional<bool> pinned = pinned_if_any();
  Registration registration = registration_of(package->metadata, file);
  const bool replaced = remove_game(games_, registration.gdp_id);
  const std::string now = utc_now();
  changes_.push_back(GameChange{registration.gdp_id, now, replaced, file});
  if (changes_.size() > kMaxChangesKept) changes_.pop_front();
  games_.push_back(LoadedGame{std::move(registration), pinned.value_or(false), true, now});
  ++revision_;
  set_outcome(body, true, std::nullopt, std::nullopt, pinned);
  json::put(body, "replaced", replaced);
  return UploadResult{true, std::move(body)};
}

}  // namespace zt::cli
