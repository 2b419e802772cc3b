// ffi/line_results.h: the results of zt_core_verify_lines, as the host reads them:
// fixed-layout records whose texts are spans into one text buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zt/zt_core.h"

struct zt_core_lines {
  std::vector<zt_core_line_result> results;
  std::string text;
  std::string repeat_keys;  // with ZT_CORE_LINES_REPEAT_KEYS
};

namespace zt::ffi {

inline constexpr std::uint32_t kKnownLineOptions =
    ZT_CORE_LINES_RESULTS_JSON | ZT_CORE_LINES_FAILURE_ROWS | ZT_CORE_LINES_REPEAT_KEYS;

// verify_lines: the verdict on every line of |data|.
void verify_lines(std::string_view data, std::uint64_t first_line_number, std::uint32_t options,
                  zt_core_lines& lines);

}  // namespace zt::ffi
