// zt-verify/bet/explain_json.h: explain_bet_json, the whole explanation of one bet as a
// JSON value, with the tool's advice. `zt-verify explain --json` prints it, and the
// page is served it as it is.
#pragma once

#include <string>
#include <string_view>

#include "json/value.h"

namespace zt::cli {

// explain_bet_json: the library's explanation of the bet (report::explain_bet,
// against the games registered in the process: register them first) with two
// changes: its code is named exit_code (the tool's exit code for that verdict is
// the same number), and hint is null or advice in plain words on what to do.
// Text from the documents is copied as it is: escape it before showing it.
json::Value explain_bet_json(std::string_view receipt_json, std::string_view transcript_json);

// explain_error_json: an object of the same shape for a failure before the documents
// could be looked at (an unreadable file, a package that did not register).
json::Value explain_error_json(int exit_code, std::string stage, std::string message);

}  // namespace zt::cli
