/*
 * Turns WebVTT text into a list of timed cues and answers which text is due at a given time.
 * ParseWebVtt splits the text into lines, passes over the header, then takes one block at a time
 * between blank lines. ParseTiming reads a block's times and CleanText its caption. A bad block
 * adds a reason to the skipped list and parsing goes on; only a wrong first line fails the whole
 * text. The cues are sorted at the end because TextAt relies on start order.
 */
#include "content/webvtt.h"

#include <algorithm>
#include <cctype>

namespace brivo {
namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(cur);
      cur.clear();
      // CR LF counts as one break; taken as two, it would add a blank line after each line and
      // split every block.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
    } else {
      cur += c;
    }
  }
  // Keeps a last line that has no line break; a final break adds no extra empty line.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool StartsWithWord(const std::string& s, std::string_view word) {
  if (s.compare(0, word.size(), word) != 0) return false;
  // The word must end there or be followed by white space, so "NOTEBOOK" is not taken for "NOTE".
  return s.size() == word.size() || s[word.size()] == ' ' || s[word.size()] == '\t';
}

// [hh:]mm:ss.ttt with two-digit minutes and seconds below 60; hours of any length.
bool ParseTimestamp(const std::string& s, size_t& pos, double& out) {
  auto digits = [&](size_t& n, int64_t& v) {
    n = 0;
    v = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
      // Checked before each further digit, so v stays at or below 10,000,009 and the sum in
      // seconds fits easily in 64 bits.
      if (v > 1'000'000) return false;  // no clip lasts that long: refuse rather than overflow
      v = v * 10 + (s[pos] - '0');
      pos++;
      n++;
    }
    return n > 0;
  };
  size_t n1, n2, n3, n4;
  int64_t a, b, c, ms;
  if (!digits(n1, a) || pos >= s.size() || s[pos] != ':') return false;
  pos++;
  if (!digits(n2, b) || n2 != 2) return false;
  // The first two numbers are taken as minutes and seconds until a second colon shows that they
  // were hours and minutes.
  int64_t h = 0, m = a, sec = b;
  if (pos < s.size() && s[pos] == ':') {
    pos++;
    if (!digits(n3, c) || n3 != 2) return false;
    if (n1 < 2) return false;
    h = a;
    m = b;
    sec = c;
  } else if (n1 != 2) {
    return false;
  }
  if (pos >= s.size() || s[pos] != '.') return false;
  pos++;
  if (!digits(n4, ms) || n4 != 3) return false;
  if (m > 59 || sec > 59) return false;
  // For "01:02:03.500" this is 3600 + 120 + 3 + 0.5 = 3723.5; "02:03.500" gives 123.5.
  out = static_cast<double>(h * 3600 + m * 60 + sec) + static_cast<double>(ms) / 1000.0;
  return true;
}

bool ParseTiming(const std::string& line, double& start, double& end) {
  size_t pos = 0;
  auto spaces = [&] {
    size_t from = pos;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) pos++;
    return pos > from;
  };
  spaces();
  if (!ParseTimestamp(line, pos, start)) return false;
  // White space is required on both sides of the arrow, so "00:01.000-->00:02.000" is refused.
  if (!spaces() || line.compare(pos, 3, "-->") != 0) return false;
  pos += 3;
  if (!spaces() || !ParseTimestamp(line, pos, end)) return false;
  // Cue settings (position, alignment) may follow after white space; a large caption
  // line under the clip has no use for them.
  return pos == line.size() || line[pos] == ' ' || line[pos] == '\t';
}

std::string CleanText(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); i++) {
    char c = raw[i];
    if (c == '<') {
      size_t close = raw.find('>', i);
      // A tag that is never closed drops the rest of the text.
      if (close == std::string::npos) break;
      i = close;
      continue;
    }
    if (c == '&') {
      static const std::pair<std::string_view, std::string_view> kEntities[] = {
          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", "\xC2\xA0"}, {"&lrm;", ""}, {"&rlm;", ""}};
      bool done = false;
      for (auto& [name, value] : kEntities)
        if (raw.compare(i, name.size(), name) == 0) {
          // The decoded text is not scanned again: "&amp;lt;" becomes "&lt;", and "&lt;b&gt;"
          // shows as "<b>" instead of being removed as a tag.
          out += value;
          // The loop adds the last step itself: for "&lt;" i moves by 3 here and by 1 there.
          i += name.size() - 1;
          done = true;
          break;
        }
      if (done) continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

std::optional<CaptionTrack> ParseWebVtt(std::string_view text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<CaptionTrack> {
    if (error) *error = why;
    return std::nullopt;
  };
  // A byte order mark would otherwise hide the WEBVTT word from the first-line check.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines = Lines(text);
  if (lines.empty() || !StartsWithWord(lines[0], "WEBVTT")) return fail("no WEBVTT first line");
  CaptionTrack track;
  size_t i = 1;
  while (i < lines.size() && !IsBlank(lines[i])) i++;  // the header block
  while (i < lines.size()) {
    while (i < lines.size() && IsBlank(lines[i])) i++;
    if (i >= lines.size()) break;
    size_t first = i;
    std::vector<std::string> block;
    while (i < lines.size() && !IsBlank(lines[i])) block.push_back(lines[i++]);
    std::string where = "line " + std::to_string(first + 1) + ": ";
    if (StartsWithWord(block[0], "NOTE") || StartsWithWord(block[0], "STYLE") || StartsWithWord(block[0], "REGION"))
      continue;
    // A cue may have an identifier line above its timing; with no arrow in the first line, the
    // second must hold it.
    size_t t = block[0].find("-->") != std::string::npos ? 0 : 1;
    if (t >= block.size() || block[t].find("-->") == std::string::npos) {
      track.skipped.push_back(where + "a cue without a timing line");
      continue;
    }
    CaptionCue cue;
    if (!ParseTiming(block[t], cue.start, cue.end)) {
      track.skipped.push_back(where + "timing line not understood: " + block[t]);
      continue;
    }
    // Equal times are refused too, as no t satisfies start <= t < end.
    if (cue.end <= cue.start) {
      track.skipped.push_back(where + "cue ends before it starts");
      continue;
    }
    std::string raw;
    for (size_t k = t + 1; k < block.size(); k++) raw += (raw.empty() ? "" : "\n") + block[k];
    cue.text = CleanText(raw);
    if (cue.text.empty()) {
      track.skipped.push_back(where + "a cue without text");
      continue;
    }
    track.cues.push_back(std::move(cue));
  }
  // Being stable, the sort keeps cues with the same start in file order, which is the order TextAt
  // joins them in.
  std::stable_sort(track.cues.begin(), track.cues.end(),
                   [](const CaptionCue& a, const CaptionCue& b) { return a.start < b.start; });
  return track;
}

std::string CaptionTrack::TextAt(double t) const {
  std::string out;
  for (const auto& c : cues) {
    // Later cues start no earlier, so none of them can be due. With "A" from 1 to 4 and "B" from 3
    // to 5, t = 3.5 gives both lines and t = 4 only "B".
    if (c.start > t) break;
    if (t < c.end) out += (out.empty() ? "" : "\n") + c.text;
  }
  return out;
}

}  // namespace brivo
