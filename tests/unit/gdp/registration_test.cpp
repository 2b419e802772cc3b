// registration_test.cpp: building and registering mappers from package metadata,
// and the error texts of package registration.
#include "gdp/registration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gdp/gdp_registry.h"
#include "gdp/loader/package_loader.h"
#include "gdp/plinko/plinko_mapper.h"
#include "gdp/slot/slot_mapper.h"

namespace zt::gdp {
namespace {

// Shorthand for an unsigned JSON integer; the negative and fractional cases below spell out int64
// and double values instead.
json::Value u(std::uint64_t v) { return json::Value(v); }

// Builds a package with the given id, mapper type and parameters, plus a fixed version and a
// display name that matches no id. This lets a test tell whether the registry is keyed on id or on
// name.
loader::GdpPackage package(std::string id, std::optional<std::string> mapper,
                           json::Object parameters = {}) {
  loader::GdpPackage package;
  package.metadata.id = std::move(id);
  package.metadata.version = "1";
  package.metadata.name = "registration.display-name";
  package.metadata.mapper = std::move(mapper);
  package.metadata.parameters = std::move(parameters);
  return package;
}

// Places any value, of any type, under "reels", so malformed reel lists reach the slot decoder
// unchanged.
json::Object reels(json::Value value) { return json::Object{{"reels", std::move(value)}}; }

// A mapper field of nullopt means the field is absent from the metadata; want is the exact error
// text expected.
struct FailureCase {
  std::string name;
  std::optional<std::string> mapper;
  json::Object parameters;
  std::string want;
};

TEST(RegisterMapperFromMetadata, FailuresKeepTheEarlierMapper) {
  // Type names match exactly: "Plinko", "slot " and "" are refused even though their parameters
  // would otherwise be valid. Both "slot" and "slots" reach the slot checks, and a stray levels
  // parameter does not stop slot from asking for reels.
  const std::vector<FailureCase> cases = {
      {"mapper_absent", std::nullopt, {}, "gdp metadata missing mapper field"},
      {"noop", "noop", {}, "unsupported mapper type noop"},
      {"capitalised", "Plinko", json::Object{{"levels", u(3)}}, "unsupported mapper type Plinko"},
      {"empty_type", "", {}, "unsupported mapper type "},
      {"padded_type", "slot ", reels(json::Array{}), "unsupported mapper type slot "},
      {"levels_absent", "plinko", {}, "invalid mapper configuration: missing levels parameter"},
      {"levels_zero", "plinko", json::Object{{"levels", u(0)}},
       "invalid mapper configuration: levels must be greater than zero"},
      {"levels_negative", "plinko", json::Object{{"levels", json::Value(std::int64_t{-1})}},
       "invalid mapper configuration: levels must be unsigned integer"},
      {"levels_fraction", "plinko", json::Object{{"levels", json::Value(2.5)}},
       "invalid mapper configuration: levels must be unsigned integer"},
      {"levels_string", "plinko", json::Object{{"levels", "8"}},
       "invalid mapper configuration: levels must be unsigned integer"},
      {"reels_absent", "slot", json::Object{{"levels", u(3)}},
       "invalid mapper configuration: missing reels parameter"},
      {"reels_null", "slot", reels(nullptr),
       "invalid mapper configuration: invalid type: null, expected a sequence"},
      {"reels_empty", "slots", reels(json::Array{}),
       "invalid mapper configuration: slot mapper requires at least one reel"},
      {"reel_empty", "slot", reels(json::Array{json::Array{u(1), u(2)}, json::Array{}}),
       "invalid mapper configuration: reel 1 must contain at least one symbol"},
      // One reel in a list is spelled with json::Value: clang takes Array{Array{...}}
      // for a copy of the inner list, g++ for a list holding it.
      {"symbol_256", "slot", reels(json::Array{json::Value(json::Array{u(0), u(256)})}),
       "invalid mapper configuration: symbol value 256 out of range in reel 0"},
      {"earlier_reel_checked_first", "slot",
       reels(json::Array{json::Array{u(1)}, json::Array{u(300)}, json::Array{}}),
       "invalid mapper configuration: symbol value 300 out of range in reel 1"},
      {"decoding_before_empty_reel", "slot",
       reels(json::Array{json::Array{}, json::Array{json::Value(std::int64_t{-1})}}),
       "invalid mapper configuration: invalid value: integer `-1`, expected u64"},
      {"symbol_fraction", "slot", reels(json::Array{json::Value(json::Array{json::Value(1.5)})}),
       "invalid mapper configuration: invalid type: floating point `1.5`, expected u64"},
      {"reel_not_a_list", "slot", reels(json::Array{u(3)}),
       "invalid mapper configuration: invalid type: integer `3`, expected a sequence"},
  };
  // All cases share one registry; each case uses its own id, so no case sees another case's entry.
  GdpRegistry registry;
  // The cases also fix the order of checks. In earlier_reel_checked_first, reel 1's 300 is
  // reported before reel 2 is found empty. In decoding_before_empty_reel, reel 1's -1 is reported
  // even though reel 0 is empty, so decoding errors come before the emptiness check.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "registration.failure." + c.name;
    // A new mapper is made for each case, so the identity check below passes only if this exact
    // handle survives the failed registration.
    const MapperHandle earlier = std::make_shared<const NoopMapper>();
    registry.register_mapper(id, earlier);

    // The package carries the same id as the pre-registered entry, so a registration that went
    // through would have replaced it.
    auto result = register_mapper_from_metadata(package(id, c.mapper, c.parameters), registry);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.want);
    // Handles compare by pointer, so this checks that the very same object is still registered,
    // not just an equal one.
    EXPECT_EQ(registry.lookup_mapper(id), earlier);
  }
}

TEST(RegisterMapperFromMetadata, PlinkoIsRegisteredUnderTheId) {
  GdpRegistry registry;
  // The largest uint64 value for levels is accepted and read back from the mapper unchanged, so
  // nothing narrows it between the metadata and the mapper.
  constexpr std::uint64_t kLevels = std::numeric_limits<std::uint64_t>::max();
  ASSERT_TRUE(register_mapper_from_metadata(
      package("registration.plinko", "plinko", json::Object{{"levels", u(kLevels)}}), registry));
  const MapperHandle mapper = registry.lookup_mapper("registration.plinko");
  // dynamic_cast gives null if the registered mapper is of any other concrete type, which the next
  // assertion would catch.
  const auto* plinko = dynamic_cast<const PlinkoMapper*>(mapper.get());
  ASSERT_NE(plinko, nullptr);
  EXPECT_EQ(plinko->levels(), kLevels);
  // The key is the metadata's id, not its name.
  EXPECT_EQ(registry.lookup_mapper("registration.display-name"), nullptr);
}

TEST(RegisterMapperFromMetadata, SlotAndSlotsBuildTheSameMapper) {
  GdpRegistry registry;
  // 0 and 255 are the two ends of the symbol range: 256 is refused as out of range in the failure
  // cases.
  const json::Value reel_lists = json::Array{json::Array{u(0), u(255), u(7)}, json::Array{u(9)}};
  for (const char* type : {"slot", "slots"}) {
    SCOPED_TRACE(type);
    const std::string id = std::string("registration.") + type;
    ASSERT_TRUE(register_mapper_from_metadata(package(id, type, reels(reel_lists)), registry));
    const MapperHandle mapper = registry.lookup_mapper(id);
    const auto* slot = dynamic_cast<const SlotMapper*>(mapper.get());
    ASSERT_NE(slot, nullptr);
    // Each reel keeps its symbols in the order they were listed.
    EXPECT_EQ(slot->reels(), (std::vector<Reel>{{0, 255, 7}, {9}}));
  }
}

// The loader's own error for the same bytes is taken first, so the expected text follows whatever
// the loader reports, with the registration prefix in front.
TEST(RegisterGdpPackage, LoadFailureCarriesTheLoaderText) {
  // Bytes the loader refuses, as the ASSERT_FALSE below requires.
  const std::vector<std::uint8_t> bytes = {'n', 'o', 't', ' ', 'a', ' ', 't', 'a', 'r'};
  auto loaded = loader::load_package(bytes);
  ASSERT_FALSE(loaded);

  GdpRegistry registry;
  auto result = register_gdp_package(bytes, registry);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, GdpRegistrationKind::PackageLoad);
  EXPECT_EQ(result.error().message(), "failed to load GDP package: " + loaded.error().message());
}

}  // namespace
}  // namespace zt::gdp
