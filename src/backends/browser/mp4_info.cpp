/*
 * Walks an MP4's nested boxes to find the picture size, frame rate, length and sound of a clip
 * without decoding it. ReadMp4Info finds moov at the top level, then ReadTrack follows each trak
 * down through mdia, minf and stbl by way of Child. Boxes are views into the caller's bytes, so
 * nothing is copied and the bytes must outlive the walk.
 */
#include "backends/browser/mp4_info.h"

#include "engine/byte_order.h"

namespace brivo::web {
namespace {

using bytes::Be16;
using bytes::Be32;

uint64_t Be64(std::string_view s, size_t at) { return uint64_t{Be32(s, at)} << 32 | Be32(s, at + 4); }

struct Box {
  std::string_view type;
  std::string_view body;
};

// The boxes one after another in `s`; false at the first one that does not fit.
template <class F>
bool EachBox(std::string_view s, F&& f) {
  size_t at = 0;
  while (at + 8 <= s.size()) {
    uint64_t size = Be32(s, at);
    size_t header = 8;
    // Size 1 puts the real size in the 8 bytes after the type; size 0 means the box runs to the
    // end of s.
    if (size == 1) {
      if (at + 16 > s.size()) return false;
      size = Be64(s, at + 8);
      header = 16;
    } else if (size == 0) {
      size = s.size() - at;
    }
    // Compared with what is left, not as at + size, which a 64-bit size could wrap. Refusing a
    // size below its header also makes at grow by at least 8, so the loop ends.
    if (size < header || size > s.size() - at) return false;
    f(Box{s.substr(at + 4, 4), s.substr(at + header, static_cast<size_t>(size) - header)});
    at += static_cast<size_t>(size);
  }
  return true;
}

std::string_view Child(std::string_view parent, std::string_view type) {
  std::string_view found;
  EachBox(parent, [&](const Box& b) {
    if (found.empty() && b.type == type) found = b.body;
  });
  return found;
}

struct Track {
  std::string_view handler;
  uint32_t timescale = 0;
  uint64_t duration = 0;
  uint32_t samples = 0;
  int width = 0, height = 0;
};

Track ReadTrack(std::string_view trak) {
  Track t;
  std::string_view mdia = Child(trak, "mdia");
  if (auto hdlr = Child(mdia, "hdlr"); hdlr.size() >= 12) t.handler = hdlr.substr(8, 4);
  if (auto mdhd = Child(mdia, "mdhd"); !mdhd.empty()) {
    // Version 1 has two 8-byte dates after the 4 bytes of version and flags, which puts the
    // timescale at 20; with the 4-byte dates of version 0 it is at 12.
    if (mdhd[0] == 1 && mdhd.size() >= 32) {
      t.timescale = Be32(mdhd, 20);
      t.duration = Be64(mdhd, 24);
    } else if (mdhd.size() >= 20) {
      t.timescale = Be32(mdhd, 12);
      t.duration = Be32(mdhd, 16);
    }
  }
  std::string_view stbl = Child(Child(mdia, "minf"), "stbl");
  // Both kinds of size table hold the sample count at byte 8.
  if (auto stsz = Child(stbl, "stsz"); stsz.size() >= 12)
    t.samples = Be32(stsz, 8);
  else if (auto stz2 = Child(stbl, "stz2"); stz2.size() >= 12)
    t.samples = Be32(stz2, 8);
  // The first sample entry of a visual track: 8 bytes of box header, 6 reserved, the data
  // reference, 16 predefined, then width and height.
  if (auto stsd = Child(stbl, "stsd"); stsd.size() >= 8 + 8 + 28) {
    t.width = static_cast<int>(Be16(stsd, 8 + 8 + 24));
    t.height = static_cast<int>(Be16(stsd, 8 + 8 + 26));
  }
  return t;
}

}  // namespace

std::optional<Mp4Info> ReadMp4Info(std::string_view bytes, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Mp4Info> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (bytes.size() < 8 || bytes.substr(4, 4) != "ftyp") return fail("not an MP4 file");
  std::string_view moov;
  // A box that does not fit is forgiven once moov was found, as in a clip cut short in media data
  // that follows its index.
  if (!EachBox(bytes, [&](const Box& b) {
        if (moov.empty() && b.type == "moov") moov = b.body;
      }) && moov.empty())
    return fail("broken MP4 boxes");
  if (moov.empty()) return fail("no MP4 index (moov)");
  std::optional<Track> video;
  bool audio = false;
  EachBox(moov, [&](const Box& b) {
    if (b.type != "trak") return;
    Track t = ReadTrack(b.body);
    if (t.handler == "vide" && !video) video = t;
    if (t.handler == "soun") audio = true;
  });
  if (!video) return fail("no video track");
  // A zero duration would divide by zero in the rate; zero samples or timescale would make the
  // rate 0 and the length 0 / 0.
  if (video->samples == 0 || video->timescale == 0 || video->duration == 0) return fail("empty video track");
  if (video->width <= 0 || video->height <= 0) return fail("no picture size");
  Mp4Info info;
  info.width = video->width;
  info.height = video->height;
  info.frame_count = video->samples;
  // 300 samples at timescale 30000 over 300300 units give 300 * 30000 / 300300 = 29.97 frames a
  // second, and so 300 / 29.97 = 10.01 seconds.
  info.frame_rate = static_cast<double>(video->samples) * video->timescale / static_cast<double>(video->duration);
  info.duration_seconds = static_cast<double>(info.frame_count) / info.frame_rate;
  info.has_audio = audio;
  return info;
}

}  // namespace brivo::web
