#include "backends/browser/html_video.h"

#include <emscripten.h>

#include "engine/audio.h"
#include "backends/browser/element_playback.h"

// The elements live in a table on the page (Module.brivoVideo), by id. Each new picture on
// show is taken out as a VideoFrame and copied into a buffer of the element's (WebCodecs, off
// the heap): as the decoder's planes where the renderer can convert them as it draws (I420 or
// NV12, in a colour matrix it knows), else converted to R, G, B, A by the browser. The
// renderer has it written from there into the WebGL texture that draws it. A frame that lives
// only on the GPU (no format to read) is written into the texture by the browser itself, as
// reading it back would cost more. Where the browser can do neither, the picture goes through
// a canvas when the player asks for it.
EM_JS(int, brivo_video_open, (const unsigned char* data, int size, int width, int height), {
  var table = Module.brivoVideo;
  if (!table) {
    // matrix: the colour matrix of every planar picture (one for all, as the renderer draws
    // them all with one), taken from the first; planar: no planar copy has failed.
    table = Module.brivoVideo = { next: 1, items: {}, frames: typeof VideoFrame !== "undefined",
                                  planar: true, matrix: -1 };
    // A hidden page gets no frames: its clips wait where they are instead of playing on
    // (and ending) unseen.
    document.addEventListener("visibilitychange", function() {
      for (var k in table.items) {
        var it = table.items[k];
        if (!it.playing) continue;
        if (document.hidden) it.v.pause();
        else it.v.play().catch(function() {});
      }
    });
  }
  var v = document.createElement("video");
  // kind: what the buffers hold for the picture on show ("rgba", "I420", "NV12"; "" when
  // it is the GPU frame in `frame`).
  var item = { v: v, url: "", presented: 0, error: 0, playing: false, w: width, h: height, buf: null,
               planes: null, kind: "", frame: null, framed: false, busy: false, again: false, viaCanvas: false,
               uploads: 0 };
  v.preload = "auto";
  v.playsInline = true;
  v.setAttribute("playsinline", "");
  v.disablePictureInPicture = true;
  var cw = (width + 1) >> 1, ch = (height + 1) >> 1;
  // The planar kind a frame is copied as, or "" for R, G, B, A. The matrices are those the
  // desktop converts by: BT.709 when tagged so, else BT.601 (full range only when tagged).
  var planarKind = function(f) {
    if (!table.planar || (f.format !== "I420" && f.format !== "NV12")) return "";
    var cs = f.colorSpace || {};
    var m = cs.matrix === "bt709" ? (cs.fullRange ? -1 : 1)
          : !cs.matrix || cs.matrix === "smpte170m" || cs.matrix === "bt470bg" ? (cs.fullRange ? 2 : 0) : -1;
    if (m < 0) return "";
    if (table.matrix < 0) table.matrix = m;
    return m === table.matrix ? f.format : "";
  };
  // Whether the planes came packed as the textures take them (odd sizes rounded up).
  var packed = function(kind, layout) {
    var ys = width * height;
    if (kind === "NV12")
      return layout.length === 2 && layout[0].offset === 0 && layout[0].stride === width &&
             layout[1].offset === ys && layout[1].stride === 2 * cw;
    return layout.length === 3 && layout[0].offset === 0 && layout[0].stride === width &&
           layout[1].offset === ys && layout[1].stride === cw &&
           layout[2].offset === ys + cw * ch && layout[2].stride === cw;
  };
  var done = function(f, kind) {
    f.close();
    item.busy = false;
    item.kind = kind;
    item.framed = true;
    item.presented++;
    if (item.again) { item.again = false; shown(); }
  };
  var copyRgba = function(f) {
    if (!item.buf) item.buf = new Uint8Array(item.w * item.h * 4);
    f.copyTo(item.buf, { format: "RGBA", colorSpace: "srgb" }).then(function() { done(f, "rgba"); }, function() {
      f.close();
      item.busy = false;
      table.frames = false;
      item.framed = false;
      item.presented++;
    });
  };
  var copyPlanes = function(f, kind) {
    var size = width * height + 2 * cw * ch;
    if (!item.planes) item.planes = new Uint8Array(size);
    var fail = function() {
      // Not as the textures take them: R, G, B, A from now on, this picture too.
      table.planar = false;
      copyRgba(f);
    };
    var p;
    try {
      p = f.allocationSize() === size ? f.copyTo(item.planes) : null;
    } catch (e) {
      p = null;
    }
    if (!p) { fail(); return; }
    p.then(function(layout) {
      if (packed(kind, layout)) done(f, kind);
      else fail();
    }, fail);
  };
  var shown = function() {
    if (!item.v || v.readyState < 2) return;
    if (!table.frames || item.viaCanvas) { item.presented++; return; }
    if (item.busy) { item.again = true; return; }
    var f;
    try {
      f = new VideoFrame(v);
    } catch (e) {
      item.viaCanvas = true;
      item.presented++;
      return;
    }
    if (f.visibleRect.width !== item.w || f.visibleRect.height !== item.h ||
        f.displayWidth !== item.w || f.displayHeight !== item.h) {
      // Another size than the clip says (scaled display): the canvas scales it.
      f.close();
      item.viaCanvas = true;
      item.presented++;
      return;
    }
    if (item.frame) item.frame.close();
    item.frame = null;
    if (f.format === null) {
      item.frame = f;
      item.kind = "";
      item.framed = true;
      item.presented++;
      return;
    }
    item.busy = true;
    var kind = planarKind(f);
    if (kind) copyPlanes(f, kind);
    else copyRgba(f);
  };
  v.addEventListener("loadeddata", shown);
  v.addEventListener("seeked", shown);
  v.addEventListener("error", function() { item.error = (v.error && v.error.code) || 4; });
  if (v.requestVideoFrameCallback) {
    var onFrame = function() {
      shown();
      if (item.v) v.requestVideoFrameCallback(onFrame);
    };
    v.requestVideoFrameCallback(onFrame);
  } else {
    item.lastTime = -1;
  }
  // The Blob takes its own copy of the bytes: a view of the heap is enough.
  item.url = URL.createObjectURL(new Blob([HEAPU8.subarray(data, data + size)], { type: "video/mp4" }));
  v.src = item.url;
  var id = table.next++;
  table.items[id] = item;
  return id;
});

EM_JS(void, brivo_video_close, (int id), {
  var item = Module.brivoVideo.items[id];
  if (!item) return;
  delete Module.brivoVideo.items[id];
  var v = item.v;
  item.v = null;
  if (item.frame) item.frame.close();
  item.frame = null;
  v.pause();
  v.removeAttribute("src");
  v.load();
  URL.revokeObjectURL(item.url);
});

EM_JS(void, brivo_video_play, (int id), {
  var item = Module.brivoVideo.items[id];
  if (!item) return;
  item.playing = true;
  // Sound refused before (no touch yet) is tried again at every start.
  item.v.muted = !!item.wantMuted;
  var refused = function(e) {
    // A pause before the start is no failure.
    if (e && e.name === "AbortError") return;
    item.error = 100;
  };
  var p = item.v.play();
  if (p && p.catch) {
    p.catch(function(e) {
      // Sound may not start before the first touch: the picture plays on without it.
      if (e && e.name === "NotAllowedError" && !item.v.muted && item.playing) {
        item.v.muted = true;
        var again = item.v.play();
        if (again && again.catch) again.catch(refused);
      } else {
        refused(e);
      }
    });
  }
});

EM_JS(void, brivo_video_pause, (int id), {
  var item = Module.brivoVideo.items[id];
  if (!item) return;
  item.playing = false;
  item.v.pause();
});

EM_JS(void, brivo_video_seek, (int id, double seconds), {
  var item = Module.brivoVideo.items[id];
  if (item) item.v.currentTime = seconds;
});

EM_JS(void, brivo_video_mute, (int id, int muted), {
  var item = Module.brivoVideo.items[id];
  if (!item) return;
  item.wantMuted = !!muted;
  item.v.muted = !!muted;
});

EM_JS(void, brivo_video_volume, (int id, double volume), {
  var item = Module.brivoVideo.items[id];
  if (item) item.v.volume = volume;
});

// out: time, ended, error, pictures presented.
EM_JS(void, brivo_video_poll, (int id, double* out), {
  var item = Module.brivoVideo.items[id];
  var at = out >> 3;
  if (!item) {
    HEAPF64[at] = 0; HEAPF64[at + 1] = 0; HEAPF64[at + 2] = 4; HEAPF64[at + 3] = 0;
    return;
  }
  var v = item.v;
  var t = v.currentTime;
  // Without frame callbacks, a moved position stands for a new picture.
  if (item.lastTime !== undefined && t !== item.lastTime && v.readyState >= 2) {
    item.lastTime = t;
    item.presented++;
  }
  HEAPF64[at] = t;
  HEAPF64[at + 1] = v.ended ? 1 : 0;
  HEAPF64[at + 2] = item.error;
  HEAPF64[at + 3] = item.presented;
});

// Whether the picture on show can be written into a texture by brivo_video_upload.
EM_JS(int, brivo_video_direct, (int id), {
  var item = Module.brivoVideo.items[id];
  return item && item.framed && !item.viaCanvas && Module.brivoVideo.frames ? 1 : 0;
});

// How the picture on show comes: 0 R, G, B, A; 1 I420 planes; 2 NV12 planes (PictureSource's
// Layout), plus four times the planes' matrix (its Matrix).
EM_JS(int, brivo_video_layout, (int id), {
  var item = Module.brivoVideo.items[id];
  if (!item || (item.kind !== "I420" && item.kind !== "NV12")) return 0;
  return (item.kind === "I420" ? 1 : 2) + 4 * Module.brivoVideo.matrix;
});

// Writes the picture on show into the texture bound on SDL's WebGL context (planes: into the
// planes' textures SDL binds, luma on unit 0, colour on 1 and 2); 0 when it could not (it is
// then copied, and so are the element's later pictures).
EM_JS(int, brivo_video_upload, (int id), {
  var item = Module.brivoVideo.items[id];
  if (!item || !item.framed || item.viaCanvas || typeof GLctx === "undefined" || !GLctx) return 0;
  // A copy still on its way after a GPU frame: nothing here to write yet.
  if (!item.frame && !item.kind) return 0;
  var gl = GLctx, w = item.w, h = item.h;
  try {
    if (item.frame) {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, item.frame);
    } else if (item.kind === "rgba") {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, item.buf);
    } else {
      var p = item.planes, ys = w * h, cw = (w + 1) >> 1, ch = (h + 1) >> 1, cs = cw * ch;
      try {
        gl.activeTexture(gl.TEXTURE1);
        if (item.kind === "NV12") {
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, cw, ch, gl.LUMINANCE_ALPHA, gl.UNSIGNED_BYTE, p.subarray(ys, ys + 2 * cs));
        } else {
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, cw, ch, gl.LUMINANCE, gl.UNSIGNED_BYTE, p.subarray(ys, ys + cs));
          gl.activeTexture(gl.TEXTURE2);
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, cw, ch, gl.LUMINANCE, gl.UNSIGNED_BYTE, p.subarray(ys + cs, ys + 2 * cs));
        }
      } finally {
        gl.activeTexture(gl.TEXTURE0);
      }
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.LUMINANCE, gl.UNSIGNED_BYTE, p.subarray(0, ys));
    }
    item.uploads++;
  } catch (e) {
    item.viaCanvas = true;
    item.framed = false;
    return 0;
  }
  return 1;
});

// The picture on show as planes (brivo_video_layout's), PlanesSize bytes; 0 when it is not.
EM_JS(int, brivo_video_copy_planes, (int id, unsigned char* planes), {
  var item = Module.brivoVideo.items[id];
  if (!item || !item.framed || item.viaCanvas || (item.kind !== "I420" && item.kind !== "NV12")) return 0;
  HEAPU8.set(item.planes, planes);
  return 1;
});

// The picture on show as R, G, B, A bytes (the copied one, else through a 2D canvas); 0 when
// there is none yet.
EM_JS(int, brivo_video_copy, (int id, int width, int height, unsigned char* pixels), {
  var item = Module.brivoVideo.items[id];
  if (!item || !item.v) return 0;
  if (item.framed && item.kind === "rgba" && !item.viaCanvas) {
    HEAPU8.set(item.buf, pixels);
    return 1;
  }
  if (!item.frame && item.v.readyState < 2) return 0;
  var c = Module.brivoVideoCanvas;
  if (!c) {
    c = Module.brivoVideoCanvas = document.createElement("canvas");
    Module.brivoVideoContext = c.getContext("2d", { willReadFrequently: true, alpha: false });
  }
  if (c.width < width) c.width = width;
  if (c.height < height) c.height = height;
  var g = Module.brivoVideoContext;
  g.drawImage(item.frame || item.v, 0, 0, width, height);
  HEAPU8.set(g.getImageData(0, 0, width, height).data, pixels);
  return 1;
});

namespace brivo::web {
namespace {

// An element's picture on show, for the renderer to have it written into its texture.
class ElementPicture : public PictureSource {
 public:
  explicit ElementPicture(int id) : id_(id) {}
  bool WriteBoundTexture() const override { return brivo_video_upload(id_) != 0; }
  bool CopyRgba(int width, int height, unsigned char* rgba) const override {
    return brivo_video_copy(id_, width, height, rgba) != 0;
  }
  Layout layout() const override { return static_cast<Layout>(brivo_video_layout(id_) & 3); }
  Matrix matrix() const override { return static_cast<Matrix>(brivo_video_layout(id_) >> 2); }
  bool CopyPlanes(int, int, unsigned char* planes) const override {
    return brivo_video_copy_planes(id_, planes) != 0;
  }

 private:
  int id_;
};

class HtmlVideo : public MediaElement {
 public:
  HtmlVideo(const Bytes& clip, const Mp4Info& info)
      : id_(brivo_video_open(reinterpret_cast<const unsigned char*>(clip->data()), static_cast<int>(clip->size()),
                             info.width, info.height)),
        picture_(std::make_shared<ElementPicture>(id_)) {}
  ~HtmlVideo() override { brivo_video_close(id_); }
  void Play() override { brivo_video_play(id_); }
  void Pause() override { brivo_video_pause(id_); }
  void Seek(double seconds) override { brivo_video_seek(id_, seconds); }
  void SetMuted(bool muted) override { brivo_video_mute(id_, muted ? 1 : 0); }
  void SetVolume(float volume) override { brivo_video_volume(id_, volume); }
  State Poll() override {
    double v[4];
    brivo_video_poll(id_, v);
    return {v[0], v[1] != 0, static_cast<int>(v[2]), static_cast<int64_t>(v[3])};
  }
  bool CopyPicture(int width, int height, Pixels::Order* order, unsigned char* pixels) override {
    *order = Pixels::Order::RGBA;
    return brivo_video_copy(id_, width, height, pixels) != 0;
  }
  std::shared_ptr<const PictureSource> DirectPicture() override {
    return brivo_video_direct(id_) ? picture_ : nullptr;
  }

 private:
  int id_;
  std::shared_ptr<const PictureSource> picture_;
};

}  // namespace

void InstallBrowserVideo() {
  VideoPlayer::SetBackendFactory([] {
    return MakeElementVideoBackend([](const Bytes& clip, const Mp4Info& info) { return std::make_unique<HtmlVideo>(clip, info); },
                                   [] { return AudioListener::Paused(); }, [] { return AudioGains::Get().voice; });
  });
}

}  // namespace brivo::web
