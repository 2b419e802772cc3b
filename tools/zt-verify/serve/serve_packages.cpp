// zt-verify/serve/serve_packages.cpp: the package bytes behind GET /api/package.
#include "serve/serve_packages.h"

namespace zt::cli {

void ServedPackages::keep(const std::string& gdp_id, std::string bytes) {
  // The shared copy is built before locking, so the mutex guards only the map update; a pointer
  // handed out earlier by find keeps the old bytes alive.
  auto kept = std::make_shared<const std::string>(std::move(bytes));
  const std::lock_guard lock(mutex_);
  packages_[gdp_id] = std::move(kept);
}

void ServedPackages::forget(std::string_view gdp_id) {
  const std::lock_guard lock(mutex_);
  // Forgetting an id that has no package does nothing.
  if (auto it = packages_.find(gdp_id); it != packages_.end()) packages_.erase(it);
}

std::shared_ptr<const std::string> ServedPackages::find(std::string_view gdp_id) const {
  const std::lock_guard lock(mutex_);
  auto it = packages_.find(gdp_id);
  // A copy of the shared pointer is returned, so callers read the bytes outside the lock.
  return it == packages_.end() ? nullptr : it->second;
}

void ServedPackages::keep_files_of(const std::vector<Registration>& registrations,
                                   std::vector<std::string>& unread) {
  for (const Registration& registration : registrations) {
    // A registration without a file has no package, so any bytes kept for its id are dropped.
    if (!registration.file) {
      forget(registration.gdp_id);
      continue;
    }
    auto bytes = read_package_file(*registration.file);
    if (!bytes) {
      unread.push_back(*registration.file + ": " + bytes.error().message);
      forget(registration.gdp_id);
      continue;
    }
    keep(registration.gdp_id, std::string(bytes->view()));
  }
}

}  // namespace zt::cli
