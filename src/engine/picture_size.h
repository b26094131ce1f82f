#pragma once
// What a picture costs before it is decoded: its size read from the file's header, and the
// limits past which no screen could show it. Decoding a picture allocates width x height x 4
// bytes several times over, so a small file that claims a huge size must be refused unread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brivo {

enum class PictureFormat { Png, Jpeg };

struct PictureHeader {
  PictureFormat format;
  int width = 0, height = 0;
};

// Larger than any screen shows, even fitted with margins at four times the design size.
inline constexpr int kMaxPictureSide = 4096;
// Pixels of a picture 4096 wide at the design's 16:9 (about 36 MB decoded).
inline constexpr long long kMaxPicturePixels = 4096LL * 2304LL;

// The format and size from a PNG or JPEG header; nothing for anything else or a header
// that is cut short or claims no size.
std::optional<PictureHeader> ReadPictureHeader(std::string_view bytes);

// Why the picture is not decoded (not a PNG or JPEG, or over the limits), or nothing when
// it may be.
std::optional<std::string> PictureRefusal(std::string_view bytes);

}  // namespace brivo
