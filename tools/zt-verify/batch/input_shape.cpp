// zt-verify/batch/input_shape.cpp: a CR inside the first line (not the CR of a CRLF
// ending) means the lines end with CR alone: the reader sees one long line.
#include "batch/input_shape.h"

namespace zt::cli {

InputShape shape_of_first_run(std::string_view run) {
  InputShape shape;
  shape.byte_order_mark = run.starts_with("\xEF\xBB\xBF");
  const std::string_view first_line = run.substr(0, run.find('\n'));
  const std::size_t carriage_return = first_line.find('\r');
  shape.carriage_return_lines =
      carriage_return != std::string_view::npos && carriage_return + 1 < first_line.size();
  return shape;
}

}  // namespace zt::cli
