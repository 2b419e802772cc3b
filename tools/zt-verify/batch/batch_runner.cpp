// zt-verify/batch/batch_runner.cpp: reading, the worker pool and the in-order aggregation
// of results. A run of lines is read, verified by one worker and reported as a
// whole; at most kRunsPerJob runs per worker are in flight. A regular file is read
// by the workers themselves, one at a time in stream order, so each verifies bytes
// its own core has just copied; a pipe or terminal has a reader thread, whose read
// Ctrl-C can interrupt. Runs are reused once reported, with their blocks and
// vectors, so the steady state allocates nothing per run. The aggregator shares the
// cores with the workers, so it does little per line: it counts, looks up ids the
// workers hashed (duplicates and replays) and groups failures; lines are numbered while reading
// only when report rows need the numbers.
#include "batch/batch_runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "batch/line_check.h"
#include "batch/line_chunks.h"
#include "batch/repeats.h"
#include "common/interrupt.h"
#include "ffi/process_registry.h"

namespace zt::cli {
namespace {

constexpr std::size_t kRunsPerJob = 3;
constexpr std::size_t kRepeatExamples = 10;
// A run whose block or outcomes grew beyond this (for a huge line, or very many
// short ones) is freed rather than kept for reuse, so memory is given back.
constexpr std::size_t kReusedBytes = 4 * LineChunkReader::kChunkBytes;
// How many lines ahead the aggregator announces the lookups of repeats.
constexpr std::size_t kPrefetchLines = 8;

// BetOutcome: the outcome of a line that is not blank, with what the aggregator
// needs beside it. Blank lines are only counted, so a run of them costs no memory.
struct BetOutcome {
  std::uint64_t index = 0;      // the line's place in its run, from 0
  batch::BetKeys keys;          // when the receipt decoded (line set by the aggregator)
  std::size_t results_end = 0;  // where its row ends in the run's results_text
  batch::LineOutcome outcome;
};

struct Run {
  ByteRun bytes;
  std::uint64_t first_line = 0;      // the 1-based number of its first line, when rows need it
  std::uint64_t lines = 0;           // blank ones included
  bool ends_with_long_line = false;  // a line too long to keep follows the bytes
  std::vector<BetOutcome> outcomes;
  std::string failures_text;  // rows for --failures, formatted by the worker
  std::string results_text;   // rows for --results
  bool verified = false;      // the worker is done with it
  bool abandoned = false;     // its worker ran out of memory: it is never reported
};

// The state the reader, the workers and the aggregator share, under one lock.
struct Pipeline {
  std::mutex lock;
  std::mutex read_lock;                 // held by the worker reading a regular file
  std::condition_variable work_ready;   // a run to verify, or the end
  std::condition_variable run_done;     // a run verified, or the end
  std::condition_variable space_ready;  // a run reported, making room for another
  std::map<std::uint64_t, std::unique_ptr<Run>> in_flight;  // by sequence number
  std::vector<Run*> to_verify;
  std::vector<std::unique_ptr<Run>> reusable;  // reported runs, ready for the reader
  std::uint64_t next_sequence = 0;
  bool reading_done = false;
  bool stopped = false;
  bool out_of_memory = false;  // a thread could not get memory: reading ended there
  std::optional<std::string> read_error;
};

class Aggregator {
 public:
  explicit Aggregator(const BatchSettings& settings) : settings_(settings) {}

  void report(Run& run) {
    const std::vector<BetOutcome>& outcomes = run.outcomes;
    replays_in_run_.clear();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      if (i + kPrefetchLines < outcomes.size() &&
          outcomes[i + kPrefetchLines].outcome.receipt_decoded) {
        repeats_.prefetch(outcomes[i + kPrefetchLines].keys);
      }
      record(outcomes[i], result_.lines + outcomes[i].index + 1);
    }
    result_.lines += run.lines;
    if (settings_.failures_out != nullptr) *settings_.failures_out << run.failures_text;
    if (settings_.results_out != nullptr) write_results(run);
    bytes_done_ += run.bytes.size();
    if (settings_.progress != nullptr) {
      settings_.progress->show(
          Progress{bytes_done_, settings_.size_hint, result_.total, result_.failed});
    }
  }

  BatchResult finish(double seconds, bool interrupted) {
    result_.failures = groups_.groups();
    result_.other_failures = groups_.other();
    result_.duplicates_complete = repeats_.duplicates_complete();
    result_.replays_complete = repeats_.replays_complete();
    result_.interrupted = interrupted;
    result_.seconds = seconds;
    return std::move(result_);
  }

 private:
  void record(const BetOutcome& bet, std::uint64_t line) {
    const batch::LineOutcome& outcome = bet.outcome;
    ++result_.total;
    if (outcome.receipt_decoded) {
      batch::BetKeys keys = bet.keys;
      keys.line = line;
      const batch::Repeat repeat = repeats_.add(keys);
      if (repeat.duplicate_of) {
        ++result_.duplicates;
        if (result_.duplicate_examples.size() < kRepeatExamples) {
          result_.duplicate_examples.push_back(
              DuplicateBet{outcome.bet_id, *repeat.duplicate_of, line});
        }
      }
      if (repeat.replay_of) {
        ++result_.replays;
        if (result_.replay_examples.size() < kRepeatExamples) {
          result_.replay_examples.push_back(DuplicateBet{outcome.bet_id, *repeat.replay_of, line});
        }
        replays_in_run_.push_back({bet.results_end, *repeat.replay_of});
      }
    }
    if (outcome.verdict == batch::LineVerdict::verified) {
      ++result_.verified;
      result_.unchecked_outcomes += !outcome.outcome_checked;
      return;
    }
    ++result_.failed;
    result_.unregistered += outcome.verdict == batch::LineVerdict::unregistered;
    groups_.add(outcome.message, line);
  }

  // write_results: the run's rows, a replaying line's with the line it replays.
  void write_results(const Run& run) {
    std::string_view rows = run.results_text;
    std::size_t written = 0;
    for (const auto& [row_end, first_line] : replays_in_run_) {
      const std::size_t at = batch::replay_member_offset(rows.substr(0, row_end));
      *settings_.results_out << rows.substr(written, at - written)
                             << batch::replay_member(first_line);
      written = at;
    }
    *settings_.results_out << rows.substr(written);
  }

  const BatchSettings& settings_;
  BatchResult result_;
  FailureGroups groups_;
  batch::Repeats repeats_;
  // The replays of the run being reported: where each row ends, the line replayed.
  std::vector<std::pair<std::size_t, std::uint64_t>> replays_in_run_;
  std::uint64_t bytes_done_ = 0;
};

// long_line_outcome: the verdict of a line longer than any the reader keeps.
batch::LineOutcome long_line_outcome() {
  batch::LineOutcome outcome;
  outcome.verdict = batch::LineVerdict::error;
  outcome.error_code = 2;
  outcome.message =
      "line exceeds 1 GiB, the largest JSON document zt-verify reads, so it cannot hold a bet "
      "that verifies; it was skipped to its end";
  return outcome;
}

// add_outcome: |outcome| as the next line of |run|, with its report rows.
void add_outcome(Run& run, const BatchSettings& settings, batch::LineOutcome outcome) {
  const std::uint64_t line_number = run.first_line + run.lines;
  if (settings.results_out != nullptr) {
    run.results_text += batch::results_line(line_number, outcome);
  }
  if (outcome.verdict == batch::LineVerdict::blank) return;
  if (settings.failures_out != nullptr && outcome.verdict != batch::LineVerdict::verified) {
    run.failures_text += batch::failures_line(line_number, outcome);
  }
  const batch::BetKeys keys =
      outcome.receipt_decoded ? batch::bet_keys(outcome, 0) : batch::BetKeys{};
  run.outcomes.push_back(BetOutcome{run.lines, keys, run.results_text.size(), std::move(outcome)});
}

// verify_run: every line of |run|, with the report rows the settings ask for. A line
// the reader finished just past the limit fails as the lines it skipped do.
void verify_run(Run& run, const BatchSettings& settings, batch::LineBuffers& buffers) {
  const std::string_view bytes = run.bytes.view();
  for (std::size_t start = 0; start < bytes.size(); ++run.lines) {
    const void* found = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    const std::size_t end =
        found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
                         : bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    add_outcome(run, settings,
                line.size() > LineChunkReader::kMaxLineBytes
                    ? long_line_outcome()
                    : batch::check_line(line, buffers, ffi::process_registry()));
  }
  if (run.ends_with_long_line) {
    add_outcome(run, settings, long_line_outcome());
    ++run.lines;
  }
}

// line_count: the lines verify_run finds in |run|.
std::uint64_t line_count(std::string_view run) {
  std::uint64_t newlines = 0;
  for (const char* p = run.data();
       const void* found = std::memchr(p, '\n', run.data() + run.size() - p);) {
    ++newlines;
    p = static_cast<const char*>(found) + 1;
  }
  return newlines + (!run.empty() && run.back() != '\n' ? 1 : 0);
}

// RunReader: the stream cut into runs, in order, numbered when report rows need the
// numbers. One thread at a time fills runs: the reader thread, or the worker that
// holds the read lock.
class RunReader {
 public:
  RunReader(int fd, const BatchSettings& settings)
      : reader_(fd, settings.stop),
        number_lines_(settings.failures_out != nullptr || settings.results_out != nullptr) {}

  // fill: the next run into |run|; false at the end of the stream (or once reading
  // ended in another thread), with the reason recorded in |pipeline|.
  bool fill(Run& run, Pipeline& pipeline) {
    {
      std::lock_guard guard(pipeline.lock);
      if (pipeline.reading_done) return false;
    }
    auto bytes = reader_.next(std::move(run.bytes));
    if (!bytes || !*bytes) {
      std::lock_guard guard(pipeline.lock);
      if (!bytes) pipeline.read_error = std::move(bytes.error());
      pipeline.stopped = reader_.stopped();
      pipeline.reading_done = true;
      return false;
    }
    run.bytes = std::move(**bytes);
    run.ends_with_long_line = reader_.ends_with_long_line();
    if (first_run_) {
      shape_ = shape_of_first_run(run.bytes.view());
      first_run_ = false;
    }
    if (number_lines_) {
      run.first_line = next_line_;
      next_line_ += line_count(run.bytes.view()) + (run.ends_with_long_line ? 1 : 0);
    }
    return true;
  }

  // shape: what the first run showed; read once reading has ended.
  const InputShape& shape() const { return shape_; }

 private:
  LineChunkReader reader_;
  bool number_lines_;
  std::uint64_t next_line_ = 1;
  bool first_run_ = true;
  InputShape shape_;
};

// room_for_run: once fewer than |max_runs| runs are in flight, a run to fill (a
// reported one when there is one); nothing once reading has ended.
std::unique_ptr<Run> room_for_run(Pipeline& pipeline, std::size_t max_runs) {
  std::unique_ptr<Run> run;
  {
    std::unique_lock guard(pipeline.lock);
    pipeline.space_ready.wait(
        guard, [&] { return pipeline.in_flight.size() < max_runs || pipeline.reading_done; });
    if (pipeline.reading_done) return nullptr;
    if (!pipeline.reusable.empty()) {
      run = std::move(pipeline.reusable.back());
      pipeline.reusable.pop_back();
    }
  }
  return run != nullptr ? std::move(run) : std::make_unique<Run>();
}

// end_of_reading: wakes every thread that waits for a run, for room or for the end.
void end_of_reading(Pipeline& pipeline) {
  pipeline.work_ready.notify_all();
  pipeline.space_ready.notify_all();
  pipeline.run_done.notify_all();
}

// out_of_memory: a thread could not get the memory it needed, reading or verifying
// |abandoned| (null when no run was in flight yet). Reading ends; the aggregator
// reports the runs before the first abandoned one, so the summary covers whole
// lines from the start of the stream.
void out_of_memory(Pipeline& pipeline, Run* abandoned = nullptr) {
  {
    std::lock_guard guard(pipeline.lock);
    pipeline.out_of_memory = true;
    pipeline.reading_done = true;
    if (abandoned != nullptr) abandoned->abandoned = true;
  }
  end_of_reading(pipeline);
}

// read_runs: the reader thread of a stream that may block (a pipe, a terminal), so
// that Ctrl-C can interrupt its read; the workers verify what it reads.
void read_runs(RunReader& source, Pipeline& pipeline, std::size_t max_runs) {
  StopOnSignal::allow_signals_here();
  try {
    while (std::unique_ptr<Run> run = room_for_run(pipeline, max_runs)) {
      if (!source.fill(*run, pipeline)) break;
      std::lock_guard guard(pipeline.lock);
      pipeline.to_verify.push_back(run.get());
      pipeline.in_flight.emplace(pipeline.next_sequence++, std::move(run));
      pipeline.work_ready.notify_one();
    }
  } catch (const std::bad_alloc&) {
    return out_of_memory(pipeline);
  }
  end_of_reading(pipeline);
}

// receive_signals: for a regular file, which the workers read themselves, this
// thread only takes Ctrl-C (the workers see the request at their next read).
void receive_signals(Pipeline& pipeline) {
  StopOnSignal::allow_signals_here();
  std::unique_lock guard(pipeline.lock);
  pipeline.run_done.wait(guard, [&] { return pipeline.reading_done; });
}

// recycle: |run| emptied for the reader to fill again, unless it is oversized.
void recycle(std::unique_ptr<Run> run, Pipeline& pipeline) {
  if (run->bytes.capacity() > kReusedBytes ||
      run->outcomes.capacity() * sizeof(BetOutcome) > kReusedBytes) {
    return;
  }
  run->lines = 0;
  run->outcomes.clear();
  run->failures_text.clear();
  run->results_text.clear();
  run->verified = false;
  std::lock_guard guard(pipeline.lock);
  pipeline.reusable.push_back(std::move(run));
}

// verify_and_hand_on: verifies |run| and tells the aggregator it is done.
void verify_and_hand_on(Run& run, const BatchSettings& settings, batch::LineBuffers& buffers,
                        Pipeline& pipeline) {
  try {
    verify_run(run, settings, buffers);
  } catch (const std::bad_alloc&) {
    return out_of_memory(pipeline, &run);
  }
  std::lock_guard guard(pipeline.lock);
  run.verified = true;
  pipeline.run_done.notify_all();
}

void verify_runs(const BatchSettings& settings, Pipeline& pipeline) {
  batch::LineBuffers buffers;
  while (true) {
    Run* run = nullptr;
    {
      std::unique_lock guard(pipeline.lock);
      pipeline.work_ready.wait(
          guard, [&] { return !pipeline.to_verify.empty() || pipeline.reading_done; });
      if (pipeline.to_verify.empty()) return;
      // Oldest first, so the aggregator waits as little as possible.
      run = pipeline.to_verify.front();
      pipeline.to_verify.erase(pipeline.to_verify.begin());
    }
    verify_and_hand_on(*run, settings, buffers, pipeline);
  }
}

// read_and_verify_runs: a worker on a regular file reads its own runs, one worker
// at a time in stream order, then verifies them. The bytes it copies are then in
// its own core's cache, which a run copied by another thread's read is not.
void read_and_verify_runs(RunReader& source, const BatchSettings& settings, Pipeline& pipeline,
                          std::size_t max_runs) {
  batch::LineBuffers buffers;
  while (std::unique_ptr<Run> run = room_for_run(pipeline, max_runs)) {
    Run* filled = run.get();
    try {
      std::lock_guard reading(pipeline.read_lock);
      if (!source.fill(*run, pipeline)) break;
      std::lock_guard guard(pipeline.lock);
      pipeline.in_flight.emplace(pipeline.next_sequence++, std::move(run));
    } catch (const std::bad_alloc&) {
      return out_of_memory(pipeline);
    }
    verify_and_hand_on(*filled, settings, buffers, pipeline);
  }
  end_of_reading(pipeline);
}

}  // namespace

BatchResult run_batch(int fd, const BatchSettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t max_runs = kRunsPerJob * settings.jobs + 2;
  Pipeline pipeline;
  RunReader source(fd, settings);
  Aggregator aggregator(settings);
  {
    std::vector<std::jthread> threads;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      threads.emplace_back(receive_signals, std::ref(pipeline));
      for (unsigned i = 0; i < settings.jobs; ++i) {
        threads.emplace_back(read_and_verify_runs, std::ref(source), std::cref(settings),
                             std::ref(pipeline), max_runs);
      }
    } else {
      threads.emplace_back(read_runs, std::ref(source), std::ref(pipeline), max_runs);
      for (unsigned i = 0; i < settings.jobs; ++i) {
        threads.emplace_back(verify_runs, std::cref(settings), std::ref(pipeline));
      }
    }
    for (std::uint64_t sequence = 0;; ++sequence) {
      std::unique_ptr<Run> run;
      {
        std::unique_lock guard(pipeline.lock);
        pipeline.run_done.wait(guard, [&] {
          auto it = pipeline.in_flight.find(sequence);
          return (it != pipeline.in_flight.end() &&
                  (it->second->verified || it->second->abandoned)) ||
                 (pipeline.reading_done && pipeline.next_sequence == sequence);
        });
        auto it = pipeline.in_flight.find(sequence);
        if (it == pipeline.in_flight.end() || it->second->abandoned) break;
        run = std::move(it->second);
        pipeline.in_flight.erase(it);
      }
      try {
        aggregator.report(*run);
      } catch (const std::bad_alloc&) {
        out_of_memory(pipeline);
        break;
      }
      recycle(std::move(run), pipeline);
      pipeline.space_ready.notify_one();
    }
  }  // joins the reader and the workers
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  BatchResult result = aggregator.finish(elapsed.count(), pipeline.stopped);
  result.read_error = std::move(pipeline.read_error);
  result.out_of_memory = pipeline.out_of_memory;
  result.shape = source.shape();
  return result;
}

}  // namespace zt::cli
