// ffi/extension.cpp: the exported functions of version 0.2. Each turns its C
// arguments into text, bytes or keys, calls the library's own policy (explain,
// inspect, pinned registration, line verification, repeats, shown text) and hands the result out in
// memory the host releases with a zt_core_free_* function.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "ffi/c_text.h"
#include "ffi/codes.h"
#include "ffi/last_error.h"
#include "ffi/line_results.h"
#include "ffi/owned_text.h"
#include "ffi/process_registry.h"
#include "ffi/repeats.h"
#include "ffi/signer_arguments.h"
#include "gdp/registration.h"
#include "json/parse_value.h"
#include "json/write.h"
#include "report/explanation.h"
#include "report/package_report.h"
#include "text/visible_text.h"
#include "zt/zt_core.h"

namespace {

using zt::ffi::fail;
using zt::ffi::kBadArgument;
using zt::ffi::kOk;

// Shared by both package functions; a zero length is refused as well as a null pointer.
constexpr const char* kNoPackage = "package pointer is null or length is zero";

// Serializes |value| to JSON and copies it into malloc memory that the host releases with
// zt_core_free_text. It always returns kOk: whether a bet or package passed is carried inside the
// JSON, not in the code.
std::int32_t hand_out(const zt::json::Value& value, char** out) {
  *out = zt::ffi::owned_c_text(zt::json::to_json(value));
  return kOk;
}

// A refusal by a signer gives code 5; every other kind of refusal gives code 2.
std::int32_t refusal_code(const zt::gdp::PackageRefusal& refusal) {
  return refusal.kind == zt::gdp::PackageRefusal::Kind::signer ? zt::ffi::kSignerRefused
                                                               : zt::ffi::kDecodeFailed;
}

}  // namespace

extern "C" {

// std::free ignores null, so the host may pass a null text.
ZT_CORE_API void zt_core_free_text(char* text) noexcept { std::free(text); }

ZT_CORE_API std::int32_t zt_core_explain_bet(const char* receipt_json, const char* transcript_json,
                                             char** explanation_out) noexcept {
  // Each entry point clears the slot first, so a message left by an earlier failed call is never
  // read as this call's error.
  zt::ffi::clear_last_error();
  if (receipt_json == nullptr || transcript_json == nullptr || explanation_out == nullptr) {
    return fail(kBadArgument, zt::ffi::kNullPointer);
  }
  // An explanation is handed out with kOk even when the bet it explains fails to verify.
  return hand_out(
      zt::report::explain_bet(receipt_json, transcript_json, zt::ffi::process_registry()),
      explanation_out);
}

ZT_CORE_API std::int32_t zt_core_register_gdp_package_pinned(const std::uint8_t* package_ptr,
                                                             std::size_t package_len,
                                                             const char* const* signers,
                                                             std::size_t signer_count) noexcept {
  zt::ffi::clear_last_error();
  if (package_ptr == nullptr || package_len == 0) return fail(kBadArgument, kNoPackage);
  // An empty signer list gives an empty set of pins, even with a null array; otherwise any bad key
  // refuses the call before the package is decoded.
  auto pins = zt::ffi::signer_pins_from_c(signers, signer_count);
  if (!pins) return fail(kBadArgument, std::move(pins.error()));
  auto registered = zt::gdp::register_pinned_package(std::span(package_ptr, package_len), *pins,
                                                     zt::ffi::process_registry());
  // The refusal's message goes to the last-error slot, and its kind picks the code.
  if (!registered) return fail(refusal_code(registered.error()), registered.error().message);
  return kOk;
}

ZT_CORE_API std::int32_t zt_core_inspect_package(const std::uint8_t* package_ptr,
                                                 std::size_t package_len,
                                                 const char* const* signers,
                                                 std::size_t signer_count,
                                                 char** inspection_out) noexcept {
  zt::ffi::clear_last_error();
  if (package_ptr == nullptr || package_len == 0) return fail(kBadArgument, kNoPackage);
  // Checked after the package arguments, so a null package with a null output is reported as a
  // missing package.
  if (inspection_out == nullptr) return fail(kBadArgument, zt::ffi::kNullPointer);
  auto pins = zt::ffi::signer_pins_from_c(signers, signer_count);
  if (!pins) return fail(kBadArgument, std::move(pins.error()));
  return hand_out(zt::report::inspect_package(std::span(package_ptr, package_len), *pins),
                  inspection_out);
}

ZT_CORE_API std::int32_t zt_core_verify_lines(const char* data, std::size_t size,
                                              std::uint64_t first_line_number,
                                              std::uint32_t options,
                                              zt_core_lines** lines_out) noexcept {
  zt::ffi::clear_last_error();
  // Null data is allowed only with size 0; such a call still hands out an empty lines object that
  // must be freed with zt_core_free_lines.
  if ((data == nullptr && size != 0) || lines_out == nullptr) {
    return fail(kBadArgument, zt::ffi::kNullPointer);
  }
  // Any bit outside the three known options refuses the call before anything is allocated.
  if ((options & ~zt::ffi::kKnownLineOptions) != 0) {
    return fail(kBadArgument, "unknown option bits");
  }
  auto* lines = new zt_core_lines;
  // Returns kOk whatever the lines hold; each line's verdict is in its own result record, numbered
  // from |first_line_number|.
  if (size != 0) zt::ffi::verify_lines({data, size}, first_line_number, options, *lines);
  *lines_out = lines;
  return kOk;
}

ZT_CORE_API std::size_t zt_core_lines_count(const zt_core_lines* lines) noexcept {
  // All the accessors accept null and then report nothing.
  return lines == nullptr ? 0 : lines->results.size();
}

ZT_CORE_API const zt_core_line_result* zt_core_lines_results(const zt_core_lines* lines) noexcept {
  if (lines == nullptr || lines->results.empty()) return nullptr;
  // Null rather than a dangling pointer when there are no results.
  return lines->results.data();
}

ZT_CORE_API const char* zt_core_lines_text(const zt_core_lines* lines) noexcept {
  // The text that the results' spans index into; it stays valid until zt_core_free_lines.
  return lines == nullptr ? nullptr : lines->text.c_str();
}

ZT_CORE_API void zt_core_free_lines(zt_core_lines* lines) noexcept { delete lines; }

ZT_CORE_API const std::uint8_t* zt_core_lines_repeat_keys(const zt_core_lines* lines,
                                                          std::size_t* size_out) noexcept {
  const bool none = lines == nullptr || lines->repeat_keys.empty();
  // |size_out| is optional. The bytes are empty when ZT_CORE_LINES_REPEAT_KEYS was not set or no
  // line's receipt decoded.
  if (size_out != nullptr) *size_out = none ? 0 : lines->repeat_keys.size();
  return none ? nullptr : reinterpret_cast<const std::uint8_t*>(lines->repeat_keys.data());
}

ZT_CORE_API std::int32_t zt_core_new_repeats(zt_core_repeats** repeats_out) noexcept {
  zt::ffi::clear_last_error();
  if (repeats_out == nullptr) return fail(kBadArgument, zt::ffi::kNullPointer);
  *repeats_out = new zt_core_repeats;
  return kOk;
}

ZT_CORE_API std::int32_t zt_core_repeats_add(zt_core_repeats* repeats, const std::uint8_t* keys,
                                             std::size_t size, std::uint64_t line_offset) noexcept {
  zt::ffi::clear_last_error();
  if (repeats == nullptr || (keys == nullptr && size != 0)) {
    return fail(kBadArgument, zt::ffi::kNullPointer);
  }
  // A null |keys| becomes an empty view, which adds nothing and succeeds.
  const std::string_view bytes(reinterpret_cast<const char*>(keys), keys == nullptr ? 0 : size);
  // On malformed bytes the records before the bad one stay added, and the counts include them.
  if (!zt::ffi::add_repeat_keys(*repeats, bytes, line_offset)) {
    return fail(zt::ffi::kDecodeFailed, "repeat keys are cut short or malformed");
  }
  return kOk;
}

ZT_CORE_API const zt_core_replay* zt_core_repeats_last_replays(const zt_core_repeats* repeats,
                                                               std::size_t* count_out) noexcept {
  const bool none = repeats == nullptr || repeats->last_replays.empty();
  if (count_out != nullptr) *count_out = none ? 0 : repeats->last_replays.size();
  // Holds the replays of the last zt_core_repeats_add only; the pointer is valid until the next
  // add or the free.
  return none ? nullptr : repeats->last_replays.data();
}

ZT_CORE_API std::int32_t zt_core_repeats_report(const zt_core_repeats* repeats,
                                                char** report_out) noexcept {
  zt::ffi::clear_last_error();
  if (repeats == nullptr || report_out == nullptr) return fail(kBadArgument, zt::ffi::kNullPointer);
  *report_out = zt::ffi::owned_c_text(zt::ffi::repeats_report(*repeats));
  return kOk;
}

ZT_CORE_API void zt_core_free_repeats(zt_core_repeats* repeats) noexcept { delete repeats; }

ZT_CORE_API std::int32_t zt_core_visible_text(const char* text, std::size_t size,
                                              char** text_out) noexcept {
  zt::ffi::clear_last_error();
  if ((text == nullptr && size != 0) || text_out == nullptr) {
    return fail(kBadArgument, zt::ffi::kNullPointer);
  }
  *text_out = zt::ffi::owned_c_text(zt::text::visible_text({text == nullptr ? "" : text, size}));
  return kOk;
}

ZT_CORE_API std::int32_t zt_core_json_text(const char* json, std::size_t size,
                                           char** text_out) noexcept {
  zt::ffi::clear_last_error();
  if ((json == nullptr && size != 0) || text_out == nullptr) {
    return fail(kBadArgument, zt::ffi::kNullPointer);
  }
  // Parses and writes the value back out as JSON; a parse failure returns code 2 with the parser's
  // message.
  auto value = zt::json::parse_value({json == nullptr ? "" : json, size});
  if (!value) return fail(zt::ffi::kDecodeFailed, value.error().message());
  return hand_out(*value, text_out);
}

}  // extern "C"
