/*
 * Turns a decoded FFmpeg picture into a BGRA VideoFrame of the same size, taking the output frame
 * from a pool. The swscale context is kept between calls and reused while size and format stay the
 * same. The picture's colour matrix and range are passed on to swscale, with brightness, contrast
 * and saturation left neutral.
 */
#include "platform/ffmpeg/frame_converter.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace brivo::ff {

namespace {

int SwsColorspace(AVColorSpace cs) {
  switch (cs) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_DEFAULT;  // BT.601, as encoders assume when nothing is tagged
  }
}

// The YUVJ formats carry full range in the format itself, so a picture can be full range even when
// its color_range tag does not say so.
bool IsFullRangeFormat(int fmt) {
  return fmt == AV_PIX_FMT_YUVJ420P || fmt == AV_PIX_FMT_YUVJ422P || fmt == AV_PIX_FMT_YUVJ444P ||
         fmt == AV_PIX_FMT_YUVJ440P || fmt == AV_PIX_FMT_YUVJ411P;
}

}  // namespace

// sws_freeContext accepts null, so a converter that never converted anything needs no check.
FrameConverter::~FrameConverter() { sws_freeContext(sws_); }

std::shared_ptr<VideoFrame> FrameConverter::Convert(const AVFrame* frame, int64_t index,
                                                    double time) {
  if (frame->width <= 0 || frame->height <= 0) return nullptr;
  auto src_format = static_cast<AVPixelFormat>(frame->format);
  SwsContext* before = sws_;
  // Returns the same context when the parameters match; otherwise it frees the old one and makes
  // another, so the old pointer may be compared afterwards but not used.
  sws_ = sws_getCachedContext(sws_, frame->width, frame->height, src_format, frame->width,
                              frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                              nullptr);
  if (!sws_) return nullptr;
  const int colorspace = SwsColorspace(frame->colorspace);
  const int full_range =
      frame->color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(frame->format) ? 1 : 0;
  if (sws_ != before || colorspace != colorspace_ || full_range != full_range_) {
    // Ignored by the converter for RGB sources.
    sws_setColorspaceDetails(sws_, sws_getCoefficients(colorspace), full_range,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    colorspace_ = colorspace;
    full_range_ = full_range;
  }

  auto out = pool_->Make(index, time, frame->width, frame->height);
  uint8_t* dst[4] = {out->data(), nullptr, nullptr, nullptr};
  int dst_stride[4] = {out->stride(), 0, 0, 0};
  int rows = sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, dst_stride);
  // Fewer rows than asked for means an incomplete picture, which is dropped rather than shown.
  if (rows != frame->height) return nullptr;
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(src_format);
  // Opaque only when the format is known and has no alpha channel; an unknown format counts as
  // possibly transparent.
  out->set_opaque(desc && !(desc->flags & AV_PIX_FMT_FLAG_ALPHA));
  return out;
}

}  // namespace brivo::ff
