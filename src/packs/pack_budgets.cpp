#include "packs/pack_budgets.h"

#include <optional>

#include "engine/byte_order.h"
#include "engine/log.h"
#include "engine/picture_size.h"

namespace brivo {
namespace {

using bytes::Le32;
using bytes::Le64;

std::string Mib(uint64_t bytes) {
  return bytes >= (uint64_t{1} << 20) ? Cat(bytes >> 20, " MiB") : Cat(bytes, " bytes");
}

// Decoded bytes of a PNG or JPEG, from the size its header gives.
std::optional<uint64_t> PictureDecodedBytes(std::string_view head) {
  auto h = ReadPictureHeader(head);
  if (!h) return std::nullopt;
  return uint64_t(h->width) * uint64_t(h->height) * 4;
}

// Seconds of a WAV: its data at the byte rate of its fmt chunk (the entry's size bounds it).
std::optional<double> WavSeconds(std::string_view head, uint64_t size) {
  if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE")
    return std::nullopt;
  for (size_t at = 12; at + 8 <= head.size();) {
    uint32_t len = Le32(head, at + 4);
    if (head.substr(at, 4) == "fmt " && at + 16 <= head.size()) {
      uint32_t byte_rate = Le32(head, at + 16);
      if (byte_rate == 0) return std::nullopt;
      return static_cast<double>(size) / byte_rate;
    }
    if (len > head.size()) break;
    at += 8 + len + (len & 1);
  }
  return std::nullopt;
}

// Seconds of an Ogg stream: the last page's granule position over the sample rate from
// the Vorbis or Opus identification header.
std::optional<double> OggSeconds(std::string_view head, std::string_view tail) {
  double rate = 0;
  if (auto v = head.find("\x01vorbis"); v != std::string_view::npos && v + 16 <= head.size())
    rate = Le32(head, v + 12);
  else if (head.find("OpusHead") != std::string_view::npos)
    rate = 48000;
  if (rate <= 0) return std::nullopt;
  auto last = tail.rfind("OggS");
  if (last == std::string_view::npos || last + 14 > tail.size()) return std::nullopt;
  uint64_t granule = Le64(tail, last + 6);
  if (granule == UINT64_MAX) return std::nullopt;  // no packet ends on that page
  return static_cast<double>(granule) / rate;
}

}  // namespace

std::string CheckAssetBudget(AssetKind kind, std::string_view name, uint64_t size,
                             std::string_view head, std::string_view tail,
                             const PackBudgets& budgets) {
  switch (kind) {
    case AssetKind::Picture:
      if (auto bytes = PictureDecodedBytes(head); bytes && *bytes > budgets.picture_decoded_bytes)
        return Cat("The week pack was refused: its picture \"", name, "\" would take ", Mib(*bytes),
                   " of memory (at most ", Mib(budgets.picture_decoded_bytes), ").");
      return {};
    case AssetKind::Audio: {
      auto seconds = head.starts_with("RIFF") ? WavSeconds(head, size) : OggSeconds(head, tail);
      if (seconds && *seconds > budgets.audio_seconds)
        return Cat("The week pack was refused: its sound \"", name, "\" lasts ",
                   static_cast<long>(*seconds), " s (at most ",
                   static_cast<long>(budgets.audio_seconds), " s).");
      return {};
    }
    case AssetKind::Video:
      if (size > budgets.clip_bytes)
        return Cat("The week pack was refused: its clip \"", name, "\" is ", Mib(size),
                   " (at most ", Mib(budgets.clip_bytes), ").");
      return {};
    default: return {};
  }
}

}  // namespace brivo
