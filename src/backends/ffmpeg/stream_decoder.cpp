/*
 * Reads one clip packet by packet, decodes its video and sound, and passes the results to a sink
 * on the calling thread. Open picks the streams and works out the rate, length and start time;
 * Seek positions the input, reopens closed decoders and resets the running state; Step then feeds
 * packets until the input ends and the decoders are drained. Picture numbers and sound times share
 * one clock that starts at the video stream's start time. The decoders may be closed between runs,
 * so a Seek has to come before the next Step.
 */
#include "backends/ffmpeg/stream_decoder.h"

#include <cmath>

namespace brivo::ff {

namespace {

// Takes the average rate first, then the stream's base rate, then 25. The result is above zero,
// which the divisions by frame_rate rely on.
double RateOf(const AVStream* s) {
  for (AVRational r : {s->avg_frame_rate, s->r_frame_rate})
    if (r.num > 0 && r.den > 0) return av_q2d(r);
  return 25.0;
}

}  // namespace

std::unique_ptr<StreamDecoder> StreamDecoder::Open(std::unique_ptr<Input> input,
                                                   std::string* error) {
  std::unique_ptr<StreamDecoder> d(new StreamDecoder());
  AVFormatContext* fmt = input->format();
  d->video_ = FirstStream(fmt, AVMEDIA_TYPE_VIDEO);
  if (d->video_ < 0) {
    if (error) *error = "no video stream";
    return nullptr;
  }
  const AVStream* vs = fmt->streams[d->video_];
  if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0) {
    if (error) *error = "video stream without a picture size";
    return nullptr;
  }
  // One thread until a player plays: opening here, on the caller's thread, stays cheap.
  d->many_threads_ = false;
  d->video_codec_ = OpenDecoder(vs, 1, error);
  if (!d->video_codec_) return nullptr;

  d->audio_ = FirstStream(fmt, AVMEDIA_TYPE_AUDIO);
  if (d->audio_ >= 0) {
    // A clip whose sound cannot be decoded still shows its pictures, silently.
    d->audio_codec_ = OpenDecoder(fmt->streams[d->audio_], 1, nullptr);
    // With the index back at -1 the clip reports no audio, and Step drops the sound packets.
    if (!d->audio_codec_) d->audio_ = -1;
  }

  VideoInfo& info = d->info_;
  info.width = vs->codecpar->width;
  info.height = vs->codecpar->height;
  info.frame_rate = RateOf(vs);
  info.has_audio = d->audio_ >= 0;
  d->start_seconds_ = vs->start_time != AV_NOPTS_VALUE ? vs->start_time * av_q2d(vs->time_base) : 0;
  if (vs->nb_frames > 0) {
    info.frame_count = vs->nb_frames;
  } else {
    // Without a stored count the length gives it: 10 s at 25 frames a second makes 250. With no
    // known duration the count stays 0.
    double seconds = 0;
    if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
      seconds = vs->duration * av_q2d(vs->time_base);
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
      seconds = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    info.frame_count = std::llround(seconds * info.frame_rate);
  }
  // Derived from the count, so that length and frame numbers agree whichever way the count was
  // found.
  info.duration_seconds = static_cast<double>(info.frame_count) / info.frame_rate;
  d->input_ = std::move(input);
  return d;
}

void StreamDecoder::UseManyThreads(bool many) {
  if (many == many_threads_) return;
  many_threads_ = many;
  // Opened again by the next Seek with the new count.
  video_codec_.reset();
  audio_codec_.reset();
}

bool StreamDecoder::Reopen(std::string* error) {
  AVFormatContext* fmt = input_->format();
  const AVStream* vs = fmt->streams[video_];
  const int threads = many_threads_ ? VideoDecoderThreads(vs->codecpar->width, vs->codecpar->height) : 1;
  video_codec_ = OpenDecoder(vs, threads, error);
  if (!video_codec_) return false;
  if (audio_ >= 0) audio_codec_ = OpenDecoder(fmt->streams[audio_], 1, nullptr);
  return true;
}

// The video stream's start is taken off sound times too, which keeps both streams on one clock.
// With a time base of 1/90000 and a start of 0.5 s, pts 90000 is at 0.5 s.
double StreamDecoder::SecondsOf(int64_t pts, const AVStream* stream) const {
  return pts * av_q2d(stream->time_base) - start_seconds_;
}

int64_t StreamDecoder::IndexOf(const AVFrame* frame) {
  int64_t pts = frame->best_effort_timestamp;
  // A picture without a timestamp is taken to follow the one before it; after a Seek that makes
  // the first one the frame sought.
  if (pts == AV_NOPTS_VALUE) return last_index_ + 1;
  double t = SecondsOf(pts, input_->format()->streams[video_]);
  // Rounding absorbs coarse time bases: at 30 frames a second in milliseconds, frame 1 has pts 33,
  // which gives 0.99 and so 1.
  return std::llround(t * info_.frame_rate);
}

bool StreamDecoder::Seek(int64_t index, std::string* error) {
  AVFormatContext* fmt = input_->format();
  const AVStream* vs = fmt->streams[video_];
  double seconds = static_cast<double>(index) / info_.frame_rate + start_seconds_;
  // The inverse of IndexOf: frame 50 at 25 a second is 2 s, or 180000 in a 1/90000 time base, plus
  // the start time.
  auto ts = static_cast<int64_t>(std::floor(seconds / av_q2d(vs->time_base) + 0.5));
  int rc = av_seek_frame(fmt, video_, ts, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    // Some containers only seek by the default stream or by bytes; the start always works.
    rc = avformat_seek_file(fmt, -1, INT64_MIN, index == 0 ? fmt->start_time : ts, INT64_MAX, 0);
    if (rc < 0 && index == 0) rc = avio_seek(fmt->pb, 0, SEEK_SET) < 0 ? -1 : 0;
  }
  if (!video_codec_ && !Reopen(error)) {
    done_ = true;
    error_ = error && !error->empty() ? *error : "cannot reopen the decoder";
    return false;
  }
  // Drops pictures held from the old position and lets a decoder drained at the end of the clip
  // take packets again.
  avcodec_flush_buffers(video_codec_.get());
  if (audio_codec_) avcodec_flush_buffers(audio_codec_.get());
  resampler_.Reset();
  // Unknown again, so the next sound with a timestamp sets the clock for the new position.
  sound_clock_ = -1;
  last_index_ = index - 1;
  done_ = false;
  error_.clear();
  if (rc < 0) {
    done_ = true;
    error_ = "cannot seek: " + AvErrorText(rc);
    if (error) *error = error_;
    return false;
  }
  return true;
}

void StreamDecoder::Flush() {
  // Closed, not just flushed: a decoder's threads each keep pictures and tables of their own,
  // which a player standing still has no use for. Seek opens it again.
  video_codec_.reset();
  audio_codec_.reset();
  resampler_.Reset();
  // Swapping with an empty vector gives the memory back; clear would keep the capacity.
  std::vector<float>().swap(pcm_);
  converter_.Trim();

}

void StreamDecoder::DecodeVideo(const AVPacket* packet, Sink& sink) {
  // A damaged packet is skipped: the pictures around it still come out.
  if (avcodec_send_packet(video_codec_.get(), packet) < 0 && packet) return;
  // One packet may yield no picture or several, so everything ready is taken before the next is
  // sent. A null packet starts draining, which brings out the pictures the decoder held back for
  // reordering.
  while (avcodec_receive_frame(video_codec_.get(), frame_.get()) >= 0) {
    int64_t index = IndexOf(frame_.get());
    last_index_ = index;
    sink.OnPicture(frame_.get(), index);
    av_frame_unref(frame_.get());
  }
}

void StreamDecoder::DecodeAudio(const AVPacket* packet, Sink& sink) {
  if (avcodec_send_packet(audio_codec_.get(), packet) < 0 && packet) return;
  while (avcodec_receive_frame(audio_codec_.get(), frame_.get()) >= 0) {
    if (sound_clock_ < 0 && frame_->best_effort_timestamp != AV_NOPTS_VALUE)
      sound_clock_ = SecondsOf(frame_->best_effort_timestamp, input_->format()->streams[audio_]);
    pcm_.clear();
    bool ok = resampler_.Convert(frame_.get(), pcm_, nullptr);
    av_frame_unref(frame_.get());
    if (!ok || pcm_.empty()) continue;
    if (sound_clock_ < 0) sound_clock_ = 0;
    std::size_t frames = pcm_.size() / kMixChannels;
    sink.OnSound(pcm_.data(), frames, sound_clock_);
    // Advances by the samples handed out, not by each frame's timestamp, so consecutive blocks
    // join without gaps or overlaps; kMixRate frames move it by one second.
    sound_clock_ += static_cast<double>(frames) / kMixRate;
  }
  // At the end of the stream the resampler still holds a tail, which goes out at the clock's
  // current time.
  if (!packet) {
    pcm_.clear();
    resampler_.Flush(pcm_);
    if (!pcm_.empty() && sound_clock_ >= 0) sink.OnSound(pcm_.data(), pcm_.size() / kMixChannels, sound_clock_);
  }
}

bool StreamDecoder::Step(Sink& sink) {
  if (done_) return false;
  AVFormatContext* fmt = input_->format();
  int rc = av_read_frame(fmt, packet_.get());
  if (rc < 0) {
    // An error other than end of file still counts as a normal end when the byte stream itself has
    // run out.
    if (rc != AVERROR_EOF && !(fmt->pb && avio_feof(fmt->pb))) error_ = "read error: " + AvErrorText(rc);
    // Drained after a read error as well, so pictures and sound already taken in are not lost.
    DecodeVideo(nullptr, sink);
    if (audio_codec_) DecodeAudio(nullptr, sink);
    // Further Steps return false at once until a Seek succeeds.
    done_ = true;
    return false;
  }
  if (packet_->stream_index == video_)
    DecodeVideo(packet_.get(), sink);
  else if (packet_->stream_index == audio_ && audio_codec_)
    DecodeAudio(packet_.get(), sink);
  // Packets of other streams come through here too; each read hands over a reference that has to
  // be released before the next.
  av_packet_unref(packet_.get());
  return true;
}

// Without a timestamp the time comes from the number: index 50 at 25 frames a second is 2 s.
double StreamDecoder::TimeOf(const AVFrame* frame, int64_t index) const {
  int64_t pts = frame->best_effort_timestamp;
  return pts != AV_NOPTS_VALUE ? SecondsOf(pts, input_->format()->streams[video_])
                               : static_cast<double>(index) / info_.frame_rate;
}

std::shared_ptr<VideoFrame> StreamDecoder::Convert(const AVFrame* frame, int64_t index, int max_width,
                                                   int max_height, int exact_width, int exact_height) {
  return converter_.Convert(frame, index, TimeOf(frame, index), max_width, max_height, exact_width, exact_height);
}

}  // namespace brivo::ff
