/*
 * Reads a picture's dimensions from its first bytes, without decoding it, so that oversized
 * pictures can be turned down cheaply. ReadPictureHeader picks the parser by signature, and both
 * parsers pass their numbers through Sized. PictureRefusal then applies the limits and returns a
 * reason, or nothing when the picture is acceptable.
 */
#include "engine/picture_size.h"

#include <cstdint>

#include "engine/byte_order.h"

namespace brivo {
namespace {

using bytes::Be16;
using bytes::Be32;

std::optional<PictureHeader> Sized(PictureFormat f, uint32_t w, uint32_t h) {
  // Zero sides are rejected, and so are values that would turn negative when cast to int.
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
  return PictureHeader{f, static_cast<int>(w), static_cast<int>(h)};
}

// The first chunk of a PNG is IHDR: width and height, four bytes each.
std::optional<PictureHeader> Png(std::string_view b) {
  // Eight signature bytes, four of chunk length and four of type put the width at 16 and the
  // height at 20, ending at 24.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return Sized(PictureFormat::Png, Be32(b, 16), Be32(b, 20));
}

// A JPEG's size is in its start-of-frame segment, after any number of other segments.
std::optional<PictureHeader> Jpeg(std::string_view b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    unsigned marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      at++;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
    uint32_t length = Be16(b, at + 2);
    // C4, C8 and CC lie inside the range but are not frame headers: they mark Huffman tables, a
    // reserved code and arithmetic coding settings.
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > b.size()) return std::nullopt;
      // After marker, length and one precision byte, the height comes before the width.
      return Sized(PictureFormat::Jpeg, Be16(b, at + 7), Be16(b, at + 5));
    }
    if (length < 2) return std::nullopt;
    // The length counts its own two bytes but not the marker's: a length of 16 advances by 18.
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(std::string_view b) {
  if (b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return Png(b);
  if (b.size() >= 3 && b.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return Jpeg(b);
  return std::nullopt;
}

std::optional<std::string> PictureRefusal(std::string_view bytes) {
  std::optional<PictureHeader> h = ReadPictureHeader(bytes);
  if (!h) return "not a PNG or JPEG picture with a size";
  std::string size = std::to_string(h->width) + " x " + std::to_string(h->height);
  if (h->width > kMaxPictureSide || h->height > kMaxPictureSide)
    return size + " is over " + std::to_string(kMaxPictureSide) + " on a side";
  // Widened before multiplying, as two int sides can overflow an int product.
  if (static_cast<long long>(h->width) * h->height > kMaxPicturePixels)
    return size + " is over the budget of " + std::to_string(kMaxPicturePixels) + " pixels";
  return std::nullopt;
}

}  // namespace brivo
