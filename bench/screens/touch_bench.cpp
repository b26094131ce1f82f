// Every touch answers: per screen, how many frames from a touch on its button, tile,
// option or card to the first frame drawn pressed (1: the frame the touch came in) and the
// wall time from the touch to the tap sound being started; and for the quiz, a table of
// touch kinds against moments around a loop change of its clip, taken or refused. Real
// scene files, week 7's pack, virtual clock, drawing into the software surface.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/backends.h"
#include "app/register_game.h"
#include "core/home_game_manager.h"
#include "core/register.h"
#include "games/quiz/memory_game.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/draw.h"
#include "engine/engine_context.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "packs/week_pack.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "backends/sdl/renderer.h"
#include "backends/sdl/sdl_backend.h"
#include "engine/touch_answer.h"
#include "screen_rig.h"

namespace {

namespace fs = std::filesystem;
using namespace brivo;
using WallClock = std::chrono::steady_clock;

using bench::Rig;

// The touches are drawn as a screenshot would show them.
bool SoftwareDrawing(Rig& rig, std::string* why) { return rig.SetDrawing(bench::Drawing::kSoftware, why); }

Vec2 CentreOf(const SceneObject& o) {
  Vec2 c[4];
  ObjectCorners(o, c);
  return (c[0] + c[2]) * 0.5f;
}

void Push(InputEvent::Type t, Vec2 design) {
  Input::Get().Push({t, Screen::Fit().DesignToScreen(design), {}, {}});
}

bool TapPlayedSince(size_t from) {
  auto& recs = static_cast<RecordingMixer&>(Mixer()).records();
  for (size_t i = from; i < recs.size(); i++)
    if (recs[i].action == "play" && recs[i].clip == TouchAnswer::kTapSound) return true;
  return false;
}

struct TouchCase {
  const char* screen;
  const char* state;
  int game;
  const char* target;  // what the finger presses (it lifts off it, so nothing is chosen)
};
const TouchCase kTouches[] = {
    {"HomeScreen", "no_popup", 0, "Canvas/ButtonPlay"},
    {"ProgramScreen", "no_popup", 0, "Canvas/ButtonNextImage"},
    {"WeekSelection", "no_sound", 0, "Canvas/Week1"},
    {"GameSelection", "no_sound", 0, "Canvas/ButtonBack"},  // a game tile starts its game at once
    {"Memory", "intro", 1, "Canvas/IntroGroup/ButtonStart"},
    {"Path", "intro", 2, "Canvas/ButtonBack"},
    {"Shuffle", "intro", 3, "Canvas/Slot1"},
};

void BM_TouchToPressed(benchmark::State& state, TouchCase c) {
  Rig& rig = Rig::Get();
  if (!rig.error().empty()) return state.SkipWithError(rig.error().c_str());
  if (std::string why; !SoftwareDrawing(rig, &why)) return state.SkipWithError(why.c_str());
  rig.Open(c.screen, c.state, c.game);
  rig.RunFor(c.game == 3 ? 12.0 : 1.5);  // the picture game takes touches after its task
  SceneObject* target = rig.engine().scenes.Find(c.target);
  if (!target) return state.SkipWithError((std::string("no ") + c.target).c_str());
  double frames = 0, to_sound_ms = 0;
  for (auto _ : state) {
    const size_t recs = static_cast<RecordingMixer&>(Mixer()).records().size();
    const auto t0 = WallClock::now();
    Push(InputEvent::Type::PointerDown, CentreOf(*target));
    int n = 0;
    bool sounded = false;
    for (; n < 10 && TouchAnswer::Get().LookOf(*target).Plain(); n++) {
      FrameLoop::Get().Step();
      if (!sounded && TapPlayedSince(recs)) {
        sounded = true;
        to_sound_ms = std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
      }
    }
    frames = n;
    state.PauseTiming();
    Push(InputEvent::Type::PointerUp, {1900, 20});  // slid off: nothing is chosen
    FrameLoop::Get().Step();
    rig.RunFor(0.5);
    state.ResumeTiming();
  }
  state.counters["pressed_frame"] = frames;
  state.counters["touch_to_sound_ms"] = to_sound_ms;
}

// The quiz: week 7 as the child meets it, the question asked in full and the loop running;
// the second loop change is the moment the rows are placed around.
enum Kind { kTap, kOneFrame, kHeld, kSecondFinger };
const char* kKindNames[] = {"tap", "one_frame", "held", "second_finger"};

MemoryGame* OpenQuiz(Rig& rig) {
  rig.Open("Memory", "intro", 1);
  rig.RunFor(0.5);
  SceneObject* start = rig.engine().scenes.Find("Canvas/IntroGroup/ButtonStart");
  if (!start) return nullptr;
  Push(InputEvent::Type::PointerDown, CentreOf(*start));
  FrameLoop::Get().Step();
  Push(InputEvent::Type::PointerUp, CentreOf(*start));
  FrameLoop::Get().Step();
  SceneObject* o = rig.engine().scenes.Find("MemoryGameScript");
  return o ? o->GetComponent<MemoryGame>() : nullptr;
}

double LoopChange(Rig& rig) {
  static double at = -1;
  if (at >= 0) return at;
  const double t0 = rig.engine().clock.NowSeconds();
  MemoryGame* g = OpenQuiz(rig);
  if (!g) return at = 0;
  int closes = 0;
  bool was = g->animation_ready;
  while (closes < 3 && rig.engine().clock.NowSeconds() < t0 + 90) {
    FrameLoop::Get().Step();
    if (was && !g->animation_ready && g->_current_state == MemoryGameStates::AWAITING_ANSWER) closes++;
    was = g->animation_ready;
  }
  return at = rig.engine().clock.NowSeconds() - t0;
}

void BM_QuizTouch(benchmark::State& state, Kind kind, double offset) {
  Rig& rig = Rig::Get();
  if (!rig.error().empty()) return state.SkipWithError(rig.error().c_str());
  if (std::string why; !SoftwareDrawing(rig, &why)) return state.SkipWithError(why.c_str());
  const double change = LoopChange(rig);
  double taken = 0;
  for (auto _ : state) {
    const double t0 = rig.engine().clock.NowSeconds();
    MemoryGame* g = OpenQuiz(rig);
    if (!g || !g->setup) return state.SkipWithError("no quiz");
    size_t opt = g->setup->CorrectOptionNumber == 1 ? 1 : 0;  // a wrong answer
    Vec2 at = CentreOf(g->OptionCanvas[opt]->object());
    rig.RunUntil(t0 + change + offset - 1.0 / 60);
    if (kind == kSecondFinger) {
      Push(InputEvent::Type::PointerDown, {960, 1075});
      FrameLoop::Get().Step();
    }
    switch (kind) {
      case kTap:
      case kHeld: Push(InputEvent::Type::PointerDown, at); break;
      case kOneFrame:
        Push(InputEvent::Type::PointerDown, at);
        Push(InputEvent::Type::PointerUp, at);
        break;
      case kSecondFinger: Push(InputEvent::Type::ExtraPress, at); break;
    }
    FrameLoop::Get().Step();
    if (kind == kTap) Push(InputEvent::Type::PointerUp, at);
    rig.RunFor(0.5);
    Push(InputEvent::Type::PointerUp, kind == kSecondFinger ? Vec2{960, 1075} : at);
    FrameLoop::Get().Step();
    taken = g->_selected_option[opt] ? 1 : 0;
  }
  state.counters["taken"] = taken;
  state.counters["offset_ms"] = offset * 1000;
}

void Register() {
  for (const TouchCase& c : kTouches)
    benchmark::RegisterBenchmark((std::string("BM_TouchToPressed/") + c.screen).c_str(), BM_TouchToPressed, c)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  for (int k = kTap; k <= kSecondFinger; k++)
    for (double off : {-0.1, 0.0, 0.05, 0.2, 0.35, 1.0})
      benchmark::RegisterBenchmark(
          (std::string("BM_QuizTouch/") + kKindNames[k] + "/" + std::to_string(static_cast<int>(off * 1000)) + "ms")
              .c_str(),
          BM_QuizTouch, static_cast<Kind>(k), off)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Rig::Shutdown();
  return 0;
}
