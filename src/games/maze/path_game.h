#pragma once
// The maze: a 31 x 13 grid over the week's background. The child traces a path from the
// start cell along walkable cells to the exit that answers the objective. In setup mode the
// author places the endpoints, toggles cells and saves the week's record.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sprite_game.h"
#include "games/maze/maze_hint.h"
#include "games/maze/maze_model.h"
#include "games/maze/path_game_setup.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace brivo {

class PathGame : public ComponentOf<PathGame, SpriteGame> {
 public:
  static constexpr const char* kTypeName = "PathGame";
  template <class B>
  static void Describe(B& b) {
    b.Field("Configuration", &PathGame::Configuration)
        .Field("TextWeekNumber", &PathGame::TextWeekNumber)
        .Field("MazeBackgroundImage", &PathGame::MazeBackgroundImage)
        .Field("ObjectiveText", &PathGame::ObjectiveText)
        .Field("CurrentPath", &PathGame::CurrentPath)
        .Field("CurrentPathCircles", &PathGame::CurrentPathCircles)
        .Field("CircleTemplate", &PathGame::CircleTemplate)
        .Field("HeadMarker", &PathGame::HeadMarker)
        .Field("FingerTolerance", &PathGame::FingerTolerance)
        .Field("PathColorNormal", &PathGame::PathColorNormal)
        .Field("PathColorCorrect", &PathGame::PathColorCorrect)
        .Field("PathColorWrong", &PathGame::PathColorWrong)
        .Field("PathColor", &PathGame::PathColor)
        .Field("MazeGrid", &PathGame::MazeGrid)
        .Field("MazeCircles", &PathGame::MazeCircles)
        .Field("GameImages", &PathGame::GameImages)
        .Field("MazeSlot", &PathGame::MazeSlot)
        .Field("maze_normal", &PathGame::maze_normal)
        .Field("maze_round", &PathGame::maze_round)
        .Field("maze_empty", &PathGame::maze_empty)
        .Op("ClickLoadWeekData", &PathGame::ClickLoadWeekData)
        .Op("ClickSaveWeekData", &PathGame::ClickSaveWeekData)
        .Op("ResetEndpoints", &PathGame::ResetEndpoints)
        .Op("ResetAll", &PathGame::ResetAll);
  }

  static constexpr int BASE_RESOLUTION_WIDTH = 1920;
  static constexpr int BASE_RESOLUTION_HEIGHT = 1080;
  static constexpr int TOTAL_PATH_ENDS = 4;
  static constexpr int GRID_WIDTH = MazeModel::GRID_WIDTH;
  static constexpr int GRID_HEIGHT = MazeModel::GRID_HEIGHT;
  static constexpr float GRID_OFFSET = MazeModel::GRID_OFFSET;
  static constexpr float GRID_START_X = MazeModel::GRID_START_X;
  static constexpr float GRID_START_Y = MazeModel::GRID_START_Y;

  // Indexed [column][row], like every cell grid of the game.
  template <class T>
  using Grid = MazeModel::Grid<T>;

  Ref<SceneObject> Configuration;
  Ref<TextInput> TextWeekNumber;
  Ref<Image> MazeBackgroundImage;
  Ref<Text> ObjectiveText;
  // The grid, the path and the rules; the screen draws them.
  MazeModel Maze;
  Grid<Ref<Image>> _maze_images;
  Grid<Ref<SceneObject>> _maze_path_circles;
  Ref<Polyline> CurrentPath;
  Ref<SceneObject> CurrentPathCircles;
  Ref<SceneObject> CircleTemplate;
  // Drawn on the head of the path, larger than a fingertip, so the child sees where it is.
  Ref<SceneObject> HeadMarker;
  // How far, in cells, a touch may land from the cell it means (0: the cell under it).
  float FingerTolerance = MazeModel::DEFAULT_TOLERANCE;
  Color PathColorNormal{1.0f, 0.55f, 0.1f, 1};
  Color PathColorCorrect{0.24f, 0.73f, 0.31f, 1};
  Color PathColorWrong{0.91f, 0.27f, 0.24f, 1};
  std::shared_ptr<Material> PathColor;
  Ref<GridLayout> MazeGrid;
  std::array<Ref<SceneObject>, TOTAL_PATH_ENDS + 1> MazeCircles;
  std::array<Ref<SceneObject>, 5> GameImages;
  Ref<SceneObject> MazeSlot;
  std::shared_ptr<Sprite> maze_normal, maze_round, maze_empty;
  std::shared_ptr<AudioClip> sound_error, sound_victory, sound_description, sound_congratulations;
  std::array<std::shared_ptr<AudioClip>, 3> sound_fail;
  Ref<AudioSource> audio_source;
  int32_t BaseWidth = BASE_RESOLUTION_WIDTH;
  int32_t BaseHeight = BASE_RESOLUTION_HEIGHT;
  float ZoomFactor = 1;
  Vec3 BaseOffset;
  std::optional<PathGameSetup> setup;
  std::vector<Vec2> current_path_positions;
  bool playing_game = false;
  int32_t _setup_position = 0;
  int32_t fail_count = 0;
  // Wrong exits before the tries show the hint.
  static constexpr int32_t HINT_AFTER_FAILS = 2;
  MazeHint hint;

  using SpriteGame::Initialize;
  using SpriteGame::StartGame;
  void StartGame() override;
  void OnAuthorModeEnded() override;
  void Start() override;
  void Update() override;

  // Loads the week's record and shows it; false when loading stopped early (no record, or
  // one with fewer entries than a maze needs), leaving the maze without input.
  bool loadWeekData(int week_number);
  // Cell pictures and markers; false when the record ran out of exits for the markers.
  bool DrawMaze();
  void AdjustScreen();
  Vec2 MousetoMazeCoordinates(Vec3 screen_coordinates) const;
  std::optional<PathNode> GetMatrixPosition(Vec2 pos, const Grid<bool>& maze) const;
  static Vec2 GetMatrixCoordinates(const PathNode& node);
  static bool ValidCoordinate(int x, int y) { return MazeModel::ValidCoordinate(x, y); }
  int CountValidExitPaths(int x, int y) const { return Maze.CountValidExitPaths(x, y); }

  // Play.
  void ProcessGame();
  bool AddNode(int x, int y);
  void AddCircle(int x, int y, Vec2 next_node_position, bool terminal = false);
  int BackTracking(int n, const PathNode& node) const { return Maze.BackTracking(n, node); }
  NodeType GetNodeType(const PathNode& node) const { return Maze.GetNodeType(node); }
  const std::vector<PathNode>& current_path_nodes() const { return Maze.Path(); }
  void DrawCurrentPath();
  void ResetPath();
  Routine PlayDescription();
  Routine EndMaze(bool correct);
  bool CanReplayInstruction() const override;
  void ReplayInstruction() override;
  std::vector<Vec3> WinPoints() const override;
  std::vector<SceneObject*> IdleCueTargets() const override;
  std::vector<std::string> MissingFields() const override;

  // Setup mode.
  void SetupCell(const PathNode& cell);
  void ClickLoadWeekData();
  void ClickSaveWeekData();
  void ResetEndpoints();
  void ResetAll();
  static std::string UpdateString(const std::string& old_string, int pos, char new_char);

  bool IsWalkable(int x, int y) const { return Maze.IsWalkable(x, y); }

 private:
  static size_t Col(int x) { return static_cast<size_t>(x); }
  static size_t Row(int y) { return static_cast<size_t>(y); }
  void CreateCells();
  void Play(const std::shared_ptr<AudioClip>& clip);
  void RemoveCircle(int x, int y);
  // Shows what a touch did: circles, the line, the head marker, the judging of an exit.
  void Show(const MazeModel::Change& change);
  void PlaceHeadMarker();
};

}  // namespace brivo
