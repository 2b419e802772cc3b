// zt-verify/serve/serve_packages.h: the bytes of the package each of the server's
// games came from, by game id, so the page can register the same games in the
// browser, where it checks bets. Safe to use from the server's request threads.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "packages/packages.h"

namespace zt::cli {

class ServedPackages {
 public:
  // keep_files_of: the packages of |registrations|, read again from their files,
  // the last registration of an id winning as in the library's registry. A file
  // that can no longer be read is left out; its path and reason go to |unread|.
  void keep_files_of(const std::vector<Registration>& registrations,
                     std::vector<std::string>& unread);

  // keep: |bytes| as the package of |gdp_id|, in place of any kept before.
  void keep(const std::string& gdp_id, std::string bytes);

  // forget: no package for |gdp_id| (its game has no package, e.g. --noop).
  void forget(std::string_view gdp_id);

  // find: the package of |gdp_id|, or null when none is kept.
  [[nodiscard]] std::shared_ptr<const std::string> find(std::string_view gdp_id) const;

  // upload_order: held through an upload and the keeping of its bytes, so the
  // package kept for an id is the one registered last.
  std::mutex& upload_order() { return upload_order_; }

 private:
  std::mutex upload_order_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> packages_;
};

}  // namespace zt::cli
