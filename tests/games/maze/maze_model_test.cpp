// The maze grid: fit and conversions, walkability from the record's rows, cell pictures.
#include <optional>

#include "maze_fixture.h"

namespace brivo::maze_test {
namespace {

// The grid is an array of columns, indexed [x][y], so each fill sets one column from top to
// bottom.
PathGame::Grid<bool> AllCells(bool walkable) {
  PathGame::Grid<bool> g;
  for (auto& column : g) column.fill(walkable);
  return g;
}

// Puts a PathGame on a bare object, with no scene, record or Initialize call. The conversions
// tested here depend only on the screen size, the grid passed in and the setup-mode flag.
class MazeConversions : public test::EngineFixture {
 protected:
  // Must stay above game_: members are initialised in declaration order, and game_ gets its
  // component from this object.
  SceneObject holder_{"PathGameScript"};
  PathGame* game_ = holder_.AddComponent<PathGame>();
};

TEST_F(MazeConversions, FitsDesignIntoScreen) {
  struct Case {
    int w, h;
    float zoom, offset_x, offset_y;
    Vec2 pointer, design;
  } cases[] = {
      {1920, 1080, 1, 0, 0, {240.5f, 668.5f}, {240.5f, 668.5f}},
      {1024, 768, 1.875f, 0, 96, {512, 384}, {960, 540}},
      {2160, 1080, 1, 120, 0, {1080, 540}, {960, 540}},
      {960, 540, 2, 0, 0, {0, 0}, {0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::SetSize(c.w, c.h);
    // Moved off the origin first, so the check below proves that AdjustScreen puts the holder back
    // at zero.
    holder_.localPosition = {5, 5, 5};
    game_->AdjustScreen();
    EXPECT_FLOAT_EQ(game_->ZoomFactor, c.zoom);
    EXPECT_FLOAT_EQ(game_->BaseOffset.x, c.offset_x);
    EXPECT_FLOAT_EQ(game_->BaseOffset.y, c.offset_y);
    EXPECT_EQ(holder_.localPosition, Vec3{});
    // The pointer's z of 7 must have no effect on the result.
    Vec2 d = game_->MousetoMazeCoordinates({c.pointer.x, c.pointer.y, 7});
    EXPECT_FLOAT_EQ(d.x, c.design.x);
    EXPECT_FLOAT_EQ(d.y, c.design.y);
  }
}

// Same cell centres as CellPoint, measured from the middle of the design at (960, 540). Cell (5,
// 3) is at 240.5 + 5 * 48 = 480.5 and 668.5 - 3 * 48 = 524.5, which gives (-479.5, -15.5). Rows
// count downwards while y grows upwards.
TEST_F(MazeConversions, CellCentresInCentredDesignCoordinates) {
  struct Case {
    int x, y;
    Vec2 expect;
  } cases[] = {{0, 0, {-719.5f, 128.5f}}, {30, 12, {720.5f, -447.5f}}, {15, 6, {0.5f, -159.5f}}, {5, 3, {-479.5f, -15.5f}}};
  for (auto& c : cases) EXPECT_EQ(PathGame::GetMatrixCoordinates(PathNode(c.x, c.y)), c.expect) << c.x << "," << c.y;
}

// The grid covers 31 columns and 13 rows of 48 units: x from 216.5 to 1704.5 and y from 68.5 to
// 692.5, with the edges themselves outside. Setup mode lifts the need for a walkable cell but not
// these limits. For (217, 300) the column is 0 and the row is (692.5 - 300) / 48 = 8.2, so 8.
TEST_F(MazeConversions, DesignPointToCell) {
  struct Case {
    Vec2 p;
    bool walkable, editing;
    std::optional<std::pair<int, int>> expect;
  } cases[] = {
      // Outside the open rectangle: no cell.
      {{216.5f, 300}, true, false, std::nullopt},
      {{1704.5f, 300}, true, false, std::nullopt},
      {{300, 692.5f}, true, false, std::nullopt},
      {{300, 68.5f}, true, false, std::nullopt},
      {{216.5f, 300}, false, true, std::nullopt},
      // Over walkable cells, or any cell in setup mode.
      {{217, 300}, true, false, std::pair{0, 8}},
      {{240.5f, 668.5f}, true, false, std::pair{0, 0}},
      {{1680.5f, 92.5f}, true, false, std::pair{30, 12}},
      {{300, 68.6f}, true, false, std::pair{1, 12}},
      {{300, 692.4f}, true, false, std::pair{1, 0}},
      // The last half unit past column 30 still counts as column 30.
      {{1704.2f, 300}, true, false, std::pair{30, 8}},
      {{217, 300}, false, true, std::pair{0, 8}},
      {{240.5f, 668.5f}, false, true, std::pair{0, 0}},
      {{1680.5f, 92.5f}, false, true, std::pair{30, 12}},
      {{1704.2f, 300}, false, true, std::pair{30, 8}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.p.ToString() + (c.walkable ? " walkable" : " walls") + (c.editing ? " setup" : ""));
    // The flag is shared state, so every case sets it instead of inheriting the value of the case
    // before.
    HomeGameManager::EDITING_MODE() = c.editing;
    // A new capture for each case, so that a message from an earlier case can't satisfy the checks
    // below.
    LogCapture log;
    auto cell = game_->GetMatrixPosition(c.p, AllCells(c.walkable));
    // Stops the test on a mismatch, because the comparison below dereferences the expected cell
    // whenever a cell came back.
    ASSERT_EQ(cell.has_value(), c.expect.has_value());
    if (cell) {
      EXPECT_EQ((std::pair{cell->X, cell->Y}), *c.expect);
    }
    EXPECT_EQ(log.Contains("meh......"), !c.expect.has_value());
    // Every point inside the limits lies over a walkable cell or is read in setup mode, so the
    // neighbour search must not start.
    EXPECT_FALSE(log.Contains("Invalid position"));
  }
}

// A point over a wall yields a diagonal neighbour chosen by the quarter of the cell it lies in.
// (486, 422) is 5.6 columns and 5.6 rows in, so right and lower halves of (5, 5) give (6, 6). The
// grid here is all walls, so the returned cell may be a wall itself and a caller has to check it.
TEST_F(MazeConversions, NeighbourSearchOverWalls) {
  // Left half of a cell steps left, right half right; upper half steps up, lower half down;
  // clamped to the grid, walkable or not.
  struct Case {
    Vec2 p;
    std::pair<int, int> expect;
  } cases[] = {
      {{480.5f, 428.5f}, {4, 4}},   // centre of (5, 5): left and upper halves
      {{486, 422}, {6, 6}},         // lower right of (5, 5)
      {{470, 440}, {4, 4}},         // upper left of (5, 5)
      {{490, 440}, {6, 4}},         // upper right
      {{470, 420}, {4, 6}},         // lower left
      {{220, 690}, {0, 0}},         // corner of (0, 0): clamped
      {{1703, 70}, {30, 12}},       // corner of (30, 12): clamped
      {{1704.2f, 300}, {30, 7}},    // past the last column's edge: right half, clamped; upper half
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.p.ToString());
    LogCapture log;
    auto cell = game_->GetMatrixPosition(c.p, AllCells(false));
    ASSERT_TRUE(cell);
    EXPECT_EQ((std::pair{cell->X, cell->Y}), c.expect);
    EXPECT_TRUE(log.Contains("Invalid position, checking neighbours..."));
  }
}

// Valid cells run from (0, 0) to (30, 12) inclusive. The count covers the four cells sharing a
// side with the given one, and must not read beyond the grid at its corners.
TEST_F(MazeConversions, ValidCoordinatesAndWalkableNeighbours) {
  EXPECT_TRUE(PathGame::ValidCoordinate(0, 0));
  EXPECT_TRUE(PathGame::ValidCoordinate(30, 12));
  for (auto [x, y] : Cells{{-1, 0}, {0, -1}, {31, 0}, {0, 13}}) EXPECT_FALSE(PathGame::ValidCoordinate(x, y));

  // A reference to the game's own grid: filling m is what sets up CountValidExitPaths, which takes
  // only a position.
  auto& m = game_->Maze.walkable;
  m = AllCells(false);
  struct Case {
    Cells walkable;
    int x, y, expect;
  } cases[] = {
      {{}, 5, 5, 0},
      {{{4, 5}, {6, 5}, {5, 4}, {5, 6}}, 5, 5, 4},
      {{{4, 5}, {5, 6}, {5, 5}}, 5, 5, 2},  // the cell itself doesn't count
      {{{4, 4}, {6, 6}}, 5, 5, 0},          // diagonals don't count
      {{{1, 0}, {0, 1}}, 0, 0, 2},          // outside neighbours count as walls
      {{{29, 12}, {30, 11}}, 30, 12, 2},
  };
  for (auto& c : cases) {
    // Back to all walls, so cells opened by the previous case don't add to this count.
    m = AllCells(false);
    for (auto [x, y] : c.walkable) m[static_cast<size_t>(x)][static_cast<size_t>(y)] = true;
    EXPECT_EQ(game_->CountValidExitPaths(c.x, c.y), c.expect) << c.x << "," << c.y;
  }
}

// ---- With the scene ------------------------------------------------------------------

class MazeLayout : public MazeTest {};

TEST_F(MazeLayout, LoadShowsTheWeek) {
  // The record has to be on disk before Open, which loads it. Only the first exit lies on the
  // corridor; the other three sit on walls and still get markers.
  WriteRecord(Corridor(9, {{9, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  EXPECT_TRUE(log_.Contains("Go go Path Game"));
  EXPECT_TRUE(log_.Contains("PathGame loadWeekData:7"));
  EXPECT_TRUE(log_.Contains("Setup loaded"));
  EXPECT_TRUE(log_.Contains("Line: 5   length:10:##########"));
  EXPECT_FALSE(g->Configuration->activeSelf());
  EXPECT_EQ(g->TextWeekNumber->text, "07");
  // The accented letter is raised as well, so the conversion has to handle more than ASCII.
  EXPECT_EQ(g->ObjectiveText->text, "LEVA O COELHO À CENOURA");
  ASSERT_TRUE(g->MazeBackgroundImage->sprite);
  EXPECT_EQ(g->MazeBackgroundImage->sprite->key(), "WeekPacks/07/Path/background");
  for (int i = 0; i < 5; i++) {
    SceneObject* pic = g->GameImages[static_cast<size_t>(i)].get();
    EXPECT_EQ(pic->localPosition, (Vec3{-600.0f + 300.0f * i, 300, 0}));
    EXPECT_EQ(pic->localScale, (Vec3{1, 1, 1}));
    // Pictures are counted from 0 in the scene and from 1 in the resource keys.
    EXPECT_EQ(pic->GetComponent<Image>()->sprite->key(), "WeekPacks/07/Path/image_" + std::to_string(i + 1));
  }
  // Each cell picture sits on its cell.
  for (auto [x, y] : Cells{{0, 0}, {30, 0}, {0, 12}, {30, 12}, {15, 6}}) {
    // The four corners and the middle together would show a swapped, mirrored or shifted axis.
    Vec3 p = g->_maze_images[static_cast<size_t>(x)][static_cast<size_t>(y)]->object().position();
    EXPECT_EQ(p.xy(), CellPoint(x, y)) << x << "," << y;
  }
  // One child for each cell: 31 * 13 = 403.
  EXPECT_EQ(g->MazeGrid->object().ChildCount(), 403u);
  // Markers: start, then the exits in record order.
  const Cells at{{0, 5}, {9, 5}, {20, 0}, {21, 0}, {22, 0}};
  for (size_t i = 0; i < 5; i++) {
    SceneObject* m = g->MazeCircles[i].get();
    EXPECT_TRUE(m->activeSelf());
    EXPECT_EQ(m->position().xy(), CellPoint(at[i].first, at[i].second)) << i;
  }
  EXPECT_EQ(g->MazeCircles[0]->GetComponent<Image>()->sprite->key(), "Path/marker_start");
  EXPECT_EQ(g->MazeCircles[1]->GetComponent<Image>()->sprite->key(), "Path/marker_exit");
  EXPECT_TRUE(g->playing_game);
  EXPECT_TRUE(g->IsGameActive());
}

// Any character but a space makes a cell walkable. Characters past column 30 are dropped, and
// columns a short row doesn't reach stay walls.
TEST_F(MazeLayout, RowsBecomeWalkableCells) {
  // The letter takes two bytes in UTF-8, so counting bytes would give three walkable columns
  // instead of two. '#' is no hex digit and therefore ends the escape before it.
  const std::string accented = "\xC3\xA9#";  // "é#": one column per letter
  WriteRecord(MakeRecord({{0, "##########"}, {1, std::string(40, '#')}, {2, "S E x #"}, {3, ""}, {4, accented}},
                         PathNode(0, 0), {{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  PathGame* g = Open();
  struct Case {
    int row;
    std::vector<int> walkable;
  } cases[] = {
      {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
      {2, {0, 2, 4, 6}},
      {3, {}},
      {4, {0, 1}},
      {12, {}},
  };
  for (auto& c : cases) {
    std::vector<int> got;
    // The record holds one string per row but the grid is indexed by column first, so walking x at
    // a fixed row rebuilds the row.
    for (int x = 0; x < 31; x++)
      if (g->Maze.walkable[static_cast<size_t>(x)][static_cast<size_t>(c.row)]) got.push_back(x);
    EXPECT_EQ(got, c.walkable) << "row " << c.row;
  }
  // The logged length is that of the row as written, 40, although only 31 columns are used.
  EXPECT_TRUE(log_.Contains("Line: 1   length:40:" + std::string(40, '#')));
  EXPECT_TRUE(log_.Contains("Line: 4   length:2:" + accented));
  // The grid is also logged, with '#' for walkable and '.' for walls. Row 2 gives 7 characters
  // from the record and 24 walls, 31 in all.
  EXPECT_EQ(log_.Count("#.#.#.#" + std::string(24, '.')), 1);
}

// A wall gets the empty picture. A walkable cell with exactly two open sides at a right angle gets
// the round one, turned to suit; every other walkable cell gets the normal one, unturned. Rows 2
// to 4 form a ring around the wall (3, 3), which supplies all four corners.
TEST_F(MazeLayout, CellPicturesAndCornerTurns) {
  WriteRecord(MakeRecord({{2, "  ###"},
                          {3, "  # #"},
                          {4, "  ###"},
                          {5, "                   ###     "},
                          {6, "                    #      "},
                          {8, "                         #"},
                          {11, "          #"},
                          {12, "         ##"}},
                         PathNode(2, 2), {{19, 5}, {21, 5}, {20, 6}, {25, 8}}));
  PathGame* g = Open();
  // A failed ASSERT in a lambda leaves only the lambda, so the remaining cells are still checked.
  auto check = [&](int x, int y, const char* sprite, float turn) {
    Image* img = g->_maze_images[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
    ASSERT_TRUE(img->sprite) << x << "," << y;
    EXPECT_EQ(img->sprite->key(), sprite) << x << "," << y;
    EXPECT_EQ(img->object().localRotation, Quat::Euler(0, 0, turn)) << x << "," << y << " turn " << turn;
  };
  struct Case {
    int x, y;
    const char* sprite;
    float turn;
  } cases[] = {
      {4, 4, "Path/maze_round", 0},      // above and left
      {2, 4, "Path/maze_round", -90},    // above and right
      {2, 2, "Path/maze_round", -180},   // below and right
      {4, 2, "Path/maze_round", 90},     // below and left
      {10, 12, "Path/maze_round", 0},    // bottom row, above and left
      {3, 2, "Path/maze_normal", 0},     // straight
      {2, 3, "Path/maze_normal", 0},     // straight, vertical
      {20, 5, "Path/maze_normal", 0},    // T-junction
      {9, 12, "Path/maze_normal", 0},    // dead end
      {25, 8, "Path/maze_normal", 0},    // no walkable neighbour
      {3, 3, "Path/maze_empty", 0},      // wall inside the loop
      {0, 0, "Path/maze_empty", 0},
  };
  for (auto& c : cases) check(c.x, c.y, c.sprite, c.turn);

  // Redrawing follows the new open sides: (4, 4) now opens up and right.
  g->Maze.walkable[3][4] = false;
  g->Maze.walkable[5][4] = true;
  g->DrawMaze();
  check(4, 4, "Path/maze_round", -90);
  check(3, 4, "Path/maze_empty", 0);
  // This cell was a corner turned by -90, so a redraw must reset the turn as well as change the
  // picture.
  check(2, 4, "Path/maze_normal", 0);  // now a dead end
}

}  // namespace
}  // namespace brivo::maze_test
