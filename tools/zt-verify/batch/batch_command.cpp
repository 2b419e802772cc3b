// zt-verify/batch/batch_command.cpp: options, registration, the run and its summary.
#include "batch/batch_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <thread>

#include "batch/batch_runner.h"
#include "batch/input_stream.h"
#include "common/exit_code.h"
#include "common/interrupt.h"
#include "common/output_files.h"
#include "common/progress_bar.h"
#include "common/unregistered_hint.h"
#include "json/write.h"
#include "text/visible_text.h"

namespace zt::cli {
namespace {

using json::put;
using json::text_or_null;
using json::to_json;
using text::visible_text;

// Summary: what run() leaves for write_summary(). result stays empty when the batch never ran
// (clashing report files, an unopenable input, a refused output, a failed registration), and each
// of those paths goes through fail(), so message is set whenever result is not; write_text relies
// on this when it dereferences message.
struct Summary {
  int exit_code = kExitVerified;
  std::optional<std::string> message;
  std::optional<BatchResult> result;
  std::vector<Registration> registrations;
  // Set at the top of run(), before any refusal, so every summary can report a thread count.
  unsigned jobs = 1;
  bool write_failed = false;       // an output could not be written in full; the counts stand
  bool to_standard_error = false;  // standard output cannot take the summary
};

// A rate over a shorter run says more about the clock than about the verifier.
constexpr double kMinRateSeconds = 0.1;

// For example, 1000 bets in 2.0 s gives 500 bets/s, while 40 bets in 0.05 s gives no rate at all,
// and both the text and the JSON summary then say so instead of printing a number.
std::optional<double> bets_per_second(const BatchResult& result) {
  if (result.seconds < kMinRateSeconds) return std::nullopt;
  return static_cast<double>(result.total) / result.seconds;
}

// hints: advice on what the failures have in common, most specific first.
std::vector<std::string> hints(const BatchResult& result) {
  std::vector<std::string> out;
  // The byte order mark and carriage return hints are given only when a line failed, because the
  // shape of the first run alone does not prove that the input is unreadable.
  if (result.failed > 0 && result.shape.byte_order_mark) {
    out.emplace_back(
        "the input starts with a byte order mark (the bytes EF BB BF), which makes its first "
        "line fail: save the file as UTF-8 without a BOM");
  }
  if (result.failed > 0 && result.shape.carriage_return_lines) {
    out.emplace_back(
        "the lines end with a carriage return alone (CR), so they run together into one: "
        "batch reads lines that end with LF or CRLF; convert the line endings to LF");
  }
  // Every group whose message unregistered_game recognises adds its game, so a single hint names
  // all the games that lack a package.
  std::vector<std::string> games;
  for (const FailureGroup& group : result.failures) {
    if (auto game = unregistered_game(group.message)) games.push_back(std::move(*game));
  }
  if (!games.empty()) out.push_back(unregistered_hint(games));
  for (const FailureGroup& group : result.failures) {
    // Many groups can share this prefix, and the break keeps the advice to one hint.
    if (group.message.starts_with("line ends inside its JSON object")) {
      out.emplace_back(
          "some lines end inside a JSON object, as in a pretty-printed document: batch reads "
          "one bet per line; verify a single bet with 'zt-verify bet RECEIPT TRANSCRIPT'");
      break;
    }
  }
  // A run that was interrupted, could not be read or ran out of memory may also end with no lines,
  // but it is not called an empty file.
  if (result.total == 0 && result.lines == 0 && !result.interrupted && !result.read_error &&
      !result.out_of_memory) {
    out.emplace_back("the file is empty; batch reads one bet per line");
  }
  return out;
}

// count_of: "1 bet", "2 bets".
std::string count_of(std::uint64_t count, const char* singular, const char* plural) {
  // The count is always printed, so 0 takes the plural: count_of(0, "bet", "bets") gives "0 bets".
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// The checks run in the same order as exit_code_of, so the heading and the exit code agree. An
// interruption comes before an empty input, and an empty input before any failure count.
std::string verdict_line(const BatchResult& result) {
  if (result.interrupted) {
    return "INTERRUPTED  stopped before the end of the input; the summary covers the " +
           count_of(result.total, "bet", "bets") + " read until then";
  }
  if (result.total == 0) return "NO BETS  the input holds no bets, so nothing was verified";
  if (result.failed == 0) {
    if (result.unchecked_outcomes > 0) {
      return "VERIFIED  all " + count_of(result.total, "bet", "bets") + " passed, " +
             count_of(result.unchecked_outcomes, "of them", "of them") +
             " without an outcome check (--noop)";
    }
    return result.total == 1 ? "VERIFIED  the one bet verified"
                             : "VERIFIED  all " + std::to_string(result.total) + " bets verified";
  }
  // Every failure is a game without a package. For example, 10 bets with 3 failed, all 3
  // unregistered, gives NOT VERIFIED. If 1 of the 3 had failed a check, the heading would be
  // FAILED.
  if (result.failed == result.unregistered) {
    return "NOT VERIFIED  " + count_of(result.unregistered, "bet's game has", "bets' games have") +
           " no package, so their outcomes were not checked";
  }
  return "FAILED  " + std::to_string(result.failed) + " of " +
         count_of(result.total, "bet", "bets") + " failed";
}

void write_group(const FailureGroup& group, std::ostream& out) {
  // Each of the three numbers is right-aligned in 9 columns, which lines it up under the header
  // that write_text prints just before the groups.
  out << "  " << std::setw(9) << group.count << "  " << std::setw(9) << group.first_line << "  "
      << std::setw(9) << group.last_line << "  " << visible_text(group.message) << "\n";
}

// "-" sends a report to standard output, where the report itself shows up, so only a real file is
// named in a "written to" line.
bool written_to_file(const std::optional<std::string>& file) { return file && *file != "-"; }

// The first line is chosen in this order: no result means the batch never ran; a failed write; a
// message that comes with a result (a read error or out of memory); and only otherwise the verdict
// line.
void write_text(const Summary& summary, const BatchOptions& options, std::ostream& out) {
  if (!summary.result) {
    out << "ERROR  the batch could not be run\n  message  " << visible_text(*summary.message)
        << "\n";
    return;
  }
  const BatchResult& result = *summary.result;
  if (summary.write_failed) {
    out << "ERROR  an output could not be written in full; the counts cover the "
        << count_of(result.total, "bet", "bets") << " read\n  message  "
        << visible_text(*summary.message) << "\n";
  } else if (summary.message) {
    out << "ERROR  the batch did not complete; the counts cover the "
        << count_of(result.total, "bet", "bets") << " read until then\n  message  "
        << visible_text(*summary.message) << "\n";
  } else {
    out << verdict_line(result) << "\n";
  }
  out << "  file     " << visible_text(options.input_file) << "\n";
  out << "  " << count_of(result.total, "bet", "bets") << ", " << result.verified << " verified, "
      << result.failed << " failed";
  if (result.unregistered > 0) {
    out << " (" << count_of(result.unregistered, "bet", "bets") << " of a game without a package)";
  }
  out << "\n";
  out << "  " << count_of(result.unchecked_outcomes, "bet was", "bets were")
      << " accepted without an outcome check (--noop)\n";
  // std::fixed stays set on the stream. With precision 0 the rate is rounded, so 1234.6 bets/s
  // prints as 1235.
  out << "  " << std::fixed << std::setprecision(3) << result.seconds << " s";
  const auto rate = bets_per_second(result);
  if (rate) out << ", " << std::setprecision(0) << *rate << " bets/s";
  out << " on " << count_of(summary.jobs, "thread", "threads");
  if (!rate) out << " (too short a run to give a rate)";
  out << "\n";
  if (!result.failures.empty()) {
    out << "  failures by message (positions within a line or document left out):\n"
        << "      count      first       last  message\n";
    for (const FailureGroup& group : result.failures) write_group(group, out);
    // Groups past the listed ones are folded into other_failures, which prints as one last row and
    // only when it counted something.
    if (result.other_failures.count > 0) write_group(result.other_failures, out);
  }
  if (result.duplicates > 0) {
    out << "  " << count_of(result.duplicates, "line repeats", "lines repeat")
        << " the bet_id of an earlier line";
    if (!result.duplicates_complete) out << " (only the first 2,097,152 ids were compared)";
    out << ":\n";
    for (const DuplicateBet& duplicate : result.duplicate_examples) {
      out << "    line " << duplicate.line << " repeats line " << duplicate.first_line << ": "
          << visible_text(duplicate.bet_id) << "\n";
    }
  }
  if (result.replays > 0) {
    out << "  " << count_of(result.replays, "line carries", "lines carry")
        << " the committed bet of an earlier line under another bet_id (a replay: the "
           "commitment does not cover the bet_id)";
    if (!result.replays_complete) out << " (only the first 2,097,152 bets were compared)";
    out << ":\n";
    for (const DuplicateBet& replay : result.replay_examples) {
      out << "    line " << replay.line << " replays line " << replay.first_line << ": "
          << visible_text(replay.bet_id) << "\n";
    }
  }
  // After a failed write the message names the file that is incomplete.
  if (written_to_file(options.failures_file) && result.failed > 0 && !summary.write_failed) {
    out << "  failing lines written to " << visible_text(*options.failures_file) << "\n";
  }
  // A results file is named only if at least one line was read, blank lines included.
  if (written_to_file(options.results_file) && result.lines > 0 && !summary.write_failed) {
    out << "  per-line results written to " << visible_text(*options.results_file) << "\n";
  }
  for (const std::string& hint : hints(result)) out << "  hint     " << visible_text(hint) << "\n";
}

json::Value group_json(const FailureGroup& group) {
  json::Object failure;
  put(failure, "message", group.message);
  put(failure, "count", group.count);
  put(failure, "first_line", group.first_line);
  put(failure, "last_line", group.last_line);
  return failure;
}

json::Array repeats_json(const std::vector<DuplicateBet>& repeats) {
  json::Array examples;
  for (const DuplicateBet& repeat : repeats) {
    json::Object example;
    put(example, "bet_id", repeat.bet_id);
    put(example, "first_line", repeat.first_line);
    put(example, "line", repeat.line);
    examples.emplace_back(std::move(example));
  }
  return examples;
}

// Each key in the loop is first put as null, so a summary whose batch never ran still carries the
// same keys. When there is a result, the keys are filled from it.
void write_json(const Summary& summary, const BatchOptions& options, std::ostream& out) {
  json::Object object;
  put(object, "command", "batch");
  // Every exit code used here is non-negative, so the cast keeps its value.
  put(object, "exit_code", static_cast<std::uint64_t>(summary.exit_code));
  put(object, "message", text_or_null(summary.message));
  put(object, "file", options.input_file);
  put(object, "failures_file", text_or_null(options.failures_file));
  put(object, "results_file", text_or_null(options.results_file));
  put(object, "jobs", static_cast<std::uint64_t>(summary.jobs));
  put(object, "registrations", registrations_json(summary.registrations));
  for (const char* key : {"total", "verified", "failed", "lines", "failures", "seconds",
                          "bets_per_second", "unregistered", "unchecked_outcomes", "other_failures",
                          "duplicates", "replays", "interrupted", "hints"}) {
    put(object, key, nullptr);
  }
  if (summary.result) {
    const BatchResult& result = *summary.result;
    json::Array failures;
    for (const FailureGroup& group : result.failures) failures.push_back(group_json(group));
    json::Object duplicates;
    put(duplicates, "count", result.duplicates);
    put(duplicates, "complete", result.duplicates_complete);
    put(duplicates, "examples", repeats_json(result.duplicate_examples));
    json::Object replays;
    put(replays, "count", result.replays);
    put(replays, "complete", result.replays_complete);
    put(replays, "examples", repeats_json(result.replay_examples));
    put(object, "total", result.total);
    put(object, "verified", result.verified);
    put(object, "failed", result.failed);
    put(object, "lines", result.lines);
    put(object, "failures", std::move(failures));
    put(object, "other_failures", group_json(result.other_failures));
    put(object, "seconds", result.seconds);
    const auto rate = bets_per_second(result);
    // When the run is too short for a rate, an empty json::Value is written in place of a number.
    put(object, "bets_per_second", rate ? json::Value(*rate) : json::Value());
    put(object, "unregistered", result.unregistered);
    put(object, "unchecked_outcomes", result.unchecked_outcomes);
    put(object, "duplicates", std::move(duplicates));
    put(object, "replays", std::move(replays));
    put(object, "interrupted", result.interrupted);
    json::Array advice;
    for (std::string& hint : hints(result)) advice.emplace_back(std::move(hint));
    put(object, "hints", std::move(advice));
  }
  out << to_json(json::Value(std::move(object))) << "\n";
}

// A check failure outranks a missing package. For example, 3 failed with 2 unregistered gives 3 >
// 2, so the code is kExitVerifyFailed. With 2 failed and both unregistered it is
// kExitNotRegistered.
int exit_code_of(const BatchResult& result) {
  if (result.interrupted) return kExitInterrupted;
  if (result.total == 0) return kExitNoBets;
  if (result.failed > result.unregistered) return kExitVerifyFailed;
  if (result.unregistered > 0) return kExitNotRegistered;
  return kExitVerified;
}

// Setting message as well as the code is what makes write_text and write_json report an error
// instead of a verdict.
void fail(Summary& summary, int exit_code, std::string message) {
  summary.exit_code = exit_code;
  summary.message = std::move(message);
}

// write_failed is set so that write_text uses the write-error heading and leaves out the "written
// to" lines for files that are incomplete.
void write_failed(Summary& summary, std::string message) {
  fail(summary, kExitBadInput, std::move(message));
  summary.write_failed = true;
}

// inputs: the files the run reads, which no output may be.
std::vector<NamedFile> inputs(const BatchOptions& options, int fd) {
  // The input is identified by its open descriptor, so standard input is covered too. Each package
  // is identified by its path, and claim_outputs refuses any report file that is one of these.
  std::vector<NamedFile> files{named_file(
      options.input_file == "-" ? "standard input" : "the input " + options.input_file, fd)};
  for (const std::string& package : options.packages.gdp_files) {
    files.push_back(named_file("the package " + package, package));
  }
  return files;
}

void run(const BatchOptions& options, Summary& summary, OutputStream& out) {
  // std::thread::hardware_concurrency may return 0, and std::max keeps at least one thread.
  summary.jobs =
      options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  // Both reports set to "-" is refused before the input is opened, so nothing is read or written.
  if (options.failures_file == std::optional<std::string>("-") &&
      options.results_file == std::optional<std::string>("-")) {
    return fail(summary, kExitBadInput,
                "--failures - and --results - would both write to standard output; give one "
                "of them a file");
  }

  int fd = STDIN_FILENO;
  if (options.input_file != "-") {
    fd = ::open(options.input_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return fail(summary, kExitBadInput,
                  "cannot read " + options.input_file + ": " + std::strerror(errno));
    }
  }
  // FdCloser closes the opened input on every return below, including the early failures, but
  // never closes standard input.
  struct FdCloser {
    int fd;
    ~FdCloser() {
      if (fd != STDIN_FILENO) ::close(fd);
    }
  } closer{fd};

  // The outputs are claimed before any package registers and before any line is read, so a
  // clashing report file is refused before anything is written.
  auto outputs =
      claim_outputs({{"--failures", options.failures_file}, {"--results", options.results_file}},
                    inputs(options, fd), out);
  if (!outputs) {
    // A refusal that involves standard output moves the summary to standard error.
    summary.to_standard_error = outputs.error().standard_output;
    return fail(summary, kExitBadInput, std::move(outputs.error().message));
  }

  auto registrations = register_mappers(options.packages);
  if (!registrations) {
    const RegistrationFailure& failure = registrations.error();
    // The package's file is named only when loading it failed; any other failure keeps the
    // library's message as it is.
    return fail(summary, failure.exit_code,
                failure.file && failure.exit_code == kExitLoadFailed
                    ? "package " + *failure.file + " did not register: " + failure.message
                    : failure.message);
  }
  summary.registrations = std::move(*registrations);

  struct stat info {};
  // The bar's fraction counts the bytes read, so it is left out for a compressed file.
  const std::uint64_t size_hint =
      fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && !starts_with_gzip_magic(fd)
          ? static_cast<std::uint64_t>(info.st_size)
          : 0;
  // The bar is drawn only when the option allows it and standard error is a terminal.
  ProgressBar progress(options.progress && stderr_is_terminal());
  // stop_on_signal lives until run() returns, so Ctrl-C during run_batch sets the flag that
  // settings.stop points at.
  StopOnSignal stop_on_signal;
  BatchSettings settings;
  settings.jobs = summary.jobs;
  settings.size_hint = size_hint;
  settings.progress = &progress;
  settings.failures_out = outputs->stream(0);
  settings.results_out = outputs->stream(1);
  settings.stop = &StopOnSignal::stop_requested();
  summary.result = run_batch(fd, settings);
  // The bar is cleared before the outputs are finished and before the summary is written, so its
  // line does not mix with them.
  progress.clear();
  // finish() runs even when reading failed, so the outputs are always completed. A read error or
  // running out of memory takes precedence over a write error in the message.
  const std::optional<std::string> write_error = outputs->finish();
  const BatchResult& result = *summary.result;
  if (result.read_error) {
    return fail(summary, kExitBadInput,
                "cannot read " + options.input_file + ": " + *result.read_error);
  }
  if (result.out_of_memory) {
    return fail(summary, kExitBadInput,
                "out of memory: the bets of " + options.input_file +
                    " need more memory than this process may use");
  }
  if (write_error) return write_failed(summary, *write_error);
  // This is reached only when reading, memory and writing all succeeded.
  summary.exit_code = exit_code_of(result);
}

void write_summary(const Summary& summary, const BatchOptions& options, std::ostream& out) {
  if (options.json) {
    write_json(summary, options, out);
  } else {
    write_text(summary, options, out);
  }
}

}  // namespace

// The summary goes to standard error when standard output cannot take it: a
// failed write there, or standard output being one of the run's files.
int run_batch_command(const BatchOptions& options, OutputStream& out) {
  Summary summary;
  run(options, summary, out);
  // The first attempt writes to out unless the run already routed the summary elsewhere or out has
  // already failed. If out.finish() fails after the summary is written, the summary is written
  // again to standard error.
  if (!summary.to_standard_error && !out.error()) {
    write_summary(summary, options, out);
    if (out.finish()) return summary.exit_code;
  }
  // A message the run already has (a refusal, a read error) says more.
  if (out.error() && !summary.message) {
    // This also switches the exit code to kExitBadInput and gives the write-error heading.
    write_failed(summary, "cannot write standard output: " + *out.error());
  }
  write_summary(summary, options, std::cerr);
  return summary.exit_code;
}

}  // namespace zt::cli
