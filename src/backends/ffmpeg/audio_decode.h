#pragma once
// Decodes an audio clip (OGG Vorbis, WAV, anything FFmpeg reads) held in memory into the
// mixer's format: whole, as the engine decodes every clip once, or a piece at a time, as a
// long looping song plays without all of it decoded in memory.
#include <cstddef>
#include <memory>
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

// The same samples as DecodeAudio gives, in the pieces asked for. The bytes must outlive it.
class AudioStreamDecoder {
 public:
  static std::unique_ptr<AudioStreamDecoder> Open(std::span<const std::byte> file_bytes, std::string* error);
  ~AudioStreamDecoder();
  // Writes up to `frames` interleaved stereo frames; fewer only once the sound is over (or
  // cannot be decoded further: error()).
  std::size_t Read(float* out, std::size_t frames);
  const std::string& error() const;

  struct State;

 private:
  explicit AudioStreamDecoder(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

}  // namespace brivo
