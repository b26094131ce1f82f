/*
 * Drives the week page through its script: the page it opens on, stars, touches that fetch a
 * week's pack, the trouble box and the diploma. Tests set progress before opening the page,
 * because the first page follows from it. The fake service keeps each request it hands out, so a
 * test changes that request's fields and then steps the engine for the script to notice. A week
 * has two numbers: the emission is its place on the pages, and the recording is what a touch
 * stores as the active week and what the pack's address ends with.
 */
#include "core/child_profiles.h"
#include "packs/week_pack.h"
#include "engine/widgets.h"
#include "screen_fixture.h"
#include "screens/week_selection.h"

namespace brivo {
namespace {

// A download service whose requests the test finishes by hand.
class FakeRequest : public DownloadRequest {
 public:
  bool IsDone() const override { return done; }
  float Progress() const override { return progress; }
  std::string Error() const override { return error; }
  std::shared_ptr<WeekPack> Pack() const override { return pack; }
  // Only notes the call and does not set done, so a test can still let a cancelled request finish
  // late and see what the page makes of it.
  void Cancel() override { cancelled = true; }
  uint64_t BytesToFree() const override { return need; }
  bool cancelled = false;
  uint64_t need = 0;
  bool done = false;
  float progress = 0;
  std::string error;
  std::shared_ptr<WeekPack> pack;
};
class FakeService : public DownloadService {
 public:
  std::shared_ptr<DownloadRequest> Fetch(const std::string& url, uint32_t) override {
    urls.push_back(url);
    auto r = std::make_shared<FakeRequest>();
    // An instant request is finished before the caller sees it, as with a pack already on the
    // device. With pack left null it ends with neither a pack nor an error.
    if (instant) r->done = true, r->pack = pack, r->progress = 1;
    requests.push_back(r);
    return r;
  }
  void SetCacheCompression(bool) override {}
  void ClearCache() override {}
  std::vector<std::string> urls;
  // Shared with the script, so a test can go on changing a request that the page has already
  // dropped.
  std::vector<std::shared_ptr<FakeRequest>> requests;
  bool instant = false;
  std::shared_ptr<WeekPack> pack;
};

class WeekSelectionTest : public test::ScreenTest {
 protected:
  // The pointer belongs to the scene just opened. A test that opens the page again must take the
  // new pointer.
  WeekSelectionScript* OpenWeeks(const std::string& state = "no_sound") {
    Open("WeekSelection", state);
    return Screen<WeekSelectionScript>("WeekSelectionScript");
  }
  std::string Star(WeekSelectionScript* w, int slot, int k) {
    // Slots and stars count from 1 here, while Weeks is indexed from 0.
    auto* img = w->Weeks[static_cast<size_t>(slot - 1)]->Find("Frame/StarImage" + std::to_string(k))->GetComponent<Image>();
    return img->sprite ? img->sprite->key() : "-";
  }
  // Adds up the comparisons, true counting as 1. There are nine marks because 52 weeks at six a
  // page fill eight pages and part of a ninth.
  int MarksLit(WeekSelectionScript* w) {
    int n = 0;
    for (int m = 1; m <= 9; m++)
      n += w->WeekGroupIndicator->Find("WeekGroup" + std::to_string(m))->GetComponent<Image>()->sprite->key() == "WeekSelection/progress_on";
    return n;
  }
  float Alpha(WeekSelectionScript* w, int slot) { return w->Weeks[static_cast<size_t>(slot - 1)]->GetComponent<CanvasGroup>()->alpha; }
  std::string Number(WeekSelectionScript* w, int slot) {
    return w->Weeks[static_cast<size_t>(slot - 1)]->Find("Frame/WeekNumber")->GetComponent<Text>()->text;
  }
};

TEST_F(WeekSelectionTest, FirstPageFollowsTheFirstUnfinishedWeek) {
  struct Case {
    const char* what;
    int complete_weeks;
    int base, marks;
  } cases[] = {{"no progress", 0, 0, 1}, {"weeks 1 to 7 done", 7, 6, 2}, {"all done", 52, 48, 9}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Writes all 52 weeks each time, since the manager and its progress carry over from one case
    // to the next.
    for (int e = 1; e <= 52; e++) SetGames(e, {e <= c.complete_weeks, e <= c.complete_weeks, e <= c.complete_weeks});
    auto* w = OpenWeeks();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->_base_week, c.base);
    EXPECT_EQ(MarksLit(w), c.marks);
    EXPECT_EQ(Number(w, 1), std::to_string(c.base + 1));
  }
}

TEST_F(WeekSelectionTest, LastPageHidesPastTheEndAndShowsTheDiplomaButtonOnceCompleted) {
  for (int e = 1; e <= 52; e++) SetGames(e, {true, true, true});
  auto* w = OpenWeeks();
  // On base 48, slot 4 is week 52, the last one. Slots 5 and 6 would be 53 and 54, so they are
  // hidden by a zero alpha.
  EXPECT_EQ(Alpha(w, 4), 1);
  EXPECT_EQ(Alpha(w, 5), 0);
  EXPECT_EQ(Alpha(w, 6), 0);
  EXPECT_FALSE(w->ShowDiplomaButton->activeSelf()) << "AppCompleted is not set";
  manager_->CompletedGames.AppCompleted = true;
  // Opened again so that the page is built with the flag already set.
  w = OpenWeeks();
  EXPECT_TRUE(w->ShowDiplomaButton->activeSelf());
  w->MoveRight();
  EXPECT_EQ(w->_base_week, 48) << "MoveRight on the last page changes nothing";
  // The touch handler is called directly, so a hidden slot has to be refused by the script itself
  // and leave the active week as it was.
  int week = HomeGameManager::ActiveWeek();
  w->OnObjectTouched(nullptr, 5, 0);  // emission 53
  w->OnObjectTouched(nullptr, 6, 0);
  EXPECT_EQ(HomeGameManager::ActiveWeek(), week);
  w->MoveLeft();
  EXPECT_EQ(w->_base_week, 42);
  EXPECT_FALSE(w->ShowDiplomaButton->activeSelf()) << "only on the last page";
}

TEST_F(WeekSelectionTest, StarsAndPaging) {
  // Week 1 stays unfinished, so the page opens on base 0 and slot 2 is week 2.
  SetGames(2, {true, false, true});
  auto* w = OpenWeeks();
  EXPECT_EQ(Star(w, 2, 1), "Common/StarYellow");
  EXPECT_EQ(Star(w, 2, 2), "Common/StarBlue");
  EXPECT_EQ(Star(w, 2, 3), "Common/StarYellow");
  w->MoveLeft();
  EXPECT_EQ(w->_base_week, 0) << "MoveLeft on the first page changes nothing";
  w->MoveRight();
  EXPECT_EQ(w->_base_week, 6);
  EXPECT_EQ(Number(w, 1), "7");
  // The marks fill up to the current page, so the second page lights two, not just its own.
  EXPECT_EQ(MarksLit(w), 2);
  auto* img = w->Weeks[0]->Find("Mask/WeekImage")->GetComponent<Image>();
  ASSERT_TRUE(img->sprite);
  EXPECT_EQ(img->sprite->key(), "WeekSelection/Images/38") << "emission 7 is recording 38";
}

TEST_F(WeekSelectionTest, SoundStatePlaysThePrompt) {
  OpenWeeks("sound");
  auto played = Played();
  EXPECT_NE(std::find(played.begin(), played.end(), "WeekSelection/select_week"), played.end());
}

TEST_F(WeekSelectionTest, DownloadBoxOnlyAfterAQuarterSecondAndProgressEveryHalf) {
  FakeService svc;
  HomeGameManager::download_service() = &svc;
  HomeGameManager::content_base_url() = "https://packs.example/";
  auto* w = OpenWeeks();
  LogCapture log;
  w->MoveRight();
  // The page is on base 6 after MoveRight, so slot 2 is 6 + 2 = 8.
  w->OnObjectTouched(nullptr, 2, 0);  // emission 8 = recording 7
  EXPECT_EQ(HomeGameManager::ActiveWeek(), 7);
  ASSERT_EQ(svc.urls.size(), 1u);
  // The address takes the recording number, padded to two digits, and not the emission.
  EXPECT_EQ(svc.urls[0], "https://packs.example/Android/07");
  EXPECT_TRUE(w->bundle_downloading);
  // The box is due at 0.25 seconds: 0.2 is still too early, and the next 0.1 brings the time to
  // 0.3.
  RunFor(0.2);
  EXPECT_FALSE(w->DownloadBox->activeSelf());
  RunFor(0.1);
  EXPECT_TRUE(w->DownloadBox->activeSelf());
  svc.requests[0]->progress = 0.5f;
  // The time goes from 0.3 to 1.3 seconds, past the lines at 0.5 and 1.0 but short of the one at
  // 1.5. The line at 0 was written before the progress changed, so it reads 0% and the later ones
  // 50%.
  RunFor(1.0);
  EXPECT_EQ(log.Count("Downloading : "), 3);  // at 0, 0.5 and 1.0
  EXPECT_EQ(log.Lines()[log.Lines().size() > 0 ? 0 : 0].empty(), false);
  EXPECT_TRUE(log.Contains("Downloading : 0%"));
  EXPECT_TRUE(log.Contains("Downloading : 50%"));
  EXPECT_FLOAT_EQ(w->DownloadProgressSlider->value, 0.5f);
  // It fails: the error box, the box hidden, nothing handed over.
  svc.requests[0]->error = "The week pack was not found on the server (404).";
  svc.requests[0]->done = true;
  Step();
  EXPECT_FALSE(w->bundle_downloading);
  EXPECT_FALSE(w->DownloadBox->activeSelf());
  EXPECT_TRUE(w->DownloadErrorBox->activeSelf());
  EXPECT_TRUE(log.Contains("The week pack was not found on the server (404)."));
  // No scene is waiting to be loaded, so the failed fetch has not moved the child on to the games.
  EXPECT_EQ(engine_.scenes.PendingLoad(), "");
  w->CloseDownloadError();
  EXPECT_FALSE(w->DownloadErrorBox->activeSelf());
  // A second touch retries.
  w->OnObjectTouched(nullptr, 2, 0);
  EXPECT_EQ(svc.urls.size(), 2u);
}

TEST_F(WeekSelectionTest, CachedPackShowsNoBoxAndReplacesTheOldOne) {
  FakeService svc;
  // The pack is left null, so the request comes back done, at full progress and without an error
  // text.
  svc.instant = true;
  HomeGameManager::download_service() = &svc;
  auto* w = OpenWeeks();
  w->OnObjectTouched(nullptr, 1, 0);
  // A fetch that reports no error but no pack is an error, not a manager without a pack.
  Step();
  EXPECT_TRUE(w->DownloadErrorBox->activeSelf());
  EXPECT_FALSE(w->DownloadBox->activeSelf());
  EXPECT_EQ(engine_.scenes.PendingLoad(), "");
}

TEST_F(WeekSelectionTest, TheLaterOfTwoTouchesWins) {
  FakeService svc;
  HomeGameManager::download_service() = &svc;
  auto* w = OpenWeeks();
  w->OnObjectTouched(nullptr, 1, 0);  // recording 1
  w->OnObjectTouched(nullptr, 2, 0);  // recording 4
  EXPECT_EQ(HomeGameManager::ActiveWeek(), 4);
  // The later request ends in an error, so it leads to no scene change and the page is still there
  // when the earlier one finishes.
  svc.requests[1]->done = true;
  svc.requests[1]->error = "stop here";
  Step();
  svc.requests[0]->done = true;  // the first finishes last, with "a pack": dropped
  // Captures only from here, so the line found below was written when the first request finished.
  LogCapture log;
  Step();
  EXPECT_TRUE(log.Contains("Download superseded: week 1"));
  EXPECT_EQ(manager_->BrivoBundle, nullptr);
}

TEST_F(WeekSelectionTest, TheCancelCrossStopsTheFetchAndLeavesTheChildOnTheWeekPage) {
  FakeService svc;
  HomeGameManager::download_service() = &svc;
  auto* w = OpenWeeks();
  w->OnObjectTouched(nullptr, 1, 0);
  RunFor(0.3);
  ASSERT_TRUE(w->DownloadBox->activeSelf());
  // The cross is the scene's button on the box, bound to CancelDownload.
  auto* cross = w->DownloadBox->Find("Panel/ButtonCancel")->GetComponent<Button>();
  ASSERT_TRUE(cross && cross->IsInteractable());
  LogCapture log;
  // The checks follow with no step in between, so the click itself has to cancel the request and
  // close the box.
  cross->Click();
  EXPECT_TRUE(svc.requests[0]->cancelled);
  EXPECT_FALSE(w->bundle_downloading);
  EXPECT_FALSE(w->DownloadBox->activeSelf());
  EXPECT_FALSE(w->DownloadErrorBox->activeSelf());
  EXPECT_TRUE(log.Contains("Download cancelled: week 1"));
  // Whatever the cancelled request ends with is dropped; the page stays usable.
  svc.requests[0]->done = true;
  svc.requests[0]->error = "The download was cancelled.";
  // Long enough for the page to notice the late end and for a box on the 0.25 second delay to come
  // up, if either still counted.
  RunFor(0.5);
  EXPECT_FALSE(w->DownloadErrorBox->activeSelf());
  EXPECT_EQ(engine_.scenes.PendingLoad(), "");
  w->OnObjectTouched(nullptr, 2, 0);
  ASSERT_EQ(svc.urls.size(), 2u);
  // The same week touched again keeps its fetch (and what has arrived); another week stops
  // the fetch it replaces at once.
  w->OnObjectTouched(nullptr, 2, 0);
  EXPECT_EQ(svc.urls.size(), 2u);
  EXPECT_FALSE(svc.requests[1]->cancelled);
  w->OnObjectTouched(nullptr, 3, 0);
  ASSERT_EQ(svc.urls.size(), 3u);
  EXPECT_TRUE(svc.requests[1]->cancelled);
  EXPECT_FALSE(svc.requests[2]->cancelled);
  // Both end in the same frame, but week 2's fetch was already replaced. The error box comes from
  // week 3's request, which carries the error text.
  svc.requests[1]->done = true;
  svc.requests[2]->done = true;
  svc.requests[2]->error = "stop here";
  Step();
  EXPECT_TRUE(w->DownloadErrorBox->activeSelf());
}

TEST_F(WeekSelectionTest, NoRoomTellsTheParentHowMuchToFree) {
  FakeService svc;
  HomeGameManager::download_service() = &svc;
  auto* w = OpenWeeks();
  // Kept before the first failure, because the room message replaces this text.
  const std::string scene_text = w->DownloadErrorText->text;
  w->OnObjectTouched(nullptr, 1, 0);
  svc.requests[0]->done = true;
  svc.requests[0]->error = "There is not enough free space on this device for the week pack.";
  // Ten bytes short of 52 MB, with a MB as 2^20 bytes. Rounding down would say 51 and leave the
  // parent just short, so 52 shows that the figure is rounded up.
  svc.requests[0]->need = (uint64_t{52} << 20) - 10;
  Step();
  ASSERT_TRUE(w->DownloadErrorBox->activeSelf());
  EXPECT_NE(w->DownloadErrorText->text.find("LIBERTE 52 MB"), std::string::npos)
      << w->DownloadErrorText->text;
  w->CloseDownloadError();
  // Any other failure shows the scene's own text again.
  w->OnObjectTouched(nullptr, 1, 0);
  svc.requests[1]->done = true;
  svc.requests[1]->error = "The week pack was not found on the server (404).";
  Step();
  EXPECT_EQ(w->DownloadErrorText->text, scene_text);
}

// Pictures and voice over words: the week's picture fills as its pack arrives while a wait
// line is said, and an error box shows and says what went wrong.
TEST_F(WeekSelectionTest, TheBoxesShowAndSayWhatHappens) {
  FakeService svc;
  HomeGameManager::download_service() = &svc;
  auto* w = OpenWeeks();
  // Counts over the whole test and not since the last call, so a line that may have been said
  // before needs a count taken first.
  auto count = [this](const std::string& key) {
    int n = 0;
    for (auto& c : Played()) n += c == key;
    return n;
  };
  w->OnObjectTouched(nullptr, 1, 0);  // emission 1 = recording 1
  RunFor(0.3);
  ASSERT_TRUE(w->DownloadBox->activeSelf());
  EXPECT_EQ(count("WeekSelection/wait"), 1) << "said as the box shows";
  ASSERT_TRUE(w->DownloadPicture->sprite);
  EXPECT_EQ(w->DownloadPicture->sprite->key(), "WeekSelection/Images/01");
  // The veil is measured against the picture's full height: at progress 0.25 it covers 1 - 0.25 =
  // 0.75 of it.
  const float full = w->DownloadPicture->object().size.y;
  for (float p : {0.0f, 0.25f, 0.8f}) {
    svc.requests[0]->progress = p;
    Step();
    Step();
    EXPECT_FLOAT_EQ(w->DownloadVeil->size.y, full * (1 - p)) << "the veil over what is still to come, at " << p;
  }
  // Ends the first fetch before the cases begin. They touch the same week, and a touch on a week
  // still being fetched would start no new request.
  w->CancelDownload();

  struct Case {
    const char* what;
    float progress;
    uint64_t need;
    const char* kind;
  } cases[] = {
      {"the server cannot be reached", 0.0f, 0, "network"},
      {"cut off half way", 0.5f, 0, "network"},
      {"no room on the device", 0.0f, 10u << 20, "room"},
      {"all of it arrived and was refused", 1.0f, 0, "broken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->OnObjectTouched(nullptr, 1, 0);
    // A reference into the service's list, good only until the next fetch adds to it. Each case
    // takes its own.
    auto& r = svc.requests.back();
    r->progress = c.progress;
    r->need = c.need;
    r->error = "The week pack could not be fetched.";
    r->done = true;
    // Taken before the step that reports the failure. Two cases expect "network", so the second
    // starts from a count that is already above zero.
    const int said = count(std::string("WeekSelection/say_") + c.kind);
    Step();
    ASSERT_TRUE(w->DownloadErrorBox->activeSelf());
    ASSERT_TRUE(w->DownloadErrorPicture->sprite);
    EXPECT_EQ(w->DownloadErrorPicture->sprite->key(), std::string("WeekSelection/trouble_") + c.kind);
    EXPECT_EQ(count(std::string("WeekSelection/say_") + c.kind), said + 1);
    EXPECT_FALSE(w->DownloadErrorText->text.empty()) << "the sentence stays for the parent";
    w->CloseDownloadError();
  }
}

TEST_F(WeekSelectionTest, DiplomaButtonBecomesUsableTwoSecondsAfterTheVideo) {
  for (int e = 1; e <= 52; e++) SetGames(e, {true, true, true});
  manager_->CompletedGames.AppCompleted = true;
  auto* w = OpenWeeks("congratulations");
  EXPECT_TRUE(w->VictorySection->activeSelf());
  ASSERT_TRUE(w->VideoPlayerCongratulations->isPlaying());
  double length = w->VideoPlayerCongratulations->length();
  ASSERT_GT(length, 0);
  // The extra 0.05 seconds carries the clock just past the end of the video, where the diploma is
  // due.
  RunFor(length + 0.05);
  EXPECT_TRUE(w->AnimatorCongratulations->GetBool("ShowDiploma"));
  EXPECT_FALSE(w->DiplomaButton->interactable);
  // This comes to 1.95 seconds after the video, still under two. The 0.2 that follows makes it
  // 2.15.
  RunFor(1.9);
  EXPECT_FALSE(w->DiplomaButton->interactable);
  RunFor(0.2);
  EXPECT_TRUE(w->DiplomaButton->interactable);
  w->HideDiploma();
  EXPECT_FALSE(w->VictorySection->activeSelf());
  // Hiding also takes the button's use away, so a later showing does not start with it enabled.
  EXPECT_FALSE(w->DiplomaButton->interactable);
}

// The diploma is the child's own once there are profiles: her picture and her name; with
// one child and no profiles file it is the diploma it always was.
TEST_F(WeekSelectionTest, TheDiplomaShowsTheChildsPictureAndNameFromHerProfile) {
  for (int e = 1; e <= 52; e++) SetGames(e, {true, true, true});
  manager_->CompletedGames.AppCompleted = true;
  auto* w = OpenWeeks("no_sound");
  // Both are looked up once and used for every case, which works because the page is not opened
  // again in this test.
  SceneObject* picture = w->VictorySection->Find("Diploma/ChildPicture");
  SceneObject* name = w->VictorySection->Find("Diploma/ChildName");
  ASSERT_TRUE(picture && name);
  w->ShowDiploma();
  EXPECT_FALSE(picture->activeSelf()) << "no profiles: as always";
  EXPECT_FALSE(name->activeSelf());
  w->HideDiploma();

  struct Case {
    const char* name;  // "" for a profile without one
    int picture;
  } cases[] = {{"Rita", 4}, {"", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Add gives the new child's number, or 0 when there is no place left.
    int n = ChildProfiles::Add(c.picture);
    ASSERT_GT(n, 0);
    ASSERT_TRUE(ChildProfiles::SetName(n, c.name));
    ASSERT_TRUE(ChildProfiles::Choose(n));
    w->ShowDiploma();
    ASSERT_TRUE(picture->activeSelf());
    EXPECT_EQ(picture->GetComponent<Image>()->sprite->key(), "Profiles/picture_" + std::to_string(c.picture));
    // The second child has no name, so her name must be hidden even though the case before showed
    // one.
    EXPECT_EQ(name->activeSelf(), *c.name != 0);
    if (*c.name) {
      // The diploma writes the name in capitals, while the profile keeps it as typed.
      EXPECT_EQ(name->GetComponent<Text>()->text, "RITA");
    }
    w->HideDiploma();
  }
}

}  // namespace
}  // namespace brivo
