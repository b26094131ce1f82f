/*
 * Runs the game manager through start-up, shortcut keys and progress saving on the engine_ and
 * dir_ of the ManagerTest fixture. Where files matter, a test lays them out in dir_ before
 * StartManager, because the manager reads them while it starts. It then steps the frame loop or
 * saves, and compares the manager's fields, the log and the files left in the folder. Settings
 * such as ActiveWeek belong to the current engine, so a test sets them after the manager it
 * concerns has started.
 */
#include <fstream>

#include "core_fixture.h"
#include "engine/engine_events.h"
#include "engine/file_writer.h"
#include "engine/input.h"

namespace brivo {
namespace {

using test::ManagerTest;

TEST(ManagerTables, AreInverseAndMapZeroToZero) {
  // Getting each e from 0 to 52 back also rules out two emissions sharing a recording, since one
  // table entry can return only one of them.
  for (int e = 0; e <= 52; e++)
    EXPECT_EQ(HomeGameManager::RECORDINGS2EMISSIONS[HomeGameManager::EMISSIONS2RECORDINGS[e]], e) << e;
  EXPECT_EQ(HomeGameManager::EMISSIONS2RECORDINGS[0], 0);
  // One step outside 0 to 52 on either side, EmissionOf must answer 0.
  EXPECT_EQ(HomeGameManager::EmissionOf(53), 0);
  EXPECT_EQ(HomeGameManager::EmissionOf(-1), 0);
}

// The class-wide names are the current engine's settings: a fresh engine starts from the
// defaults and leaves the enclosing one's as they were.
TEST_F(ManagerTest, EachEngineHasItsOwnSettings) {
  HomeGameManager* m = StartManager();
  // Both values differ from the defaults checked below (1 and false), so settings shared with the
  // inner engine would show.
  HomeGameManager::ActiveWeek() = 9;
  HomeGameManager::EDITING_MODE() = true;
  {
    // Becomes the current engine until the closing brace, where its destruction brings the outer
    // settings back.
    EngineContext inner;
    EXPECT_EQ(HomeGameManager::ActiveWeek(), 1);
    EXPECT_FALSE(HomeGameManager::EDITING_MODE());
    EXPECT_EQ(HomeGameManager::instance(), nullptr);
    EXPECT_EQ(&GameSettings::Current(), &GameSettings::Of(inner));
  }
  EXPECT_EQ(HomeGameManager::ActiveWeek(), 9);
  EXPECT_TRUE(HomeGameManager::EDITING_MODE());
  EXPECT_EQ(HomeGameManager::instance(), m);
}

TEST_F(ManagerTest, StartUpReadsProgressAndAsksForTheHomeScreen) {
  std::ofstream(dir_ / "data/completed.xml.tmp-99-0") << "half a save";
  // Both recorders must exist before StartManager, as the log lines and the failed scene load they
  // catch happen inside it.
  LogCapture log;
  EventRecorder events;
  HomeGameManager* m = StartManager();
  ASSERT_EQ(HomeGameManager::instance(), m);
  EXPECT_EQ(m->scene_options, "popup");
  auto asked = events.Of<SceneLoadFailedEvent>();  // this folder has no scene files
  ASSERT_EQ(asked.size(), 1u) << "asked for at the end of the first frame";
  EXPECT_EQ(asked[0].scene, "HomeScreen");
  EXPECT_TRUE(files::Exists((dir_ / "data/completed.xml").string())) << "a fresh record is written";
  EXPECT_EQ(m->CompletedGames.Weeks.size(), 52u);
  EXPECT_FALSE(files::Exists((dir_ / "data/completed.xml.tmp-99-0").string())) << "a killed save's leftover goes";
  auto lines = log.Lines();
  std::vector<std::string> labels = {"Start HomeGameManager", "Screen Ratio:1.7777778", "DefaultWeek:1",
                                     "ShowMouse:True", "Reading from folder: "};
  // Moves on only when a line starts with the label now awaited. Other lines may come between, but
  // a label out of order stalls the count below 5.
  size_t at = 0;
  for (auto& l : lines)
    if (at < labels.size() && l.rfind(labels[at], 0) == 0) at++;
  EXPECT_EQ(at, labels.size()) << "start-up lines in order";
}

TEST_F(ManagerTest, SecondManagerRemovesItselfAndLeavesTheFirstAlone) {
  HomeGameManager* first = StartManager();
  // These two values mark the first manager: they would be lost if the second replaced or reset
  // it.
  first->ActiveGameNumber = 2;
  first->sound_on = false;
  auto home = std::make_unique<Scene>("HomeScreen");
  home->AddRoot(std::make_unique<SceneObject>("HomeScreenScript"))->AddComponent<SpriteGame>();
  Scene& s = engine_.scenes.SetActiveScene(std::move(home));
  auto* o = s.AddRoot(std::make_unique<SceneObject>("GameManager"));
  auto* second = o->AddComponent<HomeGameManager>();
  // The raw pointer o dangles once the object is destroyed, while the Ref turns false, so only the
  // Ref can be asked after the step.
  Ref<SceneObject> second_obj(o);
  EXPECT_TRUE(second->removed());
  FrameLoop::Get().Step();
  EXPECT_FALSE(second_obj) << "its scene object is gone";
  EXPECT_EQ(HomeGameManager::instance(), first);
  EXPECT_EQ(first->ActiveGameNumber, 2);
  EXPECT_FALSE(first->sound_on);
}

TEST_F(ManagerTest, ShortcutKeysChangeNothingWithoutAStickerAlbum) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    bool album;  // a StickerAlbum scene file exists
    int week;
    std::string state;
  } cases[] = {
      {"9, no album", {"9"}, false, 17, "kept"},
      {"0, no album", {"0"}, false, 17, "kept"},
      {"9 and 0, no album", {"9", "0"}, false, 17, "kept"},
      {"9, album", {"9"}, true, 1, "no_assign,1,no_help"},
      {"9 and 0, album: the second key's state stays", {"9", "0"}, true, 1, "no_assign,2,no_help"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so an album file left by an earlier case must go first.
    std::filesystem::remove(dir_ / "res/scenes/StickerAlbum.json");
    if (c.album) std::ofstream(dir_ / "res/scenes/StickerAlbum.json") << R"({"objects": []})";
    // Ends the previous case's manager. If it were still there, the new one would remove itself.
    engine_.scenes.Reset();
    HomeGameManager* m = StartManager();
    FrameLoop::Get().Step();  // the home screen request is handled (no such scene here)
    // No shortcut sets week 17 or the state "kept", so a write by either key is visible.
    HomeGameManager::ActiveWeek() = 17;
    m->scene_options = "kept";
    // The keys are only queued here. The Step below handles them together, so 9 and 0 fall in the
    // same frame and the later one decides the state.
    for (auto& k : c.keys) Input::Get().Push({InputEvent::Type::Key, {}, k, {}});
    std::string before = engine_.scenes.ActiveScene()->name();
    LogCapture log;
    FrameLoop::Get().Step();
    EXPECT_EQ(HomeGameManager::ActiveWeek(), c.week) << "a game in progress keeps its week";
    EXPECT_EQ(m->scene_options, c.state);
    EXPECT_EQ(engine_.scenes.ActiveScene()->name(), c.album ? "StickerAlbum" : before);
    EXPECT_EQ(log.Contains("Scene could not be loaded: StickerAlbum"), !c.album);
  }
}

TEST_F(ManagerTest, BrokenProgressFileIsKeptAsideAndShortOneIsCompleted) {
  std::ofstream(dir_ / "data/completed.xml") << "not xml at all";
  HomeGameManager* m = StartManager();
  EXPECT_TRUE(files::Exists((dir_ / "data/completed.xml.broken").string()));
  EXPECT_EQ(m->CompletedGames.Weeks.size(), 52u);
  // The first manager has to end before the second start, which must read the file written next.
  engine_.scenes.Reset();

  CompletedGamesData short_file;
  // Three weeks, the second with a single game. Loading fills this up to 52 weeks and turns week
  // 2's {true} into {true, false, false}, keeping the star.
  short_file.Weeks.resize(3);
  short_file.Weeks[1].GamesCompleted = {true};
  short_file.saveXml((dir_ / "data/completed.xml").string());
  m = StartManager();
  ASSERT_EQ(m->CompletedGames.Weeks.size(), 52u);
  EXPECT_EQ(m->CompletedGames.Weeks[1].GamesCompleted, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(m->CompletedGames.Weeks[51].Week, 52);
}

// With saves on the writer thread, a file that reads but is not understood is still kept
// aside before the first save replaces it.
TEST_F(ManagerTest, SaveOnTheWriterThreadKeepsAnUnreadFileAsideFirst) {
  // Well-formed XML, but its Child element has no place in the record, so a save of the record
  // alone would lose the 60 stars.
  const std::string unknown =
      "<?xml version=\"1.0\"?>\n<CompletedGamesData><Child><Stars>60</Stars></Child></CompletedGamesData>\n";
  std::ofstream(dir_ / "data/completed.xml") << unknown;
  SetFileWriter(MakeBackgroundFileWriter());
  HomeGameManager* m = StartManager();
  m->CompletedGames.Weeks[6].GamesCompleted[1] = true;
  EXPECT_TRUE(m->SaveProgress());
  // SaveProgress has only queued the write. Without this wait the checks could read the folder
  // before the writer thread has finished.
  InstalledFileWriter()->Flush();
  EXPECT_EQ(files::ReadAll((dir_ / "data/completed.xml.broken").string()), unknown);
  CompletedGamesData saved = CompletedGamesData::loadXml((dir_ / "data/completed.xml").string());
  ASSERT_EQ(saved.Weeks.size(), 52u);
  EXPECT_TRUE(saved.Weeks[6].GamesCompleted[1]);
}

}  // namespace
}  // namespace brivo
