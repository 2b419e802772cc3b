// python/zt_core/_native.cpp: zt_core._native, the C interface of libzt_core.so for
// the zt_core package. Each function converts its arguments, makes the C call with
// the interpreter lock released and returns the code with the calling thread's own
// message, or the result the library handed out; the package turns those into
// values and exceptions. It shares the library, and so its registry of games,
// with every other user in the process.
#include <Python.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "zt/zt_core.h"

namespace py = pybind11;

namespace {

// Outcome: a code and, when it is not 0, the message of the failing call.
using Outcome = std::tuple<int, std::string>;

Outcome outcome_of(std::int32_t code) {
  if (code == 0) return {0, {}};
  const char* message = zt_core_thread_last_error_message();
  return {code, message == nullptr ? "unknown error" : message};
}

constexpr const char* kHoldsNul = "text holds a NUL character, which the library cannot take";

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Keys: the pinned signer keys as C strings, for the length of one call.
class Keys {
 public:
  explicit Keys(const std::vector<std::string>& keys) : keys_(keys) {
    for (const std::string& key : keys_) pointers_.push_back(key.c_str());
  }
  const char* const* data() const { return pointers_.empty() ? nullptr : pointers_.data(); }
  std::size_t size() const { return pointers_.size(); }

 private:
  std::vector<std::string> keys_;
  std::vector<const char*> pointers_;
};

std::span<const std::uint8_t> bytes_of(const py::bytes& data) {
  char* pointer = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(data.ptr(), &pointer, &size) != 0) throw py::error_already_set();
  return {reinterpret_cast<const std::uint8_t*>(pointer), static_cast<std::size_t>(size)};
}

py::str text_of(std::string_view text) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

Outcome verify_bet(const std::string& receipt, const std::string& transcript) {
  if (holds_nul(receipt) || holds_nul(transcript)) return {1, kHoldsNul};
  py::gil_scoped_release release;
  return outcome_of(zt_core_verify_bet(receipt.c_str(), transcript.c_str()));
}

// explain_bet: (0, the explanation's JSON) or (code, message).
Outcome explain_bet(const std::string& receipt, const std::string& transcript) {
  if (holds_nul(receipt) || holds_nul(transcript)) return {1, kHoldsNul};
  py::gil_scoped_release release;
  char* text = nullptr;
  const std::int32_t code = zt_core_explain_bet(receipt.c_str(), transcript.c_str(), &text);
  if (code != 0) return outcome_of(code);
  std::unique_ptr<char, decltype(&zt_core_free_text)> owned(text, zt_core_free_text);
  return {0, text};
}

// any_holds_nul: a key that holds a NUL would reach the library cut short.
bool any_holds_nul(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (holds_nul(key)) return true;
  }
  return false;
}

Outcome inspect_package(const py::bytes& data, const std::vector<std::string>& signers) {
  if (any_holds_nul(signers)) return {1, kHoldsNul};
  const std::span<const std::uint8_t> bytes = bytes_of(data);
  py::gil_scoped_release release;
  const Keys keys(signers);
  char* text = nullptr;
  const std::int32_t code =
      zt_core_inspect_package(bytes.data(), bytes.size(), keys.data(), keys.size(), &text);
  if (code != 0) return outcome_of(code);
  std::unique_ptr<char, decltype(&zt_core_free_text)> owned(text, zt_core_free_text);
  return {0, text};
}

Outcome register_package(const py::bytes& data, const std::vector<std::string>& signers) {
  if (any_holds_nul(signers)) return {1, kHoldsNul};
  const std::span<const std::uint8_t> bytes = bytes_of(data);
  py::gil_scoped_release release;
  const Keys keys(signers);
  return outcome_of(
      zt_core_register_gdp_package_pinned(bytes.data(), bytes.size(), keys.data(), keys.size()));
}

Outcome register_noop(const std::string& gdp_id) {
  if (holds_nul(gdp_id)) return {1, kHoldsNul};
  py::gil_scoped_release release;
  return outcome_of(zt_core_register_noop_mapper(gdp_id.c_str()));
}

// verify_lines: one tuple per line, in the order of zt_core_line_result's members
// (without the reserved bytes), texts as str and absent ones as None.
py::list verify_lines(const py::bytes& data, std::uint64_t first_line_number,
                      std::uint32_t options) {
  const std::span<const std::uint8_t> bytes = bytes_of(data);
  zt_core_lines* lines = nullptr;
  std::int32_t code = 0;
  {
    py::gil_scoped_release release;
    code = zt_core_verify_lines(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                first_line_number, options, &lines);
  }
  if (code != 0) throw py::value_error(std::get<1>(outcome_of(code)));
  std::unique_ptr<zt_core_lines, decltype(&zt_core_free_lines)> owned(lines, zt_core_free_lines);
  const zt_core_line_result* results = zt_core_lines_results(lines);
  const char* text = zt_core_lines_text(lines);
  const auto span = [text](zt_core_text_span s, bool present) -> py::object {
    if (!present) return py::none();
    return text_of({text + s.offset, s.size});
  };
  py::list list;
  for (std::size_t i = 0; i < zt_core_lines_count(lines); ++i) {
    const zt_core_line_result& r = results[i];
    const bool committed = r.has_commitment != 0;
    list.append(py::make_tuple(
        r.line_number, r.code,
        r.failed_check < 0 ? py::object(py::none()) : py::int_(r.failed_check),
        span(r.message, r.message.size > 0), span(r.bet_id, r.has_bet_id != 0),
        span(r.name, r.name.size > 0), span(r.positions_in, r.positions_in.size > 0),
        r.code == 0 ? py::object(py::bool_(r.outcome_checked != 0)) : py::object(py::none()),
        span(r.session_id, committed),
        committed ? py::object(py::int_(r.bet_nonce)) : py::object(py::none()),
        span(r.bet_leaf, committed), span(r.results_json, r.results_json.size > 0),
        span(r.failure_row, r.failure_row.size > 0), r.line_offset, r.line_size));
  }
  return list;
}

py::bytes bytes_from(const char* data, std::size_t size) {
  return {data == nullptr ? "" : data, size};
}

// verify_lines_summary: the counts of a buffer's lines, each failed line's number
// and message, the --failures rows and --results objects asked for, and the
// repeat keys, as (lines, bets, verified, failed, unregistered, unchecked_outcomes,
// failures, failure_rows, results, repeat_keys). |data| is any contiguous buffer
// (bytes, or a memoryview of a bytearray a caller reads into again and again). Only
// failed lines become Python objects of their own.
py::tuple verify_lines_summary(const py::buffer& data, std::uint64_t first_line_number,
                               std::uint32_t options) {
  const py::buffer_info info = data.request();
  if (info.ndim != 1 || info.itemsize != 1 || info.strides[0] != 1) {
    throw py::type_error("data must be contiguous bytes");
  }
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(info.ptr),
                                            static_cast<std::size_t>(info.size));
  zt_core_lines* lines = nullptr;
  std::int32_t code = 0;
  std::uint64_t counts[6] = {};  // lines, bets, verified, failed, unregistered, unchecked
  std::string failure_rows;
  std::string results;
  {
    py::gil_scoped_release release;
    code = zt_core_verify_lines(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                first_line_number, options | ZT_CORE_LINES_REPEAT_KEYS, &lines);
    if (code == 0) {
      const zt_core_line_result* all = zt_core_lines_results(lines);
      const char* text = zt_core_lines_text(lines);
      counts[0] = zt_core_lines_count(lines);
      for (std::size_t i = 0; i < counts[0]; ++i) {
        const zt_core_line_result& r = all[i];
        results.append(text + r.results_json.offset, r.results_json.size);
        if (r.code < 0) continue;
        ++counts[1];
        if (r.code == 0) {
          ++counts[2];
          counts[5] += r.outcome_checked == 0 ? 1 : 0;
          continue;
        }
        ++counts[3];
        counts[4] += r.code == ZT_CORE_NOT_REGISTERED ? 1 : 0;
        failure_rows.append(text + r.failure_row.offset, r.failure_row.size);
      }
    }
  }
  if (code != 0) throw py::value_error(std::get<1>(outcome_of(code)));
  std::unique_ptr<zt_core_lines, decltype(&zt_core_free_lines)> owned(lines, zt_core_free_lines);
  const zt_core_line_result* all = zt_core_lines_results(lines);
  const char* text = zt_core_lines_text(lines);
  py::list failures;
  for (std::size_t i = 0; i < counts[0]; ++i) {
    if (all[i].code > 0) {
      failures.append(py::make_tuple(all[i].line_number,
                                     text_of({text + all[i].message.offset, all[i].message.size})));
    }
  }
  std::size_t keys_size = 0;
  const std::uint8_t* keys = zt_core_lines_repeat_keys(lines, &keys_size);
  return py::make_tuple(counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], failures,
                        py::bytes(failure_rows), py::bytes(results),
                        bytes_from(reinterpret_cast<const char*>(keys), keys_size));
}

// Repeats: one zt_core_repeats.
class Repeats {
 public:
  Repeats() {
    zt_core_repeats* repeats = nullptr;
    if (zt_core_new_repeats(&repeats) != 0) throw std::bad_alloc();
    repeats_.reset(repeats);
  }

  // add: how many replays the keys hold.
  std::size_t add(const py::bytes& keys, std::uint64_t line_offset) {
    const std::span<const std::uint8_t> bytes = bytes_of(keys);
    std::int32_t code = 0;
    {
      py::gil_scoped_release release;
      code = zt_core_repeats_add(repeats_.get(), bytes.data(), bytes.size(), line_offset);
    }
    if (code != 0) throw py::value_error(std::get<1>(outcome_of(code)));
    std::size_t count = 0;
    zt_core_repeats_last_replays(repeats_.get(), &count);
    return count;
  }

  // last_replays: those of the last add, as (line, first_line) pairs.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> last_replays() const {
    std::size_t count = 0;
    const zt_core_replay* found = zt_core_repeats_last_replays(repeats_.get(), &count);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> replays;
    replays.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      replays.emplace_back(found[i].line, found[i].first_line);
    return replays;
  }

  std::string report() const {
    char* text = nullptr;
    if (zt_core_repeats_report(repeats_.get(), &text) != 0) throw std::bad_alloc();
    std::unique_ptr<char, decltype(&zt_core_free_text)> owned(text, zt_core_free_text);
    return text;
  }

 private:
  std::unique_ptr<zt_core_repeats, decltype(&zt_core_free_repeats)> repeats_{nullptr,
                                                                             zt_core_free_repeats};
};

// shown_text: (0, text) from one of the library's text writers, or (code, message).
template <typename Writer>
Outcome shown_text(const py::bytes& data, Writer writer) {
  const std::span<const std::uint8_t> bytes = bytes_of(data);
  py::gil_scoped_release release;
  char* text = nullptr;
  const std::int32_t code =
      writer(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &text);
  if (code != 0) return outcome_of(code);
  std::unique_ptr<char, decltype(&zt_core_free_text)> owned(text, zt_core_free_text);
  return {0, text};
}

Outcome visible_text(const py::bytes& data) { return shown_text(data, zt_core_visible_text); }
Outcome json_text(const py::bytes& data) { return shown_text(data, zt_core_json_text); }

}  // namespace

PYBIND11_MODULE(_native, module) {
  module.doc() = "The C interface of libzt_core.so; use the zt_core package instead.";
  module.def("verify_bet", &verify_bet, py::arg("receipt_json"), py::arg("transcript_json"));
  module.def("explain_bet", &explain_bet, py::arg("receipt_json"), py::arg("transcript_json"));
  module.def("inspect_package", &inspect_package, py::arg("data"), py::arg("signers"));
  module.def("register_package", &register_package, py::arg("data"), py::arg("signers"));
  module.def("register_noop", &register_noop, py::arg("gdp_id"));
  module.def("verify_lines", &verify_lines, py::arg("data"), py::arg("first_line_number"),
             py::arg("options"));
  module.def("verify_lines_summary", &verify_lines_summary, py::arg("data"),
             py::arg("first_line_number"), py::arg("options"));
  module.def("visible_text", &visible_text, py::arg("data"));
  module.def("json_text", &json_text, py::arg("data"));
  py::class_<Repeats>(module, "Repeats")
      .def(py::init<>())
      .def("add", &Repeats::add, py::arg("keys"), py::arg("line_offset"))
      .def("last_replays", &Repeats::last_replays)
      .def("report", &Repeats::report);
  module.attr("LINES_RESULTS_JSON") = ZT_CORE_LINES_RESULTS_JSON;
  module.attr("LINES_FAILURE_ROWS") = ZT_CORE_LINES_FAILURE_ROWS;
}
