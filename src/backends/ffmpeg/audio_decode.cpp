#include "backends/ffmpeg/audio_decode.h"

#include "backends/ffmpeg/audio_resampler.h"
#include "backends/ffmpeg/av_input.h"

namespace brivo {

namespace {

bool Drain(AVCodecContext* codec, AVFrame* frame, ff::Resampler& resampler,
           std::vector<float>& out, std::string* error) {
  for (;;) {
    int rc = avcodec_receive_frame(codec, frame);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return true;  // a damaged frame: keep what decoded
    bool ok = resampler.Convert(frame, out, error);
    av_frame_unref(frame);
    if (!ok) return false;
  }
}

}  // namespace

std::optional<PcmAudio> DecodeAudio(std::span<const std::byte> file_bytes, std::string* error) {
  auto input = ff::Input::OpenMemory(file_bytes, error);
  if (!input) return std::nullopt;
  AVFormatContext* fmt = input->format();
  int index = ff::FirstStream(fmt, AVMEDIA_TYPE_AUDIO);
  if (index < 0) {
    if (error) *error = "no audio stream";
    return std::nullopt;
  }
  // Audio decoders gain nothing from threads.
  ff::CodecPtr codec = ff::OpenDecoder(fmt->streams[index], 1, error);
  if (!codec) return std::nullopt;

  ff::PacketPtr packet = ff::NewPacket();
  ff::FramePtr frame = ff::NewFrame();
  ff::Resampler resampler;
  PcmAudio pcm;
  while (av_read_frame(fmt, packet.get()) >= 0) {
    if (packet->stream_index == index) {
      // A damaged packet is skipped; the rest of the clip still plays.
      if (avcodec_send_packet(codec.get(), packet.get()) >= 0 &&
          !Drain(codec.get(), frame.get(), resampler, pcm.samples, error))
        return std::nullopt;
    }
    av_packet_unref(packet.get());
  }
  avcodec_send_packet(codec.get(), nullptr);
  if (!Drain(codec.get(), frame.get(), resampler, pcm.samples, error)) return std::nullopt;
  resampler.Flush(pcm.samples);

  if (pcm.samples.empty()) {
    if (error) *error = "no audio decoded";
    return std::nullopt;
  }
  pcm.sample_rate = ff::kMixRate;
  pcm.channels = ff::kMixChannels;
  pcm.length_seconds =
      static_cast<double>(pcm.samples.size()) / pcm.channels / pcm.sample_rate;
  return pcm;
}

}  // namespace brivo
