// zt-verify/common/arguments.h: the forgiving parts of the command line: `zt-verify help
// [COMMAND]`, options given before the command, and "did you mean" suggestions for
// misspelt commands and options.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace zt::cli {

// normalized_arguments: |arguments| (without the program name) rewritten so the
// parser sees one form: "help" becomes "--help", "help COMMAND" becomes "COMMAND
// --help", and a --json given before the command moves after it. "help WORD" for a
// WORD that is no command fails with unknown_command's text.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> normalized_arguments(
    std::vector<std::string> arguments, const std::vector<std::string>& commands);

// closest_match: the candidate nearest to |word| by edit distance, when it is
// near enough to be a likely misspelling (at most two edits, or a third of the
// word's length for long words) and not the word itself.
std::optional<std::string> closest_match(const std::string& word,
                                         const std::vector<std::string>& candidates);

// command_list: "the commands are bet, explain, batch, inspect and serve".
std::string command_list(const std::vector<std::string>& commands);

// unknown_command: "'bte' is not a command; did you mean 'bet'?", or the command list
// when nothing is close.
std::string unknown_command(const std::string& word, const std::vector<std::string>& commands);

// option_suggestion: what the user likely meant by the unknown option |word| (e.g.
// "--gpd", "--port=8080"), given the command's own |options|: a close spelling, or
// the option that does what a common guess would ("--port 18080" becomes
// "--listen 127.0.0.1:18080"). |next| is the word after it, if any.
std::optional<std::string> option_suggestion(const std::string& word,
                                             const std::optional<std::string>& next,
                                             const std::vector<std::string>& options);

}  // namespace zt::cli
