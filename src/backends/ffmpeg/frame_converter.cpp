/*
 * Turns a decoded picture into a pooled BGRA frame with one libswscale pass that converts colour
 * and scales together. The output size is settled first, then the cached scaler context is matched
 * to it and given the picture's colour matrix and range, and last the rows are written into a
 * buffer from the pool. The context and the colour settings last applied carry over between calls,
 * so a run of like pictures skips that setup.
 */
#include "backends/ffmpeg/frame_converter.h"

#include <algorithm>
#include <cmath>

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

// The YUVJ formats mean full range by themselves, so a picture can be full range even when its
// color_range is untagged.
bool IsFullRangeFormat(int fmt) {
  return fmt == AV_PIX_FMT_YUVJ420P || fmt == AV_PIX_FMT_YUVJ422P || fmt == AV_PIX_FMT_YUVJ444P ||
         fmt == AV_PIX_FMT_YUVJ440P || fmt == AV_PIX_FMT_YUVJ411P;
}

}  // namespace

FrameConverter::~FrameConverter() { sws_freeContext(sws_); }

void FrameConverter::Trim() {
  pool_->Trim();
  sws_freeContext(sws_);
  // Null makes the next Convert see a new context and apply the colour details again, although
  // colorspace_ and full_range_ may still match.
  sws_ = nullptr;
}

void FrameConverter::FitSize(int w, int h, int max_width, int max_height, int* out_w, int* out_h) {
  *out_w = w;
  *out_h = h;
  if (max_width <= 0 || max_height <= 0 || (w <= max_width && h <= max_height)) return;
  // The tighter side decides: 1920x1080 under 1280x1280 gives min(0.667, 1.185), so 1280x720. The
  // floor of 1 keeps a very flat picture from rounding to zero rows, as 4000x2 under 100x100
  // would.
  const double scale = std::min(static_cast<double>(max_width) / w, static_cast<double>(max_height) / h);
  *out_w = std::max(1, static_cast<int>(std::lround(w * scale)));
  *out_h = std::max(1, static_cast<int>(std::lround(h * scale)));
}

std::shared_ptr<VideoFrame> FrameConverter::Convert(const AVFrame* frame, int64_t index, double time,
                                                    int max_width, int max_height, int exact_width,
                                                    int exact_height) {
  if (frame->width <= 0 || frame->height <= 0) return nullptr;
  auto src_format = static_cast<AVPixelFormat>(frame->format);
  int out_w = 0, out_h = 0;
  // An exact size needs both sides positive and then overrides the bound, aspect included.
  if (exact_width > 0 && exact_height > 0) {
    out_w = exact_width;
    out_h = exact_height;
  } else {
    FitSize(frame->width, frame->height, max_width, max_height, &out_w, &out_h);
  }
  SwsContext* before = sws_;
  // Scaling here, in the same pass as the conversion, spares the frame thread copying,
  // uploading and scaling a picture of another size than where it is drawn.
  sws_ = sws_getCachedContext(sws_, frame->width, frame->height, src_format, out_w, out_h, AV_PIX_FMT_BGRA,
                              SWS_BILINEAR, nullptr, nullptr, nullptr);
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

  auto out = pool_->Make(index, time, out_w, out_h);
  uint8_t* dst[4] = {out->data(), nullptr, nullptr, nullptr};
  int dst_stride[4] = {out->stride(), 0, 0, 0};
  int rows = sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, dst, dst_stride);
  // Fewer rows than asked for means an incomplete picture, which is dropped rather than shown.
  if (rows != out_h) return nullptr;
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(src_format);
  // A format without a descriptor counts as not opaque.
  out->set_opaque(desc && !(desc->flags & AV_PIX_FMT_FLAG_ALPHA));
  return out;
}

}  // namespace brivo::ff
