#pragma once
// Decodes a whole audio clip (OGG Vorbis, WAV, anything FFmpeg reads) held in memory into
// the mixer's format. The engine decodes every clip once with this.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brivo {

struct PcmAudio {
  int sample_rate = 48000;
  int channels = 2;
  std::vector<float> samples;  // interleaved
  double length_seconds = 0;
};

// The first audio stream of `file_bytes`, as 48 kHz stereo float. Nothing, with a readable
// reason in `error`, when the bytes hold no decodable audio.
std::optional<PcmAudio> DecodeAudio(std::span<const std::byte> file_bytes, std::string* error);

}  // namespace brivo
