// The one way a week's pack is fetched and installed: its arrival on the frame loop, what is
// installed, and the start hook the app sets before the run.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/core_fixture.h"
#include "core/game_settings.h"
#include "core/week_fetch.h"
#include "packs/download.h"

namespace brivo {
namespace {

class HandRequest : public DownloadRequest {
 public:
  bool IsDone() const override { return done; }
  float Progress() const override { return done ? 1.0f : 0.0f; }
  std::string Error() const override { return error; }
  std::shared_ptr<WeekPack> Pack() const override { return pack; }
  bool done = false;
  std::string error;
  std::shared_ptr<WeekPack> pack;
};

class WeekFetchTest : public test::ManagerTest {};

// The arrival comes on the first frame after the request is done, once, never inside the
// call that asks for it (the caller is still setting up), and never once its owner stopped.
TEST_F(WeekFetchTest, ArrivalComesOnceOnTheFrameAfterTheRequestIsDone) {
  for (int done_after : {0, 1, 3}) {
    SCOPED_TRACE(done_after);
    auto request = std::make_shared<HandRequest>();
    request->done = done_after == 0;
    int owner = 0, arrivals = 0, frame = 0, arrived_at = -1;
    WhenFetched(engine_.routines, &owner, request, [&](const DownloadRequest& r) {
      EXPECT_EQ(&r, request.get());
      arrivals++;
      arrived_at = frame;
    });
    EXPECT_EQ(arrivals, 0);
    for (frame = 1; frame <= 6; frame++) {
      FrameLoop::Get().Step();
      if (frame == done_after) request->done = true;
    }
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(arrived_at, done_after + 1);
  }
  auto request = std::make_shared<HandRequest>();
  int owner = 0, arrivals = 0;
  WhenFetched(engine_.routines, &owner, request, [&](const DownloadRequest&) { arrivals++; });
  FrameLoop::Get().Step();
  engine_.routines.StopOwnedBy(&owner);
  request->done = true;
  for (int i = 0; i < 3; i++) FrameLoop::Get().Step();
  EXPECT_EQ(arrivals, 0);
}

// Only a pack that arrived whole replaces the manager's; a failed or empty fetch leaves
// the one being played.
TEST_F(WeekFetchTest, OnlyAPackThatArrivedReplacesTheManagers) {
  const std::string sample = std::string(BRIVO_BINARY_DIR) + "/content/server/Android/07";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no generated sample content: " << sample;
  HomeGameManager* m = StartManager();
  ASSERT_TRUE(m);
  auto playing = WeekPack::Open(sample, nullptr);
  auto offered = WeekPack::Open(sample, nullptr);
  ASSERT_TRUE(playing && offered);
  struct Case {
    const char* error;
    bool with_pack;
    const char* result;
  } cases[] = {
      {"The content server could not be reached.", false, "The content server could not be reached."},
      {"Broken.", true, "Broken."},
      {"", false, "The week pack arrived empty."},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    m->BrivoBundle = playing;
    HandRequest r;
    r.done = true;
    r.error = c.error;
    if (c.with_pack) r.pack = offered;
    EXPECT_EQ(InstallFetchedPack(r), c.result);
    EXPECT_EQ(m->BrivoBundle, std::string(c.result).empty() ? offered : playing);
  }
}

// The app's hook, set in the settings before the manager exists, takes the start scene in
// place of loading it; without one the scene loads at once.
TEST_F(WeekFetchTest, TheStartHookTakesTheStartScene) {
  for (bool hooked : {true, false}) {
    SCOPED_TRACE(hooked);
    GameSettings& settings = GameSettings::Of(engine_);
    settings.start_scene = "Path";
    settings.start_week = 7;
    std::vector<std::string> asked;
    if (hooked) settings.before_start_scene = [&](const std::string& s) { asked.push_back(s); };
    else settings.before_start_scene = nullptr;
    LogCapture log;
    StartManager();
    EXPECT_EQ(asked, hooked ? std::vector<std::string>{"Path"} : std::vector<std::string>{});
    // The fixture has no scene files: a load asked for is seen to fail.
    EXPECT_EQ(log.Contains("Scene could not be loaded: Path"), !hooked);
    engine_.scenes.Reset();
  }
}

}  // namespace
}  // namespace brivo
