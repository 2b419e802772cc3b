// zt-verify/common/unregistered_hint.cpp: the advice's wording, and the game id read back
// from the library's own message (its prefix taken from the library, not copied).
#include "common/unregistered_hint.h"

#include "errors/verify_error.h"

namespace zt::cli {
namespace {

// Commas between the words, " and " before the last: {"a", "b", "c"} gives "a, b and c", one word
// gives it alone, and no words give "".
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace

std::string unregistered_hint(const std::vector<std::string>& gdp_ids) {
  // With one game, its id is named both in the --gdp advice and in the ready-made --noop argument.
  if (gdp_ids.size() == 1) {
    return "no package for game " + gdp_ids[0] +
           " was given: add --gdp FILE with the game's package (a tar or tar.gz file from "
           "the operator), or --noop " +
           gdp_ids[0] + " to check everything but the outcome";
  }
  return "no package was given for the games " + joined(gdp_ids) +
         ": add --gdp FILE with each game's package (a tar or tar.gz file from the "
         "operator), or --noop ID for a game whose outcomes need not be checked";
}

std::optional<std::string> unregistered_game(std::string_view message) {
  // The prefix is the message of a MappingNotImplemented error with empty detail, so it follows
  // the library's wording whatever that is.
  const std::string prefix =
      errors::VerifyError{errors::VerifyKind::MappingNotImplemented, {}}.message();
  // A message equal to the prefix names no game, so it yields nothing rather than an empty id.
  if (!message.starts_with(prefix) || message.size() == prefix.size()) return std::nullopt;
  return std::string(message.substr(prefix.size()));
}

}  // namespace zt::cli
