// The app's own wiring: the start-scene fetch, paced headless downloads, F12 in the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/backends.h"
#include "app/paced_downloads.h"
#include "engine/clock.h"
#include "run_files.h"
#include "engine/engine_context.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

using test::ReadFile;
using test::TempDir;

// Exercises the app at its outer edge: as a child process judged by exit code, stderr and log, as
// a paced wrapper around a fake download service, and as a windowed backend on SDL's dummy
// drivers. ExitCode turns the wait status from std::system into the program's own code, or -1 when
// it did not end by exiting. The fakes hand out a request that is finished from the start, so a
// delay seen in the pacing test comes from the wrapper and the hand-moved virtual clock.
int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A start at a game whose week pack does not come stops the run with the reason, instead of
// opening a game that cannot start.
TEST(AppRun, FailedStartFetchStopsTheRunWithItsReason) {
  fs::path dir = TempDir("app-startfetch");
  fs::create_directories(dir / "server/Android/07");  // a folder where the pack should be, unsigned
  struct Case {
    const char* what;
    std::string url;
    const char* reason;
  } cases[] = {
      {"missing content folder", "file:///nonexistent-brivo-content/", "The week pack was not found in the content folder."},
      {"not a signed pack", "file://" + (dir / "server").string() + "/", "The week pack is not signed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a log left by the previous case could satisfy or spoil the searches below.
    fs::remove_all(dir / "data");
    std::string cmd = std::string(BRIVO_APP) + " --headless --scene Path --week 7 --until-time 20 --content-url " +
                      c.url + " --data-dir " + (dir / "data").string() + " --cache-dir " + (dir / "cache").string() +
                      " 2>" + (dir / "err.txt").string();
    EXPECT_EQ(ExitCode(std::system(cmd.c_str())), 4);
    std::string err = ReadFile(dir / "err.txt");
    std::string log = ReadFile(dir / "data/brivo.log");
    EXPECT_NE(err.find("brivo: the week pack for --scene Path --week 7 could not be fetched: " + std::string(c.reason)),
              std::string::npos)
        << err;
    EXPECT_NE(log.find("Week pack for the start scene failed: " + std::string(c.reason)), std::string::npos) << log;
    // A search for something absent also passes when the wording merely differs, so these strings
    // have to change together with the app's messages, odd spelling included.
    EXPECT_EQ(log.find("Download finished Sucessefully"), std::string::npos);
    EXPECT_EQ(log.find("No week pack is loaded"), std::string::npos);
    EXPECT_EQ(log.find("Finished loading scene:Path"), std::string::npos);
  }
}

class FakeRequest : public DownloadRequest {
 public:
  FakeRequest(float progress, std::string error) : progress_(progress), error_(std::move(error)) {}
  bool IsDone() const override { return true; }
  float Progress() const override { return progress_; }
  std::string Error() const override { return error_; }
  std::shared_ptr<WeekPack> Pack() const override { return nullptr; }

 private:
  float progress_;
  std::string error_;
};

// Answers a fetch for whatever address with the request stored in next, which the test therefore
// sets before calling Fetch.
class FakeService : public DownloadService {
 public:
  std::shared_ptr<DownloadRequest> Fetch(const std::string&, uint32_t) override { return next; }
  void SetCacheCompression(bool) override {}
  void ClearCache() override {}
  std::shared_ptr<DownloadRequest> next;
};

// A paced fetch spreads what really arrived over its virtual second: a failed one never
// reports more than arrived before it failed.
TEST(PacedDownloads, ReportOnlyWhatReallyArrived) {
  struct Case {
    const char* what;
    float arrived;
    std::vector<float> expected;  // at 0, 0.5 and 1 virtual seconds
  } cases[] = {
      {"failed before anything arrived", 0.0f, {0.0f, 0.0f, 0.0f}},
      {"cut off at 40 %", 0.4f, {0.0f, 0.2f, 0.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineContext engine;  // a virtual clock from zero
    FakeService inner;
    inner.next = std::make_shared<FakeRequest>(c.arrived, "The download was cut off.");
    PacedDownloadService paced(inner, 1.0, engine.clock);
    auto request = paced.Fetch("file:///x/Android/07", 0);
    for (size_t i = 0; i < c.expected.size(); i++) {
      EXPECT_FLOAT_EQ(request->Progress(), c.expected[i]) << "step " << i;
      // The inner request is done and carries its error from the start; the wrapper holds both
      // back until the full second has passed. With 0.4 arrived, the steps read 0, then 0.4 * 0.5
      // = 0.2 without an error, then 0.4 with it.
      EXPECT_EQ(request->IsDone(), i == 2);
      EXPECT_EQ(request->Error(), i == 2 ? "The download was cut off." : "");
      engine.clock.AdvanceTo(engine.clock.Now() + Clock::kTicksPerSecond / 2);
    }
  }
}

TEST(AppBackend, F12InTheWindowWritesIntoTheScreenshotFolder) {
  // SDL reads these variables when it starts its subsystems, so they must be set before the
  // backend is made. The dummy drivers let the windowed path run without a display or sound card.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  fs::path dir = TempDir("app-f12");
  AppOptions o;
  o.screenshot_dir = (dir / "shots").string();  // not there yet
  // Starts as the opposite of what is expected, so the check below proves that MakeBackend wrote
  // it.
  bool headless = true;
  std::unique_ptr<Backend> backend = MakeBackend(o, &headless);
  ASSERT_TRUE(backend);
  ASSERT_FALSE(headless);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_F12;
  SDL_PushEvent(&e);
  // The key press waits in SDL's queue until the events are pumped; the file is looked for only
  // after a draw has followed.
  backend->PumpEvents();
  backend->Draw();
  EXPECT_TRUE(fs::exists(dir / "shots/screenshot-0001.png"));
  backend.reset();
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brivo
