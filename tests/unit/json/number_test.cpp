// number_test.cpp: how numbers are held and how doubles are written.
#include "json/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zt::json {
namespace {

// Tokens with no point or exponent that fit 64 bits come back as integers: non-negative ones as
// kUnsigned, negative ones as kSigned. The cases sit at both ends of each range, and the next test
// shows one step past either end becomes kDouble.
TEST(ClassifyNumber, IntegersWithinSixtyFourBits) {
  const auto zero = classify_number("0");
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->kind, Number::Kind::kUnsigned);
  EXPECT_EQ(zero->u, 0u);

  const auto max = classify_number("18446744073709551615");
  ASSERT_TRUE(max);
  EXPECT_EQ(max->kind, Number::Kind::kUnsigned);
  EXPECT_EQ(max->u, std::numeric_limits<std::uint64_t>::max());

  const auto minus_one = classify_number("-1");
  ASSERT_TRUE(minus_one);
  EXPECT_EQ(minus_one->kind, Number::Kind::kSigned);
  EXPECT_EQ(minus_one->i, -1);

  // -9223372036854775808 has no positive int64 counterpart, so this case shows the lowest int64
  // still reads as kSigned.
  const auto min = classify_number("-9223372036854775808");
  ASSERT_TRUE(min);
  EXPECT_EQ(min->kind, Number::Kind::kSigned);
  EXPECT_EQ(min->i, std::numeric_limits<std::int64_t>::min());
}

// Every other valid token becomes kDouble: a point or exponent makes even an integral value a
// double. Integers one past either 64-bit end become doubles. Values that underflow round to zero
// and keep their sign, and 0e400 is plain zero rather than out of range.
TEST(ClassifyNumber, EverythingElseIsADouble) {
  struct Case {
    const char* token;
    double value;
  };
  const Case cases[] = {
      {"-0", -0.0},
      {"7.0", 7.0},
      {"1e2", 100.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"-9223372036854775809", -9223372036854775809.0},
      {"1E-2", 0.01},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0e400", 0.0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
  };
  for (const Case& c : cases) {
    const auto number = classify_number(c.token);
    ASSERT_TRUE(number) << c.token;
    EXPECT_EQ(number->kind, Number::Kind::kDouble) << c.token;
    EXPECT_EQ(number->d, c.value) << c.token;
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so only this signbit check tells "-0" and "-1e-400"
    // apart from their positive forms.
    EXPECT_EQ(std::signbit(number->d), std::signbit(c.value)) << c.token;
  }
}

// A value that would round to infinity is refused: classify_number returns empty. 1.8e308 is just
// above the largest double. The last token is 1e-11 times 1e400, or 1e389, so leading zeros after
// the point count against the exponent.
TEST(ClassifyNumber, BeyondTheDoubleRange) {
  for (const std::string& token :
       {std::string("1e400"), std::string("-1e400"), std::string("1.8e308"), std::string(400, '7'),
        "0." + std::string(10, '0') + "1e400"}) {
    EXPECT_FALSE(classify_number(token)) << token;
  }
}

// The strtod reading stands in for std::from_chars where the C++ library lacks it,
// so it must give the same double bit for bit and the same range verdict: near
// the range's ends, at subnormals, halfway cases, long digit strings and -0.
void expect_same_reading(const std::string& token) {
  // read_double is the reference here. The strtod reading must match both its range verdict and
  // its exact value.
  const DecimalDouble expected = read_double(token);
  const DecimalDouble actual = read_double_with_strtod(token);
  // The assertion stops the loop on a verdict mismatch, and the value is compared only when the
  // token is in range, since an out-of-range reading has no value to check.
  ASSERT_EQ(actual.out_of_range, expected.out_of_range) << token;
  if (!expected.out_of_range) {
    // Comparing the bit patterns makes -0.0 and 0.0 count as different, which EXPECT_EQ on doubles
    // would not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(actual.value),
              std::bit_cast<std::uint64_t>(expected.value))
        << token;
  }
}

// The hand-picked tokens come in pairs on either side of rounding boundaries: near the largest
// double, near the smallest normal and subnormal doubles, and half the smallest subnormal.
// 9007199254740993 is 2^53 + 1, halfway between two doubles.
TEST(ReadDouble, StrtodReadingMatchesFromChars) {
  std::vector<std::string> tokens = {"0",
                                     "-0",
                                     "-0.0e5",
                                     "0e400",
                                     "1e400",
                                     "-1e400",
                                     "1.7976931348623157e308",
                                     "1.7976931348623158e308",
                                     "1.7976931348623159e308",
                                     "2.2250738585072011e-308",
                                     "2.2250738585072014e-308",
                                     "5e-324",
                                     "4e-324",
                                     "2.4703282292062328e-324",
                                     "2.4703282292062327e-324",
                                     "2e-324",
                                     "1e-400",
                                     "-1e-400",
                                     "9007199254740993",
                                     "0.1",
                                     "123.456e-2",
                                     "1E+2"};
  // 400 sevens overflow. 330 zeros then a 1 gives 1e-331, below the smallest subnormal, so it
  // reads as zero. A 1 followed by 300 zeros with e8 is 1e308, still in range despite its
  // 301-digit mantissa.
  tokens.push_back(std::string(400, '7'));
  tokens.push_back("0." + std::string(330, '0') + "1");
  tokens.push_back("1" + std::string(300, '0') + "e8");
  for (const std::string& token : tokens) expect_same_reading(token);
}

TEST(ReadDouble, StrtodReadingMatchesFromCharsOnGeneratedNumbers) {
  // The fixed seed makes a failing token reproducible. Each token gets a minus one time in four,
  // then 1 to 20 integer digits. Half the tokens get 1 to 25 fraction digits. The exponent is
  // random() % 700 - 350, which lies in [-350, 349].
  std::mt19937_64 random(20261211);
  const auto digits = [&](std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('0' + random() % 10);
    return out;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string token = random() % 4 == 0 ? "-" : "";
    // The first digit is drawn from 1 to 9, so no token has a leading zero, which JSON forbids.
    token += std::to_string(1 + random() % 9) + digits(random() % 20);
    if (random() % 2) token += "." + digits(1 + random() % 25);
    const int exponent = static_cast<int>(random() % 700) - 350;
    token += "e" + std::to_string(exponent);
    expect_same_reading(token);
  }
}

// format_double writes the fewest digits that read back to the same double. Integral values up to
// 1e15 are written in full with ".0". From 1e16 up, and below 0.00001 (1e-6 and smaller), the
// exponent form is used. 2^64 needs 17 significant digits. -0.0 keeps its sign.
TEST(FormatDouble, ShortestDigitsInEachLayout) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {7.0, "7.0"},
      {1e2, "100.0"},
      {1e15, "1000000000000000.0"},
      {2.5, "2.5"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {0.1, "0.1"},
      {0.001, "0.001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1e-7, "1e-7"},
      {1e16, "1e16"},
      {1.5e300, "1.5e300"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {5e-324, "5e-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_double(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace zt::json
