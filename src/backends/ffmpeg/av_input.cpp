/*
 * Opens containers from memory or a path and sets up decoders for their streams. For memory,
 * FFmpeg pulls bytes through the Read and Seek callbacks, which share one Reader as cursor; a path
 * uses FFmpeg's own file access. Both ways end in Finish, which probes the streams, so an Input
 * that reaches the caller is ready for FirstStream and OpenDecoder. A failed open returns null,
 * and the destructor releases whatever was already made.
 */
#include "backends/ffmpeg/av_input.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace brivo::ff {

std::string AvErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

void QuietLibraryLog() {
  static std::once_flag once;
  // The log level is global to the process, so it is set once, even when several threads open
  // clips together.
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

FramePtr NewFrame() { return FramePtr(av_frame_alloc()); }
PacketPtr NewPacket() { return PacketPtr(av_packet_alloc()); }

int Input::Read(void* opaque, uint8_t* buf, int size) {
  auto* r = static_cast<Reader*>(opaque);
  // The end must be reported as AVERROR_EOF; FFmpeg doesn't accept a return of 0 as end of file.
  if (r->pos >= r->size) return AVERROR_EOF;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), r->size - r->pos);
  std::memcpy(buf, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

int64_t Input::Seek(void* opaque, int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(opaque);
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    // A question about the total size, not a move: the position stays as it is.
    case AVSEEK_SIZE: return static_cast<int64_t>(r->size);
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(r->pos); break;
    case SEEK_END: base = static_cast<int64_t>(r->size); break;
    default: return AVERROR(EINVAL);
  }
  int64_t to = base + offset;
  // Landing exactly on the size is allowed; the next Read then reports the end.
  if (to < 0 || to > static_cast<int64_t>(r->size)) return AVERROR(EINVAL);
  r->pos = static_cast<std::size_t>(to);
  return to;
}

std::unique_ptr<Input> Input::OpenMemory(std::span<const std::byte> bytes, std::string* error,
                                         const std::atomic<bool>* cancel) {
  QuietLibraryLog();
  std::unique_ptr<Input> in(new Input());
  if (bytes.empty()) {
    if (error) *error = "empty input";
    return nullptr;
  }
  in->reader_ = Reader{bytes.data(), bytes.size(), 0};
  constexpr int kBufferSize = 32 * 1024;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  // FFmpeg keeps the address of reader_, which stays valid because the Input lives on the heap and
  // can't be copied.
  in->io_ = buffer ? avio_alloc_context(buffer, kBufferSize, 0, &in->reader_, &Input::Read,
                                        nullptr, &Input::Seek)
                   : nullptr;
  in->fmt_ = avformat_alloc_context();
  if (!in->io_ || !in->fmt_) {
    // Until the I/O context exists nothing else owns the buffer; afterwards the destructor frees
    // it through io_.
    if (!in->io_) av_free(buffer);
    if (error) *error = "out of memory";
    return nullptr;
  }
  in->fmt_->pb = in->io_;
  // Marks the I/O context as ours, so closing the demuxer leaves it for the destructor to free.
  in->fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (cancel) {
    in->fmt_->interrupt_callback.callback = [](void* flag) {
      return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
    };
    // Set before the open so that it covers the probe as well. FFmpeg keeps the pointer, so the
    // flag must outlive the Input; the callback only reads it, despite the cast.
    in->fmt_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(cancel);
  }
  int rc = avformat_open_input(&in->fmt_, nullptr, nullptr, nullptr);
  if (rc < 0) {
    // avformat_open_input frees the context on failure.
    if (error) *error = "cannot open: " + AvErrorText(rc);
    return nullptr;
  }
  if (!in->Finish("memory input", error)) return nullptr;
  return in;
}

std::unique_ptr<Input> Input::OpenFile(const std::string& path, std::string* error) {
  QuietLibraryLog();
  std::unique_ptr<Input> in(new Input());
  int rc = avformat_open_input(&in->fmt_, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    if (error) *error = "cannot open " + path + ": " + AvErrorText(rc);
    return nullptr;
  }
  if (!in->Finish(path, error)) return nullptr;
  return in;
}

bool Input::Finish(const std::string& what, std::string* error) {
  // The probe decodes a few packets per stream; on one thread each, as the default would
  // start a thread per core for every clip opened.
  std::vector<AVDictionary*> options(fmt_->nb_streams, nullptr);
  for (auto& o : options) av_dict_set(&o, "threads", "1", 0);
  int rc = avformat_find_stream_info(fmt_, options.empty() ? nullptr : options.data());
  // The dictionaries stay ours after the call, so they are freed before the result is looked at,
  // on success and failure alike.
  for (auto& o : options) av_dict_free(&o);
  if (rc < 0) {
    if (error) *error = "cannot read streams of " + what + ": " + AvErrorText(rc);
    return false;
  }
  return true;
}

Input::~Input() {
  // The demuxer goes first because it still refers to io_. The buffer is then freed through
  // io_->buffer, as FFmpeg may have replaced the one allocated at the open.
  if (fmt_) avformat_close_input(&fmt_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

int FirstStream(AVFormatContext* fmt, AVMediaType type) {
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* s = fmt->streams[i];
    if (s->codecpar->codec_type != type) continue;
    // Cover art is stored as a video stream with a single picture; taking it would hide the real
    // video, or make a song look like a clip.
    if (type == AVMEDIA_TYPE_VIDEO && (s->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
    // A stream without a decoder in this FFmpeg build is passed over, so a later one of the same
    // type can still be chosen.
    if (avcodec_find_decoder(s->codecpar->codec_id)) return static_cast<int>(i);
  }
  return -1;
}

CodecPtr OpenDecoder(const AVStream* stream, int threads, std::string* error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    if (error) *error = std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
    return nullptr;
  }
  CodecPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) {
    if (error) *error = "out of memory";
    return nullptr;
  }
  int rc = avcodec_parameters_to_context(ctx.get(), stream->codecpar);
  if (rc >= 0) {
    ctx->pkt_timebase = stream->time_base;
    // Thread settings take effect only when made before avcodec_open2. A count of zero or less
    // becomes one thread.
    ctx->thread_count = std::max(threads, 1);
    ctx->thread_type = threads > 1 ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    rc = avcodec_open2(ctx.get(), codec, nullptr);
  }
  if (rc < 0) {
    if (error) *error = std::string("cannot open decoder ") + codec->name + ": " + AvErrorText(rc);
    return nullptr;
  }
  return ctx;
}

int VideoDecoderThreads(int width, int height) {
  // About one thread per quarter of a 1080p picture: a 1080p clip gets 4, the 640 x 360
  // sample clips 2. Encoders cut a picture into one slice, so frames are what runs in
  // parallel; each frame thread keeps a decoder state and a picture of its own, and past 4
  // the conversion, not the decoding, sets the pace.
  constexpr int64_t kPixelsPerThread = 1920 * 1080 / 4;
  // Widened before multiplying so that large sizes don't overflow an int; negative sides count as
  // zero.
  const int64_t area = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
  const int machine = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // A 3840 x 2160 picture reaches the cap: 8294400 / 518400 = 16. The machine's limit comes last
  // and wins over the minimum of 2, so one core, or an unknown count reported as 0, gives 1.
  const auto wanted = static_cast<int>(std::clamp<int64_t>(area / kPixelsPerThread, 2, 16));
  return std::min(wanted, machine);
}

}  // namespace brivo::ff
