// Setup mode (endpoints, toggles, saving), and records that are broken or incomplete.
#include <unistd.h>

#include "content/record_xml.h"
#include "maze_fixture.h"
#include "engine/files.h"

namespace brivo::maze_test {
namespace {

// Runs every test in editing mode with the current folder moved to root_/cwd, because saving
// writes to a bare file name there. Saved reads from the same folder, so a test never touches the
// folder it was started in.
class MazeSetup : public MazeTest {
 protected:
  void SetUp() override {
    MazeTest::SetUp();
    // Assigned after the base SetUp so that this value is the one Open() meets. Tests about
    // playing set it back to false before they open the scene.
    HomeGameManager::EDITING_MODE() = true;
    // Saving writes into the current folder.
    old_cwd_ = fs::current_path();
    // The folder has to exist first: current_path throws when asked to enter one that doesn't.
    fs::create_directories(root_ / "cwd");
    fs::current_path(root_ / "cwd");
  }
  void TearDown() override {
    // The current folder belongs to the whole process, so it is put back before the base tears
    // down; otherwise later tests would start inside this test's folder.
    fs::current_path(old_cwd_);
    MazeTest::TearDown();
  }
  // A file that can't be read gives "<missing>", so a failed comparison prints something readable
  // and a test can ask whether anything was written at all.
  std::string Saved(const std::string& name) const {
    return files::ReadAll((root_ / "cwd" / name).string()).value_or("<missing>");
  }
  // Indexed by column, then row, unlike the record's MazeLines, which go by row. Nothing checks
  // the range: keep x in 0..30 and y in 0..12, as a negative value turns into a huge index in the
  // cast.
  bool Walkable(int x, int y) const {
    return game_->Maze.walkable[static_cast<size_t>(x)][static_cast<size_t>(y)];
  }
  std::string SpriteOf(int x, int y) const {
    auto& s = game_->_maze_images[static_cast<size_t>(x)][static_cast<size_t>(y)]->sprite;
    return s ? s->key() : "<none>";
  }
  fs::path old_cwd_;
};

TEST_F(MazeSetup, ConfigurationPanelFollowsTheModeAtStart) {
  WriteRecord(Corridor(5, {{5, 5}, {20, 0}, {21, 0}, {22, 0}}));
  for (bool editing : {true, false}) {
    HomeGameManager::EDITING_MODE() = editing;
    EXPECT_EQ(Open()->Configuration->activeSelf(), editing);
  }
}

// Clicks go through the buttons found by their scene paths, not through the game's methods, so a
// renamed object or a lost connection fails here. (0, 5) lies on the recorded corridor: resetting
// everything closes it, and loading opens it again from the record.
TEST_F(MazeSetup, SceneButtonsReachTheGame) {
  WriteRecord(Corridor(5, {{5, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  auto click = [this](const char* path) { engine_.scenes.Find(path)->GetComponent<Button>()->Click(); };
  Press(3, 3);
  ASSERT_EQ(g->_setup_position, 1);
  click("Canvas/Configuration/ButtonResetEndpoints");
  EXPECT_EQ(g->_setup_position, 0);
  click("Canvas/Configuration/ButtonResetAll");
  EXPECT_FALSE(Walkable(0, 5));
  click("Canvas/Configuration/ButtonLoad");
  EXPECT_TRUE(Walkable(0, 5));
  click("Canvas/Configuration/ButtonSave");
  EXPECT_NE(Saved("path_07.xml"), "<missing>");
  click("Canvas/ButtonBack");
  EXPECT_EQ(engine_.scenes.PendingLoad(), "GameSelection");
}

TEST_F(MazeSetup, FirstFiveCellsPlaceTheEndpointsThenCellsToggle) {
  WriteRecord(Corridor(9, {{9, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  Press(3, 9);  // walls: setup mode takes them as they are
  // With the press at (3, 9) this makes five cells: the first becomes the start and the next four
  // the exits, in the order the finger met them.
  Drag({{4, 9}, {5, 9}, {6, 9}, {7, 9}});
  EXPECT_EQ(g->setup->PathStart, PathNode(3, 9));
  EXPECT_EQ(NodesOf(g->setup->PathEnd), (Cells{{4, 9}, {5, 9}, {6, 9}, {7, 9}}));
  // Marker 0 belongs to the start and markers 1 to 4 to the exits, so marker i sits on column 3 +
  // i: marker 4 is on column 7.
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(g->MazeCircles[static_cast<size_t>(i)]->position().xy(), CellPoint(3 + i, 9)) << i;
  // Placing an endpoint doesn't open the cell under it; the start stays a wall.
  EXPECT_FALSE(Walkable(3, 9));

  MoveTo(8, 9);  // the sixth cell toggles
  EXPECT_TRUE(Walkable(8, 9));
  EXPECT_EQ(SpriteOf(8, 9), "Path/maze_normal");
  // Corridor(9, ...) opens row 5 from column 0 to 9, so this toggle goes the other way and closes
  // a cell.
  MoveTo(2, 5);
  EXPECT_FALSE(Walkable(2, 5));
  EXPECT_EQ(SpriteOf(2, 5), "Path/maze_empty");
  MoveTo(8, 9);  // coming back toggles again
  EXPECT_FALSE(Walkable(8, 9));
  EXPECT_TRUE(g->current_path_nodes().empty());

  // Loading doesn't start the placing again; resetting the endpoints does.
  g->TextWeekNumber->text = "7";
  g->ClickLoadWeekData();
  // A wall in the loaded record, so a toggle opens it. Had loading restarted the placing, this
  // cell would have become the start and stayed a wall.
  MoveTo(10, 10);
  EXPECT_TRUE(Walkable(10, 10));
  g->ResetEndpoints();
  MoveTo(11, 10);
  EXPECT_EQ(g->setup->PathStart, PathNode(11, 10));
  EXPECT_FALSE(Walkable(11, 10));
  EXPECT_EQ(g->setup->PathEnd[0], PathNode(9, 5));  // kept until placed again
}

TEST_F(MazeSetup, DraggingAfterResetAllDrawsACorridorWithItsTurn) {
  WriteRecord(Corridor(9, {{9, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  g->ResetAll();
  // Checks the empty grid first, since the sprites below depend on which neighbours are open; one
  // leftover cell would change a straight piece into another shape.
  for (int x = 0; x < 31; x++)
    for (int y = 0; y < 13; y++) ASSERT_FALSE(Walkable(x, y));
  Press(20, 10);
  Drag({{21, 10}, {22, 10}, {23, 10}, {24, 10}});  // the five endpoints
  Drag({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {5, 3}, {5, 4}, {5, 5}});
  for (auto [x, y] : Cells{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}) EXPECT_TRUE(Walkable(x, y));
  // The sprite follows the open neighbours: (3, 2) has left and right and (5, 4) has above and
  // below, both straight pieces. (5, 2) joins left to below and gets the round piece turned by 90
  // degrees. (6, 2) was never crossed and stays empty.
  EXPECT_EQ(SpriteOf(3, 2), "Path/maze_normal");
  EXPECT_EQ(SpriteOf(5, 2), "Path/maze_round");  // left and below
  EXPECT_EQ(g->_maze_images[5][2]->object().localRotation, Quat::Euler(0, 0, 90));
  EXPECT_EQ(SpriteOf(5, 4), "Path/maze_normal");
  EXPECT_EQ(SpriteOf(6, 2), "Path/maze_empty");
}

TEST_F(MazeSetup, SaveWritesTheRowsWithStartAndExits) {
  // Start (0, 0), correct exit (2, 0), the other exits elsewhere; (5, 5) is a wall.
  PathGameSetup rec = MakeRecord({{0, "###"}, {7, "     ###"}}, PathNode(0, 0), {{2, 0}, {5, 5}, {6, 7}, {7, 7}});
  WriteRecord(rec);
  PathGame* g = Open();
  // Only the scene object is changed, not the record, so the save must read positions and scales
  // from the live pictures.
  g->GameImages[1]->localPosition = {10, 20, 0};
  g->GameImages[1]->localScale = {2, 2, 1};

  // The field's number is padded to two digits in the file name, and text that is no number saves
  // as week 0.
  struct Case {
    const char* field;
    const char* file;
  } cases[] = {{"7", "path_07.xml"}, {"12", "path_12.xml"}, {"x", "path_00.xml"}};
  for (auto& c : cases) {
    g->TextWeekNumber->text = c.field;
    g->ClickSaveWeekData();
    // Saving under another number doesn't change the week being played; loading does, as checked
    // further down.
    EXPECT_EQ(HomeGameManager::ActiveWeek(), 7);

    PathGameSetup expect = rec;
    expect.ImagePositions[1] = Vec3Record(10, 20, 0);
    expect.ImageScales[1] = Vec3Record(2, 2, 1);
    // Rows are written at the full 31 columns: "S#E" is the start in column 0, a plain cell in
    // column 1 and the exit in column 2, and 3 + 28 = 31.
    expect.MazeLines[0] = "S#E" + std::string(28, ' ');
    expect.MazeLines[5] = std::string(5, ' ') + "E" + std::string(25, ' ');  // marked on a wall
    expect.MazeLines[7] = "     #EE" + std::string(23, ' ');
    // Guards the hand-counted padding above, so that a slip in it isn't mistaken for a wrong save.
    for (auto& line : expect.MazeLines) ASSERT_EQ(line.size(), 31u);
    // Compares the whole text, so a field that should have come through unchanged is covered too.
    EXPECT_EQ(Saved(c.file), record::ToXml(expect)) << c.file;
  }

  // Loading the saved record back: letters count as walkable cells.
  fs::create_directories(root_ / "WeekPacks/09/Path");
  fs::copy_file(root_ / "cwd/path_07.xml", root_ / "WeekPacks/09/Path/path_09.xml");
  // Drops what was loaded before, so that the copied file is what the next load reads.
  Resources::ClearCache();
  g->TextWeekNumber->text = "9";
  g->ClickLoadWeekData();
  EXPECT_EQ(HomeGameManager::ActiveWeek(), 9);
  EXPECT_EQ(g->TextWeekNumber->text, "09");
  // This cell was a wall until its "E" was written over it, so a save followed by a load opens it.
  EXPECT_TRUE(Walkable(5, 5));
  EXPECT_TRUE(Walkable(0, 0));
  EXPECT_TRUE(Walkable(2, 0));
}

// Positions 0 to size - 1 are replaced. One past the end, a negative position and the empty string
// give the text back unchanged, so a row never grows or shrinks.
TEST_F(MazeSetup, UpdateStringReplacesOnlyInsideTheString) {
  struct Case {
    const char* text;
    int pos;
    char c;
    const char* expect;
  } cases[] = {{"abc", 0, 'S', "Sbc"}, {"abc", 1, 'X', "aXc"}, {"abc", 2, 'E', "abE"},
               {"abc", 3, 'E', "abc"}, {"abc", -1, 'E', "abc"}, {"", 0, 'S', ""}};
  for (auto& c : cases) EXPECT_EQ(PathGame::UpdateString(c.text, c.pos, c.c), c.expect) << c.text << " " << c.pos;
}

// ---- Records the game must survive -------------------------------------------------------

class MazeFaults : public MazeSetup {};

TEST_F(MazeFaults, EndpointsOutsideTheGridAreNeitherMarkedNorWritten) {
  HomeGameManager::EDITING_MODE() = false;
  // Only (5, 5) is on the grid. 31 is one past the last column and -1 one before the first, while
  // the int limits would upset a range check that did arithmetic first. The smallest int is
  // written as a subtraction because 2147483648 doesn't fit an int literal.
  PathGameSetup rec = Corridor(9, {{31, 0}, {-1, 5}, {5, 5}, {2147483647, -2147483647 - 1}});
  rec.PathStart = PathNode(40, -3);
  WriteRecord(rec);
  PathGame* g = Open();
  EXPECT_TRUE(g->playing_game);
  // Marker 0 is the start, at (40, -3), so the third exit lights marker 3.
  const bool shown[] = {false, false, false, true, false};
  for (size_t i = 0; i < 5; i++) EXPECT_EQ(g->MazeCircles[i]->activeSelf(), shown[i]) << i;
  Press(0, 5);
  Drag({{1, 5}, {5, 5}});
  EXPECT_TRUE(g->current_path_nodes().empty());  // no start cell to begin on

  g->TextWeekNumber->text = "7";
  g->ClickSaveWeekData();
  auto back = record::FromXml<PathGameSetup>(Saved("path_07.xml"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->MazeLines[5], "#####E####" + std::string(21, ' '));
  // Other rows must be blank: an index of 31 or -1 used without a check could leave its mark in a
  // neighbouring row.
  for (size_t y = 0; y < 13; y++)
    if (y != 5) {
      EXPECT_EQ(back->MazeLines[y], std::string(31, ' ')) << y;
    }
  // The start gets no "S" but keeps its recorded value; saving doesn't move it onto the grid.
  EXPECT_EQ(back->PathStart, PathNode(40, -3));
}

TEST_F(MazeFaults, ShortRecordStopsLoadingWhereItRunsOut) {
  HomeGameManager::EDITING_MODE() = false;
  // The counts follow the order of loading: pictures, then grid rows, then drawing, then markers.
  // With two scales the third picture still gets its position, since that is set before its
  // missing scale stops the load, and no row is read. With two exits the maze is drawn and three
  // markers show: the start and both exits.
  struct Case {
    const char* name;
    void (*cut)(PathGameSetup&);
    int rows_loaded;     // rows of the grid read from the record
    int images_placed;   // pictures given their position
    int markers_shown;   // markers placed (-1: the maze wasn't drawn)
  } cases[] = {
      {"12 rows", [](PathGameSetup& s) { s.MazeLines.resize(12); }, 12, 5, -1},
      {"no rows", [](PathGameSetup& s) { s.MazeLines.clear(); }, 0, 5, -1},
      {"3 positions", [](PathGameSetup& s) { s.ImagePositions.resize(3); }, 0, 3, -1},
      {"2 scales", [](PathGameSetup& s) { s.ImageScales.resize(2); }, 0, 3, -1},
      {"2 exits", [](PathGameSetup& s) { s.PathEnd.resize(2); }, 13, 5, 3},
      {"no exits", [](PathGameSetup& s) { s.PathEnd.clear(); }, 13, 5, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows 5 and 12 are open at column 0, so two cells tell how far the rows were read: with 12
    // rows, (0, 5) is open and (0, 12) is not.
    PathGameSetup rec = MakeRecord({{5, "######"}, {12, "#"}}, PathNode(0, 5), {{5, 5}, {20, 0}, {21, 0}, {22, 0}});
    c.cut(rec);
    WriteRecord(rec);
    // The clock runs on from case to case, so the description is looked for only from this moment.
    const double opened = Now();
    PathGame* g = Open();
    EXPECT_FALSE(g->playing_game);
    // The objective is set before any of the cut lists is needed, so it appears even though the
    // load then stops.
    EXPECT_EQ(g->ObjectiveText->text, "LEVA O COELHO À CENOURA");
    EXPECT_EQ(g->Maze.walkable[0][5], c.rows_loaded > 5);
    EXPECT_EQ(g->Maze.walkable[0][12], c.rows_loaded > 12);
    for (int i = 0; i < 5; i++)
      EXPECT_EQ(g->GameImages[static_cast<size_t>(i)]->localPosition.y == 300, i < c.images_placed) << i;
    const bool drawn = c.markers_shown >= 0;
    EXPECT_EQ(static_cast<bool>(g->_maze_images[0][5]->sprite), drawn);
    for (int i = 0; i < 5; i++)
      EXPECT_EQ(g->MazeCircles[static_cast<size_t>(i)]->activeSelf(), i < c.markers_shown) << i;
    // No input, no description.
    Press(1, 5);
    MoveTo(0, 5);
    MoveTo(1, 5);
    EXPECT_TRUE(g->current_path_nodes().empty());
    RunUntil(opened + 2);
    EXPECT_LT(PlayedAt("WeekPacks/07/Path/path_description_07", opened), 0);
    // Lifts the finger so that the next case's press is a new one.
    Release();
  }
}

TEST_F(MazeFaults, SetupAfterAShortRecordCompletesItWhenSaving) {
  WriteRecord(Corridor(9, {{9, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGameSetup short_rec = Corridor(9, {{9, 5}});
  short_rec.ImagePositions.resize(3);
  WriteRecord(short_rec, 8);
  PathGame* g = Open();  // week 7 loads whole and the maze takes input
  g->TextWeekNumber->text = "8";
  g->ClickLoadWeekData();
  // The load keeps the single exit as it was recorded; placing the endpoints is what grows the
  // list to four.
  ASSERT_EQ(g->setup->PathEnd.size(), 1u);
  Press(1, 1);
  Drag({{2, 1}, {3, 1}, {4, 1}, {5, 1}});
  EXPECT_EQ(NodesOf(g->setup->PathEnd), (Cells{{2, 1}, {3, 1}, {4, 1}, {5, 1}}));
  g->ClickSaveWeekData();
  auto back = record::FromXml<PathGameSetup>(Saved("path_08.xml"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ImagePositions.size(), 5u);
  EXPECT_EQ(back->ImageScales.size(), 5u);
  EXPECT_EQ(back->MazeLines.size(), 13u);
  // Start in column 1 and exits in columns 2 to 5: 6 characters and 25 blanks make the 31 columns.
  EXPECT_EQ(back->MazeLines[1], " SEEEE" + std::string(25, ' '));
}

TEST_F(MazeFaults, MissingRecordLeavesTheMazeInert) {
  HomeGameManager::EDITING_MODE() = false;
  PathGame* g = Open();
  EXPECT_TRUE(log_.Contains("XML Resource not found:WeekPacks/07/Path/path_07"));
  EXPECT_FALSE(g->playing_game);
  EXPECT_EQ(g->ObjectiveText->text, "");
  EXPECT_FALSE(g->MazeBackgroundImage->sprite);
  Press(0, 5);
  EXPECT_TRUE(g->current_path_nodes().empty());
  RunUntil(2);
  EXPECT_LT(PlayedAt("WeekPacks/07/Path/path_description_07"), 0);
}

TEST_F(MazeFaults, NoWeekPackIsReportedNotThrown) {
  HomeGameManager::EDITING_MODE() = false;
  HomeGameManager::USE_LOCAL_RESOURCES() = false;
  const int before = Log::ErrorCount();
  PathGame* g = nullptr;
  EXPECT_NO_THROW(g = Open());
  EXPECT_EQ(Log::ErrorCount(), before + 1);
  EXPECT_FALSE(g->playing_game);
  // 403 is 31 columns by 13 rows: the grid's cells are built even when no record can be looked up.
  EXPECT_EQ(g->MazeGrid->object().ChildCount(), 403u);
}

TEST_F(MazeFaults, SavingWithoutARecordStartsAFreshOne) {
  PathGame* g = Open();  // no record for week 7
  g->TextWeekNumber->text = "7";
  g->ClickSaveWeekData();
  auto back = record::FromXml<PathGameSetup>(Saved("path_07.xml"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Objective, "Brivo");
  // Every endpoint of a fresh record is (0, 0): the exits' "E" is written last.
  EXPECT_EQ(back->MazeLines[0], "E" + std::string(30, ' '));
}

}  // namespace
}  // namespace brivo::maze_test

namespace brivo::maze_test {
namespace {

// Walls toggled and endpoints moved in author mode are dropped when it ends: the maze plays
// as its record says, and the panel goes.
TEST_F(MazeSetup, AMazeLeftHalfEditedPlaysAsItsRecordOnceAuthorModeEnds) {
  WriteRecord(Corridor(5, {{5, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  auto walls = [this] {
    std::vector<bool> w;
    for (int x = 0; x < PathGame::GRID_WIDTH; x++)
      for (int y = 0; y < PathGame::GRID_HEIGHT; y++) w.push_back(Walkable(x, y));
    return w;
  };
  const auto recorded = walls();
  Press(3, 3);  // the start moves
  // With the press, the first five cells are endpoints: the start at (3, 3) and the exits at (4,
  // 3) to (7, 3). The last two toggle: (8, 3) opens and (2, 5) closes part of the corridor, so
  // walls change both ways.
  Drag({{4, 3}, {5, 3}, {6, 3}, {7, 3}, {8, 3}, {2, 5}});  // exits move, a wall toggles
  Release();
  // Without a real change here, finding the recorded walls again would prove nothing.
  ASSERT_NE(walls(), recorded);
  HomeGameManager::EDITING_MODE() = false;
  g->OnAuthorModeEnded();
  EXPECT_EQ(walls(), recorded);
  EXPECT_EQ(g->setup->PathStart, PathNode(0, 5));
  EXPECT_FALSE(g->Configuration->activeSelf());
  // And it plays: a trace from the start along the corridor draws the path.
  Press(0, 5);
  Drag({{1, 5}, {2, 5}});
  EXPECT_FALSE(g->current_path_nodes().empty());
}

}  // namespace
}  // namespace brivo::maze_test
