// zt-verify/common/command_line.cpp: CLI11 collects the words it cannot place instead of
// failing on them, so the error names them in the order they were typed and says
// what the subcommand takes.
#include "common/command_line.h"

#include <algorithm>
#include <iostream>

#include "common/arguments.h"
#include "common/exit_code.h"
#include "json/value.h"
#include "json/write.h"
#include "text/visible_text.h"

namespace zt::cli {
namespace {

// Returns the names of every subcommand, in the order get_subcommands gives them. They are used
// both to find the typed command and to build suggestions.
std::vector<std::string> command_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

// typed_command: the first word that names a subcommand, or null.
CLI::App* typed_command(CLI::App& app, const std::vector<std::string>& arguments) {
  const std::vector<std::string> commands = command_names(app);
  for (const std::string& word : arguments) {
    if (std::ranges::find(commands, word) != commands.end()) return app.get_subcommand(word);
  }
  return nullptr;
}

// option_names: the long option names of |command|, e.g. "--gdp".
std::vector<std::string> option_names(const CLI::App& command) {
  std::vector<std::string> names;
  // Every long name of an option is listed, so an option with several long names contributes each
  // one.
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// positional_names: "RECEIPT TRANSCRIPT".
std::string positional_names(const CLI::App& command) {
  std::string names;
  // The filter keeps only positional options. Their names are joined with single spaces, and the
  // result is empty when there are none.
  for (const CLI::Option* option :
       command.get_options([](const CLI::Option* o) { return o->get_positional(); })) {
    names += (names.empty() ? "" : " ") + option->get_name();
  }
  return names;
}

// repeatable_option_before: the repeatable option whose value stands right before
// |word| in |arguments|, e.g. "--gdp" in "--gdp a.tar b.tar", if any.
std::optional<std::string> repeatable_option_before(const CLI::App& command,
                                                    const std::string& word,
                                                    const std::vector<std::string>& arguments) {
  // The value sits two words back: in "--gdp a.tar b.tar", b.tar is the word, a.tar is before it,
  // and "--gdp" is two before. Only the first occurrence of |word| is examined. A "--name=value"
  // form is skipped because its value is inside the same word.
  const auto at = std::ranges::find(arguments, word);
  if (at == arguments.end() || at - arguments.begin() < 2) return std::nullopt;
  const std::string& before = *(at - 2);
  if (!before.starts_with("--") || before.find('=') != std::string::npos) return std::nullopt;
  const CLI::Option* option = command.get_option_no_throw(before);
  // Flags that expect no value, and options that do not collect every occurrence, cannot explain
  // the extra word.
  if (option == nullptr || option->get_items_expected_max() == 0 ||
      option->get_multi_option_policy() != CLI::MultiOptionPolicy::TakeAll) {
    return std::nullopt;
  }
  return before;
}

// misplaced_word: what is wrong with |extras|, the words |command| could not place,
// in the order typed.
std::string misplaced_word(const CLI::App& command, const std::vector<std::string>& extras,
                           const std::vector<std::string>& arguments) {
  // Only the first unplaced word is explained. A word starting with '-' is treated as an unknown
  // option, and the next unplaced word is passed as its possible value.
  const std::string& word = extras.front();
  if (word.starts_with("-")) {
    std::string text = "'" + word + "' is not an option of " + command.get_name();
    const std::optional<std::string> next =
        extras.size() > 1 ? std::optional(extras[1]) : std::nullopt;
    if (auto suggestion = option_suggestion(word, next, option_names(command))) {
      text += "; " + *suggestion;
    }
    return text;
  }
  std::string text = "'" + word + "' is not expected: ";
  if (auto option = repeatable_option_before(command, word, arguments)) {
    return text + *option + " takes one value; repeat it for another (" + *option + " A " +
           *option + " B)";
  }
  // Otherwise the message names the positionals. The --gdp example is added only for commands that
  // have --gdp.
  const std::string positionals = positional_names(command);
  text += command.get_name() + " takes " +
          (positionals.empty() ? std::string("no file names") : positionals) +
          ", and each option one value";
  if (command.get_option_no_throw("--gdp") != nullptr) {
    text += " (to give an option two values, repeat it: --gdp A --gdp B)";
  }
  return text;
}

// parse_error: CLI11's text, with a suggestion for the command or option meant.
std::string parse_error(const CLI::App& app, const CLI::App* command, const CLI::ParseError& error,
                        const std::vector<std::string>& arguments) {
  // With no subcommand typed, the first word not starting with '-' is reported as an unknown
  // command. When every word is an option, the command list is given instead.
  const std::vector<std::string> commands = command_names(app);
  if (command == nullptr) {
    for (const std::string& word : arguments) {
      if (!word.starts_with("-")) return unknown_command(word, commands);
    }
    return command_list(commands);
  }
  std::string message = error.what();
  const std::vector<std::string> options = option_names(*command);
  // With a subcommand, the first "--" word whose name (before '=') is not one of its options, and
  // that has a suggestion, extends CLI11's message. Unknown words with no suggestion are passed
  // over.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (!word.starts_with("--")) continue;
    if (std::ranges::find(options, word.substr(0, word.find('='))) != options.end()) continue;
    const std::optional<std::string> next =
        i + 1 < arguments.size() ? std::optional(arguments[i + 1]) : std::nullopt;
    if (auto suggestion = option_suggestion(word, next, options))
      return message + "; " + *suggestion;
  }
  return message;
}

// With --json, an object goes to standard output, with a null command when none was typed, in
// addition to the text on standard error. That text goes through visible_text because the message
// can quote typed words. The result is always kExitBadInput.
int usage_error(const CLI::App& app, const CLI::App* command, const std::string& message,
                bool json) {
  if (json) {
    zt::json::Object result;
    json::put(result, "command",
              command != nullptr ? json::Value(command->get_name()) : json::Value());
    json::put(result, "exit_code", static_cast<std::uint64_t>(kExitBadInput));
    json::put(result, "message", message);
    std::cout << json::to_json(std::move(result)) << "\n";
  }
  std::cerr << "zt-verify: " << text::visible_text(message) << "\n";
  if (command != nullptr) {
    std::cerr << CLI::Formatter().make_usage(command, "zt-verify " + command->get_name())
              << "Run 'zt-verify help " << command->get_name() << "' for its options.\n";
  } else {
    std::string names;
    for (const std::string& name : command_names(app)) names += (names.empty() ? "" : "|") + name;
    std::cerr << "Usage: zt-verify " << names
              << " ... (run 'zt-verify help' for the commands, 'zt-verify help COMMAND' for one "
                 "command's options)\n";
  }
  return kExitBadInput;
}

}  // namespace

std::optional<int> parse_command_line(CLI::App& app, const std::vector<std::string>& arguments) {
  // --json is looked for in the raw arguments, before normalizing, so an error from
  // normalized_arguments can still be answered as JSON.
  const bool json = std::ranges::find(arguments, "--json") != arguments.end();
  auto normalized = normalized_arguments(arguments, command_names(app));
  if (!normalized) return usage_error(app, nullptr, normalized.error(), json);

  // Words CLI11 cannot place are kept, so the error can name them as typed.
  app.allow_extras();
  // Each subcommand needs allow_extras too, or CLI11 would fail on an unplaced word inside it
  // instead of collecting it.
  for (CLI::App* command : app.get_subcommands({})) command->allow_extras();
  // The typed command is found before parsing, so the error path can show that subcommand's usage
  // even when parse throws.
  CLI::App* command = typed_command(app, *normalized);
  try {
    // CLI11's vector overload of parse takes the words from the back, so the list is reversed to
    // keep the typed order.
    std::vector<std::string> reversed(normalized->rbegin(), normalized->rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    return usage_error(app, command, parse_error(app, command, error, *normalized), json);
  }
  // remaining(true) also gathers the words that subcommands could not place.
  if (const std::vector<std::string> extras = app.remaining(true); !extras.empty()) {
    // Words before the subcommand, or words the subcommand passed up.
    if (command == nullptr)
      return usage_error(app, nullptr, command_list(command_names(app)), json);
    return usage_error(app, command, misplaced_word(*command, extras, *normalized), json);
  }
  return std::nullopt;
}

}  // namespace zt::cli
