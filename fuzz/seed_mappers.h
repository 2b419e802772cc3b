// fuzz/seed_mappers.h: the games of the seed bets, registered so that mutated
// bets reach the plinko, slot and no-op mappers.
#pragma once

namespace zt::fuzz {

// register_seed_mappers: plinko, slot and no-op mappers under the seed bets' ids.
void register_seed_mappers();

}  // namespace zt::fuzz
