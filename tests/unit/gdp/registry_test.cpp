// registry_test.cpp: GdpRegistry keys, replacement and handle lifetime.
#include <gtest/gtest.h>

#include <memory>

#include "gdp/gdp_registry.h"

namespace zt::gdp {
namespace {

// Each call makes a distinct NoopMapper, so two handles from it never compare equal and identity
// checks can tell entries apart.
MapperHandle new_mapper() { return std::make_shared<const NoopMapper>(); }

TEST(GdpRegistry, UnknownIdYieldsNothing) {
  EXPECT_EQ(GdpRegistry().lookup_mapper("registry.never-registered"), nullptr);
}

// Lookups match ids byte for byte: a different case or a trailing space finds nothing, while the
// empty string is stored and found like any other key.
TEST(GdpRegistry, KeysAreCaseSensitiveAndTheEmptyIdIsOrdinary) {
  GdpRegistry registry;
  const MapperHandle lower = new_mapper();
  const MapperHandle upper = new_mapper();
  const MapperHandle empty = new_mapper();
  registry.register_mapper("registry.game", lower);
  registry.register_mapper("registry.Game", upper);
  registry.register_mapper("", empty);

  EXPECT_EQ(registry.lookup_mapper("registry.game"), lower);
  EXPECT_EQ(registry.lookup_mapper("registry.Game"), upper);
  EXPECT_EQ(registry.lookup_mapper("registry.GAME"), nullptr);
  EXPECT_EQ(registry.lookup_mapper("registry.game "), nullptr);
  EXPECT_EQ(registry.lookup_mapper(""), empty);
}

TEST(GdpRegistry, ReplacementKeepsEarlierHandlesValidAndReleasesTheOldEntry) {
  GdpRegistry registry;
  // The weak_ptr watches the first mapper without owning it, so expired() shows when its last
  // owner lets go.
  std::weak_ptr<const OutcomeMapper> first;
  {
    // This local handle dies at the end of the block, leaving the registry as the mapper's only
    // owner.
    MapperHandle mapper = new_mapper();
    first = mapper;
    registry.register_mapper("registry.replace", std::move(mapper));
  }
  MapperHandle held = registry.lookup_mapper("registry.replace");
  ASSERT_EQ(held, first.lock());

  // The replacement is a different object, so lookups before and after the replacement can be told
  // apart.
  const MapperHandle second = new_mapper();
  registry.register_mapper("registry.replace", second);
  EXPECT_EQ(registry.lookup_mapper("registry.replace"), second);
  // The handle looked up before the replacement still owns the first mapper...
  EXPECT_FALSE(first.expired());
  EXPECT_EQ(held, first.lock());
  // ...and is its last owner: the registry let go of it.
  held.reset();
  EXPECT_TRUE(first.expired());
}

TEST(GdpRegistry, RegisterNoopMapperBindsANoopMapper) {
  GdpRegistry registry;
  // The registry is passed first and the id second, the reverse of register_mapper.
  register_noop_mapper(registry, "registry.noop");
  const MapperHandle mapper = registry.lookup_mapper("registry.noop");
  EXPECT_NE(dynamic_cast<const NoopMapper*>(mapper.get()), nullptr);
}

}  // namespace
}  // namespace zt::gdp
