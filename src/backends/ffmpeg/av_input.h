#pragma once
// Internal to the FFmpeg backend: owning pointers for FFmpeg objects, error texts, and
// opening a container from a memory buffer or a file path.
#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace brivo::ff {

std::string AvErrorText(int code);

// FFmpeg writes its own diagnostics to stderr; we report failures through our return values.
void QuietLibraryLog();

struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

FramePtr NewFrame();
PacketPtr NewPacket();

// A demuxer with its stream info read. A memory input reads `bytes`, which must outlive it.
class Input {
 public:
  // `cancel`, when given, makes a read in progress give up once it is set.
  static std::unique_ptr<Input> OpenMemory(std::span<const std::byte> bytes, std::string* error,
                                           const std::atomic<bool>* cancel = nullptr);
  static std::unique_ptr<Input> OpenFile(const std::string& path, std::string* error);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  AVFormatContext* format() const { return fmt_; }

 private:
  Input() = default;
  bool Finish(const std::string& what, std::string* error);

  struct Reader {
    const std::byte* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
  };
  static int Read(void* opaque, uint8_t* buf, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  Reader reader_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* fmt_ = nullptr;
};

// First stream of the given type that has a decoder here, or -1.
int FirstStream(AVFormatContext* fmt, AVMediaType type);

// A decoder for a stream on `threads` threads. With more than one, pictures are decoded by
// frame threads (and slices where the stream has several): each thread holds back the
// output by one packet, which the player's queue and its prepared first frame absorb.
CodecPtr OpenDecoder(const AVStream* stream, int threads, std::string* error);

// Threads for a video decoder: more for bigger pictures, never more than the machine has.
int VideoDecoderThreads(int width, int height);

}  // namespace brivo::ff
