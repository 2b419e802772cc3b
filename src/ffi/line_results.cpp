// ffi/line_results.cpp: one line at a time through the library's line check, each
// result's texts appended to the shared text buffer.
#include "ffi/line_results.h"

#include "batch/line_check.h"
#include "batch/repeats.h"
#include "crypto/bytes.h"
#include "ffi/process_registry.h"

namespace zt::ffi {
namespace {

zt_core_text_span append(std::string& text, std::string_view part) {
  const zt_core_text_span span{text.size(), part.size()};
  text.append(part);
  return span;
}

zt_core_line_result result_of(const batch::LineOutcome& outcome, std::uint64_t number,
                              std::uint32_t options, std::string& text) {
  zt_core_line_result result{};
  result.line_number = number;
  result.code = batch::line_code(outcome);
  result.failed_check =
      outcome.failed_check ? static_cast<std::int32_t>(*outcome.failed_check) : -1;
  result.outcome_checked = outcome.outcome_checked ? 1 : 0;
  result.has_bet_id = outcome.receipt_decoded ? 1 : 0;
  result.has_commitment = outcome.has_commitment ? 1 : 0;
  result.message = append(text, outcome.message);
  result.bet_id = append(text, outcome.bet_id);
  result.name = append(text, outcome.name);
  result.positions_in = append(text, outcome.positions_in);
  if (outcome.has_commitment) {
    result.bet_nonce = outcome.bet_nonce;
    result.session_id = append(text, outcome.session_id);
    result.bet_leaf = append(text, crypto::to_hex(outcome.bet_leaf));
  }
  if ((options & ZT_CORE_LINES_RESULTS_JSON) != 0) {
    result.results_json = append(text, batch::results_line(number, outcome));
  }
  if ((options & ZT_CORE_LINES_FAILURE_ROWS) != 0 && result.code > 0) {
    result.failure_row = append(text, batch::failures_line(number, outcome));
  }
  return result;
}

constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 20;

// line_buffers: the calling thread's buffers. They outlive the call, so the proof
// steps hashed for one buffer are found again in the next, as for a file that
// zt-verify batch reads in runs on the same threads.
batch::LineBuffers& line_buffers() {
  thread_local batch::LineBuffers buffers;
  return buffers;
}

}  // namespace

void verify_lines(std::string_view data, std::uint64_t first_line_number, std::uint32_t options,
                  zt_core_lines& lines) {
  batch::LineBuffers& buffers = line_buffers();
  std::uint64_t number = first_line_number;
  std::size_t start = 0;
  while (start < data.size()) {
    const std::size_t newline = data.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? data.size() : newline;
    const std::string_view line = data.substr(start, end - start);
    const batch::LineOutcome outcome = batch::check_line(line, buffers, process_registry());
    zt_core_line_result result = result_of(outcome, number, options, lines.text);
    if ((options & ZT_CORE_LINES_REPEAT_KEYS) != 0 && outcome.receipt_decoded) {
      batch::append_packed_keys(lines.repeat_keys, batch::bet_keys(outcome, number),
                                outcome.bet_id);
    }
    result.line_offset = start;
    result.line_size = line.size();
    lines.results.push_back(result);
    ++number;
    start = end + 1;
  }
  // A huge document's copy is not kept for the thread's next call.
  for (std::string* copy : {&buffers.receipt, &buffers.transcript}) {
    if (copy->capacity() > kKeptBufferBytes) std::string().swap(*copy);
  }
}

}  // namespace zt::ffi
