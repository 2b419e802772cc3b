// gdp/gdp_registry.h: a map from GDP id to mapper, safe to share between threads.
// It never shrinks. The reader-writer lock is held only for the map operation
// itself; mappers run outside it. The C interface owns the process-wide one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gdp/outcome_mapper.h"
#include "platform/locks.h"

namespace zt::gdp {

class GdpRegistry {
 public:
  GdpRegistry() = default;
  GdpRegistry(const GdpRegistry&) = delete;
  GdpRegistry& operator=(const GdpRegistry&) = delete;

  // register_mapper: binds |mapper| to |gdp_id|, replacing an earlier binding.
  void register_mapper(std::string gdp_id, MapperHandle mapper);
  // lookup_mapper: a new handle to the mapper bound to |gdp_id|, or null.
  MapperHandle lookup_mapper(std::string_view gdp_id) const;

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };

  mutable platform::SharedMutex lock_;
  std::unordered_map<std::string, MapperHandle, KeyHash, std::equal_to<>> mappers_;
};

// register_noop_mapper: binds a new NoopMapper to |gdp_id| in |registry|.
void register_noop_mapper(GdpRegistry& registry, std::string gdp_id);

}  // namespace zt::gdp
