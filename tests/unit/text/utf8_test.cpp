// utf8_test.cpp: the boundaries of strict UTF-8, and the part of a broken sequence
// one U+FFFD stands for.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zt::text {
namespace {

// Covers the last and first code point of each encoded length (1 to 4 bytes), both edges of the
// surrogate gap D800–DFFF, and U+10FFFF; each must round-trip with the decoded length equal to the
// bytes written.
TEST(Utf8, EncodesAndDecodesEveryLengthAtItsBoundaries) {
  for (const std::uint32_t code_point :
       {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string bytes;
    append_utf8(bytes, code_point);
    EXPECT_TRUE(is_valid_utf8(bytes)) << code_point;
    const CodePoint decoded = decode_utf8(bytes, 0);
    EXPECT_EQ(decoded.value, code_point);
    EXPECT_EQ(decoded.length, bytes.size());
  }
}

struct SubpartCase {
  const char* name;
  std::string bytes;
  // Number of bytes one U+FFFD replaces: the longest prefix that could still begin a valid
  // sequence.
  std::size_t length;  // of the maximal subpart at offset 0
};

// utf8_sequence_length must reject each case with 0. The subpart keeps E2 82 (2) and F0 9F 98 (3)
// because every byte so far was allowed, but stops after 1 when the second byte is ruled out (A0
// after ED, 90 after F4, 80 after E0). "ok" shifts each case so first_invalid_utf8 must return 2.
TEST(Utf8, MaximalSubpartStopsWhereTheSequenceBreaks) {
  const SubpartCase cases[] = {
      {"lone continuation", "\x80", 1},
      {"overlong lead", "\xC0\xAF", 1},
      {"lead beyond U+10FFFF", "\xF5\x80\x80\x80", 1},
      {"truncated at the end", "\xE2\x82", 2},
      {"broken after two",
       "\xF0\x9F\x98"
       "a",
       3},
      {"surrogate range", "\xED\xA0\x80", 1},
      {"overlong three-byte form", "\xE0\x80\x80", 1},
      {"beyond U+10FFFF in the second byte", "\xF4\x90\x80\x80", 1},
  };
  for (const SubpartCase& c : cases) {
    EXPECT_EQ(utf8_sequence_length(c.bytes, 0), 0u) << c.name;
    EXPECT_EQ(maximal_subpart_length(c.bytes, 0), c.length) << c.name;
    EXPECT_EQ(first_invalid_utf8("ok" + c.bytes), 2u) << c.name;
  }
}

}  // namespace
}  // namespace zt::text
