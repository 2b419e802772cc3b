// zt-verify/serve/serve_assets.h: the verifier page, one HTML file with its style
// and scripts inline, compiled into the binary (built from web/) so
// `zt-verify serve` works offline and from any folder.
#pragma once

#include <string_view>
#include <vector>

namespace zt::cli {

struct WebAsset {
  std::string_view path;          // as requested, e.g. "/index.html"
  std::string_view content_type;  // e.g. "text/javascript; charset=utf-8"
  std::string_view content;
};

// web_assets: every file of the page; "/index.html" is the page itself.
const std::vector<WebAsset>& web_assets();

// web_page_policy: the page's Content-Security-Policy, which allows exactly its
// inline script and style; the page carries the same policy in a meta element.
std::string_view web_page_policy();

}  // namespace zt::cli
