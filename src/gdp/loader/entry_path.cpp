// entry_path.cpp: file names and path keys, each in one pass over the path.
#include "gdp/loader/entry_path.h"

#include <cstddef>

#include "text/utf8.h"

namespace zt::gdp::loader {
namespace {

// append_utf8_lossy: appends |bytes| to |out|, each maximal invalid part replaced
// by one U+FFFD. Valid runs are appended whole.
void append_utf8_lossy(std::string_view bytes, std::string& out) {
  std::size_t run = 0;  // bytes from |run| to |pos| are valid and not yet appended
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (std::size_t n = text::utf8_sequence_length(bytes, pos); n != 0) {
      pos += n;
      continue;
    }
    out.append(bytes.substr(run, pos - run));
    out += "\xEF\xBF\xBD";
    pos += text::maximal_subpart_length(bytes, pos);
    run = pos;
  }
  out.append(bytes.substr(run));
}

bool is_component(std::string_view segment) { return !segment.empty() && segment != "."; }

}  // namespace

std::optional<std::string_view> file_name(std::string_view path) {
  // Walk the segments backwards: the first component met is the last one.
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view segment = path.substr(start, end - start);
    if (is_component(segment)) {
      if (segment == "..") return std::nullopt;
      return segment;
    }
    if (slash == std::string_view::npos) break;
    end = slash;
  }
  return std::nullopt;  // no segment counts: empty, "/" alone, or only "." parts
}

std::string path_key(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  if (path.starts_with('/')) key += '/';
  bool first = key.empty();
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (is_component(segment)) {
      if (!first) key += '/';
      append_utf8_lossy(segment, key);
      first = false;
    }
    start = end + 1;
  }
  return key;
}

}  // namespace zt::gdp::loader
