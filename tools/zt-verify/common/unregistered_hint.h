// zt-verify/common/unregistered_hint.h: the one piece of advice for bets whose game has
// no package, shown by bet, explain and the batch summary: it names the games and
// says how to give their packages.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt::cli {

// unregistered_hint: "no package for game plinko-classic was given: add --gdp FILE
// ..." for one game, the same advice naming every game of |gdp_ids| for several.
std::string unregistered_hint(const std::vector<std::string>& gdp_ids);

// unregistered_game: the game named by the library's message for a bet whose game has
// no mapper ("deterministic mapping verification not yet implemented for GDP <id>"),
// or nothing for any other message.
std::optional<std::string> unregistered_game(std::string_view message);

}  // namespace zt::cli
