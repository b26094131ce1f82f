#pragma once
// Value text of record files. Floating-point numbers are written in the shortest form that
// reads back to the same value of the field's own type, laid out like the round-trip
// number format that existing record files were written with:
//  - plain decimal, no trailing zeros ("0.5", "2", "100000", "0.0001");
//  - scientific when the decimal exponent is below -4, or at least max(digits, P), where P is
//    the round-trip digit count of the type, 17 for double and 9 for float
//    ("1E-05", "1E+17", "1.2345678901234568E+17", float "1E+09");
//  - exponent with a sign and at least two digits; "-0", "INF", "-INF", "NaN".
#include <cstdint>
#include <string>
#include <string_view>

namespace brivo::record {

std::string IntText(int32_t v);
std::string BoolText(bool v);
std::string FloatText(float v);
std::string DoubleText(double v);

// Readers take the value's text with surrounding XML whitespace; false when it is not a
// value of that type (garbage, out of range).
bool ParseInt(std::string_view text, int32_t& out);
bool ParseBool(std::string_view text, bool& out);  // "true", "false", "1", "0"
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);

}  // namespace brivo::record
