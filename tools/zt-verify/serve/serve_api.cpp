// zt-verify/serve/serve_api.cpp: answering API requests. A bet is explained by the same
// function as `zt-verify explain` and `bet`, so the page shows exactly their
// verdict, checks and the library's message.
#include "serve/serve_api.h"

#include <optional>
#include <string>

#include "batch/batch_line.h"
#include "bet/explain_json.h"
#include "ffi/c_text.h"
#include "json/write.h"
#include "text/visible_text.h"

namespace zt::cli {

ApiReply error_reply(int status, std::string_view message) {
  json::Object body;
  json::put(body, "error", std::string(message));
  return ApiReply{status, std::move(body)};
}

// Walks the value tree: strings and object keys are rewritten, arrays and objects are rebuilt with
// each item converted, and the rest comes back as is.
json::Value with_visible_text(const json::Value& value) {
  if (value.is_string()) return text::visible_text(value.as_string());
  if (value.is_array()) {
    json::Array items;
    for (const json::Value& item : value.as_array()) items.push_back(with_visible_text(item));
    return items;
  }
  if (value.is_object()) {
    json::Object members;
    for (const auto& [key, member] : value.as_object()) {
      json::put(members, text::visible_text(key), with_visible_text(member));
    }
    return members;
  }
  // Numbers, booleans and null hold no text, so they are returned unchanged.
  return value;
}

namespace {

// explained: the explanation of the bet in |body|, or the 400 reply.
ApiReply explained(std::string_view body) {
  // Rejected first, so split_batch_line only ever sees valid UTF-8.
  if (!ffi::is_valid_utf8(body)) {
    return error_reply(400, "the request body is not valid UTF-8");
  }
  // Declared here so any text split_batch_line puts in them lasts until explain_bet_json has read
  // the documents.
  std::string receipt_buffer;
  std::string transcript_buffer;
  auto documents = batch::split_batch_line(body, receipt_buffer, transcript_buffer);
  if (!documents) {
    return error_reply(400,
                       "the request body must be a JSON object with the members \"receipt\" and "
                       "\"transcript\", each a JSON document or a string holding one");
  }
  // A bet that fails its checks still gets 200, with the failure in the body; 400 is only for a
  // malformed request.
  return ApiReply{200, explain_bet_json(documents->receipt, documents->transcript)};
}

}  // namespace

ApiReply explain_reply(std::string_view body) { return explained(body); }

ApiReply verify_reply(std::string_view body) {
  ApiReply reply = explained(body);
  // Only the 400 error replies return here; they have no checks member to reduce.
  if (reply.status != 200) return reply;
  json::Object verdict;
  // Copies every verdict member except checks unchanged, so these match the explain reply's.
  for (const auto& [key, value] : reply.body.as_object()) {
    if (key != "checks") json::put(verdict, key, value);
  }
  json::Array checks;
  // The result is dereferenced unchecked: explain_bet_json's object must carry a checks array, and
  // each check must have name, title and status.
  for (const json::Value& check : reply.body.find("checks")->as_array()) {
    json::Object entry;
    // For example, a check holding name, title, status and its recomputed and reported values
    // keeps only the first three.
    for (const char* key : {"name", "title", "status"}) json::put(entry, key, *check.find(key));
    checks.emplace_back(std::move(entry));
  }
  json::put(verdict, "checks", std::move(checks));
  return ApiReply{200, std::move(verdict)};
}

}  // namespace zt::cli
