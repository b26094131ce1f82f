/*
 * Converts record values to text and back without using the locale. Writing reals takes the
 * shortest round-trip digits and lays them out again as decimal or scientific text. Reading trims
 * XML whitespace, requires the whole remaining text to be one value, and changes the output
 * argument only on success.
 */
#include "content/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace brivo::record {
namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's text, not a copy.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Shortest round-trip digits from to_chars, laid out as described in the header.
template <class T>
std::string RealText(T v, int precision) {
  // These values and zero leave early because the code below expects digits and an exponent. Zero
  // compares equal to negative zero, so the sign bit has to tell them apart.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return std::signbit(v) ? "-0" : "0";

  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(res.ptr - buf));  // "-d.ddde+XX"
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const size_t e_pos = s.find('e');

  // The digits without their point, and the exponent, now carry the value: 1234.5 arrives as
  // "1.2345e+03" and becomes "12345" with exponent 3.
  std::string digits;
  for (char c : s.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string_view exp_text = s.substr(e_pos + 1);
  const bool exp_negative = exp_text.front() == '-';
  // The exponent sign is always written, and from_chars does not accept a plus, so the sign is
  // removed and applied by hand.
  exp_text.remove_prefix(1);
  int exp = 0;
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  if (exp_negative) exp = -exp;

  const int n = static_cast<int>(digits.size());
  std::string out = negative ? "-" : "";
  // For a float, 1e9 has exponent 9, which reaches the precision of 9 and gives "1E+09"; 1e8 stays
  // "100000000".
  if (exp < -4 || exp >= std::max(n, precision)) {
    out += digits[0];
    if (n > 1) out.append(".").append(digits, 1);
    out += exp < 0 ? "E-" : "E+";
    const int a = exp < 0 ? -exp : exp;
    if (a < 10) out += '0';
    out += std::to_string(a);
  } else if (exp >= 0) {
    // The integer part has one digit more than the exponent. "12345" with exponent 3 splits into
    // "1234.5"; "1" with exponent 5 is padded to "100000".
    const size_t int_len = static_cast<size_t>(exp) + 1;
    if (digits.size() <= int_len) {
      out.append(digits).append(int_len - digits.size(), '0');
    } else {
      out.append(digits, 0, int_len).append(".").append(digits, int_len);
    }
  } else {
    // Exponent -4 puts three zeros after the point: "0.0001".
    out.append("0.").append(static_cast<size_t>(-exp - 1), '0').append(digits);
  }
  return out;
}

// Decimal and exponent forms ("1.5", "-.5", "+2", "1E+03", "1e-5"), INF, -INF and NaN.
template <class T>
bool ParseReal(std::string_view text, T& out) {
  std::string_view s = Trim(text);
  if (s == "INF" || s == "-INF" || s == "NaN") {
    out = s == "NaN" ? std::numeric_limits<T>::quiet_NaN()
                     : (s == "INF" ? 1 : -1) * std::numeric_limits<T>::infinity();
    return true;
  }
  // from_chars rejects a leading plus. It is dropped only before a digit or a point, so "+-5"
  // still fails instead of reading as -5.
  if (s.size() > 1 && s.front() == '+' && (IsDigit(s[1]) || s[1] == '.')) s.remove_prefix(1);
  // from_chars also takes "inf", "nan" and the like; only digits and exponents are values here.
  for (char c : s) {
    if (!IsDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') return false;
  }
  T v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The end check refuses leftovers, as in "1.5.2" or "1e"; the error code covers values out of
  // range.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return false;
  out = v;
  return true;
}

}  // namespace

std::string IntText(int32_t v) { return std::to_string(v); }
std::string BoolText(bool v) { return v ? "true" : "false"; }
// The float is formatted as a float: widened to double first, 0.1f would be written as
// "0.10000000149011612".
std::string FloatText(float v) { return RealText(v, 9); }
std::string DoubleText(double v) { return RealText(v, 17); }

bool ParseInt(std::string_view text, int32_t& out) {
  std::string_view s = Trim(text);
  if (s.size() > 1 && s.front() == '+' && IsDigit(s[1])) s.remove_prefix(1);
  int32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // "12.0" fails because reading stops at the point, and "2147483648" because it exceeds the
  // 32-bit range.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return false;
  out = v;
  return true;
}

bool ParseBool(std::string_view text, bool& out) {
  std::string_view s = Trim(text);
  // The match is case-sensitive, so "True" is refused.
  const bool is_true = s == "true" || s == "1";
  if (!is_true && s != "false" && s != "0") return false;
  out = is_true;
  return true;
}

bool ParseFloat(std::string_view text, float& out) { return ParseReal(text, out); }
bool ParseDouble(std::string_view text, double& out) { return ParseReal(text, out); }

}  // namespace brivo::record
