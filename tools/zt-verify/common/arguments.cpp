// zt-verify/common/arguments.cpp: argument rewriting, a small edit-distance search and a
// table of option names people guess.
#include "common/arguments.h"

#include <algorithm>

namespace zt::cli {
namespace {

bool contains(const std::vector<std::string>& words, const std::string& word) {
  return std::ranges::find(words, word) != words.end();
}

// Levenshtein distance kept in one row of b.size()+1 cells. diagonal holds the previous row's
// value at j-1 before row[j-1] is overwritten. Swapped letters count as two edits: "bte" against
// "bet" gives 2.
std::size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A guess and the option that does what the guess is after.
struct GuessedOption {
  const char* guess;
  const char* option;
};

// This table is consulted before spelling, so "--port" suggests "--listen" even though the two are
// not close. An entry applies only when the command actually has the target option.
constexpr GuessedOption kGuessedOptions[] = {
    {"--port", "--listen"},      {"--host", "--listen"},  {"--address", "--listen"},
    {"--bind", "--listen"},      {"--package", "--gdp"},  {"--packages", "--gdp"},
    {"--game", "--gdp"},         {"--key", "--signer"},   {"--public-key", "--signer"},
    {"--threads", "--jobs"},     {"--workers", "--jobs"}, {"--output", "--results"},
    {"--quiet", "--no-progress"}};

bool all_digits(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// "help" alone becomes just "--help". "help WORD" keeps only WORD and "--help", dropping any later
// words. Otherwise the first word that names a command is the split point, and the first "--json"
// found before it is moved to the end of the list.
std::expected<std::vector<std::string>, std::string> normalized_arguments(
    std::vector<std::string> arguments, const std::vector<std::string>& commands) {
  if (!arguments.empty() && arguments[0] == "help") {
    if (arguments.size() < 2) return std::vector<std::string>{"--help"};
    if (!contains(commands, arguments[1])) {
      return std::unexpected(unknown_command(arguments[1], commands));
    }
    return std::vector<std::string>{arguments[1], "--help"};
  }
  const auto command = std::ranges::find_if(
      arguments, [&](const std::string& word) { return contains(commands, word); });
  // With no command word, the list comes back unchanged and the parser reports the problem.
  if (command == arguments.end()) return arguments;
  const auto json_before = std::find(arguments.begin(), command, std::string("--json"));
  if (json_before != command) {
    arguments.erase(json_before);
    arguments.emplace_back("--json");
  }
  return arguments;
}

// The limit is max(2, length/3): 2 for "gpd", 4 for a 12-letter word. A candidate counts when its
// distance is above 0 and at most the limit. Only a strictly smaller distance replaces the best,
// so ties keep the earlier candidate.
std::optional<std::string> closest_match(const std::string& word,
                                         const std::vector<std::string>& candidates) {
  std::optional<std::string> best;
  std::size_t best_distance = std::max<std::size_t>(2, word.size() / 3) + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = edit_distance(word, candidate);
    if (distance > 0 && distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

// Joins the names with ", " and puts " and " before the last one. A single command gives just its
// name, and an empty list leaves only the leading words.
std::string command_list(const std::vector<std::string>& commands) {
  std::string text = "the commands are ";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (i > 0) text += i + 1 == commands.size() ? " and " : ", ";
    text += commands[i];
  }
  return text;
}

std::string unknown_command(const std::string& word, const std::vector<std::string>& commands) {
  std::string text = "'" + word + "' is not a command; ";
  if (auto match = closest_match(word, commands)) return text + "did you mean '" + *match + "'?";
  return text + command_list(commands);
}

std::optional<std::string> option_suggestion(const std::string& word,
                                             const std::optional<std::string>& next,
                                             const std::vector<std::string>& options) {
  // The option name is the part before '='. Its value is the part after '=', or else the next
  // word, so "--port=8080" and "--port 8080" are treated alike.
  const std::size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  const std::optional<std::string> value =
      equals != std::string::npos ? std::optional(word.substr(equals + 1)) : next;
  for (const GuessedOption& guessed : kGuessedOptions) {
    if (name != guessed.guess || !contains(options, guessed.option)) continue;
    const std::string option = guessed.option;
    if (option == "--listen" && name == "--port" && value && all_digits(*value)) {
      return "did you mean --listen 127.0.0.1:" + *value + "?";
    }
    return "did you mean " + option + "?";
  }
  if (auto match = closest_match(name, options)) return "did you mean " + *match + "?";
  return std::nullopt;
}

}  // namespace zt::cli
