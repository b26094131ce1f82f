#pragma once
// The desktop backend on SDL2. Typical use by the app:
//
//   sdl::BackendOptions opt;                 // a 1280 x 720 window, or opt.headless
//   std::string error;
//   sdl::SdlBackend& sdl = sdl::SdlBackend::Of(engine);
//   if (!sdl.Init(opt, &error)) { print error; exit }
//   sdl::InstallPictureDecoder();            // also fine without Init (headless tools)
//   SetMixer(sdl::SdlMixer::Open(engine.clock));  // window runs; headless keeps RecordingMixer
//   engine.frame_loop.before_frame = [&] { sdl.PumpEvents(); };
//   engine.frame_loop.draw = [&] { sdl.Present(); };
//   while (!engine.frame_loop.quit_requested()) engine.frame_loop.Step();
//   sdl.Shutdown();
//
// Headless, nothing is drawn per frame: Screenshot(path) draws the current scene into the
// software surface and writes a PNG. In a window, F12 writes one into the screenshot folder.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "backends/sdl/input_adapter.h"
#include "backends/sdl/renderer.h"

struct SDL_Window;

namespace brivo {
class EngineContext;
}

namespace brivo::sdl {

struct BackendOptions {
  bool headless = false;
  bool fullscreen = false;  // desktop-sized borderless window
  // Window size (0: 1280 x 720), or headless the surface size (0: 1920 x 1080).
  int width = 0;
  int height = 0;
  bool vsync = true;
  bool software = false;  // force the software renderer in the window
  std::string title = "Brivo";
  std::string font_dir;        // empty: Renderer's default
  std::string screenshot_dir = ".";
};

class SdlBackend {
 public:
  // The one backend of an engine context: it draws that context's scenes and feeds its
  // input, and goes with it.
  static SdlBackend& Of(EngineContext& engine);
  explicit SdlBackend(EngineContext& engine) : engine_(engine) {}
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // Starts SDL for a window or headless. False with a one-line reason in *error when it
  // cannot ("No display available: run with --headless"). Headless needs no display.
  // Sets Screen's size to the drawable (or surface) size.
  bool Init(const BackendOptions& options, std::string* error);
  void Shutdown();
  bool initialised() const { return renderer_ != nullptr; }
  bool headless() const { return options_.headless; }

  // Before a frame's input is handled: window events to Input (pointer, keys, text, quit,
  // gyroscope), Screen's size from the drawable, text input on while a TextInput has the
  // focus, the cursor shown as Input::cursorVisible says. Headless: nothing.
  void PumpEvents();
  // End of frame: draws the engine's scenes and shows it; writes a screenshot after F12.
  // Headless: nothing (see Screenshot).
  void Present();
  // The same with a draw list the caller built already.
  void Present(const std::vector<DrawCommand>& list);
  // Draws the current scene and writes it as PNG (window or headless).
  bool Screenshot(const std::string& path);
  // A new renderer for the window, every texture made again from its picture: what a GPU
  // context that was lost and given back needs. False, with no renderer, when it cannot.
  bool RebuildRenderer();

  Renderer& renderer() { return *renderer_; }
  SDL_Window* window() const { return window_; }
  InputAdapter& input() { return input_; }
  WindowGeometry Geometry() const;

 private:
  void OpenGyro();
  std::string NextScreenshotPath() const;

  EngineContext& engine_;
  BackendOptions options_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  InputAdapter input_;
  void* gyro_ = nullptr;  // SDL_Sensor
  bool text_input_on_ = false;
  int cursor_shown_ = -1;
  bool screenshot_requested_ = false;
  unsigned subsystems_ = 0;
};

// Decodes a picture file (PNG, JPEG, ...) to RGBA with SDL_image; null when it cannot.
std::shared_ptr<Pixels> DecodePicture(const std::string& bytes);
// Installs DecodePicture as the engine's picture decoder. Needs no display.
void InstallPictureDecoder();

// Opens a web address (http or https) in the browser. False, with a log line, when the
// address is refused or the system cannot open it.
bool OpenUrl(const std::string& url);

}  // namespace brivo::sdl
