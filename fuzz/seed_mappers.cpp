// fuzz/seed_mappers.cpp: the seed bets' games.
#include "seed_mappers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gdp/gdp_registry.h"
#include "gdp/plinko/plinko_mapper.h"
#include "gdp/slot/slot_mapper.h"

namespace zt::fuzz {
namespace {

// Returns length consecutive symbols starting at first: reel(5, 5) is 5, 6, 7, 8, 9. Values past
// 255 wrap in the uint8_t cast.
zt::gdp::Reel reel(std::uint8_t first, std::size_t length) {
  zt::gdp::Reel symbols(length);
  for (std::size_t i = 0; i < length; ++i) symbols[i] = static_cast<std::uint8_t>(first + i);
  return symbols;
}

}  // namespace

void register_seed_mappers() {
  auto& registry = zt::gdp::GdpRegistry::instance();
  // The no-op ids include the empty id and a mixed-case one, so both of these reach a registered
  // mapper.
  for (const char* id :
       {"noop-basic", "noop-tamper", "noop-boundary", "Noop-Case", "", "dice-noop"}) {
    zt::gdp::register_noop_mapper(id);
  }
  // The plinko mappers cover level counts 1, 8, 12, 16 and 64.
  for (auto [id, levels] : {std::pair{"plinko-classic", 12},
                            {"plinko-1", 1},
                            {"plinko-8", 8},
                            {"plinko-16", 16},
                            {"plinko-64", 64}}) {
    registry.register_mapper(id, std::make_shared<const zt::gdp::PlinkoMapper>(levels));
  }
  // Three reels of five distinct symbols each, 0 to 14 in all.
  registry.register_mapper("slot-3x5",
                           std::make_shared<const zt::gdp::SlotMapper>(
                               std::vector<zt::gdp::Reel>{reel(0, 5), reel(5, 5), reel(10, 5)}));
  // Three reels of unequal lengths 2, 10 and 3, all starting at symbol 0, so their symbols
  // overlap.
  registry.register_mapper("slot-3r-2-10-3",
                           std::make_shared<const zt::gdp::SlotMapper>(
                               std::vector<zt::gdp::Reel>{reel(0, 2), reel(0, 10), reel(0, 3)}));
  // A single reel of three symbols.
  registry.register_mapper("slot-1r-3", std::make_shared<const zt::gdp::SlotMapper>(
                                            std::vector<zt::gdp::Reel>{reel(0, 3)}));
}

}  // namespace zt::fuzz
