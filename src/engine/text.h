#pragma once
// Text helpers for what children read: upper case with Portuguese accents.
#include <string>

namespace brivo {

// Upper case of UTF-8 text: ASCII and the accented Latin letters (á → Á, ç → Ç, õ → Õ).
std::string ToUpperText(const std::string& utf8);
// Reads a decimal int32 as the week fields do: 0 when the text is not a number.
int ParseIntOrZero(const std::string& text);

}  // namespace brivo
