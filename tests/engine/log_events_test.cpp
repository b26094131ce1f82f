// The log's levels as people and sinks see them, and the engine's events as tests see them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "engine/engine_events.h"
#include "engine/file_writer.h"
#include "engine/files.h"
#include "engine/log.h"
#include "support/fault_hook_guard.h"
#include "support/temp_dir.h"
#include "test_support.h"

namespace brivo {
namespace {

using test::EngineTest;

// Runs one log call per row and compares four views of it: the capture, the sink that also gets
// the level, the file and the two counters.
TEST_F(EngineTest, EachLevelIsMarkedOnItsLineAndCountedApart) {
  struct Case {
    const char* what;
    bool debug_on;
    // Held as a function so that the call happens only after the file, the capture and the sink
    // are in place.
    std::function<void()> log;
    const char* line;  // as the file and the sinks get it; null: not written
    LogLevel level;
    int errors, warnings;
  } cases[] = {
      {"info", false, [] { Log::Info("Scene loaded: ", "Path"); }, "Scene loaded: Path", LogLevel::Info, 0, 0},
      {"warn", false, [] { Log::Warn("file rewritten, ", 2, " tries"); }, "WARNING: file rewritten, 2 tries", LogLevel::Warn, 0, 1},
      {"error", false, [] { Log::Error("fault ", true); }, "ERROR: fault True", LogLevel::Error, 1, 0},
      {"debug while off", false, [] { Log::Debug("detail"); }, nullptr, LogLevel::Debug, 0, 0},
      {"debug while on", true, [] { Log::Debug("detail ", 1.5); }, "DEBUG: detail 1.5", LogLevel::Debug, 0, 0},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row uses the same file name, and the file is compared whole, so it must start anew for
    // each row.
    Log::SetFile(dir.File("brivo.log"));
    Log::SetDebug(c.debug_on);
    LogCapture capture;
    std::vector<std::pair<LogLevel, std::string>> leveled;
    // The view is copied into a string here, since the list is read after the log call has
    // returned. The sink refers to a local of this loop turn and so must be removed before the
    // turn ends.
    int id = Log::AddLevelSink([&](LogLevel l, std::string_view line) { leveled.emplace_back(l, line); });
    // The counters run on from row to row, so each row is judged by the difference and not by the
    // total.
    const int errors = Log::ErrorCount(), warnings = Log::WarnCount();
    c.log();
    Log::RemoveSink(id);
    Log::SetFile("");
    const std::vector<std::string> written = c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
    EXPECT_EQ(capture.Lines(), written);
    EXPECT_EQ(capture.Lines(c.level), written);
    EXPECT_EQ(dir.Read("brivo.log"), c.line ? std::string(c.line) + "\n" : "");
    if (c.line) {
      EXPECT_EQ(leveled, (std::vector<std::pair<LogLevel, std::string>>{{c.level, c.line}}));
    } else {
      EXPECT_TRUE(leveled.empty());
    }
    EXPECT_EQ(Log::ErrorCount() - errors, c.errors);
    EXPECT_EQ(Log::WarnCount() - warnings, c.warnings);
  }
}

// A set-up error is an error either way; a strict log (the default of development builds)
// also stops the caller.
TEST_F(EngineTest, ConfigErrorThrowsOnlyWhenTheLogIsStrict) {
  // The line and the count must be the same in both modes. In the strict one this shows that the
  // error is logged before the exception leaves.
  for (bool strict : {false, true}) {
    SCOPED_TRACE(strict ? "strict" : "lenient");
    Log::SetStrict(strict);
    LogCapture log;
    const int errors = Log::ErrorCount();
    if (strict) {
      EXPECT_THROW(Log::ConfigError("Screen not found in scene ", "Path"), ConfigurationError);
    } else {
      EXPECT_NO_THROW(Log::ConfigError("Screen not found in scene ", "Path"));
    }
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"ERROR: Screen not found in scene Path"});
    EXPECT_EQ(Log::ErrorCount(), errors + 1);
  }
}

TEST_F(EngineTest, NestedEngineStartsWithItsParentsDebugAndStrictness) {
  Log::SetDebug(true);
  Log::SetStrict(false);
  {
    // The two settings are copied from the outer engine at this point, unlike the error count,
    // which starts again at zero.
    EngineContext inner;
    EXPECT_TRUE(Log::DebugOn());
    EXPECT_FALSE(Log::Strict());
    Log::SetDebug(false);
  }
  EXPECT_TRUE(Log::DebugOn()) << "the inner engine's setting went with it";
}

TEST_F(EngineTest, RecorderKeepsItsEnginesEventsInOrder) {
  // Null as long as nothing records, and the engine's own events object once an EventRecorder
  // exists.
  EXPECT_EQ(EngineEvents::Listening(), nullptr) << "nobody listens yet";
  EventRecorder events;
  ASSERT_EQ(EngineEvents::Listening(), &EngineEvents::Current());
  RaiseEvent<GameEndedEvent>(7, 2, true);
  {
    EngineContext inner;
    EventRecorder inner_events;
    RaiseEvent<SaveDoneEvent>("inner.xml", true, "");
    // Each recorder is tied to the engine that was current when it was made, so this save reaches
    // only the inner one.
    EXPECT_EQ(inner_events.All().size(), 1u);
  }
  RaiseEvent<PackInstalledEvent>(7, 0u, "file:///packs/Android/07");
  auto all = events.All();
  ASSERT_EQ(all.size(), 2u) << "the inner engine's save is not the outer's";
  EXPECT_EQ(DescribeEvent(all[0]), "game ended: week 7, game 2, completed");
  EXPECT_EQ(DescribeEvent(all[1]), "pack installed: week 7, version 0, from file:///packs/Android/07");
  // All keeps the events of different types in the order raised, while Of picks out one type with
  // its fields.
  ASSERT_EQ(events.Of<GameEndedEvent>().size(), 1u);
  EXPECT_EQ(events.Of<GameEndedEvent>()[0].week, 7);
  events.Clear();
  EXPECT_TRUE(events.All().empty());
}

TEST_F(EngineTest, DebugLogShowsEveryEvent) {
  LogCapture log;
  // The same event is raised twice, with only the Debug setting changed in between, so the line
  // that appears is due to that setting alone. No recorder is needed for it.
  RaiseEvent<GameEndedEvent>(3, 1, false);
  EXPECT_TRUE(log.Lines().empty()) << "no one listens and Debug is off";
  Log::SetDebug(true);
  RaiseEvent<GameEndedEvent>(3, 1, false);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"DEBUG: Event: game ended: week 3, game 1, left"});
}

// The scene-loaded event comes after the handlers, with the state one of them gave it.
TEST_F(EngineTest, SceneLoadedEventCarriesTheStateItsHandlersSet) {
  EventRecorder events;
  // Sets the state while the scene is being announced. An event built before the handlers ran
  // would still carry the earlier state.
  engine_.scenes.sceneLoaded.Add([](Scene& s) { s.SetState("no_sound"); });
  NewScene("GameSelection");
  auto loaded = events.Of<SceneLoadedEvent>();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].scene, "GameSelection");
  EXPECT_EQ(loaded[0].state, "no_sound");
}

// Every atomic save reports how it went, on the caller's thread or from the save writer.
TEST_F(EngineTest, SavesReportWhetherTheyWereWritten) {
  testing::TempDir dir;
  EventRecorder events;
  // This helper saves through the same atomic path as the engine, so it gives the first of the
  // three events.
  dir.Write("a.xml", "one");
  {
    // Limited to this block so that only b.xml fails and the later save of c.xml goes through. The
    // caller gets an exception and the event is still raised.
    testing::HookGuard full([](files::FaultPoint p) { return p == files::FaultPoint::Write ? ENOSPC : 0; });
    EXPECT_THROW(dir.Write("b.xml", "two"), std::exception);
  }
  SetFileWriter(MakeBackgroundFileWriter());
  // With no failure handler passed, the event is the only report of this save.
  InstalledFileWriter()->Save(dir.File("c.xml"), "three", nullptr);
  // The save runs on another thread, so its event can be counted on only after Flush has waited
  // for it.
  InstalledFileWriter()->Flush();
  auto saves = events.Of<SaveDoneEvent>();
  ASSERT_EQ(saves.size(), 3u);
  EXPECT_EQ(saves[0].file, dir.File("a.xml"));
  EXPECT_TRUE(saves[0].ok);
  EXPECT_EQ(saves[0].error, "");
  EXPECT_EQ(saves[1].file, dir.File("b.xml"));
  EXPECT_FALSE(saves[1].ok);
  EXPECT_NE(saves[1].error.find(std::strerror(ENOSPC)), std::string::npos) << saves[1].error;
  EXPECT_EQ(saves[2].file, dir.File("c.xml"));
  EXPECT_TRUE(saves[2].ok);
}

}  // namespace
}  // namespace brivo
