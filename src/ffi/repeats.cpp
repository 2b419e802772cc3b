// ffi/repeats.cpp: feeding packed keys to the library's repeat tables, and their
// report as JSON text.
#include "ffi/repeats.h"

#include "json/write.h"

namespace zt::ffi {
namespace {

// The cap applies per kind of repeat; the counts go on past it.
constexpr std::size_t kExamples = 10;

// One JSON object per kind of repeat: its full count, whether the tables stayed within their
// limits, and the first examples.
json::Value kind_json(std::uint64_t count, bool complete,
                      const std::vector<zt_core_repeats::Example>& examples) {
  json::Array shown;
  for (const zt_core_repeats::Example& example : examples) {
    json::Object item;
    json::put(item, "bet_id", example.bet_id);
    json::put(item, "first_line", example.first_line);
    json::put(item, "line", example.line);
    shown.emplace_back(std::move(item));
  }
  json::Object kind;
  json::put(kind, "count", count);
  json::put(kind, "complete", complete);
  json::put(kind, "examples", std::move(shown));
  return kind;
}

}  // namespace

bool add_repeat_keys(zt_core_repeats& repeats, std::string_view bytes, std::uint64_t line_offset) {
  // Cleared before reading, so even when the bytes are malformed last_replays holds only this
  // call's replays.
  repeats.last_replays.clear();
  batch::PackedKeys records(bytes);
  batch::BetKeys keys;
  std::string_view bet_id;
  while (records.next(keys, bet_id)) {
    keys.line += line_offset;
    const batch::Repeat repeat = repeats.tables.add(keys);
    // Duplicates and replays are counted separately from the same result.
    if (repeat.duplicate_of) {
      ++repeats.duplicates;
      if (repeats.duplicate_examples.size() < kExamples) {
        repeats.duplicate_examples.push_back(
            {std::string(bet_id), *repeat.duplicate_of, keys.line});
      }
    }
    if (repeat.replay_of) {
      ++repeats.replays;
      if (repeats.replay_examples.size() < kExamples) {
        repeats.replay_examples.push_back({std::string(bet_id), *repeat.replay_of, keys.line});
      }
      // Every replay is listed here, without the cap that applies to the examples.
      repeats.last_replays.push_back({keys.line, *repeat.replay_of});
    }
  }
  return !records.malformed();
}

std::string repeats_report(const zt_core_repeats& repeats) {
  json::Object report;
  json::put(report, "duplicates",
            kind_json(repeats.duplicates, repeats.tables.duplicates_complete(),
                      repeats.duplicate_examples));
  json::put(report, "replays",
            kind_json(repeats.replays, repeats.tables.replays_complete(), repeats.replay_examples));
  return json::to_json(json::Value(std::move(report)));
}

}  // namespace zt::ffi
