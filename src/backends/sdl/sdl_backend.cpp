#include "backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/picture_size.h"
#include "engine/screen.h"
#include "engine/widgets.h"

namespace brivo::sdl {

namespace {

void SetHints() {
  // One pointer: fingers never also arrive as mouse events, nor the mouse as touches.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
#ifdef __EMSCRIPTEN__
  // The app hands control back to the page after every frame; a second yield of SDL's own
  // after each present would unwind and rewind the whole stack once more per frame drawn.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
}

}  // namespace

SdlBackend& SdlBackend::Of(EngineContext& engine) { return engine.Service<SdlBackend>(); }

bool SdlBackend::Init(const BackendOptions& o, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (initialised()) Shutdown();
  options_ = o;
  if (!o.font_dir.empty()) Renderer::SetFontDirectory(o.font_dir);
  SetHints();

  if (o.headless) {
    // A software surface: no video subsystem, so no display is ever asked for.
    int w = o.width > 0 ? o.width : kDesignWidth;
    int h = o.height > 0 ? o.height : kDesignHeight;
    renderer_ = Renderer::Offscreen(w, h);
    if (!renderer_) return fail("Headless renderer could not be made: " + std::string(SDL_GetError()));
    Screen::SetSize(w, h);
    return true;
  }

  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Info("SDL video could not start: ", SDL_GetError());
    return fail("No display available: run with --headless");
  }
  subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  // Without a display SDL falls back to its invisible drivers; a window nobody sees is
  // no window. They stay usable when asked for by name (SDL_VIDEODRIVER).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && !(asked && *asked)) {
    Log::Info("SDL found no display (video driver ", driver, ")");
    Shutdown();
    return fail("No display available: run with --headless");
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             o.width > 0 ? o.width : 1280, o.height > 0 ? o.height : 720, flags);
  if (!window_) {
    Log::Info("Window could not be made: ", SDL_GetError());
    Shutdown();
    return fail("No display available: run with --headless");
  }
  SDL_SetWindowMinimumSize(window_, 160, 90);
  renderer_ = Renderer::ForWindow(window_, o.vsync, o.software);
  if (!renderer_) {
    Shutdown();
    return fail("No renderer for the window: " + std::string(SDL_GetError()));
  }
  Log::Info("Renderer: ", renderer_->name(), " ", renderer_->width(), "x", renderer_->height());
  SDL_StopTextInput();  // on only while a text field has the focus
  OpenGyro();
  Screen::SetSize(renderer_->width(), renderer_->height());
  return true;
}

void SdlBackend::OpenGyro() {
  if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
  subsystems_ |= SDL_INIT_SENSOR;
  for (int i = 0; i < SDL_NumSensors(); i++) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_GYRO) continue;
    if (SDL_Sensor* s = SDL_SensorOpen(i)) {
      gyro_ = s;
      input_.SetGyroSensor(SDL_SensorGetInstanceID(s));
      Log::Info("Gyroscope: ", SDL_SensorGetName(s) ? SDL_SensorGetName(s) : "?");
      return;
    }
  }
}

void SdlBackend::Shutdown() {
  if (gyro_) SDL_SensorClose(static_cast<SDL_Sensor*>(gyro_));
  gyro_ = nullptr;
  renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (subsystems_) SDL_QuitSubSystem(subsystems_);
  subsystems_ = 0;
  input_.Reset();
  text_input_on_ = false;
  cursor_shown_ = -1;
  screenshot_requested_ = false;
}

WindowGeometry SdlBackend::Geometry() const {
  WindowGeometry g;
  if (!window_ || !renderer_) {
    g.window_w = g.drawable_w = Screen::width();
    g.window_h = g.drawable_h = Screen::height();
    return g;
  }
  SDL_GetWindowSize(window_, &g.window_w, &g.window_h);
  g.drawable_w = renderer_->width();
  g.drawable_h = renderer_->height();
  return g;
}

void SdlBackend::PumpEvents() {
  if (!window_) return;
  WindowGeometry g = Geometry();
  Screen::SetSize(g.drawable_w, g.drawable_h);

  bool want_text = TextInput::Focused() != nullptr;
  if (want_text != text_input_on_) {
    if (want_text) SDL_StartTextInput();
    else SDL_StopTextInput();
    text_input_on_ = want_text;
  }
  int show = engine_.input.cursorVisible ? 1 : 0;
  if (show != cursor_shown_) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    cursor_shown_ = show;
  }

  std::vector<InputEvent> batch;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12 && !e.key.repeat) screenshot_requested_ = true;
    input_.Collect(e, g, text_input_on_, batch);
  }
  if (auto gyro = input_.TakeGyro()) batch.push_back(*gyro);
  for (auto& ev : batch) engine_.input.Push(std::move(ev));
}

std::string SdlBackend::NextScreenshotPath() const {
  namespace fs = std::filesystem;
  for (int i = 1; i < 100000; i++) {
    char name[64];
    std::snprintf(name, sizeof name, "screenshot-%04d.png", i);
    fs::path p = fs::path(options_.screenshot_dir) / name;
    std::error_code ec;
    if (!fs::exists(p, ec)) return p.string();
  }
  return (fs::path(options_.screenshot_dir) / "screenshot.png").string();
}

void SdlBackend::Present() {
  if (!window_ || !renderer_) return;
  Present(BuildDrawList(engine_.scenes));
}

void SdlBackend::Present(const std::vector<DrawCommand>& list) {
  if (!window_ || !renderer_) return;
  renderer_->Draw(list);
  if (screenshot_requested_) {
    screenshot_requested_ = false;
    std::error_code ec;
    std::filesystem::create_directories(options_.screenshot_dir, ec);  // a failure shows when saving
    std::string path = NextScreenshotPath();
    if (renderer_->SavePng(path)) Log::Info("Screenshot saved: ", path);
  }
  renderer_->Present();
}

bool SdlBackend::Screenshot(const std::string& path) {
  if (!renderer_) return false;
  renderer_->Draw(BuildDrawList(engine_.scenes));
  return renderer_->SavePng(path);
}

bool SdlBackend::RebuildRenderer() {
  if (!window_) return false;
  renderer_.reset();
  renderer_ = Renderer::ForWindow(window_, options_.vsync, options_.software);
  if (!renderer_) Log::Error("No renderer for the window after its context was restored: ", SDL_GetError());
  return renderer_ != nullptr;
}

namespace {

// The decoder's rows into RGBA bytes. Pictures come as RGBA or RGB (PNG, JPEG) nearly
// always: those are copied straight across, without SDL's conversion and its extra copy of
// the whole picture; any other layout goes through the conversion.
bool CopyRgba(SDL_Surface* s, Pixels& p) {
  const size_t w = static_cast<size_t>(s->w), row = w * 4;
  const Uint32 format = s->format->format;
  if (format != SDL_PIXELFORMAT_RGBA32 && format != SDL_PIXELFORMAT_RGB24) return false;
  p.width = s->w;
  p.height = s->h;
  p.rgba.resize(row * static_cast<size_t>(s->h));
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; y++) {
    const auto* in = static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    unsigned char* out = p.rgba.data() + static_cast<size_t>(y) * row;
    if (format == SDL_PIXELFORMAT_RGBA32) {
      std::copy_n(in, row, out);
      continue;
    }
    for (size_t x = 0; x < w; x++, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 255;
    }
  }
  SDL_UnlockSurface(s);
  return true;
}

}  // namespace

std::shared_ptr<Pixels> DecodePicture(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  // Only what the header says is a picture of a size a screen can show reaches the loader.
  std::optional<PictureHeader> header = ReadPictureHeader(bytes);
  if (!header || PictureRefusal(bytes)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
  // The two loaders by name: SDL_image's loader by type would link every format it knows
  // (SVG, XCF, ...) into the browser's code.
  SurfacePtr loaded(header->format == PictureFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw), &SDL_FreeSurface);
  SDL_RWclose(rw);
  if (!loaded || loaded->w != header->width || loaded->h != header->height) return nullptr;
  // Plain colours go straight into the picture's pixels (RGBA and RGB, nearly every picture,
  // by a plain copy); a palette or a transparent colour needs SDL's surface conversion,
  // which turns them into alpha.
  const bool plain = !SDL_ISPIXELFORMAT_INDEXED(loaded->format->format) && !SDL_HasColorKey(loaded.get());
  try {
    auto p = std::make_shared<Pixels>();
    if (plain && CopyRgba(loaded.get(), *p)) return p;
    SurfacePtr s(plain ? nullptr : SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    if (!plain) loaded.reset();
    SDL_Surface* from = plain ? loaded.get() : s.get();
    if (!from) return nullptr;
    if (CopyRgba(from, *p)) return p;
    p->width = from->w;
    p->height = from->h;
    p->rgba.resize(static_cast<size_t>(from->w) * 4 * static_cast<size_t>(from->h));
    SDL_LockSurface(from);
    const int done = SDL_ConvertPixels(from->w, from->h, from->format->format, from->pixels, from->pitch,
                                       SDL_PIXELFORMAT_RGBA32, p->rgba.data(), from->w * 4);
    SDL_UnlockSurface(from);
    return done == 0 ? p : nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void InstallPictureDecoder() {
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  Decoders().picture = &DecodePicture;
}

bool OpenUrl(const std::string& url) {
  // Only web pages: an address from a setting must not launch other handlers.
  bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!web) {
    Log::Info("Web address refused (not http or https): ", url);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Info("Web address could not be opened: ", url, " (", SDL_GetError(), ")");
    return false;
  }
  return true;
}

}  // namespace brivo::sdl
