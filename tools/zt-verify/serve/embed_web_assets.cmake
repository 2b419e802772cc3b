# Turns the built verifier page into a C++ source file, so zt-verify serves the
# page from its own binary and needs no files beside it. Run as a script:
#   cmake -DOUTPUT=serve_assets_data.cpp -DPAGE=zt-verify.html -DPOLICY=policy.txt -P embed_web_assets.cmake
# The page becomes a byte array served as /index.html, and its
# Content-Security-Policy (which names its inline script and style) a string.
file(READ "${PAGE}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(READ "${POLICY}" policy)
string(REPLACE "\\" "\\\\" policy "${policy}")
string(REPLACE "\"" "\\\"" policy "${policy}")

set(content "// Generated from the built verifier page by embed_web_assets.cmake; do not edit.
#include \"serve/serve_assets.h\"

namespace zt::cli {
namespace {
constexpr unsigned char kPage[] = {${bytes}};
}  // namespace

const std::vector<WebAsset>& web_assets() {
  static const std::vector<WebAsset> assets = {
    {\"/index.html\", \"text/html; charset=utf-8\", {reinterpret_cast<const char*>(kPage), ${size}}},
  };
  return assets;
}

std::string_view web_page_policy() { return \"${policy}\"; }

}  // namespace zt::cli
")
# Rewrite only on change, so an unchanged page does not rebuild the tool.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${content}" @ONLY)
