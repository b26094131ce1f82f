// The cost of drawing one frame with the SDL renderer: a busy screen (500 pictures, 50
// texts) and an empty one, headless on the software renderer, and in an invisible window
// with an accelerated renderer where the machine has one. Reports the median and the 99th
// percentile of the frame time besides Google Benchmark's mean.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "backends/sdl/renderer.h"
#include "backends/sdl/sdl_backend.h"
#include "engine/widgets.h"

namespace {

using namespace brivo;

Pixels Picture(int size, unsigned seed) {
  Pixels p;
  p.width = p.height = size;
  p.rgba.resize(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      unsigned char* q = &p.rgba[(static_cast<size_t>(y) * size + x) * 4];
      q[0] = static_cast<unsigned char>(x * 2 + seed * 40);
      q[1] = static_cast<unsigned char>(y * 2);
      q[2] = static_cast<unsigned char>(seed * 90);
      // A soft round picture: transparent corners, as cut-out art has.
      int dx = x - size / 2, dy = y - size / 2;
      q[3] = dx * dx + dy * dy < size * size / 4 ? 255 : 0;
    }
  return p;
}

// A full-screen background, 500 pictures from 100 sprites (each sprite at its own size, one
// picture in ten turned) and 50 texts, in sibling order.
void BuildBusyScene(EngineContext& engine) {
  Scene& s = engine.scenes.SetActiveScene(std::make_unique<Scene>("Bench"));
  std::vector<std::shared_ptr<Sprite>> sprites;
  std::vector<float> sizes;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(0, 1920), y(0, 1080), size(60, 220);
  for (unsigned i = 0; i < 100; i++) {
    sprites.push_back(std::make_shared<Sprite>(Cat("s", i), Picture(128, i)));
    sizes.push_back(size(rng));
  }
  SceneObject* back = s.AddRoot(std::make_unique<SceneObject>("Background"));
  back->localPosition = {960, 540, 0};
  back->size = {1920, 1080};
  back->AddComponent<Image>()->color = {0.4f, 0.7f, 0.9f, 1};
  for (int i = 0; i < 500; i++) {
    SceneObject* o = s.AddRoot(std::make_unique<SceneObject>(Cat("P", i)));
    o->localPosition = {x(rng), y(rng), 0};
    float sz = sizes[static_cast<size_t>(i) % sizes.size()];
    o->size = {sz, sz};
    if (i % 10 == 0) o->SetLocalEulerAngles({0, 0, static_cast<float>(i % 360)});
    o->AddComponent<Image>()->sprite = sprites[static_cast<size_t>(i) % sprites.size()];
  }
  for (int i = 0; i < 50; i++) {
    SceneObject* o = s.AddRoot(std::make_unique<SceneObject>(Cat("T", i)));
    o->localPosition = {x(rng), y(rng), 0};
    o->size = {400, 120};
    auto* t = o->AddComponent<Text>();
    t->text = Cat("Semana ", i + 1, ": ação e coração");
    t->fontSize = 36;
    t->bold = i % 2 == 0;
  }
}

void BuildEmptyScene(EngineContext& engine) {
  engine.scenes.SetActiveScene(std::make_unique<Scene>("Empty"));
}

void Report(benchmark::State& state, std::vector<double>& ms, const sdl::Renderer& r) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.SetLabel(Cat(r.name(), " ", r.width(), "x", r.height()));
}

void RunFrames(benchmark::State& state, EngineContext& engine, sdl::Renderer& r) {
  std::vector<double> ms;
  // Uploads, text rasterising and the software renderer's scaled copies happen in the first
  // frames, outside the timing.
  for (int i = 0; i < 3; i++) r.Draw(BuildDrawList(engine.scenes));
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    r.Draw(BuildDrawList(engine.scenes));
    r.Finish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  Report(state, ms, r);
}

void BM_SoftwareFrame(benchmark::State& state, void (*build)(EngineContext&)) {
  EngineContext engine;
  Log::SetStderr(false);
  build(engine);
  auto r = sdl::Renderer::Offscreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!r) return state.SkipWithError("no software renderer");
  RunFrames(state, engine, *r);
}

void BM_WindowFrame(benchmark::State& state, void (*build)(EngineContext&)) {
  EngineContext engine;
  Log::SetStderr(false);
  build(engine);
  // An invisible window: on a machine without a display the offscreen driver still gives
  // an accelerated context when the GL stack has one.
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  sdl::BackendOptions o;
  o.width = 1920;
  o.height = 1080;
  o.vsync = false;
  std::string error;
  if (!sdl::SdlBackend::Of(engine).Init(o, &error)) return state.SkipWithError(error.c_str());
  sdl::Renderer& r = sdl::SdlBackend::Of(engine).renderer();
  if (r.software()) {
    sdl::SdlBackend::Of(engine).Shutdown();
    return state.SkipWithError("no accelerated renderer on this machine");
  }
  RunFrames(state, engine, r);
  sdl::SdlBackend::Of(engine).Shutdown();
}

BENCHMARK_CAPTURE(BM_SoftwareFrame, busy, &BuildBusyScene)->Args({1920, 1080})->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SoftwareFrame, empty, &BuildEmptyScene)->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrame, busy, &BuildBusyScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFrame, empty, &BuildEmptyScene)->Unit(benchmark::kMillisecond);

}  // namespace
