/*
 * Short scripts are parsed from text, and some are then run frame by frame against the engine's
 * input queue. In each frame the runner's BeginFrame gets the time f / 60 and puts in the events
 * that are due, then Input's BeginFrame hands them back for comparison, so the two calls must keep
 * this order. Scene loads are reported before both, so that they count in the same frame.
 */
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/script.h"
#include "engine/screen.h"
#include "engine/engine_context.h"

namespace brivo {
namespace {

// The drag at 1.2 is written before the down at 1.0 and the move at 1.1, so sorting puts it at
// index 3. Comments make no commands, which leaves nine.
TEST(Script, ParsesEveryCommandAndSortsByTime) {
  ScriptError err;
  auto s = ParseScript(R"(# a comment line
0.5 tap 960 540        # press and release
1.2 drag 288.5 668.5 384.5 668.5 384.5 620.5
1.0 down 240.5 668.5
1.1 move 288.5 668.5
1.5 up
2.0 key 9
2.5 type 07
3.0 screenshot week-selection
9.0 quit
)", &err);
  ASSERT_TRUE(s) << err.line << ": " << err.message;
  ASSERT_EQ(s->size(), 9u);
  EXPECT_EQ((*s)[0].op, ScriptCommand::Op::Tap);
  EXPECT_EQ((*s)[1].op, ScriptCommand::Op::Down);
  EXPECT_EQ((*s)[3].op, ScriptCommand::Op::Drag);
  EXPECT_EQ((*s)[3].points.size(), 3u);
  EXPECT_EQ((*s)[6].arg, "07");
  EXPECT_EQ((*s)[8].op, ScriptCommand::Op::Quit);
}

TEST(Script, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {{"0.5 tap 960\n", 1},          {"\n\nx tap 1 2\n", 3}, {"1 fly 1 2\n", 1},
               {"1 drag 1 2 3\n", 1},          {"-1 up\n", 1},        {"1 screenshot ../x\n", 1},
               {"1 screenshot a/b\n", 1},      {"1 key\n", 1},        {"1 tap nan 2\n", 1},
               {"1 quit now\n", 1},           {"1 wait-scene\n", 1},  {"1 wait-scene Path 0\n", 1},
               {"1 wait-scene Path -5\n", 1}, {"1 wait-scene Path soon\n", 1},
               {"1 wait-scene Path 30 more\n", 1}};
  for (auto& c : cases) {
    ScriptError err;
    EXPECT_FALSE(ParseScript(c.text, &err)) << c.text;
    EXPECT_EQ(err.line, c.line) << c.text;
  }
}

TEST(Script, TapReleasesOnTheNextFrameAndDragMovesOncePerFrame) {
  EngineContext engine;
  Screen::SetSize(1920, 1080);
  auto s = ParseScript("0 tap 100 200\n0 drag 1 1 2 2 3 3\n", nullptr);
  ScriptRunner run(std::move(*s));
  std::vector<std::vector<InputEvent::Type>> frames;
  for (int f = 0; f < 5; f++) {
    run.BeginFrame(f / 60.0);
    std::vector<InputEvent::Type> types;
    for (auto& e : Input::Get().BeginFrame()) types.push_back(e.type);
    frames.push_back(types);
  }
  using T = InputEvent::Type;
  EXPECT_EQ(frames[0], (std::vector<T>{T::PointerDown}));
  // The drag is also due at 0 but waits until the tap lets go in frame 1. Its three points then
  // take frames 1, 2 and 3, one move each, with no press of its own.
  EXPECT_EQ(frames[1], (std::vector<T>{T::PointerUp, T::PointerMove}));
  EXPECT_EQ(frames[2], (std::vector<T>{T::PointerMove}));
  EXPECT_EQ(frames[3], (std::vector<T>{T::PointerMove}));
  EXPECT_TRUE(frames[4].empty());
  EXPECT_TRUE(run.Finished());
}

TEST(Script, RelativeTimesAndSceneWaitsRunInOrder) {
  EngineContext engine;
  Screen::SetSize(1920, 1080);
  // A time with + counts from the command before it, or from the end of a wait-scene. So b comes
  // at 1.5 s, frame 90, and c 15 frames after the load in frame 200.
  auto s = ParseScript("1.0 key a\n+0.5 key b\n+0 wait-scene Path\n+0.25 key c\n", nullptr);
  ASSERT_TRUE(s);
  ScriptRunner run(std::move(*s));
  std::vector<std::pair<int, std::string>> keys;
  for (int f = 0; f < 400; f++) {
    if (f == 200) run.NotifySceneLoaded("Path");
    // Another scene's load must not end the wait.
    if (f == 150) run.NotifySceneLoaded("Other");
    run.BeginFrame(f / 60.0);
    for (auto& e : Input::Get().BeginFrame()) keys.emplace_back(f, e.text);
  }
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], (std::pair<int, std::string>{60, "a"}));
  EXPECT_EQ(keys[1], (std::pair<int, std::string>{90, "b"}));
  EXPECT_EQ(keys[2], (std::pair<int, std::string>{215, "c"})) << "0.25 s after the scene it waited for";
}

TEST(Script, AByteOrderMarkAtTheStartIsSkipped) {
  ScriptError err;
  // The literal is split because a hex escape takes in every hex digit that follows, and the 0 of
  // 0.5 would be one.
  auto s = ParseScript("\xEF\xBB\xBF" "0.5 tap 960 540\n1 quit\n", &err);
  ASSERT_TRUE(s) << err.line << ": " << err.message;
  ASSERT_EQ(s->size(), 2u);
  EXPECT_EQ((*s)[0].op, ScriptCommand::Op::Tap);
}

// When each wait-scene goes on, or fails, given the scenes loaded around it.
TEST(Script, SceneWaitsEndWithTheSceneOrTheirTimeout) {
  // Each wait begins at 1 s, frame 60. With a timeout of 2 s it ends at frame 180, so a load in
  // frame 150 is in time and one in 200 too late. An earlier load counts only while no other scene
  // has loaded since.
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::pair<int, std::string>> loads;  // frame, scene
    int key_frame;                                    // -1: the key never comes
    int failed_line;                                  // 0: no failure
  } cases[] = {
      {"loaded later", "1 key a\n+0 wait-scene Path\n+0 key b\n", {{100, "Path"}}, 100, 0},
      {"loaded before the wait began", "1 key a\n+0 wait-scene Path\n+0 key b\n", {{10, "Path"}}, 60, 0},
      {"another scene came after it", "1 key a\n+0 wait-scene Path\n+0 key b\n",
       {{10, "Path"}, {20, "Other"}}, -1, 2},
      {"never loaded: 60 s by default", "1 key a\n+0 wait-scene Path\n+0 key b\n", {}, -1, 2},
      {"own timeout", "# wait less\n1 key a\n+0 wait-scene Path 2\n+0 key b\n", {{200, "Path"}}, -1, 3},
      {"within its own timeout", "1 key a\n+0 wait-scene Path 2\n+0 key b\n", {{150, "Path"}}, 150, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineContext engine;  // fresh input per case
    Screen::SetSize(1920, 1080);
    auto s = ParseScript(c.script, nullptr);
    ASSERT_TRUE(s);
    ScriptRunner run(std::move(*s));
    int key_frame = -1;
    int failed_at = -1;
    // 62 s of frames outlast the default wait, which ends at 61 s.
    for (int f = 0; f < 62 * 60 && failed_at < 0; f++) {
      for (auto& [frame, scene] : c.loads)
        if (frame == f) run.NotifySceneLoaded(scene);
      run.BeginFrame(f / 60.0);
      for (auto& e : Input::Get().BeginFrame())
        if (e.text == "b") key_frame = f;
      if (run.failure()) failed_at = f;
    }
    EXPECT_EQ(key_frame, c.key_frame);
    EXPECT_EQ(run.failure() ? run.failure()->line : 0, c.failed_line);
    if (run.failure()) {
      EXPECT_NE(run.failure()->message.find("wait-scene Path: the scene did not load within"), std::string::npos);
    }
    // The default case is picked by a word in its description, so rewording that would drop these
    // checks.
    if (c.failed_line != 0 && std::string(c.what).find("default") != std::string::npos) {
      EXPECT_GE(failed_at, 61 * 60) << "waits 60 s after it began at 1 s";
      EXPECT_LE(failed_at, 61 * 60 + 1);
    }
  }
}

}  // namespace
}  // namespace brivo
