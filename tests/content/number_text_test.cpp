// Value text: the writer's number layout and the forms the reader accepts.
#include "content/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace brivo::record {
namespace {

// A value and the exact text the writer must give for it.
struct DoubleCase {
  double value;
  const char* text;
};

// The writer uses the fewest digits that still read back to the same value. Plain layout holds for
// decimal exponents from -4 to 16; outside that range it changes to E with a sign and at least two
// exponent digits. So 0.0001 stays plain, while 0.0000123 becomes 1.23E-05. Negative zero keeps
// its sign.
TEST(NumberText, DoubleLayout) {
  const DoubleCase cases[] = {
      {0.5, "0.5"},
      {2.0, "2"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {1.0, "1"},
      {0.0, "0"},
      {-0.0, "-0"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {0.000123, "0.000123"},
      {0.0000123, "1.23E-05"},
      {100000.0, "100000"},
      {1e15, "1000000000000000"},
      {1e16, "10000000000000000"},  // plain up to exponent 16: 17 round-trip digits
      {1e17, "1E+17"},
      {123456789012345.0, "123456789012345"},
      {1.2345678901234567e15, "1234567890123456.8"},
      {1.2345678901234568e16, "12345678901234568"},
      {1.2345678901234568e17, "1.2345678901234568E+17"},
      {-60.0, "-60"},
      {1.0000000000000002, "1.0000000000000002"},
      {1e100, "1E+100"},
      {1e-300, "1E-300"},
      {5e-324, "5E-324"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
      {-1234.5, "-1234.5"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoubleText(c.value), c.text) << c.text;
  EXPECT_EQ(DoubleText(std::nan("")), "NaN");
}

struct FloatCase {
  float value;
  const char* text;
};

// The digits are those a float needs, not those of the value widened to double. The switch to E
// comes earlier than for doubles: 1e8 is still plain and 1e9 is not, which is why 2147483648 is
// written as 2.1474836E+09.
TEST(NumberText, FloatLayoutUsesFloatDigits) {
  const FloatCase cases[] = {
      {0.1f, "0.1"},  // not the double expansion 0.100000001
      {0.5f, "0.5"},
      {2.0f, "2"},
      {-0.0f, "-0"},
      {1e7f, "10000000"},
      {1e8f, "100000000"},  // plain up to exponent 8: 9 round-trip digits
      {1e9f, "1E+09"},
      {16777216.0f, "16777216"},
      {2147483648.0f, "2.1474836E+09"},
      {1e-5f, "1E-05"},
      {0.0001f, "0.0001"},
      {3.4028235e38f, "3.4028235E+38"},
      {1.4e-45f, "1E-45"},
      {-719.5f, "-719.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatText(c.value), c.text) << c.text;
}

TEST(NumberText, ShortestTextReadsBackToTheSameBits) {
  // A fixed seed, so every run tries the same values and a failure can be repeated.
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    // Random bits instead of random numbers reach the whole exponent range, including very small
    // values, infinities and NaN.
    const double d = std::bit_cast<double>(rng());
    const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    double d2 = 0;
    float f2 = 0;
    ASSERT_TRUE(ParseDouble(DoubleText(d), d2)) << DoubleText(d);
    ASSERT_TRUE(ParseFloat(FloatText(f), f2)) << FloatText(f);
    // A NaN has many bit patterns but only one text, so its bits can't come back; it only has to
    // be readable.
    if (!std::isnan(d)) {
      // Bits are compared because == would take 0 and -0 for the same value.
      EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(d2)) << DoubleText(d);
    }
    if (!std::isnan(f)) {
      EXPECT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(f2)) << FloatText(f);
    }
  }
}

TEST(NumberText, ReadsNumbers) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // White space around a number is accepted, but not inside it, and a single sign may lead.
  // Infinity has only the spellings INF and -INF. A decimal comma, hexadecimal, trailing letters
  // and values too large for a double are all refused.
  const Case cases[] = {
      {"1.5", true, 1.5},     {" 1.5\n", true, 1.5},  {"\t-2\r\n", true, -2},
      {"+2", true, 2},        {"1E-05", true, 1e-5},  {"1e+15", true, 1e15},
      {"1.5e3", true, 1500},  {".5", true, 0.5},      {"-0", true, -0.0},
      {"INF", true, INFINITY}, {"-INF", true, -INFINITY},
      {"", false, 0},         {"   ", false, 0},      {"abc", false, 0},
      {"1,5", false, 0},      {"1.5x", false, 0},     {"inf", false, 0},
      {"nan", false, 0},      {"0x10", false, 0},     {"++1", false, 0},
      {"+-1", false, 0},      {"1 2", false, 0},      {"1e", false, 0},
      {"1e999", false, 0},    {"Infinity", false, 0},
  };
  for (const auto& c : cases) {
    // A marker that no row expects, so a failed read that still wrote to the value would show.
    double d = 42;
    EXPECT_EQ(ParseDouble(c.text, d), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(d, c.value) << c.text;
    }
    if (!c.ok) {
      EXPECT_EQ(d, 42) << "a failed read leaves the value: " << c.text;
    }
  }
  double nan = 0;
  // Kept out of the table because NaN is unequal to itself and the comparison there would fail.
  EXPECT_TRUE(ParseDouble("NaN", nan));
  EXPECT_TRUE(std::isnan(nan));
  float f = 0;
  EXPECT_TRUE(ParseFloat("0.1", f));
  EXPECT_EQ(f, 0.1f);
  // The largest float is about 3.4e38, so 1e39 is refused rather than turned into infinity,
  // although a double could hold it.
  EXPECT_FALSE(ParseFloat("1e39", f)) << "beyond float range";
}

TEST(NumberText, ReadsIntsAndBools) {
  struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Both ends of the 32-bit range are accepted, and one past the top fails instead of wrapping
  // round. Forms that only make sense for fractions, such as 1.0 and 1e3, are refused even where
  // the value is whole.
  const IntCase ints[] = {
      {"0", true, 0},          {"-17", true, -17},      {" 42 ", true, 42},
      {"+7", true, 7},         {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0}, {"99999999999999999999", false, 0}, {"1.0", false, 0},
      {"", false, 0},          {"1 2", false, 0},       {"--1", false, 0},
      {"+-1", false, 0},       {"0x1", false, 0},       {"1e3", false, 0},
  };
  for (const auto& c : ints) {
    int32_t v = 5;
    EXPECT_EQ(ParseInt(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Written as a subtraction because 2147483648 doesn't fit an int, so the lowest value can't be
  // written as a plain negated int literal.
  EXPECT_EQ(IntText(-2147483647 - 1), "-2147483648");

  struct BoolCase {
    const char* text;
    bool ok;
    bool value;
  };
  // The words count only in lower case, and the digits 1 and 0 are the only other forms taken. The
  // writer below uses the words alone.
  const BoolCase bools[] = {
      {"true", true, true}, {"false", true, false}, {"1", true, true}, {"0", true, false},
      {" true\n", true, true}, {"True", false, false}, {"FALSE", false, false},
      {"yes", false, false}, {"", false, false}, {"2", false, false},
  };
  for (const auto& c : bools) {
    bool v = false;
    EXPECT_EQ(ParseBool(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_EQ(BoolText(true), "true");
  EXPECT_EQ(BoolText(false), "false");
}

}  // namespace
}  // namespace brivo::record
