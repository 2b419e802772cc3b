// zt-verify/serve/serve_games.h: the games a running `zt-verify serve` has loaded, for
// the page's list, and package uploads, which replace a game for every user of
// the server. Safe to use from the server's many request threads.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gdp/signer_pins.h"
#include "json/value.h"
#include "packages/packages.h"

namespace zt::cli {

// LoadedGame: one mapper in force and where it came from.
struct LoadedGame {
  Registration registration;
  bool pinned = false;  // signed by one of the --signer keys
  bool uploaded = false;
  std::string loaded_at;  // UTC, e.g. "2026-12-10T07:01:02Z"
};

// GameChange: an upload that added or replaced a game, newest last.
struct GameChange {
  std::string gdp_id;
  std::string time;
  bool replaced = false;  // a game of that id was loaded before
  std::string file;
};

// UploadResult: the answer to an upload, shaped like `zt-verify inspect --json`.
struct UploadResult {
  bool registered = false;
  json::Value body;
};

// The largest archive an upload may hold once decompressed; with the request
// body limit, this bounds the memory an upload takes.
inline constexpr std::size_t kMaxUploadArchiveBytes = 8 * 1024 * 1024;

// The number of uploads the change log keeps, the newest.
inline constexpr std::size_t kMaxChangesKept = 50;

class GameCatalog {
 public:
  // |registrations| are the mappers registered at start-up, in their order;
  // |pins| the --signer keys.
  GameCatalog(const std::vector<Registration>& registrations, gdp::SignerPins pins);

  // games_json: {"games": [...], "changes": [...], "revision": N, "signers": [...]}.
  // The revision grows with every upload, so a page can tell that games changed;
  // changes lists the last kMaxChangesKept uploads.
  json::Object games_json() const;

  // upload: the library's registration against the --signer keys (load and
  // validate the package, its archive at most kMaxUploadArchiveBytes, check its
  // signer, build its mapper), for the whole process. One upload at a time; the
  // list is locked while the package registers, so it never disagrees with the
  // library's registry.
  // |file| names the upload for display only.
  UploadResult upload(std::string_view package_bytes, const std::string& file);

 private:
  std::mutex upload_mutex_;  // held through a whole upload
  mutable std::mutex mutex_;
  std::vector<LoadedGame> games_;  // one per GDP id, in loading order
  std::deque<GameChange> changes_;
  // pinned_if_any: for a package that passed the pins, true when any key is
  // pinned, else nothing.
  std::optional<bool> pinned_if_any() const {
    return pins_.empty() ? std::nullopt : std::optional(true);
  }

  gdp::SignerPins pins_;
  std::uint64_t revision_ = 0;
};

}  // namespace zt::cli
