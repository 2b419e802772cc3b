// zt-verify/batch/input_shape.h: signs in the first bytes of a batch input that it was
// saved in a form batch does not read as lines of JSON, so the summary can say what
// to change rather than leave the user with the messages of every line.
#pragma once

#include <string_view>

namespace zt::cli {

struct InputShape {
  bool byte_order_mark = false;        // starts with the UTF-8 byte order mark EF BB BF
  bool carriage_return_lines = false;  // lines end with CR alone, so they run together
};

// shape_of_first_run: what the input's first run of lines shows.
InputShape shape_of_first_run(std::string_view run);

}  // namespace zt::cli
