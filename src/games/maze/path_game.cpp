/*
 * Runs the maze screen from start to judged exit. A held pointer becomes a design-space point,
 * Maze.Touch turns it into a Change, and Show turns that into circles, line and head marker,
 * starting EndMaze when an exit was reached. Two flags gate input: game_active is raised at the
 * end of a complete loadWeekData, while playing_game drops during judging and comes back with
 * ResetPath. In editing mode the same pointer goes to SetupCell instead, which edits the record in
 * setup and the model's walls, and ClickSaveWeekData writes both out.
 */
#include "games/maze/path_game.h"

#include <algorithm>
#include <exception>

#include "core/home_game_manager.h"
#include "core/parent_settings.h"
#include "core/setup_record.h"
#include "games/maze/exit_mark.h"
#include "games/maze/register_maze.h"
#include "engine/clock.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "engine/touch_answer.h"

namespace brivo {

void RegisterMazeComponents(Registry& r) {
  r.Register<PathGame>("SpriteGame");
  r.Register<ExitMark>("");
}

namespace {

constexpr float kPathThickness = 38;
constexpr float kTerminalCircleSize = 69;

// The head marker's position is the cell centre, like the path's circles.
constexpr float kCircleOffset = 0.5f;

}  // namespace

// The maze is built on these: without them the screen stays empty.
std::vector<std::string> PathGame::MissingFields() const {
  std::vector<std::string> missing;
  if (!MazeSlot) missing.push_back("MazeSlot");
  if (!MazeGrid) missing.push_back("MazeGrid");
  if (!CircleTemplate) missing.push_back("CircleTemplate");
  if (!CurrentPathCircles) missing.push_back("CurrentPathCircles");
  return missing;
}

// ---- Start of the game ------------------------------------------------------------------

void PathGame::StartGame() {
  // High contrast (a parent's setting): a dark path on the light corridors.
  if (ParentSettings::Get().HighContrast) PathColorNormal = Color{0.05f, 0.1f, 0.45f, 1};
  Log::Info("Go go Path Game");
  if (Configuration) Configuration->SetActive(HomeGameManager::EDITING_MODE());
  AdjustScreen();
  try {
    // The cells must exist before the week is loaded, because DrawMaze skips any cell whose image
    // is not there.
    CreateCells();
    audio_source = object().GetComponent<AudioSource>();
    sound_error = Resources::LoadAudio("Sounds/error");
    sound_victory = Resources::LoadAudio("Sounds/victory");
    sound_description =
        GetBundleAudioClip("Path", "path_description_" + PadWeek(HomeGameManager::ActiveWeek()));
    sound_congratulations = Resources::LoadAudio("Path/path_win");
    // The array index counts from 0 and the clip names from 1, so the three clips are path_fail_1
    // to path_fail_3.
    for (size_t n = 0; n < sound_fail.size(); n++)
      sound_fail[n] = Resources::LoadAudio("Path/path_fail_" + std::to_string(n + 1));
    if (!loadWeekData(HomeGameManager::ActiveWeek())) return;
    StartRoutine(PlayDescription(), "PathGame.PlayDescription");
    playing_game = true;
  } catch (const std::exception& e) {
    // No week pack to read from: the screen stays as far as it got, its buttons still work.
    Log::Error("PathGame could not start: ", e.what());
  }
}

// What the author toggled and moved is dropped: the maze plays as its record says.
void PathGame::OnAuthorModeEnded() {
  if (Configuration) Configuration->SetActive(false);
  // The next authoring session starts again with the start cell.
  _setup_position = 0;
  try {
    loadWeekData(HomeGameManager::ActiveWeek());
  } catch (const std::exception& e) {
    Log::Error("PathGame could not reload week ", HomeGameManager::ActiveWeek(), ": ", e.what());
  }
}

void PathGame::Start() {
  SpriteGame::Start();
  if (HomeGameManager::instance()) HomeGameManager::instance()->StopMusic();
}

void PathGame::CreateCells() {
  if (_maze_images[0][0]) return;  // once per scene; a reload reuses them
  if (!MazeSlot || !MazeGrid) {
    Log::Error("PathGame: the scene has no MazeSlot or MazeGrid");
    return;
  }
  SceneObject* grid = &MazeGrid->object();
  // Row by row, as the grid layout places its children.
  for (int y = 0; y < GRID_HEIGHT; y++)
    for (int x = 0; x < GRID_WIDTH; x++) {
      SceneObject* cell = engine().scenes.Instantiate(*MazeSlot, grid);
      cell->SetName("Cell_" + std::to_string(x) + "_" + std::to_string(y));
      cell->localPosition = {0, 0, 0};
      cell->localScale = {1, 1, 1};
      cell->SetActive(true);
      _maze_images[Col(x)][Row(y)] = cell->GetComponent<Image>();
    }
  // The layout runs once, after all 31 x 13 = 403 children exist; until then every cell sits at
  // position zero.
  MazeGrid->Arrange();
}

// Applies the record in the order the later steps need: walls and ends go into the model first,
// then DrawMaze reads the walls and ResetPath may ask for the right way between the ends. Nothing
// is rolled back when it returns false.
bool PathGame::loadWeekData(int week_number) {
  Log::Info("PathGame loadWeekData:", week_number);
  // Set before the record is read, so a week the author asked for stays the active one even when
  // its loading fails, and it is the one OnAuthorModeEnded reloads.
  HomeGameManager::ActiveWeek() = week_number;
  const std::string nn = PadWeek(week_number);
  if (TextWeekNumber) TextWeekNumber->text = nn;

  // This replaces the old record before the check, so after a failed read setup is empty, and
  // SetupCell or ClickSaveWeekData then begins a blank one.
  setup = PathGameSetup::loadXml("WeekPacks/" + nn + "/Path", "path_" + nn);
  if (!setup) return false;
  Log::Info("Setup loaded");
  const PathGameSetup& s = *setup;

  Maze.ForgetLastCell();
  if (ObjectiveText) ObjectiveText->text = ToUpperText(s.Objective);
  auto background = GetBundleSprite("Path", "background");
  if (MazeBackgroundImage) MazeBackgroundImage->sprite = background;

  // A record with fewer entries than the maze needs stops loading where it runs out; what
  // was set before stays, and the maze takes no input.
  auto ends_early = [](const char* field, size_t have) {
    Log::Info("PathGame record ends early: ", field, " has ", have, " entries");
    return false;
  };
  // Position and scale are checked per picture, and also for an empty picture slot. With three
  // positions and five scales, pictures 0 to 2 are complete and loading stops at index 3.
  for (size_t i = 0; i < GameImages.size(); i++) {
    SceneObject* picture = GameImages[i].get();
    if (i >= s.ImagePositions.size()) return ends_early("ImagePositions", s.ImagePositions.size());
    if (picture) picture->localPosition = s.ImagePositions[i];
    if (i >= s.ImageScales.size()) return ends_early("ImageScales", s.ImageScales.size());
    if (picture) picture->localScale = s.ImageScales[i];
    auto sprite = GetBundleSprite("Path", "image_" + std::to_string(i + 1));
    if (Image* img = picture ? picture->GetComponent<Image>() : nullptr) img->sprite = sprite;
  }

  if (!Maze.LoadLines(s.MazeLines)) return ends_early("MazeLines", s.MazeLines.size());
  Maze.SetEnds(s.PathStart, s.PathEnd);

  // By the time this fails the cells are drawn, and so are the markers whose exits the record does
  // have.
  if (!DrawMaze()) return ends_early("PathEnd", s.PathEnd.size());
  ResetPath();
  game_active = true;
  return true;
}

// Redraws every cell from the model's walls, then places the markers from the record. It can be
// called again after any edit, since sprite, rotation and marker state are all set anew.
bool PathGame::DrawMaze() {
  for (int y = 0; y < GRID_HEIGHT; y++)
    for (int x = 0; x < GRID_WIDTH; x++) {
      Image* img = _maze_images[Col(x)][Row(y)].get();
      if (!img) continue;
      float turn = 0;
      if (!IsWalkable(x, y)) {
        img->sprite = maze_empty;
      } else {
        const bool up = IsWalkable(x, y - 1), down = IsWalkable(x, y + 1);
        const bool left = IsWalkable(x - 1, y), right = IsWalkable(x + 1, y);
        // Two open sides make a corner only when they are not opposite each other. A cell open up
        // and right gets the round picture turned by -90; one open left and right is a straight
        // piece and keeps the normal picture, as do dead ends and junctions.
        const bool corner = CountValidExitPaths(x, y) == 2 && !(left && right) && !(up && down);
        if (corner) {
          img->sprite = maze_round;
          // The unturned picture joins the top and left sides; positive turns are
          // counter-clockwise.
          if (up && left) turn = 0;
          else if (up && right) turn = -90;
          else if (down && right) turn = -180;
          else turn = 90;
        } else {
          img->sprite = maze_normal;
        }
      }
      // Set for straight and empty cells too, so a cell that was a corner before an edit does not
      // keep its old turn.
      img->object().localRotation = Quat::Euler(0, 0, turn);
    }

  // Without a record, as when the author clears a week that has none, only the cells are drawn,
  // and that counts as success.
  if (!setup) return true;
  // Entry 0 marks the start, entries 1 to 4 the exits in record order.
  for (size_t i = 0; i < MazeCircles.size(); i++) {
    // Marker i needs exit i - 1. With three exits, markers 0 to 3 are placed and i = 4 ends the
    // drawing here.
    if (i > 0 && i - 1 >= setup->PathEnd.size()) return false;
    const PathNode& node = i == 0 ? setup->PathStart : setup->PathEnd[i - 1];
    SceneObject* marker = MazeCircles[i].get();
    if (!ValidCoordinate(node.X, node.Y)) {
      // A cell outside the grid cannot be reached: no marker rather than one off the maze.
      Log::Info("MazeCircle ", i, " X:", node.X, "  Y:", node.Y, " is outside the maze");
      if (marker) marker->SetActive(false);
      continue;
    }
    Vec2 p = GetMatrixCoordinates(node);
    Log::Info("MazeCircle ", i, " X:", node.X, "  Y:", node.Y, "  position:", p.ToString());
    if (marker) {
      marker->localPosition = {p.x, p.y, 0};
      marker->SetActive(true);
    }
  }
  return true;
}

// Fits the 1920 x 1080 design space into the screen and centres it. ZoomFactor is design units per
// screen pixel, and BaseOffset is the empty margin in screen pixels on one side.
void PathGame::AdjustScreen() {
  const int w = Screen::width(), h = Screen::height();
  Log::Info("Screen width:", w, "  height:", h);
  const float base_ratio = static_cast<float>(BaseWidth) / static_cast<float>(BaseHeight);
  const float screen_ratio = static_cast<float>(w) / static_cast<float>(h);
  Log::Info("base_ratio:", base_ratio);
  Log::Info("screen_ratio:", screen_ratio);
  object().localPosition = {0, 0, 0};
  // The screen is narrower than the design, so the width decides. On 2048 x 1536 the zoom is 1920
  // / 2048 = 0.9375, the design is 1080 / 0.9375 = 1152 pixels high, and the offset is (1536 -
  // 1152) / 2 = 192.
  if (base_ratio > screen_ratio) {
    ZoomFactor = static_cast<float>(BaseWidth) / static_cast<float>(w);
    BaseOffset = {0, (static_cast<float>(h) - static_cast<float>(BaseHeight) / ZoomFactor) * 0.5f, 0};
  } else {
    // The height decides here. On 2400 x 1080 the zoom is 1 and the side margin is (2400 - 1920) /
    // 2 = 240.
    ZoomFactor = static_cast<float>(BaseHeight) / static_cast<float>(h);
    BaseOffset = {(static_cast<float>(w) - static_cast<float>(BaseWidth) / ZoomFactor) * 0.5f, 0, 0};
  }
  Log::Info("ZoomFactor:", ZoomFactor);
  Log::Info("BaseOffset X:", BaseOffset.x, "  Y:", BaseOffset.y);
}

// ---- Conversions ------------------------------------------------------------------------

Vec2 PathGame::MousetoMazeCoordinates(Vec3 screen_coordinates) const {
  // The margin is in screen pixels, so it comes off before scaling. On 2048 x 1536 the screen
  // centre (1024, 768) gives (960, (768 - 192) * 0.9375 = 540), the centre of the design space.
  return {(screen_coordinates.x - BaseOffset.x) * ZoomFactor, (screen_coordinates.y - BaseOffset.y) * ZoomFactor};
}

std::optional<PathNode> PathGame::GetMatrixPosition(Vec2 pos, const Grid<bool>& maze) const {
  // While editing, the exact cell is taken, so the author can pick a wall without the search
  // moving the touch to a neighbour.
  return MazeModel::CellAt(pos, maze, HomeGameManager::EDITING_MODE());
}

// The result is measured from the centre of the design space, unlike the pointer's points, which
// are measured from its corner. Rows count downwards while y grows upwards: cell (0, 0) lies at
// (-719.5, 128.5) and cell (10, 5) at (-239.5, -111.5).
Vec2 PathGame::GetMatrixCoordinates(const PathNode& node) {
  // In floats: record coordinates may be anything, and int arithmetic could overflow.
  return {GRID_OFFSET * static_cast<float>(node.X) + GRID_START_X - BASE_RESOLUTION_WIDTH / 2.0f,
          GRID_START_Y - BASE_RESOLUTION_HEIGHT / 2.0f - GRID_OFFSET * static_cast<float>(node.Y)};
}

// ---- Play -------------------------------------------------------------------------------

void PathGame::Update() {
  ProcessGame();
  // Comes after the touch, so a hint that Show has just hidden is already hidden for this frame's
  // update.
  hint.Update(Time::time(), engine().input.PointerHeld());
}

void PathGame::ProcessGame() {
  if (!game_active) return;
  if (!playing_game && engine().input.PointerPressed() && MazeGrid && !HomeGameManager::EDITING_MODE() &&
      !TouchAnswer::Get().AnsweredThisFrame()) {
    // Judging an exit: the maze cannot take the touch yet, and says so.
    TouchAnswer::Get().NotYet(&MazeGrid->object());
    return;
  }
  if (!playing_game || !engine().input.PointerHeld()) return;
  const Vec2 pos = MousetoMazeCoordinates(engine().input.mousePosition());
  if (HomeGameManager::EDITING_MODE()) {
    std::optional<PathNode> cell = GetMatrixPosition(pos, Maze.walkable);
    if (!cell) {
      Log::Info("NULL");
      return;
    }
    Log::Info("X:", cell->X, "  Y:", cell->Y);
    // Enter lets a held pointer act once per cell; without it a wall would flip on every frame the
    // pointer rests there.
    if (Maze.Enter(*cell)) SetupCell(*cell);
    return;
  }
  // Copied on each touch, so a changed FingerTolerance takes effect at once.
  Maze.tolerance = FingerTolerance;
  Show(Maze.Touch(pos));
}

bool PathGame::AddNode(int x, int y) {
  MazeModel::Change change;
  const bool added = Maze.AddNode(x, y, change);
  // Shown even when the cell was refused, so the screen follows whatever the model recorded in the
  // change.
  Show(change);
  return added;
}

void PathGame::Show(const MazeModel::Change& change) {
  // Removals come first: a cell taken back and added again in the same touch would otherwise lose
  // its new circle.
  for (const PathNode& n : change.removed) RemoveCircle(n.X, n.Y);
  for (size_t i = 0; i < change.added.size(); i++) {
    const PathNode& n = change.added[i];
    const NodeType type = GetNodeType(n);
    const bool is_exit = type == NodeType::FINAL_CORRECT || type == NodeType::FINAL_INCORRECT;
    AddCircle(n.X, n.Y, GetMatrixCoordinates(n), is_exit || (i == 0 && change.began));
  }
  if (!change.removed.empty() || !change.added.empty()) {
    // The line's points are rebuilt from the whole model path, not patched, so they cannot drift
    // from it. This has to happen before DrawCurrentPath copies them.
    current_path_positions.clear();
    for (const PathNode& n : Maze.Path()) current_path_positions.push_back(GetMatrixCoordinates(n));
    PlaceHeadMarker();
  }
  if (change.exit) {
    hint.Hide();
    StartRoutine(EndMaze(*change.exit == NodeType::FINAL_CORRECT), "PathGame.EndMaze");
  }
  if (change.redraw) DrawCurrentPath();
}

void PathGame::PlaceHeadMarker() {
  if (!HeadMarker) return;
  const std::optional<PathNode>& head = Maze.Head();
  HeadMarker->SetActive(head.has_value());
  if (!head) return;
  const Vec2 p = GetMatrixCoordinates(*head);
  HeadMarker->localPosition = {p.x - kCircleOffset, p.y - kCircleOffset, 0};
}

void PathGame::AddCircle(int x, int y, Vec2 next_node_position, bool terminal) {
  if (!CircleTemplate || !CurrentPathCircles) {
    Log::Error("PathGame: the scene has no CircleTemplate or CurrentPathCircles");
    return;
  }
  if (!ValidCoordinate(x, y)) return;
  // Keeps one circle per cell; overwriting the slot alone would leave the old circle in the scene
  // with nothing here to remove it.
  RemoveCircle(x, y);
  SceneObject* circle = engine().scenes.Instantiate(*CircleTemplate, CurrentPathCircles.get());
  circle->localPosition = {next_node_position.x - kCircleOffset, next_node_position.y - kCircleOffset, 0};
  // Start and exit circles get the larger size; the others keep the template's.
  if (terminal) circle->size = {kTerminalCircleSize, kTerminalCircleSize};
  circle->SetActive(true);
  _maze_path_circles[Col(x)][Row(y)] = circle;
}

void PathGame::RemoveCircle(int x, int y) {
  if (!ValidCoordinate(x, y)) return;
  Ref<SceneObject>& slot = _maze_path_circles[Col(x)][Row(y)];
  if (slot) engine().scenes.Destroy(slot.get());
  slot = nullptr;
}

void PathGame::DrawCurrentPath() {
  if (!CurrentPath) return;
  CurrentPath->thickness = kPathThickness;
  CurrentPath->points = current_path_positions;
}

void PathGame::ResetPath() {
  // Goes over the whole grid instead of the model's path, so circles go away whatever the model
  // holds by now.
  for (int x = 0; x < GRID_WIDTH; x++)
    for (int y = 0; y < GRID_HEIGHT; y++) RemoveCircle(x, y);
  current_path_positions = {};
  Maze.ClearPath();
  // Reads the model's head, so it has to follow ClearPath.
  PlaceHeadMarker();
  // EndMaze leaves the material in its right or wrong colour, so each new try puts the normal one
  // back.
  if (PathColor) PathColor->color = PathColorNormal;
  DrawCurrentPath();
  playing_game = true;
  // Missed twice in this visit: the next tries start with the first cells of the way.
  if (fail_count >= HINT_AFTER_FAILS && !HomeGameManager::EDITING_MODE()) {
    std::vector<Vec2> centres;
    for (const PathNode& n : Maze.RightWay()) centres.push_back(GetMatrixCoordinates(n));
    // RightWay is empty when the correct exit cannot be reached, so the log line below asks the
    // hint whether it really shows.
    hint.Show(CurrentPathCircles.get(), centres, Time::time());
    if (hint.shown()) Log::Info("Maze hint: the first cells of the way");
  }
}

void PathGame::Play(const std::shared_ptr<AudioClip>& clip) {
  if (!audio_source) return;
  audio_source->clip = clip;
  audio_source->Play();
}

Routine PathGame::PlayDescription() {
  co_await WaitSeconds(1.4);
  Play(sound_description);
}

// Judges the run in timed steps: a pause, the verdict sound with the line's colour, then the
// spoken clip. A correct run ends the game after 1 + 2.2 + 3 = 6.2 seconds; a wrong one resets the
// path after 7.2.
Routine PathGame::EndMaze(bool correct) {
  // Closes input while judging; after a wrong exit ResetPath opens it again.
  playing_game = false;
  co_await WaitSeconds(1);
  if (correct) {
    Play(sound_victory);
    if (PathColor) PathColor->color = PathColorCorrect;
  } else {
    Play(sound_error);
    if (PathColor) PathColor->color = PathColorWrong;
  }
  co_await WaitSeconds(2.2);
  if (correct) {
    Play(sound_congratulations);
  } else {
    // The clips go round: misses 1, 2 and 3 play clips 1, 2 and 3, and miss 4 plays clip 1 again.
    Play(sound_fail[static_cast<size_t>(fail_count % static_cast<int>(sound_fail.size()))]);
    // Counted before ResetPath runs, so the second miss already brings the hint on the next try.
    fail_count++;
  }
  co_await WaitSeconds(correct ? 3.0 : 4.0);
  if (correct)
    TerminateGame(true);
  else
    ResetPath();
}

// ---- Setup mode -------------------------------------------------------------------------

void PathGame::SetupCell(const PathNode& cell) {
  if (!setup) setup.emplace();  // a week without a record yet is authored from scratch
  // Positions 0 to 4 place the start and the four exits, one per touched cell; from the sixth on,
  // each touch flips a wall.
  if (_setup_position <= TOTAL_PATH_ENDS) {
    if (_setup_position == 0) {
      setup->PathStart = cell;
    } else {
      const size_t i = static_cast<size_t>(_setup_position - 1);
      if (setup->PathEnd.size() <= i) setup->PathEnd.resize(i + 1);
      setup->PathEnd[i] = cell;
    }
    _setup_position++;
    // The model keeps its own ends, so they are handed over after each placement.
    Maze.SetEnds(setup->PathStart, setup->PathEnd);
  } else if (ValidCoordinate(cell.X, cell.Y)) {
    bool& walkable = Maze.walkable[Col(cell.X)][Row(cell.Y)];
    walkable = !walkable;
  }
  // The result is ignored on purpose: a new record has fewer than four exits until the author has
  // placed them all.
  DrawMaze();
}

void PathGame::ClickLoadWeekData() {
  const int week = WeekFieldNumber(TextWeekNumber.get());
  try {
    loadWeekData(week);
  } catch (const std::exception& e) {
    Log::Error("PathGame could not load week ", week, ": ", e.what());
  }
}

// The old endpoints stay in the record until the next touches overwrite them, the start first.
void PathGame::ResetEndpoints() { _setup_position = 0; }

void PathGame::ResetAll() {
  _setup_position = 0;
  // Only the walls are cleared; the record keeps its endpoints, and their markers are drawn again.
  for (auto& column : Maze.walkable) column.fill(false);
  DrawMaze();
}

std::string PathGame::UpdateString(const std::string& old_string, int pos, char new_char) {
  std::string s = old_string;
  // A position outside the text leaves it unchanged: "abc" with position 1 and 'S' gives "aSc",
  // with position 3 still "abc".
  if (pos >= 0 && static_cast<size_t>(pos) < s.size()) s[static_cast<size_t>(pos)] = new_char;
  return s;
}

void PathGame::ClickSaveWeekData() {
  if (!setup) setup.emplace();
  PathGameSetup& s = *setup;
  // A record read with fewer entries is saved whole.
  if (s.ImagePositions.size() < GameImages.size()) s.ImagePositions.resize(GameImages.size());
  if (s.ImageScales.size() < GameImages.size()) s.ImageScales.resize(GameImages.size());
  for (size_t i = 0; i < GameImages.size(); i++) {
    // An empty picture slot keeps the values the record already had.
    if (SceneObject* picture = GameImages[i].get()) {
      s.ImageScales[i] = picture->localScale;
      s.ImagePositions[i] = picture->localPosition;
    }
  }
  // Grows only, so rows beyond the grid's 13 are kept as they were read.
  if (s.MazeLines.size() < static_cast<size_t>(GRID_HEIGHT)) s.MazeLines.resize(GRID_HEIGHT);
  for (int y = 0; y < GRID_HEIGHT; y++) {
    std::string row(GRID_WIDTH, ' ');
    for (int x = 0; x < GRID_WIDTH; x++)
      if (Maze.walkable[Col(x)][Row(y)]) row[Col(x)] = '#';
    s.MazeLines[Row(y)] = row;
  }
  // Checks the row here and leaves the column to UpdateString, so an endpoint outside the grid
  // does no harm to the rows.
  auto mark = [&s](const PathNode& node, char c) {
    if (node.Y < 0 || static_cast<size_t>(node.Y) >= s.MazeLines.size()) return;
    s.MazeLines[Row(node.Y)] = UpdateString(s.MazeLines[Row(node.Y)], node.X, c);
  };
  // The marks go in after the rows, which are written whole and would wipe them. Any character but
  // a space loads as walkable, so an endpoint set on a wall is open after the next load.
  mark(s.PathStart, 'S');
  for (const PathNode& end : s.PathEnd) mark(end, 'E');

  // Saved under the number in the week field, which the author may have changed since loading.
  SaveSetupRecord(s, "path_", WeekFieldNumber(TextWeekNumber.get()));
}

}  // namespace brivo
