/*
 * Runs the grown-ups' screen for stored week packs, stars, progress files and author mode.
 * StartGame builds the tiles and the star grid, and the Refresh methods then redraw them from the
 * pack store and the manager's record after a change. A confirmed removal first only marks weeks
 * as pending, which hides them, and deletes them when the chance to undo has passed. Downloads run
 * in a coroutine guarded by the downloading flag, which also holds off new removal requests and
 * range changes. Callbacks that may outlive the screen test a shared flag before using its
 * members.
 */
#include "screens/parent_corner.h"

#include <algorithm>
#include <cstdio>

#include "components/ui_build.h"
#include "core/completed_games_data.h"
#include "core/home_game_manager.h"
#include "core/pack_updates.h"
#include "core/progress_aside.h"
#include "core/progress_transfer.h"
#include "content/record_xml.h"
#include "engine/engine_context.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "packs/download.h"
#include "packs/pack_names.h"
#include "engine/resources.h"
#include "screens/corner_confirm.h"
#include "screens/corner_words.h"
#include "screens/home_screen.h"
#include "screens/profile_chooser.h"

namespace brivo {
namespace {

// Update paints the button of the mode in force green and the other one white.
const Color kLit{0.35f, 0.85f, 0.4f, 1};
const Color kUnlit{1, 1, 1, 0.9f};

}  // namespace

// Counts in steps of 1000 and keeps one decimal below 100 of a unit, except for plain bytes. 1536
// becomes 1.536 and reads "1,5 KB"; 250000000 reads "250 MB".
std::string FormatBytes(uint64_t bytes) {
  const char* units[] = {"B", "KB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes);
  int u = 0;
  // The limit keeps u inside the units table: beyond TB the number itself grows, so 5000 TB stays
  // "5000 TB".
  while (v >= 1000 && u < 4) {
    v /= 1000;
    u++;
  }
  // The largest 64-bit value comes out as "18446744 TB", well within 32 characters.
  char buf[32];
  if (u == 0 || v >= 100)
    std::snprintf(buf, sizeof buf, "%.0f %s", v, units[u]);
  else
    std::snprintf(buf, sizeof buf, "%.1f %s", v, units[u]);
  std::string s = buf;
  // Portuguese writes the decimal mark as a comma.
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

// One address serves for fetching, measuring and removing a pack, each time with version 0, so the
// calls on the store name a pack just as DownloadWeeks fetched it. The programme week is turned
// into its recording first.
std::string ParentCornerScript::PackUrl(int emission) {
  return PackAddress(HomeGameManager::content_base_url(), HomeGameManager::RecordingOf(emission));
}

void ParentCornerScript::StartGame() {
  Log::Info("ParentCorner StartGame");
  // Tiles and cells must exist before the refreshes below, which find them by name and only fill
  // them in.
  BuildTiles();
  BuildProgressGrid();
  built_ = true;
  if (Profiles) Profiles->on_change = [this] { RefreshProgress(); };
  if (ResetConfirmation) ResetConfirmation->SetActive(false);
  RefreshStorage();
  RefreshProgress();
  RefreshDownloadControls();
  // A file chosen after the grown-up left an earlier visit is not taken unasked now.
  if (progress_files().take_chosen) progress_files().take_chosen();
  if (ButtonSaveProgressFile) ButtonSaveProgressFile->SetActive(static_cast<bool>(progress_files().offer));
  // Loading takes two hooks, one to open the choice and one to collect the file later, so the
  // button needs both.
  if (ButtonLoadProgressFile) ButtonLoadProgressFile->SetActive(progress_files().choose && progress_files().take_chosen);
}

void ParentCornerScript::Update() {
  // The chosen file arrives some time after LoadProgressFile has returned, so it is polled for
  // here; an empty result means there is nothing to take yet.
  if (progress_files().take_chosen)
    if (std::optional<std::string> bytes = progress_files().take_chosen()) TakeProgressFile(*bytes);
  // The author-mode buttons show which mode is on, however it was switched.
  if (ButtonSetupMode) ButtonSetupMode->color = HomeGameManager::EDITING_MODE() ? kLit : kUnlit;
  if (ButtonPlayMode) ButtonPlayMode->color = HomeGameManager::EDITING_MODE() ? kUnlit : kLit;
}

// The version on the device as the programme's index knows it; nothing before any index.
std::string ParentCornerScript::VersionText(int recording) const {
  PackUpdates* updates = GameSettings::Current().pack_updates;
  if (!updates) return {};
  PackUpdates::Status status = updates->StatusOf(recording);
  // With version 0 there is no number to show, only a possible update. Version 3 with nothing
  // newer reads "v3 up to date".
  if (status.version == 0) return status.update_available ? "update available" : "";
  return "v" + std::to_string(status.version) + (status.update_available ? " update available" : " up to date");
}

// Worked out afresh on each call, in rising week order. A week waiting for its undo is left out
// although its pack is still stored, so the tiles, pages and totals agree. The test is whether a
// size is known, so a pack of zero bytes still counts.
std::vector<int> ParentCornerScript::DownloadedWeeks() const {
  std::vector<int> out;
  if (!pack_store()) return out;
  for (int e = 1; e <= HomeGameManager::PROGRAM_TOTAL_WEEKS; e++)
    if (!pending_weeks_.count(e) && pack_store()->CachedSize(PackUrl(e), 0)) out.push_back(e);
  return out;
}

void ParentCornerScript::BuildTiles() {
  if (!WeeksArea) return;
  // Sized before RefreshStorage writes into it by index; 0 means the tile shows no week. Without
  // WeeksArea it stays unsized, and RefreshStorage then skips its tile loop as well.
  tile_weeks_.assign(WEEKS_PER_PAGE, 0);
  for (int i = 0; i < WEEKS_PER_PAGE; i++) {
    // Five tiles to a row, filled left to right: i = 6 is column 1 of row 1, at x = -420 + 210 =
    // -210 and y = 95 - 240 = -145.
    Vec2 pos{-420.0f + 210.0f * static_cast<float>(i % 5), 95.0f - 240.0f * static_cast<float>(i / 5)};
    SceneObject* tile = ui::Box(WeeksArea.get(), "Tile" + std::to_string(i + 1), pos, {196, 230});
    ui::AddImage(tile, "UI/tile_frame");
    SceneObject* pic = ui::Box(tile, "Picture", {0, 50}, {172, 112});
    ui::AddImage(pic, "")->preserveAspect = true;
    ui::AddText(ui::Box(tile, "Number", {0, -28}, {180, 40}), "", 36);
    ui::AddText(ui::Box(tile, "Size", {0, -62}, {180, 30}), "", 24, Color{0.3f, 0.3f, 0.35f, 1}, false);
    ui::AddText(ui::Box(tile, "Version", {0, -92}, {184, 26}), "", 18, Color{0.3f, 0.3f, 0.35f, 1}, false);
    // Inside the tile's corner, finger-sized, clear of the page arrows.
    ui::IconButton(tile, "ButtonRemove", {54, 71}, 88, "UI/Buttons/close", [this, i] {
      // The handler keeps the tile's index and looks the week up when touched, because paging and
      // removals put other weeks into the same tile.
      if (tile_weeks_[static_cast<size_t>(i)] > 0) AskRemoveWeek(tile_weeks_[static_cast<size_t>(i)]);
    });
  }
}

void ParentCornerScript::BuildProgressGrid() {
  if (!ProgressArea) return;
  for (int e = 1; e <= HomeGameManager::PROGRAM_TOTAL_WEEKS; e++) {
    int i = e - 1;
    // Eight weeks to a row: week 10 has i = 9, column 1 of row 1, so x = -315 + 90 = -225 and y =
    // 210 - 70 = 140.
    Vec2 pos{-315.0f + 90.0f * static_cast<float>(i % 8), 210.0f - 70.0f * static_cast<float>(i / 8)};
    // RefreshProgress finds the cells and their stars by these names; change them in both places.
    SceneObject* cell = ui::Box(ProgressArea.get(), "Week" + std::to_string(e), pos, {86, 66});
    ui::AddImage(cell, "UI/panel", Color{1, 1, 1, 0.55f});
    ui::AddText(ui::Box(cell, "Number", {0, 14}, {86, 34}), std::to_string(e), 26);
    for (int g = 1; g <= HomeGameManager::PROGRAM_GAMES_PER_WEEK; g++)
      ui::AddImage(ui::Box(cell, "Star" + std::to_string(g), {-26.0f + 26.0f * static_cast<float>(g - 1), -16}, {24, 24}),
                   "Common/StarBlue");
  }
}

void ParentCornerScript::RefreshStorage() {
  std::vector<int> weeks = DownloadedWeeks();
  // Removals can leave first_ beyond the end of the list, so it falls back to the start of the
  // last page. If a page held 10 and 10 weeks were left, (10 - 1) / 10 * 10 = 0, the first page.
  // An empty list also gives 0.
  if (first_ >= static_cast<int>(weeks.size())) first_ = std::max(0, (static_cast<int>(weeks.size()) - 1) / WEEKS_PER_PAGE * WEEKS_PER_PAGE);
  uint64_t total = 0;
  // Weeks are listed only when there is a store, so the pointer needs no test here or in the tile
  // loop.
  for (int e : weeks) total += pack_store()->CachedSize(PackUrl(e), 0).value_or(0);
  for (int i = 0; i < WEEKS_PER_PAGE && WeeksArea; i++) {
    SceneObject* tile = WeeksArea->Find("Tile" + std::to_string(i + 1));
    if (!tile) continue;
    size_t k = static_cast<size_t>(first_ + i);
    int e = k < weeks.size() ? weeks[k] : 0;
    // Past the end of the list this stores 0, which hides the tile and makes its remove button do
    // nothing.
    tile_weeks_[static_cast<size_t>(i)] = e;
    tile->SetActive(e > 0);
    if (e == 0) continue;
    if (auto* img = tile->Find("Picture")->GetComponent<Image>())
      img->sprite = Resources::LoadSprite("WeekSelection/Images/" + PadWeek(HomeGameManager::RecordingOf(e)));
    tile->Find("Number")->GetComponent<Text>()->text = std::to_string(e);
    tile->Find("Size")->GetComponent<Text>()->text = FormatBytes(pack_store()->CachedSize(PackUrl(e), 0).value_or(0));
    tile->Find("Version")->GetComponent<Text>()->text = VersionText(HomeGameManager::RecordingOf(e));
  }
  if (StorageText) {
    std::string free = pack_store() ? FormatBytes(pack_store()->FreeSpace()) : "?";
    StorageText->text = CountOf(static_cast<long long>(weeks.size()), "SEMANA", "SEMANAS") + "   TOTAL " + FormatBytes(total) +
                        "   LIVRE " + free;
  }
  Log::Info("Downloaded weeks: ", weeks.size(), "  bytes: ", total);
}

void ParentCornerScript::RefreshProgress() {
  HomeGameManager* m = HomeGameManager::instance();
  if (!ProgressArea || !m) return;
  // Both sprites are loaded once per refresh and shared by the whole grid.
  auto yellow = Resources::LoadSprite("Common/StarYellow"), blue = Resources::LoadSprite("Common/StarBlue");
  for (int e = 1; e <= HomeGameManager::PROGRAM_TOTAL_WEEKS; e++) {
    SceneObject* cell = ProgressArea->Find("Week" + std::to_string(e));
    if (!cell) continue;
    for (int g = 1; g <= HomeGameManager::PROGRAM_GAMES_PER_WEEK; g++)
      if (SceneObject* star = cell->Find("Star" + std::to_string(g)))
        star->GetComponent<Image>()->sprite = IsGameCompleted(m->CompletedGames, e, g) ? yellow : blue;
  }
}

void ParentCornerScript::NextWeeks() {
  // Moves on only if the next page would hold at least one week: with 10 to a page and 20 weeks,
  // first_ = 10 stays, as 10 + 10 is not below 20.
  if (first_ + WEEKS_PER_PAGE < static_cast<int>(DownloadedWeeks().size())) first_ += WEEKS_PER_PAGE;
  RefreshStorage();
}

void ParentCornerScript::PreviousWeeks() {
  // Steps are whole pages, and the test keeps first_ from going below 0.
  if (first_ >= WEEKS_PER_PAGE) first_ -= WEEKS_PER_PAGE;
  RefreshStorage();
}

void ParentCornerScript::RemoveWeek(int emission) {
  // Not while weeks are coming in: the list would change under the download.
  if (downloading || !pack_store() || emission < 1 || emission > HomeGameManager::PROGRAM_TOTAL_WEEKS) return;
  // Deletes at once, with neither the question nor the undo that AskRemoveWeek gives.
  bool ok = pack_store()->Remove(PackUrl(emission), 0);
  Log::Info(ok ? "Week pack removed: " : "Week pack could not be removed: ", emission);
  RefreshStorage();
}

void ParentCornerScript::RemoveAllWeeks() {
  if (downloading) return;
  // Clears the service's cache as a whole instead of going week by week.
  if (DownloadService* s = HomeGameManager::download_service()) s->ClearCache();
  Log::Info("Week packs removed: all");
  first_ = 0;
  RefreshStorage();
}

namespace {

// A small likeness of a game's configuration panel, as author mode shows it.
void DrawConfigurationPanel(SceneObject* box) {
  ui::AddImage(box, "", Color{0.55f, 0.75f, 0.95f, 1});
  SceneObject* panel = ui::Box(box, "Configuration", {170, 0}, {190, 280});
  ui::AddImage(panel, "UI/panel");
  ui::AddText(ui::Box(panel, "Title", {0, 110}, {180, 40}), "MODO AUTOR", 20);
  SceneObject* week = ui::Box(panel, "Week", {0, 62}, {150, 44});
  ui::AddImage(week, "", Color{0.93f, 0.95f, 0.98f, 1});
  ui::AddText(ui::Box(week, "Number", {0, 0}, {150, 44}), "07", 26);
  const char* labels[] = {"CARREGAR", "GUARDAR", "REPOR PONTOS"};
  // Drawn boxes with labels and no action: the picture only shows what the panel looks like.
  for (int i = 0; i < 3; i++) {
    SceneObject* b = ui::Box(panel, std::string("Button") + std::to_string(i + 1), {0, 10 - 50.0f * i}, {160, 40});
    ui::AddImage(b, "", Color{0.2f, 0.5f, 0.85f, 1});
    ui::AddText(ui::Box(b, "Label", {0, 0}, {160, 40}), labels[i], 16, Color{1, 1, 1, 1});
  }
  // The maze being edited beside it.
  for (int i = 0; i < 12; i++) {
    SceneObject* cell = ui::Box(box, "Cell" + std::to_string(i + 1), {-200 + 60.0f * (i % 4), 70 - 60.0f * (i / 4)}, {52, 52});
    // Darkens cells 1, 4, 7 and 10 counted from 0. In rows of four these fall into shifting
    // columns, which gives the look of walls in a maze.
    ui::AddImage(cell, "", i % 3 == 1 ? Color{0.2f, 0.3f, 0.45f, 1} : Color{0.97f, 0.9f, 0.75f, 1});
  }
}

}  // namespace

void ParentCornerScript::AskSetupMode() {
  // There is nothing to ask when the mode is already on, and a second press must not stack another
  // question on an open one.
  if (HomeGameManager::EDITING_MODE() || engine().scenes.Find("AuthorModeConfirmation")) return;
  corner_confirm::Ask(engine(), "AuthorModeConfirmation",
                      "NO MODO AUTOR CADA JOGO MOSTRA ESTE PAINEL E UM TOQUE EDITA O JOGO EM VEZ DE O JOGAR.",
                      "LIGAR", [this] { SetSetupMode(); }, DrawConfigurationPanel);
}

void ParentCornerScript::AskRemoveWeek(int emission) {
  // A week already waiting for its undo is not asked about again.
  if (downloading || !pack_store() || pending_weeks_.count(emission)) return;
  std::string size = FormatBytes(pack_store()->CachedSize(PackUrl(emission), 0).value_or(0));
  // Built once, so the question, the undo notice and the log name the same week and size.
  std::string what = "SEMANA " + std::to_string(emission) + ", " + size;
  corner_confirm::Ask(engine(), "RemoveConfirmation", "APAGAR A " + what + " DESTE APARELHO? AS ESTRELAS FICAM.", "APAGAR",
                      [this, emission, what] { RemoveLater({emission}, what, false); });
}

void ParentCornerScript::AskRemoveAllWeeks() {
  // Weeks pending removal are missing from this list, so the count and total cover just what the
  // tiles can show.
  std::vector<int> weeks = DownloadedWeeks();
  if (downloading || weeks.empty()) return;
  uint64_t total = 0;
  for (int e : weeks) total += pack_store()->CachedSize(PackUrl(e), 0).value_or(0);
  std::string what = CountOf(static_cast<long long>(weeks.size()), "SEMANA", "SEMANAS") + ", " + FormatBytes(total);
  corner_confirm::Ask(engine(), "RemoveConfirmation", "APAGAR " + what + " DESTE APARELHO? AS ESTRELAS FICAM.", "APAGAR",
                      [this, weeks, what] { RemoveLater(weeks, what, true); });
}

// Marks the weeks and hands two callbacks to the undo offer: the first takes the marks off again,
// the second does the deleting. With all set and a service at hand the whole cache is cleared in
// one call.
void ParentCornerScript::RemoveLater(std::vector<int> weeks, const std::string& what, bool all) {
  for (int e : weeks) pending_weeks_.insert(e);
  Log::Info("Week packs to remove: ", what);
  // The marks must be in place before this call, since DownloadedWeeks filters by them. No pack
  // has been deleted at this point.
  RefreshStorage();
  // The removal itself does not need the corner: it happens also when the grown-up has left.
  auto alive = alive_;
  // Both callbacks hold their own copy of the shared flag, so they can still read it after the
  // screen is destroyed, when its members must not be touched.
  corner_confirm::OfferUndo(
      engine(), "APAGADO: " + what,
      [this, weeks, alive] {
        if (!*alive) return;
        for (int e : weeks) pending_weeks_.erase(e);
        Log::Info("Week pack removal undone: ", weeks.size());
        RefreshStorage();
      },
      // Also when the corner goes first (the grown-up left, the app quits): the services
      // are looked up then, and outlive the scenes.
      [this, weeks, alive, all] {
        DownloadService* service = all ? HomeGameManager::download_service() : nullptr;
        if (service) {
          service->ClearCache();
          Log::Info("Week packs removed: all");
        }
        // Empty when the cache was cleared above. Without a service, even a removal of all weeks
        // goes pack by pack through the store.
        for (int e : service ? std::vector<int>{} : weeks) {
          bool ok = pack_store() && pack_store()->Remove(PackUrl(e), 0);
          Log::Info(ok ? "Week pack removed: " : "Week pack could not be removed: ", e);
        }
        // From here on the screen's own members are used, so a destroyed screen stops here, with
        // the deletion already done.
        if (!*alive) return;
        // The marks go whether or not each removal worked, so a pack that could not be deleted
        // appears in the tiles again.
        for (int e : weeks) pending_weeks_.erase(e);
        RefreshStorage();
      });
}

void ParentCornerScript::OnDestroy() {
  *alive_ = false;
  // The flag is lowered first, so a callback that runs during the base's teardown already finds
  // the screen gone.
  SpriteGame::OnDestroy();
}

void ParentCornerScript::AskResetProgress() {
  if (ResetConfirmation) ResetConfirmation->SetActive(true);
}

void ParentCornerScript::CancelResetProgress() {
  if (ResetConfirmation) ResetConfirmation->SetActive(false);
}

void ParentCornerScript::ConfirmResetProgress() {
  if (ResetConfirmation) ResetConfirmation->SetActive(false);
  HomeGameManager* m = HomeGameManager::instance();
  if (!m) return;
  std::string path = m->ProgressPath();
  // The old file has to be out of the way before SaveProgress writes the empty record.
  std::string aside = MoveProgressAside(path);
  // An empty name with the file still in place means the move failed. An empty name and no file
  // means there was nothing to keep, and the reset goes on.
  if (aside.empty() && files::Exists(path)) {
    // Never start afresh over progress that could not be kept.
    Log::Warn("Progress could not be kept aside, nothing reset: ", path);
    return;
  }
  m->CompletedGames = CompletedGamesData{};
  m->SaveProgress();
  Log::Info("Progress reset; the old progress is kept as ", aside);
  RefreshProgress();
}

void ParentCornerScript::SaveProgressFile() {
  HomeGameManager* m = HomeGameManager::instance();
  if (!m || !progress_files().offer) return;
  // The file as this device keeps it, byte for byte; the record itself when there is none yet.
  std::string bytes = files::ReadAll(m->ProgressPath()).value_or(record::ToXml(m->CompletedGames));
  bool ok = progress_files().offer("completed.xml", bytes);
  Log::Info(ok ? "Progress file offered for download: " : "Progress file could not be offered: ", m->ProgressPath());
  if (ProgressHeading) ProgressHeading->text = ok ? "ESTRELAS GUARDADAS NUM FICHEIRO" : "O FICHEIRO NÃO FOI GUARDADO";
}

void ParentCornerScript::LoadProgressFile() {
  // This only opens the choice; the bytes are picked up later by Update.
  if (progress_files().choose) progress_files().choose();
}

bool ParentCornerScript::TakeProgressFile(const std::string& bytes) {
  HomeGameManager* m = HomeGameManager::instance();
  if (!m) return false;
  ProgressImport r = ImportProgressFile(m->ProgressPath(), bytes, &m->CompletedGames);
  if (!r.ok) Log::Info("Progress file refused: ", r.why);
  if (ProgressHeading) ProgressHeading->text = r.ok ? "ESTRELAS CARREGADAS" : "FICHEIRO RECUSADO: NÃO SÃO ESTRELAS";
  // Redrawn after a refusal too, from whatever record the manager then holds.
  RefreshProgress();
  return r.ok;
}

void ParentCornerScript::OpenBrivoWebpage() {
  Log::Info("Opening partner page: ", ProgramMenuScript::partner_url());
  if (!ProgramMenuScript::open_url() || !ProgramMenuScript::open_url()(ProgramMenuScript::partner_url()))
    Log::Info("The partner page could not be opened: ", ProgramMenuScript::partner_url());
}

// ---- Downloading a range of weeks ---------------------------------------------------

void ParentCornerScript::RefreshDownloadControls() {
  if (RangeFromText) RangeFromText->text = std::to_string(range_from);
  if (RangeToText) RangeToText->text = std::to_string(range_to);
  // The start button and the summary give way to the cancel button and the bar, all four from the
  // one flag, so call this after each change of it.
  if (ButtonDownloadAll) ButtonDownloadAll->SetActive(!downloading);
  if (ButtonCancelDownload) ButtonCancelDownload->SetActive(downloading);
  if (DownloadProgressBar) DownloadProgressBar->object().SetActive(downloading);
  if (DownloadSummary) DownloadSummary->object().SetActive(!downloading);
}

void ParentCornerScript::RangeFromDown() {
  if (downloading) return;
  // The four range steps preserve 1 <= range_from <= range_to <= PROGRAM_TOTAL_WEEKS, so the count
  // in DownloadWeeks is at least 1. With the range at 5 to 5, RangeFromUp gives min(5, 6) = 5.
  range_from = std::max(1, range_from - 1);
  RefreshDownloadControls();
}
void ParentCornerScript::RangeFromUp() {
  if (downloading) return;
  range_from = std::min(range_to, range_from + 1);
  RefreshDownloadControls();
}
void ParentCornerScript::RangeToDown() {
  if (downloading) return;
  range_to = std::max(range_from, range_to - 1);
  RefreshDownloadControls();
}
void ParentCornerScript::RangeToUp() {
  if (downloading) return;
  range_to = std::min(HomeGameManager::PROGRAM_TOTAL_WEEKS, range_to + 1);
  RefreshDownloadControls();
}

void ParentCornerScript::DownloadRange() {
  if (downloading) return;
  if (HomeGameManager::USE_LOCAL_RESOURCES()) {
    // Content is built in: nothing to fetch.
    if (DownloadSummary) DownloadSummary->text = "AS SEMANAS JÁ ESTÃO NO APARELHO";
    return;
  }
  StartRoutine(DownloadWeeks(range_from, range_to), "ParentCornerScript.DownloadWeeks");
}

void ParentCornerScript::CancelDownload() {
  // Only a request: the coroutine sees it when it next runs, stops the transfer and resets the
  // flag.
  if (downloading) cancel_ = true;
}

// Fetches the weeks one after another. A failed week is noted and the loop goes on; only a cancel
// ends it early.
Routine ParentCornerScript::DownloadWeeks(int from, int to) {
  DownloadService* service = HomeGameManager::download_service();
  // Leaves before downloading is set, so the controls stay as they were.
  if (!service) {
    Log::Error("No download service: the week packs cannot be fetched");
    co_return;
  }
  downloading = true;
  cancel_ = false;
  failed_weeks.clear();
  RefreshDownloadControls();
  // done counts finished attempts, failed ones included, while fetched counts only successes.
  int count = to - from + 1, done = 0, fetched = 0;
  Log::Info("Downloading weeks ", from, " to ", to);
  for (int e = from; e <= to && !cancel_; e++) {
    // The child's own steps: no compression, the week's address, version 0.
    service->SetCacheCompression(false);
    std::string url = PackUrl(e);
    Log::Info("BrivoBundle Downloading from ", url);
    std::shared_ptr<DownloadRequest> request = service->Fetch(url, 0);
    // A null request skips the wait and is given its own error text below.
    while (request && !request->IsDone() && !cancel_) {
      // Share of the whole range: with 4 weeks, one done and Progress() at 0.5, the bar stands at
      // (1 + 0.5) / 4 = 0.375.
      if (DownloadProgressBar)
        DownloadProgressBar->value = (static_cast<float>(done) + request->Progress()) / static_cast<float>(count);
      co_await NextFrame();
    }
    if (cancel_) {
      // The transfer under way stops and leaves nothing in the cache.
      if (request && !request->IsDone()) request->Cancel();
      break;
    }
    std::string error = request ? request->Error() : "No request";
    // A transfer that ends without an error but brings no pack is counted as failed.
    if (error.empty() && (!request->Pack())) error = "The week pack arrived empty.";
    if (!error.empty()) {
      Log::Info("Week ", e, " could not be downloaded: ", error);
      failed_weeks.push_back(e);
    } else {
      fetched++;
    }
    done++;
    if (DownloadProgressBar) DownloadProgressBar->value = static_cast<float>(done) / static_cast<float>(count);
    // Each week gets its tile as soon as it is in, without waiting for the rest of the range.
    RefreshStorage();
  }
  downloading = false;
  std::string summary;
  if (cancel_) {
    // The interrupted week left the loop before done was raised: a cancel during the third of 5
    // weeks reads "CANCELADO: 2 DE 5".
    summary = "CANCELADO: " + std::to_string(done) + " DE " + std::to_string(count);
  } else {
    summary = std::to_string(fetched) + " DE " + std::to_string(count) + (fetched == 1 ? " PRONTA" : " PRONTAS");
  }
  // Failures are added after a cancel as well. Four weeks with only week 7 failing read "3 DE 4
  // PRONTAS   FALHOU: 7".
  if (!failed_weeks.empty()) {
    summary += failed_weeks.size() == 1 ? "   FALHOU:" : "   FALHARAM:";
    for (size_t i = 0; i < failed_weeks.size(); i++) summary += (i ? ", " : " ") + std::to_string(failed_weeks[i]);
  }
  Log::Info("Download of weeks ended: ", summary);
  // Set before RefreshDownloadControls makes the summary visible again, so the old text does not
  // reappear.
  if (DownloadSummary) DownloadSummary->text = summary;
  cancel_ = false;
  RefreshDownloadControls();
  RefreshStorage();
}

}  // namespace brivo
