/*
 * Decodes an audio stream of a file held in memory into float samples, piece by piece through
 * AudioStreamDecoder or in one go through DecodeAudio. Read empties State's pending buffer and
 * calls Refill when it runs dry; Refill feeds packets to the codec, and Drain passes the decoded
 * frames through the resampler into that buffer. A failed Open returns null, while a failed
 * conversion ends the stream and leaves its text in error().
 */
#include "backends/ffmpeg/audio_decode.h"

#include <algorithm>

#include "backends/ffmpeg/audio_resampler.h"
#include "backends/ffmpeg/av_input.h"

namespace brivo {

struct AudioStreamDecoder::State {
  std::unique_ptr<ff::Input> input;
  int index = -1;
  ff::CodecPtr codec;
  ff::PacketPtr packet = ff::NewPacket();
  ff::FramePtr frame = ff::NewFrame();
  ff::Resampler resampler;
  std::vector<float> pending;  // decoded, not read yet, from `pos` on
  std::size_t pos = 0;
  enum class Stage { Reading, Draining, Over } stage = Stage::Reading;
  std::string error;

  // Everything the decoder has ready goes through the resampler into `pending`.
  bool Drain() {
    for (;;) {
      int rc = avcodec_receive_frame(codec.get(), frame.get());
      if (rc < 0) return true;  // wants more, the end, or a damaged frame: keep what decoded
      bool ok = resampler.Convert(frame.get(), pending, &error);
      av_frame_unref(frame.get());
      if (!ok) {
        if (error.empty()) error = "cannot convert audio";
        return false;
      }
    }
  }

  // Decodes on until there is something to read or the sound is over.
  bool Refill() {
    // Loops because a packet may add nothing: it belongs to another stream, is damaged, or the
    // codec wants more input first.
    while (pending.empty() && stage != Stage::Over) {
      if (stage == Stage::Draining) {
        // Flush collects what the resampler still holds, and is skipped after a failed conversion.
        if (Drain()) resampler.Flush(pending);
        stage = Stage::Over;
        break;
      }
      if (av_read_frame(input->format(), packet.get()) < 0) {
        // The null packet tells the codec that no input follows, so it gives out the frames it
        // kept back. A read error ends the input just as the end of the file does.
        avcodec_send_packet(codec.get(), nullptr);
        stage = Stage::Draining;
        continue;
      }
      // A damaged packet is skipped; the rest of the clip still plays.
      const bool ok = packet->stream_index != index || avcodec_send_packet(codec.get(), packet.get()) < 0 || Drain();
      av_packet_unref(packet.get());
      // Samples converted before the failure stay in pending and are still read.
      if (!ok) stage = Stage::Over;
    }
    return !pending.empty();
  }
};

AudioStreamDecoder::AudioStreamDecoder(std::unique_ptr<State> s) : s_(std::move(s)) {}
AudioStreamDecoder::~AudioStreamDecoder() = default;

std::unique_ptr<AudioStreamDecoder> AudioStreamDecoder::Open(std::span<const std::byte> file_bytes,
                                                             std::string* error) {
  auto s = std::make_unique<State>();
  s->input = ff::Input::OpenMemory(file_bytes, error);
  if (!s->input) return nullptr;
  s->index = ff::FirstStream(s->input->format(), AVMEDIA_TYPE_AUDIO);
  if (s->index < 0) {
    if (error) *error = "no audio stream";
    return nullptr;
  }
  // Audio decoders gain nothing from threads.
  s->codec = ff::OpenDecoder(s->input->format()->streams[s->index], 1, error);
  if (!s->codec) return nullptr;
  return std::unique_ptr<AudioStreamDecoder>(new AudioStreamDecoder(std::move(s)));
}

std::size_t AudioStreamDecoder::Read(float* out, std::size_t frames) {
  State& s = *s_;
  std::size_t done = 0;
  // Ends short only when the sound is over or a conversion failed; error() tells the two apart.
  while (done < frames) {
    if (s.pos == s.pending.size()) {
      s.pending.clear();
      s.pos = 0;
      if (!s.Refill()) break;
    }
    // pending counts single floats, frames counts groups of kMixChannels: with two channels, 600
    // floats left make 300 frames.
    const std::size_t n = std::min(frames - done, (s.pending.size() - s.pos) / ff::kMixChannels);
    std::copy_n(s.pending.data() + s.pos, n * ff::kMixChannels, out + done * ff::kMixChannels);
    s.pos += n * ff::kMixChannels;
    done += n;
  }
  return done;
}

const std::string& AudioStreamDecoder::error() const { return s_->error; }

std::optional<PcmAudio> DecodeAudio(std::span<const std::byte> file_bytes, std::string* error) {
  auto stream = AudioStreamDecoder::Open(file_bytes, error);
  if (!stream) return std::nullopt;
  PcmAudio pcm;
  constexpr std::size_t kPiece = 8192;
  std::vector<float> piece(kPiece * ff::kMixChannels);
  while (std::size_t n = stream->Read(piece.data(), kPiece))
    pcm.samples.insert(pcm.samples.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n * ff::kMixChannels));
  // Read also returns 0 after a failure, so this check keeps a partly decoded clip from passing as
  // complete.
  if (!stream->error().empty()) {
    if (error) *error = stream->error();
    return std::nullopt;
  }
  if (pcm.samples.empty()) {
    if (error) *error = "no audio decoded";
    return std::nullopt;
  }
  pcm.sample_rate = ff::kMixRate;
  pcm.channels = ff::kMixChannels;
  pcm.length_seconds = static_cast<double>(pcm.samples.size()) / pcm.channels / pcm.sample_rate;
  return pcm;
}

}  // namespace brivo
