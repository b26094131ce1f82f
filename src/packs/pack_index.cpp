/*
 * Turns the text of a pack index into a map from week to entry, and such a map back into text.
 * Parsing is all or nothing: the first line that fails sets *error and drops the entries read so
 * far. Formatting follows the map's order, so weeks come out ascending, and it checks nothing
 * itself: its text parses again only if the entries keep the parser's ranges.
 */
#include "packs/pack_index.h"

#include <charconv>
#include <sstream>

namespace brivo {
namespace {

constexpr std::string_view kHeader = "brivo-pack-index 1";

template <typename T>
bool Number(std::string_view s, T* out) {
  // The whole string must be the number: "3x" stops before its end and fails, as does a value too
  // big for T.
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool IsSha256(std::string_view s) {
  if (s.size() != 64) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::optional<PackIndex> ParsePackIndex(std::string_view text, std::string* error) {
  PackIndex index;
  size_t line_no = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is taken whole and leaves text empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_no;
    if (line_no == 1) {
      if (line != kHeader) {
        *error = "not a pack index (first line is not \"" + std::string(kHeader) + "\")";
        return std::nullopt;
      }
      continue;
    }
    if (line.empty()) continue;
    std::string fields[4];
    std::istringstream in{std::string(line)};
    std::string extra;
    PackIndexEntry e;
    // The week needs exactly two characters: "7" is refused, "07" gives 7, and "-5" parses but
    // falls to the range check. A fifth field fails the line too.
    if (!(in >> fields[0] >> fields[1] >> fields[2] >> fields[3]) || (in >> extra) ||
        fields[0].size() != 2 || !Number(fields[0], &e.week) || e.week < 1 || e.week > 52 ||
        !Number(fields[1], &e.version) || e.version == 0 || !IsSha256(fields[2]) ||
        !Number(fields[3], &e.size)) {
      *error = "line " + std::to_string(line_no) + " is not \"NN version sha256 size\"";
      return std::nullopt;
    }
    e.sha256 = fields[2];
    // emplace keeps the first entry of a week and reports false for a second.
    if (!index.emplace(e.week, e).second) {
      *error = "week " + fields[0] + " is listed twice";
      return std::nullopt;
    }
  }
  if (line_no == 0) {
    *error = "the pack index is empty";
    return std::nullopt;
  }
  return index;
}

std::string FormatPackIndex(const PackIndex& index) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [week, e] : index) {
    // Week 7 gives '0' and '7'; two digits are enough for 0 to 99.
    char nn[3] = {static_cast<char>('0' + week / 10), static_cast<char>('0' + week % 10), 0};
    out += std::string(nn) + " " + std::to_string(e.version) + " " + e.sha256 + " " +
           std::to_string(e.size) + "\n";
  }
  return out;
}

}  // namespace brivo
