#include <filesystem>
#include <fstream>

#include "core_fixture.h"
#include "engine/engine_events.h"

namespace brivo {
namespace {

class FlowTest : public test::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    m_ = StartManager();
    // StartManager has already stepped once; this second frame lets start-up settle, because
    // several tests expect that no load is pending when they begin.
    FrameLoop::Get().Step();
    saves_ = 0;
  }
  // Every flag set but the given ones (emission, game).
  void FillAllBut(std::vector<std::pair<int, int>> open) {
    for (auto& w : m_->CompletedGames.Weeks) w.GamesCompleted = {true, true, true};
    for (auto [e, g] : open) m_->CompletedGames.Weeks[e - 1].GamesCompleted[g - 1] = false;
  }
  // Reads the file again instead of looking at the manager, so a flag set only in memory does not
  // pass for a saved one.
  CompletedGamesData Saved() { return CompletedGamesData::loadXml((dir_ / "data/completed.xml").string()); }
  HomeGameManager* m_ = nullptr;
  int saves_ = 0;
};

TEST_F(FlowTest, GameEndCases) {
  // recording 4 is emission 2
  struct Case {
    // The first four fields are the input, with week as a recording number but open as emission
    // and game; the rest is expected. The state is "congratulations" when the week is complete
    // after the end, even on a replay. WeekSelection comes up only when the last of the 156 flags
    // is set while AppCompleted is still false; with it already true the same end leads to
    // GameSelection.
    const char* what;
    int week, game;
    bool complete;
    std::vector<std::pair<int, int>> open;  // flags not set before the end
    bool app_completed;
    const char* scene;
    const char* state;
    bool marked;
    bool app_after;
  } cases[] = {
      {"week still has games", 4, 2, true, {{2, 1}, {2, 2}}, false, "GameSelection", "no_sound", true, false},
      {"week completed, others open", 4, 2, true, {{2, 2}, {9, 1}}, false, "GameSelection", "congratulations", true, false},
      {"programme completed first time", 4, 2, true, {{2, 2}}, false, "WeekSelection", "congratulations", true, true},
      {"after AppCompleted", 4, 2, true, {{2, 2}}, true, "GameSelection", "congratulations", true, true},
      {"complete false", 4, 2, false, {{2, 2}}, false, "GameSelection", "no_sound", false, false},
      {"replay of a completed game", 4, 2, true, {{9, 1}}, false, "GameSelection", "congratulations", true, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    FillAllBut(c.open);
    m_->CompletedGames.AppCompleted = c.app_completed;
    // All cases share one manager and one file. Without this save, the "complete false" case would
    // find on disk the flag that an earlier case had stored.
    m_->CompletedGames.saveXml((dir_ / "data/completed.xml").string());
    m_->Active_game_OnGameSelected(c.week, c.game);
    EXPECT_EQ(Pending(), c.game == 2 ? "Path" : "");
    // Created after the selection, so that it holds only what the end of the game raises.
    EventRecorder events;
    m_->Active_game_OnGameTerminated(c.complete);
    auto ended = events.Of<GameEndedEvent>();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].week, c.week);
    EXPECT_EQ(ended[0].game, c.game);
    EXPECT_EQ(ended[0].success, c.complete);
    EXPECT_EQ(Pending(), c.scene);
    EXPECT_EQ(m_->scene_options, c.state);
    EXPECT_EQ(m_->CompletedGames.Weeks[1].GamesCompleted[1], c.marked);
    EXPECT_EQ(m_->CompletedGames.AppCompleted, c.app_after);
    CompletedGamesData saved = Saved();
    EXPECT_EQ(saved.Weeks[1].GamesCompleted[1], c.marked);
    EXPECT_EQ(saved.AppCompleted, c.app_after);
    FrameLoop::Get().Step();
  }
}

TEST_F(FlowTest, WeekOutsideTheTablesRecordsNothingAndStays) {
  FillAllBut({{2, 2}});
  for (int week : {0, 53, -4}) {
    // Set directly, since the point is what the end of a game does with a week that has no
    // emission, whichever way it got there.
    HomeGameManager::ActiveWeek() = week;
    m_->ActiveGameNumber = 2;
    m_->Active_game_OnGameTerminated(true);
    EXPECT_EQ(Pending(), "") << week;
  }
  EXPECT_FALSE(m_->CompletedGames.Weeks[1].GamesCompleted[1]);
}

TEST_F(FlowTest, GameNumberFourLoadsNothing) {
  m_->Active_game_OnGameSelected(17, 4);
  // The selection is remembered even though game 4 has no scene to load.
  EXPECT_EQ(HomeGameManager::ActiveWeek(), 17);
  EXPECT_EQ(m_->ActiveGameNumber, 4);
  EXPECT_EQ(Pending(), "");
}

TEST_F(FlowTest, RequestsSetStateAndScene) {
  struct Case {
    // The flag works in opposite senses to what a quick look suggests: true asks for the quiet
    // state, "no_sound", and false for "sound" or, on GameSelection, "intro".
    std::function<void()> act;
    const char* scene;
    const char* state;
  } cases[] = {
      {[&] { m_->Active_game_OnLoadHomeScreen(); }, "HomeScreen", "no_popup"},
      {[&] { m_->Active_game_OnLoadProgramScreen(); }, "ProgramScreen", "no_popup"},
      {[&] { m_->Active_game_OnLoadWeekSelection(false); }, "WeekSelection", "sound"},
      {[&] { m_->Active_game_OnLoadWeekSelection(true); }, "WeekSelection", "no_sound"},
      {[&] { m_->Active_game_OnLoadGameSelection(false); }, "GameSelection", "intro"},
      {[&] { m_->Active_game_OnLoadGameSelection(true); }, "GameSelection", "no_sound"},
  };
  for (auto& c : cases) {
    c.act();
    EXPECT_EQ(Pending(), c.scene);
    EXPECT_EQ(m_->scene_options, c.state);
    FrameLoop::Get().Step();
  }
  m_->Active_game_OnChangeSoundSettings(false);
  EXPECT_FALSE(m_->sound_on);
}

TEST_F(FlowTest, FailedSaveIsLoggedAndTheFlowMovesOn) {
  // Game {2, 1} stays open, so the week is not complete after this end and the expected scene is
  // plainly GameSelection.
  FillAllBut({{2, 1}, {2, 2}});
  std::filesystem::remove_all(dir_ / "data");
  // A folder of that name makes the save fail for any user, root included, which taking away
  // permissions would not.
  std::filesystem::create_directories(dir_ / "data/completed.xml");  // a folder in the way
  LogCapture log;
  EventRecorder events;
  HomeGameManager::ActiveWeek() = 4;
  m_->ActiveGameNumber = 2;
  // saveXml throws here, and the manager has to catch it: an exception leaving this call would
  // fail the test, and the child would be stuck in a finished game.
  m_->Active_game_OnGameTerminated(true);
  EXPECT_TRUE(log.Contains("Progress could not be saved: ")) << "told to people";
  auto saves = events.Of<SaveDoneEvent>();
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].file, (dir_ / "data/completed.xml").string());
  EXPECT_FALSE(saves[0].ok);
  EXPECT_EQ(Pending(), "GameSelection");
  EXPECT_TRUE(m_->CompletedGames.Weeks[1].GamesCompleted[1]) << "kept in memory for the next save";
}

// The scene-loaded handler: screen by name prefix, subscriptions, initialization order.
class ProbeScreen : public ComponentOf<ProbeScreen, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "ProbeScreen";
  template <class B>
  static void Describe(B&) {}
  using SpriteGame::Initialize;
  // Collects the start-up calls in the order they arrive, which is what the test compares.
  std::vector<std::string> calls;
  void Initialize(bool s) override {
    // The base version still runs, so the probe only listens in and does not replace the normal
    // sound set-up.
    SpriteGame::Initialize(s);
    calls.push_back(std::string("sound ") + (s ? "on" : "off"));
  }
  void StartGame() override { calls.push_back("start"); }
  void Initialize(const std::string& st) override { calls.push_back("state " + st); }
};

TEST_F(FlowTest, LoadedSceneScreenIsFoundSubscribedAndInitializedInOrder) {
  // Shows the name rules by example: Memory7 is matched by its prefix, and ProgramScreen uses the
  // same object name as the home screen. GameSelection must have a screen, so the wrong name is an
  // error, while StickerAlbum is not a screen scene and may lack one.
  struct Case {
    const char* scene;
    const char* object;
    bool found;
    int errors;  // a screen scene without its screen is a set-up error; another scene is not
  } cases[] = {{"Path", "PathGameScript", true, 0},          {"ProgramScreen", "HomeScreenScript", true, 0},
               {"WeekSelection", "WeekSelectionScript", true, 0}, {"Memory7", "MemoryGameScript", true, 0},
               {"GameSelection", "Wrong", false, 1},            {"StickerAlbum", "X", false, 0}};
  Log::SetStrict(false);  // the set-up error is logged and the flow goes on (strict: ScreenSetUpErrors)
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    m_->scene_options = "intro";
    auto scene = std::make_unique<Scene>(c.scene);
    auto* probe = scene->AddRoot(std::make_unique<SceneObject>(c.object))->AddComponent<ProbeScreen>();
    // The error count runs on through the whole process, so only the difference belongs to this
    // case.
    const int errors = Log::ErrorCount();
    // Installs a scene built in memory, which needs no scene file and reaches the loaded handler
    // at once.
    engine_.scenes.SetActiveScene(std::move(scene));
    EXPECT_EQ(Log::ErrorCount() - errors, c.errors);
    if (!c.found) {
      // The screen found in the case before must be dropped too, not just left in place.
      EXPECT_FALSE(m_->active_game);
      EXPECT_TRUE(probe->calls.empty());
      continue;
    }
    EXPECT_EQ(m_->active_game.get(), probe);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"sound on", "start", "state intro"}));
    // Exactly one handler each; a second subscription would make the manager act twice on one
    // signal.
    EXPECT_EQ(probe->OnGameTerminated.Count(), 1u);
    EXPECT_EQ(probe->OnChangeSoundSettings.Count(), 1u);
    // Called on the screen, yet the manager's load appears, which proves that the subscription is
    // connected and not merely counted.
    probe->LoadGame(3);
    EXPECT_EQ(Pending(), "Shuffle");
    FrameLoop::Get().Step();
  }
}

// A screen that needs one object of its scene to draw on.
class BoardScreen : public ComponentOf<BoardScreen, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "BoardScreen";
  template <class B>
  static void Describe(B& b) {
    // Ties the "Board" key of the scene file to the reference, which the file fills with an
    // object's name.
    b.Field("Board", &BoardScreen::Board);
  }
  // The names returned here end up in the error text, as in "has no Board".
  std::vector<std::string> MissingFields() const override {
    return Board ? std::vector<std::string>{} : std::vector<std::string>{"Board"};
  }
  Ref<SceneObject> Board;
};

// A screen scene that would show the child a blank screen is an error in the log, and a
// strict (development) build stops on it; a scene that is set up right loads quietly.
TEST_F(FlowTest, ScreenSetUpErrors) {
  // Needed before any load, since the scene files below name this type as a component.
  engine_.registry.Register<BoardScreen>("SpriteGame");
  struct Case {
    const char* what;
    const char* objects;  // of the Path scene file
    const char* error;    // empty: none
  } cases[] = {
      {"set up", R"([{"name": "Board"}, {"name": "PathGameScript", "components": [{"type": "BoardScreen", "Board": "Board"}]}])", ""},
      {"no screen object", R"([{"name": "Board"}])", "ERROR: Screen not found in scene Path: PathGameScript"},
      {"screen is no SpriteGame", R"([{"name": "PathGameScript", "components": [{"type": "AudioSource"}]}])",
       "ERROR: Screen not found in scene Path: PathGameScript"},
      {"screen without its board", R"([{"name": "PathGameScript", "components": [{"type": "BoardScreen"}]}])",
       "ERROR: Screen PathGameScript of scene Path has no Board"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the load reads it.
    std::ofstream(dir_ / "res/scenes/Path.json") << R"({"objects": )" << c.objects << "}";
    for (bool strict : {false, true}) {
      Log::SetStrict(strict);
      LogCapture log;
      EventRecorder events;
      const int errors = Log::ErrorCount();
      m_->scene_options = "intro";
      engine_.scenes.LoadScene("Path");
      // Tests the first character: an empty expected error means the scene is set up right and
      // must load quietly in strict mode too.
      if (strict && *c.error) {
        EXPECT_THROW(FrameLoop::Get().Step(), ConfigurationError);
      } else {
        EXPECT_NO_THROW(FrameLoop::Get().Step());
      }
      // Holds after the exception as well: the scene is already active when its screen is checked.
      ASSERT_NE(engine_.scenes.ActiveScene(), nullptr);
      EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "Path");
      // Strict mode logs the same single error before it throws, so the count does not depend on
      // the mode.
      EXPECT_EQ(Log::ErrorCount() - errors, *c.error ? 1 : 0);
      EXPECT_EQ(log.Lines(LogLevel::Error), *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
      // Lenient, a screen that is there still starts; the load is reported once it has.
      if (!strict || !*c.error) {
        auto loaded = events.Of<SceneLoadedEvent>();
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].scene, "Path");
        // With no screen found the state is empty. A screen that only lacks its board is still
        // started when lenient, so it reports "intro".
        EXPECT_EQ(loaded[0].state, m_->active_game ? "intro" : "");
      }
    }
  }
}

}  // namespace
}  // namespace brivo
