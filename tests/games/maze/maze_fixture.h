#pragma once
// The maze scene from assets/scenes/Path.json on a fresh engine, with placeholder art and
// sounds and the week-7 record in a temporary resource root. Pixels equal design units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/home_game_manager.h"
#include "components/reading/register_reading.h"
#include "core/register.h"
#include "games/maze/path_game.h"
#include "games/maze/register_maze.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "support/engine_fixture.h"

namespace brivo::maze_test {

namespace fs = std::filesystem;

using Cells = std::vector<std::pair<int, int>>;

inline Cells NodesOf(const std::vector<PathNode>& nodes) {
  Cells out;
  for (auto& n : nodes) out.emplace_back(n.X, n.Y);
  return out;
}

// Centre of a cell in screen pixels (= design units on a 1920 x 1080 screen).
inline Vec2 CellPoint(int x, int y) { return {240.5f + 48.0f * x, 668.5f - 48.0f * y}; }

// A record with the given rows (missing rows are walls) and endpoints.
inline PathGameSetup MakeRecord(const std::map<int, std::string>& rows, PathNode start, std::vector<PathNode> ends) {
  PathGameSetup s;
  s.Objective = "Leva o coelho à cenoura";
  s.PathStart = start;
  s.PathEnd = std::move(ends);
  for (int i = 0; i < 5; i++) {
    s.ImagePositions[static_cast<size_t>(i)] = Vec3Record(-600.0f + 300.0f * i, 300.0f, 0);
    s.ImageScales[static_cast<size_t>(i)] = Vec3Record(1, 1, 1);
  }
  for (auto& line : s.MazeLines) line = std::string(31, ' ');
  for (auto& [y, text] : rows) s.MazeLines[static_cast<size_t>(y)] = text;
  return s;
}

// One corridor along row 5 from column 0 to column last, start at (0, 5).
inline PathGameSetup Corridor(int last, std::vector<PathNode> ends) {
  return MakeRecord({{5, std::string(static_cast<size_t>(last + 1), '#')}}, PathNode(0, 5), std::move(ends));
}

class MazeTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    RegisterCoreComponents(engine_.registry);
    RegisterReadingComponents(engine_.registry);
    RegisterMazeComponents(engine_.registry);
    InstallRecordSource();
    Screen::SetSize(1920, 1080);
    root_ = fs::temp_directory_path() / ("brivo-maze-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* key : {"Path/maze_normal", "Path/maze_round", "Path/maze_empty", "Path/path_circle",
                            "Path/marker_start", "Path/marker_exit", "UI/Buttons/back", "UI/panel",
                            "UI/Buttons/speak", "Shuffle/correct", "Shuffle/incorrect", "Common/StarYellow",
                            "WeekPacks/07/Path/background", "WeekPacks/07/Path/image_1", "WeekPacks/07/Path/image_2",
                            "WeekPacks/07/Path/image_3", "WeekPacks/07/Path/image_4", "WeekPacks/07/Path/image_5"})
      WriteFile(std::string(key) + ".png", Png());
    for (const char* key : {"Sounds/error", "Sounds/victory", "Path/path_win", "Path/path_fail_1", "Path/path_fail_2",
                            "Path/path_fail_3", "WeekPacks/07/Path/path_description_07", "Sounds/tap", "Sounds/not_yet"})
      WriteFile(std::string(key) + ".wav", Wav());
    Resources::SetRoots({root_.string(), std::string(BRIVO_SOURCE_DIR) + "/assets"});
    HomeGameManager::USE_LOCAL_RESOURCES() = true;
    HomeGameManager::ActiveWeek() = 7;
  }

  void TearDown() override { fs::remove_all(root_); }

  void WriteFile(const std::string& rel, const std::string& bytes) {
    fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  void WriteRecord(const PathGameSetup& s, int week = 7) {
    std::string nn = PadWeek(week);
    fs::create_directories(root_ / "WeekPacks" / nn / "Path");
    s.saveXml((root_ / "WeekPacks" / nn / "Path" / ("path_" + nn + ".xml")).string());
    Resources::ClearCache();  // built-in resources are cached for the run
  }

  // Loads the scene and starts the game the way the manager does.
  PathGame* Open() {
    engine_.scenes.SetActiveScene(engine_.scenes.BuildScene("Path"));
    game_ = engine_.scenes.Find("PathGameScript")->GetComponent<PathGame>();
    game_->FingerTolerance = tolerance_;
    game_->OnGameTerminated.Add([this](bool ok) { terminations_.emplace_back(engine_.clock.NowSeconds(), ok); });
    game_->Initialize(true);
    game_->StartGame();
    game_->Initialize(std::string("intro"));
    FrameLoop::Get().Step();  // first frame
    return game_;
  }

  void Step(int n = 1) {
    for (int i = 0; i < n; i++) FrameLoop::Get().Step();
  }
  void RunUntil(double t) {
    while (engine_.clock.NowSeconds() + 1e-9 < t) FrameLoop::Get().Step();
  }
  double Now() const { return engine_.clock.NowSeconds(); }

  void Press(int x, int y) { Send(InputEvent::Type::PointerDown, CellPoint(x, y)); }
  void MoveTo(int x, int y) { Send(InputEvent::Type::PointerMove, CellPoint(x, y)); }
  void Release() { Send(InputEvent::Type::PointerUp, Input::Get().mousePosition().xy()); }
  void Send(InputEvent::Type type, Vec2 p) {
    Input::Get().Push(InputEvent{type, p, {}, {}});
    Step();
  }
  // Moves the pointer cell by cell, one frame each.
  void Drag(const Cells& cells) {
    for (auto [x, y] : cells) MoveTo(x, y);
  }

  Cells Path() const { return NodesOf(game_->current_path_nodes()); }

  // Clip keys played, with their engine times.
  std::vector<std::pair<double, std::string>> Plays() const {
    std::vector<std::pair<double, std::string>> out;
    for (auto& r : static_cast<RecordingMixer&>(Mixer()).records())
      if (r.action == "play") out.emplace_back(r.time, r.clip);
    return out;
  }
  // Time of the first play of a clip at or after `from`, or -1.
  double PlayedAt(const std::string& clip, double from = 0) const {
    for (auto& [t, c] : Plays())
      if (c == clip && t >= from - 1e-9) return t;
    return -1;
  }

  // A wait resumes at the first frame at or after its end.
  static void ExpectAt(double actual, double expected) {
    EXPECT_GE(actual, expected - 1e-6);
    EXPECT_LT(actual, expected + 1.0 / 60);
  }

  static std::string Png() {
    static const char kBytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
        "\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0b\x49\x44\x41\x54\x78\x9c\x63\xf8\x0f\x04\x00"
        "\x09\xfb\x03\xfd\xfb\x5e\x6b\x2b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    return std::string(kBytes, sizeof kBytes - 1);
  }
  // A silent PCM file: 16-bit mono, no samples.
  static std::string Wav() {
    std::string w = "RIFF";
    auto u32 = [&w](uint32_t v) { for (int i = 0; i < 4; i++) w += static_cast<char>((v >> (8 * i)) & 0xFF); };
    auto u16 = [&w](uint16_t v) { for (int i = 0; i < 2; i++) w += static_cast<char>((v >> (8 * i)) & 0xFF); };
    u32(36);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    w += "data";
    u32(0);
    return w;
  }

  fs::path root_;
  // The exact pointer rule unless a test asks for a finger's tolerance.
  float tolerance_ = 0;
  PathGame* game_ = nullptr;
  std::vector<std::pair<double, bool>> terminations_;
  LogCapture log_;
};

}  // namespace brivo::maze_test
