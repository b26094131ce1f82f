/*
 * Works purely on strings: it splits entry names into asset name and kind, refuses entry names
 * that are not plain relative paths, and builds the addresses of packs and their index. The
 * lookups by name and kind share one way of cutting off folders, and none of them tests whether an
 * entry name is acceptable; that is a separate call. WeekName gives the last component of a pack's
 * address, which PackNameFromAddress takes out again.
 */
#include "packs/pack_names.h"

#include <cctype>

namespace brivo {
namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 0x7F can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view BaseName(std::string_view entry) {
  auto slash = entry.rfind('/');
  return slash == std::string_view::npos ? entry : entry.substr(slash + 1);
}
}  // namespace

std::optional<AssetKind> KindFromFileName(std::string_view file) {
  std::string_view base = BaseName(file);
  auto dot = base.rfind('.');
  // A dot in front starts a name, not an extension, so ".png" has no kind; AssetNameOf likewise
  // leaves it whole.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string ext = Lower(base.substr(dot + 1));
  if (ext == "png") return AssetKind::Picture;
  if (ext == "xml" || ext == "vtt") return AssetKind::Text;
  if (ext == "ogg" || ext == "wav") return AssetKind::Audio;
  if (ext == "mp4") return AssetKind::Video;
  return std::nullopt;
}

std::string_view KindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Picture: return "picture";
    case AssetKind::Text: return "text";
    case AssetKind::Audio: return "audio";
    case AssetKind::Video: return "video";
    case AssetKind::Material: return "material";  // never in a pack
  }
  return "unknown";
}

std::string AssetNameOf(std::string_view entry) {
  std::string_view base = BaseName(entry);
  auto dot = base.rfind('.');
  // Only the last extension goes: "a.b.png" becomes "a.b".
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  return std::string(base);
}

bool IsSafeEntryName(std::string_view entry) {
  if (entry.empty() || entry.front() == '/') return false;
  if (entry.find('\\') != std::string_view::npos) return false;
  if (entry.size() >= 2 && entry[1] == ':' && std::isalpha(static_cast<unsigned char>(entry[0])))
    return false;
  // Directory entries end in "/"; that last empty component is allowed.
  std::string_view rest = entry;
  // Just one slash is taken off, so "a/b/" passes while "a//" still ends in an empty component and
  // is refused.
  if (rest.back() == '/') rest.remove_suffix(1);
  size_t start = 0;
  // The bound includes rest.size() so that an empty component after a final slash is seen: for
  // "a/" left from "a//", start becomes 2, equal to the size, and the part is empty.
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view part = rest.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20) return false;
    start = end + 1;
  }
  return true;
}

std::string PackNameFromAddress(const std::string& url) {
  // Query and fragment go first, since they may hold slashes themselves: "Android/07?x=a/b" must
  // give "07", not "b".
  std::string path = url.substr(0, url.find_first_of("?#"));
  while (!path.empty() && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WeekName(int week) {
  std::string s = std::to_string(week);
  // 7 becomes "07" and 12 stays as it is; a negative number is not padded.
  if (week >= 0 && s.size() < 2) s = "0" + s;
  return s;
}

std::string PackAddress(const std::string& base, int week) { return base + "Android/" + WeekName(week); }
std::string PackIndexAddress(const std::string& base) { return base + "Android/index"; }
std::string PackIndexSignatureAddress(const std::string& base) { return base + "Android/index.sig"; }

}  // namespace brivo
