// ffi/repeats.h: the state behind zt_core_repeats: the library's tables of repeats
// over every line added so far, with the first examples of each kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/repeats.h"
#include "zt/zt_core.h"

struct zt_core_repeats {
  struct Example {
    std::string bet_id;
    std::uint64_t first_line = 0;
    std::uint64_t line = 0;
  };
  zt::batch::Repeats tables;
  std::uint64_t duplicates = 0;
  std::uint64_t replays = 0;
  std::vector<Example> duplicate_examples;
  std::vector<Example> replay_examples;
  std::vector<zt_core_replay> last_replays;  // those of the last zt_core_repeats_add
};

namespace zt::ffi {

// add_repeat_keys: the packed keys of |bytes|, each line moved by |line_offset|;
// false when the bytes are malformed (the records before that point are added).
bool add_repeat_keys(zt_core_repeats& repeats, std::string_view bytes, std::uint64_t line_offset);

// repeats_report: {"duplicates": {...}, "replays": {...}}, each {"count",
// "complete", "examples": [{"bet_id", "first_line", "line"}]}.
std::string repeats_report(const zt_core_repeats& repeats);

}  // namespace zt::ffi
