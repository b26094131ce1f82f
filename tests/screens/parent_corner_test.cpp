// The grown-ups' corner: the packs on the device and their removal (stars stay), a fresh
// start that keeps the old progress file, and the way in through the gate.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "components/parent_gate.h"
#include "core/child_profiles.h"
#include "engine/draw.h"
#include "content/record_xml.h"
#include "core/caption_settings.h"
#include "core/pack_updates.h"
#include "engine/input.h"
#include "packs/download.h"
#include "packs/week_pack.h"
#include "engine/widgets.h"
#include "screen_fixture.h"
#include "screens/grown_ups_door.h"
#include "screens/corner_confirm.h"
#include "screens/home_screen.h"
#include "screens/parent_corner.h"

namespace brivo {
namespace {

// Pack store held in memory and keyed by address, with the version ignored. An entry in sizes is
// what makes a week count as downloaded, so tests plant packs by writing to the map directly.
class FakeStore : public PackStore {
 public:
  std::optional<uint64_t> CachedSize(const std::string& url, uint32_t) const override {
    auto it = sizes.find(url);
    if (it == sizes.end()) return std::nullopt;
    return it->second;
  }
  bool Remove(const std::string& url, uint32_t) override { return sizes.erase(url) > 0; }
  // Shown in the totals line as "5,4 GB", which fixes that sizes are counted in decimal units.
  uint64_t FreeSpace() const override { return 5'400'000'000; }
  std::map<std::string, uint64_t> sizes;
};

// Fetches nothing; its ClearCache empties the same store the corner lists from, so removing all
// weeks shows up in DownloadedWeeks.
class ClearingService : public DownloadService {
 public:
  explicit ClearingService(FakeStore& s) : store(s) {}
  std::shared_ptr<DownloadRequest> Fetch(const std::string&, uint32_t) override { return nullptr; }
  void SetCacheCompression(bool) override {}
  void ClearCache() override { store.sizes.clear(); }
  FakeStore& store;
};

// Transfers that take a few frames each; refused addresses end with an error, the others
// land in the store as the real cache would.
class SlowRequest : public DownloadRequest {
 public:
  bool IsDone() const override { return frames_left <= 0; }
  float Progress() const override { return IsDone() ? 1.0f : 0.5f; }
  std::string Error() const override { return error; }
  std::shared_ptr<WeekPack> Pack() const override { return error.empty() ? SamplePack() : nullptr; }
  static std::shared_ptr<WeekPack> SamplePack() {
    static auto pack = WeekPack::Open(std::string(BRIVO_CONTENT_DIR) + "/server/Android/01", nullptr);
    return pack;
  }
  int frames_left = 3;
  std::string error;
};
// Records the addresses in the order they are asked for and keeps each request in live so that
// Tick can count it down. A test must call Tick along with Step, or no transfer ever ends.
class TripService : public DownloadService {
 public:
  explicit TripService(FakeStore& s) : store(s) {}
  std::shared_ptr<DownloadRequest> Fetch(const std::string& url, uint32_t version) override {
    urls.push_back(url);
    auto r = std::make_shared<SlowRequest>();
    // The outcome is settled when the fetch starts: an accepted address gets its store entry at
    // once, before the countdown ends, and a refused one gets an error and no entry, which keeps
    // it out of DownloadedWeeks.
    if (refused.count(url)) r->error = "The server refused the week pack (HTTP 404).";
    else store.sizes[url] = 700'000;
    // Expectations inside the fake fail the running test, so a fetch with another version is
    // noticed without a check in each test.
    EXPECT_EQ(version, 0u);
    live.push_back(r);
    return r;
  }
  void Tick() {
    for (auto& r : live) r->frames_left--;
  }
  void SetCacheCompression(bool on) override { EXPECT_FALSE(on); }
  void ClearCache() override {}
  FakeStore& store;
  std::set<std::string> refused;
  std::vector<std::string> urls;
  std::vector<std::shared_ptr<SlowRequest>> live;
};

class CornerTest : public test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    HomeGameManager::content_base_url() = "file:///packs/";
    ParentCornerScript::pack_store() = &store_;
    HomeGameManager::download_service() = &service_;
  }
  void TearDown() override {
    // Removals still waiting for their undo to end reach the store as the scenes go.
    engine_.scenes.Reset();
    ParentCornerScript::pack_store() = nullptr;
    HomeGameManager::download_service() = nullptr;
    ScreenTest::TearDown();
  }
  void Cache(int emission, uint64_t bytes) { store_.sizes[ParentCornerScript::PackUrl(emission)] = bytes; }
  ParentCornerScript* Corner() { return Screen<ParentCornerScript>("ParentCornerScript"); }
  std::string TileText(int tile, const char* child) {
    SceneObject* o = engine_.scenes.Find("Canvas/Storage/Weeks/Tile" + std::to_string(tile) + "/" + child);
    return o ? o->GetComponent<Text>()->text : "(hidden)";
  }
  void Tap(Vec2 at) {
    Vec2 px = at;  // the fixture's screen is the design size
    Input::Get().Push({InputEvent::Type::PointerDown, px, {}, {}});
    Step();
    Input::Get().Push({InputEvent::Type::PointerUp, px, {}, {}});
    Step();
  }
  void PassGate() {
    ParentGate* g = ParentGate::Current(engine_);
    ASSERT_NE(g, nullptr);
    for (int i = 0; i < ParentGateTask::kAsked; i++) g->TouchSlot(ParentGateTask::SlotOf(g->task.Asked(i)));
  }
  FakeStore store_;
  ClearingService service_{store_};
};

TEST_F(CornerTest, ShowsDownloadedWeeksInEmissionOrderWithSizesAndTotals) {
  Cache(9, 750'000);
  Cache(2, 1'260'000);
  Open("ParentCorner", "no_popup");
  Step();
  EXPECT_EQ(Corner()->DownloadedWeeks(), (std::vector<int>{2, 9}));
  EXPECT_EQ(TileText(1, "Number"), "2");
  EXPECT_EQ(TileText(1, "Size"), "1,3 MB");
  EXPECT_EQ(TileText(2, "Number"), "9");
  EXPECT_EQ(TileText(2, "Size"), "750 KB");
  EXPECT_EQ(TileText(3, "Number"), "(hidden)");
  auto* totals = engine_.scenes.Find("Canvas/Storage/Totals")->GetComponent<Text>();
  EXPECT_EQ(totals->text, "2 SEMANAS   TOTAL 2,0 MB   LIVRE 5,4 GB");
}

// Each week's version as the programme's signed index gives it, and whether a newer one is
// published; nothing before any index was seen.
TEST_F(CornerTest, TilesShowEachWeeksVersionAndWhetherAnUpdateIsAvailable) {
  for (int e : {2, 9, 11}) Cache(e, 1000);
  PackVersions versions("");
  const std::string a(64, 'a'), b(64, 'b');
  const int two = HomeGameManager::RecordingOf(2), nine = HomeGameManager::RecordingOf(9);
  versions.Observe({{two, {two, 3, a, 1000}}, {nine, {nine, 2, b, 1000}}});
  ASSERT_TRUE(versions.NoteInstalled(two, a));         // the device has version 3
  EXPECT_FALSE(versions.NoteInstalled(nine, a));       // an older pack than version 2
  PackUpdates updates(service_, store_, versions, HomeGameManager::content_base_url(), PackPublicKey{});
  GameSettings::Current().pack_updates = &updates;
  Open("ParentCorner", "no_popup");
  Step();
  EXPECT_EQ(TileText(1, "Version"), "v3 up to date");
  EXPECT_EQ(TileText(2, "Version"), "update available");
  EXPECT_EQ(TileText(3, "Version"), "");  // week 11: no index named it
  GameSettings::Current().pack_updates = nullptr;
}

TEST_F(CornerTest, RemovingAWeekOrAllKeepsEveryStar) {
  for (int e : {1, 3, 5}) Cache(e, 1000);
  SetGames(3, {true, false, true});
  manager_->SaveProgress();
  auto before = files::ReadAll(manager_->ProgressPath());
  Open("ParentCorner", "no_popup");
  Step();
  // The remove button of the second tile (week 3), and yes to its question.
  Tap(engine_.scenes.Find("Canvas/Storage/Weeks/Tile2/ButtonRemove")->position().xy());
  Tap(engine_.scenes.Find("RemoveConfirmation/ButtonYes")->position().xy());
  EXPECT_EQ(Corner()->DownloadedWeeks(), (std::vector<int>{1, 5}));
  Corner()->RemoveAllWeeks();
  EXPECT_TRUE(Corner()->DownloadedWeeks().empty());
  EXPECT_TRUE(IsGameCompleted(manager_->CompletedGames, 3, 1));
  EXPECT_TRUE(IsGameCompleted(manager_->CompletedGames, 3, 3));
  EXPECT_EQ(files::ReadAll(manager_->ProgressPath()), before);
  auto* star = engine_.scenes.Find("Canvas/Progress/Grid/Week3/Star1")->GetComponent<Image>();
  EXPECT_EQ(star->sprite->key(), "Common/StarYellow");
}

// What goes is named before it goes, and can be had back for ten seconds: the week stays on
// the device until then; afterwards it is gone.
TEST_F(CornerTest, RemovingWeeksAsksNamingThemAndOffersAnUndo) {
  Cache(7, 38'000'000);
  Cache(9, 2'000'000);
  Open("ParentCorner", "no_popup");
  Step();
  auto ask = [this] { return engine_.scenes.Find("RemoveConfirmation"); };
  auto sentence = [&] { return ask()->Find("Sentence")->GetComponent<Text>()->text; };
  Vec2 remove7 = engine_.scenes.Find("Canvas/Storage/Weeks/Tile1/ButtonRemove")->position().xy();

  Tap(remove7);
  ASSERT_NE(ask(), nullptr);
  EXPECT_NE(sentence().find("SEMANA 7, 38,0 MB"), std::string::npos) << sentence();
  Tap(ask()->Find("ButtonNo")->position().xy());
  EXPECT_EQ(ask(), nullptr);
  EXPECT_EQ(Corner()->DownloadedWeeks(), (std::vector<int>{7, 9}));

  Tap(remove7);
  Tap(ask()->Find("ButtonYes")->position().xy());
  EXPECT_EQ(Corner()->DownloadedWeeks(), (std::vector<int>{9}));
  EXPECT_EQ(store_.sizes.count(ParentCornerScript::PackUrl(7)), 1u);  // not yet off the device
  SceneObject* undo = engine_.scenes.Find("UndoStrip");
  ASSERT_NE(undo, nullptr);
  EXPECT_NE(undo->Find("What")->GetComponent<Text>()->text.find("SEMANA 7, 38,0 MB"), std::string::npos);
  RunFor(5);
  Tap(undo->Find("ButtonUndo")->position().xy());
  Step();
  EXPECT_EQ(Corner()->DownloadedWeeks(), (std::vector<int>{7, 9}));
  EXPECT_EQ(TileText(1, "Number"), "7");
  RunFor(11);
  EXPECT_EQ(store_.sizes.count(ParentCornerScript::PackUrl(7)), 1u);  // undone means kept

  // All of them: named by count and size; once the ten seconds are up they are gone.
  Corner()->AskRemoveAllWeeks();
  EXPECT_NE(sentence().find("2 SEMANAS, 40,0 MB"), std::string::npos) << sentence();
  Tap(ask()->Find("ButtonYes")->position().xy());
  EXPECT_TRUE(Corner()->DownloadedWeeks().empty());
  RunFor(corner_confirm::kUndoSeconds + 0.5);
  EXPECT_EQ(engine_.scenes.Find("UndoStrip"), nullptr);
  EXPECT_TRUE(store_.sizes.empty());
}

// Every count in the corner agrees with its noun.
TEST_F(CornerTest, CountsAgreeWithTheirNouns) {
  struct Case {
    std::vector<int> weeks;
    const char* totals;
  } cases[] = {{{}, "0 SEMANAS"}, {{4}, "1 SEMANA "}, {{4, 6}, "2 SEMANAS"}};
  for (const Case& c : cases) {
    store_.sizes.clear();
    for (int e : c.weeks) Cache(e, 1000);
    Open("ParentCorner", "no_popup");
    Step();
    auto* totals = engine_.scenes.Find("Canvas/Storage/Totals")->GetComponent<Text>();
    EXPECT_EQ(totals->text.rfind(c.totals, 0), 0u) << totals->text;
    if (c.weeks.size() == 1) {
      Corner()->AskRemoveAllWeeks();
      auto* s = engine_.scenes.Find("RemoveConfirmation/Sentence")->GetComponent<Text>();
      EXPECT_NE(s->text.find("APAGAR 1 SEMANA,"), std::string::npos) << s->text;
    }
  }
}

// Where the device offers it (the browser), the progress file goes out as it is stored and
// comes back only when it reads as progress; elsewhere the two buttons stay hidden.
TEST_F(CornerTest, TheProgressFileGoesOutAsStoredAndComesBackOnlyAsProgress) {
  SetGames(1, {true, true, true});
  manager_->SaveProgress();
  Open("ParentCorner", "no_popup");
  Step();
  EXPECT_EQ(engine_.scenes.Find("Canvas/Progress/ButtonSaveFile"), nullptr);
  EXPECT_EQ(engine_.scenes.Find("Canvas/Progress/ButtonLoadFile"), nullptr);

  std::vector<std::pair<std::string, std::string>> offered;
  std::optional<std::string> chosen = "left over from an earlier visit";
  int choosers = 0;
  ParentCornerScript::progress_files() = {
      [&](const std::string& name, const std::string& bytes) {
        offered.emplace_back(name, bytes);
        return true;
      },
      [&] { choosers++; },
      [&] { return std::exchange(chosen, std::nullopt); }};
  Open("ParentCorner", "no_popup");
  Step();
  ASSERT_NE(engine_.scenes.Find("Canvas/Progress/ButtonSaveFile"), nullptr);
  EXPECT_FALSE(chosen) << "a file chosen on an earlier visit is dropped, not taken";
  EXPECT_TRUE(IsWeekComplete(manager_->CompletedGames, 1));
  Corner()->SaveProgressFile();
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].first, "completed.xml");
  EXPECT_EQ(offered[0].second, files::ReadAll(manager_->ProgressPath()));

  Corner()->LoadProgressFile();
  EXPECT_EQ(choosers, 1);
  chosen = "<ChildProfilesData><Active>1</Active></ChildProfilesData>";
  Step();
  EXPECT_TRUE(IsWeekComplete(manager_->CompletedGames, 1)) << "not progress: nothing changes";
  EXPECT_EQ(files::ReadAll(manager_->ProgressPath()), offered[0].second);

  CompletedGamesData other;
  MarkGame(other, 7, 2);
  chosen = record::ToXml(other);
  Step();
  EXPECT_TRUE(IsGameCompleted(manager_->CompletedGames, 7, 2));
  EXPECT_FALSE(IsGameCompleted(manager_->CompletedGames, 1, 1));
  EXPECT_EQ(files::ReadAll(manager_->ProgressPath()), record::ToXml(other));
  EXPECT_EQ(files::ReadAll(manager_->ProgressPath() + ".old-1"), offered[0].second);
  auto* star = engine_.scenes.Find("Canvas/Progress/Grid/Week7/Star2")->GetComponent<Image>();
  EXPECT_EQ(star->sprite->key(), "Common/StarYellow");
}

// The corner's captions switch is the same setting as the home screen's, kept in its file.
TEST_F(CornerTest, CaptionsSwitchTurnsCaptionsOnAndOff) {
  Open("ParentCorner", "no_popup");
  Step();
  ASSERT_FALSE(CaptionSettings::On());
  Tap({1635, 990});
  EXPECT_TRUE(CaptionSettings::On());
  CaptionSettings::Forget();
  EXPECT_TRUE(CaptionSettings::On()) << "read back from " << CaptionSettings::Path();
  Tap({1635, 990});
  EXPECT_FALSE(CaptionSettings::On());
}

TEST_F(CornerTest, ResetAsksFirstAndKeepsTheOldFileAside) {
  SetGames(1, {true, true, true});
  manager_->SaveProgress();
  auto old = files::ReadAll(manager_->ProgressPath());
  Open("ParentCorner", "no_popup");
  Step();
  Corner()->AskResetProgress();
  EXPECT_NE(engine_.scenes.Find("ResetConfirmation"), nullptr);
  Corner()->CancelResetProgress();
  EXPECT_TRUE(IsWeekComplete(manager_->CompletedGames, 1));

  Corner()->AskResetProgress();
  Corner()->ConfirmResetProgress();
  EXPECT_FALSE(IsGameCompleted(manager_->CompletedGames, 1, 1));
  EXPECT_EQ(files::ReadAll(manager_->ProgressPath() + ".old-1"), old);
  EXPECT_EQ(LoadProgress(manager_->ProgressPath()).Weeks[0].GamesCompleted, (std::vector<bool>{false, false, false}));
  // A second reset keeps the first one's file too.
  Corner()->ConfirmResetProgress();
  EXPECT_TRUE(files::Exists(manager_->ProgressPath() + ".old-2"));
  EXPECT_EQ(files::ReadAll(manager_->ProgressPath() + ".old-1"), old);
}

TEST_F(CornerTest, TheProgrammePageReachesTheCornerOnlyThroughTheGate) {
  Open("ProgramScreen", "no_popup");
  Step();
  EXPECT_EQ(engine_.scenes.Find("Canvas/AuthorModes"), nullptr);  // moved into the corner
  Vec2 door = engine_.scenes.Find("Canvas/ButtonGrownUps")->position().xy();
  Tap(door);
  ASSERT_NE(ParentGate::Current(engine_), nullptr);
  Tap({60, 60});  // beside the pad: the gate gives up
  Step();
  EXPECT_EQ(ParentGate::Current(engine_), nullptr);
  EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "ProgramScreen");

  Tap(door);
  PassGate();
  Step();
  EXPECT_EQ(engine_.scenes.ActiveScene()->name(), "ParentCorner");
  EXPECT_EQ(manager_->active_game.get(), Corner());
}

TEST_F(CornerTest, ThePartnerPageOpensOnlyThroughTheGate) {
  std::vector<std::string> opened;
  auto saved = ProgramMenuScript::open_url();
  ProgramMenuScript::open_url() = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  Open("ProgramScreen", "no_popup");
  Step();
  Vec2 info = engine_.scenes.Find("Canvas/ButtonWebpage")->position().xy();
  Tap(info);
  EXPECT_TRUE(opened.empty());
  Tap({60, 60});
  Tap(info);
  PassGate();
  EXPECT_EQ(opened, std::vector<std::string>{ProgramMenuScript::partner_url()});
  ProgramMenuScript::open_url() = saved;
}

// Author mode: switched on only after its confirmation; then every screen has the frame
// and the end button, which ends it at one touch, no gate.
TEST_F(CornerTest, AuthorModeAsksFirstThenEveryScreenShowsItsFrameAndEndsAtOneTouch) {
  // The frame lives beside the manager, as in the first scene.
  manager_->object().AddComponent<AuthorModeBadge>();
  engine_.scenes.Awaken(&manager_->object());
  Open("ParentCorner", "no_popup");
  Step();
  auto setup_button = engine_.scenes.Find("Canvas/ButtonSetupMode")->position().xy();
  Tap(setup_button);
  SceneObject* ask = engine_.scenes.Find("AuthorModeConfirmation");
  ASSERT_NE(ask, nullptr);
  EXPECT_FALSE(HomeGameManager::EDITING_MODE());
  EXPECT_NE(ask->Find("Sentence")->GetComponent<Text>()->text.find("MODO AUTOR"), std::string::npos);
  EXPECT_NE(ask->Find("Picture/Configuration"), nullptr);  // what the games will show
  Tap(ask->Find("ButtonNo")->position().xy());
  EXPECT_EQ(engine_.scenes.Find("AuthorModeConfirmation"), nullptr);
  EXPECT_FALSE(HomeGameManager::EDITING_MODE());
  Tap(setup_button);
  Tap(engine_.scenes.Find("AuthorModeConfirmation/ButtonYes")->position().xy());
  EXPECT_TRUE(HomeGameManager::EDITING_MODE());
  Step();
  EXPECT_NE(engine_.scenes.Find("AuthorModeBadge/Frame/Top"), nullptr);  // in the corner too

  for (const char* scene : {"WeekSelection", "GameSelection"}) {
    HomeGameManager::EDITING_MODE() = true;
    Open(scene, "no_sound");
    Step();
    SceneObject* end = engine_.scenes.Find("AuthorModeBadge/ButtonEnd");
    ASSERT_NE(end, nullptr) << scene;
    EXPECT_TRUE(end->activeInHierarchy()) << scene;
    EXPECT_EQ(end->Find("Label")->GetComponent<Text>()->text, "TERMINAR MODO AUTOR");
    EXPECT_GE(end->size.y, 88);
    Tap(end->position().xy());
    EXPECT_FALSE(HomeGameManager::EDITING_MODE()) << scene;
    EXPECT_EQ(ParentGate::Current(engine_), nullptr) << scene;  // no gate to end it
    Step();
    EXPECT_EQ(engine_.scenes.Find("AuthorModeBadge/ButtonEnd"), nullptr) << scene;  // gone with the mode
  }
}

TEST_F(CornerTest, AuthorModeEndsItselfAfterTenMinutesWithoutATouchOrAKey) {
  engine_.clock.SetVirtual(true, 4);  // an hour of idle frames, quickly
  manager_->object().AddComponent<AuthorModeBadge>();
  engine_.scenes.Awaken(&manager_->object());
  Open("ParentCorner", "no_popup");
  Step();
  Corner()->SetSetupMode();
  auto minutes = [this](double m) { RunFor(m * 60); };
  using T = InputEvent::Type;
  // An author typing a week number into a panel is at work as much as one who touches.
  const std::pair<const char*, std::function<void()>> activities[] = {
      {"touch", [this] { Tap({1500, 600}); }},
      {"key", [this] { engine_.input.Push({T::Key, {}, "7", {}}); Step(); }},
      {"typing", [this] { engine_.input.Push({T::Text, {}, "07", {}}); Step(); }},
      {"backspace", [this] { engine_.input.Push({T::Backspace, {}, "", {}}); Step(); }},
  };
  // Each one starts the ten minutes again: still on nine minutes after it, which is past
  // the end of the ten minutes before it.
  minutes(6);
  for (auto& [what, act] : activities) {
    SCOPED_TRACE(what);
    act();
    minutes(9);
    EXPECT_TRUE(HomeGameManager::EDITING_MODE());
  }
  minutes(1.05);
  EXPECT_FALSE(HomeGameManager::EDITING_MODE());
}

TEST_F(CornerTest, DownloadingARangeSurvivesARefusedWeekAndReportsIt) {
  TripService trip(store_);
  HomeGameManager::download_service() = &trip;
  trip.refused.insert(ParentCornerScript::PackUrl(3));
  Open("ParentCorner", "no_popup");
  Step();
  ParentCornerScript* c = Corner();
  c->range_from = 2;
  c->range_to = 5;
  c->DownloadRange();
  EXPECT_TRUE(c->downloading);
  for (int i = 0; i < 100 && c->downloading; i++) {
    trip.Tick();
    Step();
  }
  EXPECT_FALSE(c->downloading);
  std::vector<std::string> want;
  for (int e = 2; e <= 5; e++) want.push_back(ParentCornerScript::PackUrl(e));
  EXPECT_EQ(trip.urls, want);
  EXPECT_EQ(c->failed_weeks, std::vector<int>{3});
  EXPECT_EQ(c->DownloadedWeeks(), (std::vector<int>{2, 4, 5}));
  EXPECT_EQ(c->DownloadSummary->text, "3 DE 4 PRONTAS   FALHOU: 3");
  EXPECT_FLOAT_EQ(c->DownloadProgressBar->value, 1.0f);
  EXPECT_EQ(manager_->BrivoBundle, nullptr);  // the child's loaded week is not replaced
}

TEST_F(CornerTest, CancelStopsBeforeTheNextWeek) {
  TripService trip(store_);
  HomeGameManager::download_service() = &trip;
  Open("ParentCorner", "no_popup");
  Step();
  ParentCornerScript* c = Corner();
  c->DownloadRange();  // all 52
  for (int i = 0; i < 8; i++) {
    trip.Tick();
    Step();
  }
  ASSERT_TRUE(c->downloading);
  EXPECT_TRUE(engine_.scenes.Find("Canvas/DownloadAll/ButtonCancel"));
  Tap(engine_.scenes.Find("Canvas/DownloadAll/ButtonCancel")->position().xy());
  size_t asked = trip.urls.size();
  for (int i = 0; i < 10; i++) {
    trip.Tick();
    Step();
  }
  EXPECT_FALSE(c->downloading);
  EXPECT_EQ(trip.urls.size(), asked);  // nothing new was fetched
  EXPECT_LT(asked, 52u);
  EXPECT_EQ(c->DownloadSummary->text.rfind("CANCELADO: ", 0), 0u) << c->DownloadSummary->text;
  EXPECT_TRUE(engine_.scenes.Find("Canvas/DownloadAll/ButtonDownload"));  // can start again
}

}  // namespace
}  // namespace brivo

namespace brivo {
namespace {

// Every control of the corner is big enough for a finger on a 10-inch tablet (88 design
// units on the 1920 x 1080 layout) and stands at least 16 apart from every other.
TEST_F(CornerTest, ControlsAreFingerSizedAndApart) {
  for (int e : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) Cache(e, 1000);
  ChildProfiles::Add(2);
  ChildProfiles::Add(3);
  Open("ParentCorner", "no_popup");
  Step();
  struct Control {
    std::string name;
    float x0, y0, x1, y1;
  };
  std::vector<Control> controls;
  std::function<void(SceneObject*, std::string)> walk = [&](SceneObject* o, std::string path) {
    if (!o->activeSelf()) return;
    path += "/" + o->name();
    if (o->GetComponent<Button>() || o->GetComponent<TextInput>()) {
      Vec2 c[4];
      ObjectCorners(*o, c);
      controls.push_back({path, std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                          std::max(c[0].y, c[2].y)});
    }
    for (auto& ch : o->children()) walk(ch.get(), path);
  };
  for (auto& r : engine_.scenes.ActiveScene()->roots()) walk(r.get(), "");
  ASSERT_GT(controls.size(), 20u);
  for (const Control& a : controls) {
    EXPECT_GE(std::min(a.x1 - a.x0, a.y1 - a.y0), 88) << a.name;
    for (const Control& b : controls) {
      if (&a >= &b) continue;
      float gap = std::max({b.x0 - a.x1, a.x0 - b.x1, b.y0 - a.y1, a.y0 - b.y1});
      EXPECT_GE(gap, 16) << a.name << " and " << b.name << " " << a.x0 << "," << a.y0 << "-" << a.x1 << "," << a.y1 << " / " << b.x0 << "," << b.y0 << "-" << b.x1 << "," << b.y1;
    }
  }
}

}  // namespace
}  // namespace brivo
