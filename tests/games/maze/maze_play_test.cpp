// Tracing the path with the pointer, and judging the exit reached.
#include "engine/touch_answer.h"
#include "maze_fixture.h"

namespace brivo::maze_test {
namespace {

class MazePlay : public MazeTest {
 protected:
  Vec2 CircleSize(int x, int y) const {
    SceneObject* c = game_->_maze_path_circles[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
    return c ? c->size : Vec2{-1, -1};
  }
  static Cells Run(int from, int to, int row = 5) {
    Cells out;
    for (int x = from; x <= to; x++) out.emplace_back(x, row);
    return out;
  }
};

TEST_F(MazePlay, PathStartsOnTheStartAndGrowsCellByCell) {
  WriteRecord(Corridor(9, {{9, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  Press(2, 5);
  EXPECT_TRUE(Path().empty());
  MoveTo(0, 5);
  EXPECT_EQ(Path(), Run(0, 0));
  Drag({{1, 5}, {2, 5}, {3, 5}});
  EXPECT_EQ(Path(), Run(0, 3));
  EXPECT_TRUE(log_.Contains("Adding X:3  Y:5  count:4"));

  EXPECT_EQ(CircleSize(0, 5), (Vec2{69, 69}));
  EXPECT_EQ(CircleSize(1, 5), (Vec2{30, 30}));
  SceneObject* circle = g->_maze_path_circles[2][5].get();
  EXPECT_EQ(circle->parent(), g->CurrentPathCircles.get());
  EXPECT_TRUE(circle->activeSelf());
  Vec2 centre = PathGame::GetMatrixCoordinates(PathNode(2, 5));
  EXPECT_EQ(circle->localPosition, (Vec3{centre.x - 0.5f, centre.y - 0.5f, 0}));

  EXPECT_FLOAT_EQ(g->CurrentPath->thickness, 38);
  EXPECT_EQ(g->CurrentPath->points, g->current_path_positions);
  ASSERT_EQ(g->current_path_positions.size(), 4u);
  EXPECT_EQ(g->current_path_positions[3], PathGame::GetMatrixCoordinates(PathNode(3, 5)));

  // Letting go keeps the path; a later touch in line with the head extends it.
  Release();
  MoveTo(6, 5);
  EXPECT_EQ(Path(), Run(0, 3));
  Press(5, 5);
  EXPECT_EQ(Path(), Run(0, 5));
}

TEST_F(MazePlay, QuickMoveRunsStraightUntilAWall) {
  for (bool wall : {true, false}) {
    SCOPED_TRACE(wall ? "(7, 5) is a wall" : "open corridor");
    PathGameSetup rec = Corridor(12, {{12, 5}, {20, 0}, {21, 0}, {22, 0}});
    if (wall) rec.MazeLines[5][7] = ' ';
    WriteRecord(rec);
    Open();
    LogCapture log;
    Press(0, 5);
    MoveTo(5, 5);
    ASSERT_EQ(Path(), Run(0, 5));
    MoveTo(9, 5);
    EXPECT_EQ(Path(), Run(0, wall ? 6 : 9));
    EXPECT_EQ(log.Contains("Wall hit at  X:7  Y:5"), wall);
  }
}

TEST_F(MazePlay, MovesOutOfLineWaitUntilThePointerIsBackInLine) {
  PathGameSetup rec = Corridor(12, {{12, 5}, {20, 0}, {21, 0}, {22, 0}});
  for (int y = 2; y <= 8; y++) rec.MazeLines[static_cast<size_t>(y)][6] = '#';
  WriteRecord(rec);
  Open();
  Press(0, 5);
  MoveTo(5, 5);
  Drag({{6, 6}, {6, 7}, {6, 3}});  // walkable, but diagonal to the head
  EXPECT_EQ(Path(), Run(0, 5));
  MoveTo(7, 5);
  EXPECT_EQ(Path(), Run(0, 7));
  // Just off the corridor, over the wall (9, 4): its lower right neighbour (10, 5) counts.
  Send(InputEvent::Type::PointerMove, {216 + 9 * 48 + 36, 692 - 4 * 48 - 36});
  EXPECT_EQ(Path(), Run(0, 10));
  // Over the centre of a wall whose neighbour is a wall too: nothing.
  MoveTo(11, 8);
  EXPECT_EQ(Path(), Run(0, 10));
}

TEST_F(MazePlay, BackTrackingReachesFourCellsBackAndKeepsTheStart) {
  WriteRecord(Corridor(12, {{12, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  Press(0, 5);
  MoveTo(7, 5);
  ASSERT_EQ(Path(), Run(0, 7));

  MoveTo(6, 5);  // the cell before the head
  EXPECT_EQ(Path(), Run(0, 6));
  EXPECT_TRUE(log_.Contains("backtrack:6"));
  EXPECT_TRUE(log_.Contains("remove_count:1"));
  EXPECT_FALSE(g->_maze_path_circles[7][5]);

  MoveTo(2, 5);  // four before the head
  EXPECT_EQ(Path(), Run(0, 2));
  EXPECT_TRUE(log_.Contains("remove_count:4"));

  MoveTo(7, 5);
  ASSERT_EQ(Path(), Run(0, 7));
  log_.Clear();
  MoveTo(2, 5);  // five before the head: in line, so the run stops at the path
  EXPECT_EQ(Path(), Run(0, 7));
  EXPECT_TRUE(log_.Contains("Wall hit at  X:6  Y:5"));
  EXPECT_FALSE(log_.Contains("backtrack:"));

  MoveTo(3, 5);
  MoveTo(1, 5);
  EXPECT_EQ(Path(), Run(0, 1));
  MoveTo(0, 5);  // the start itself is never taken back
  EXPECT_EQ(Path(), Run(0, 1));
  Step();
  EXPECT_EQ(g->CurrentPathCircles->ChildCount(), 2u);
}

// One quick move along a corridor with exits on it: the run stops at the first exit and
// only that exit is judged (once), whatever lies behind it.
TEST_F(MazePlay, RunEndsAtTheFirstExitItAdds) {
  struct Case {
    const char* name;
    std::vector<PathNode> ends;
    int stop;  // column of the exit the run ends on
    bool correct;
  } cases[] = {
      {"wrong exit before the correct one", {{7, 5}, {4, 5}, {21, 0}, {22, 0}}, 4, false},
      {"two wrong exits in a row", {{20, 0}, {3, 5}, {6, 5}, {22, 0}}, 3, false},
      {"correct exit before a wrong one", {{4, 5}, {7, 5}, {21, 0}, {22, 0}}, 4, true},
  };
  for (float tolerance : {0.0f, 1.0f})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", tolerance " + std::to_string(tolerance));
      tolerance_ = tolerance;
      terminations_.clear();
      WriteRecord(Corridor(9, c.ends));
      PathGame* g = Open();
      Press(0, 5);
      const double t = Now();
      MoveTo(9, 5);
      EXPECT_EQ(Path(), Run(0, c.stop));
      EXPECT_EQ(CircleSize(c.stop, 5), (Vec2{69, 69}));
      EXPECT_FALSE(g->playing_game);
      RunUntil(t + 7.5);
      EXPECT_EQ(PlayedAt("Sounds/victory", t) >= 0, c.correct);
      EXPECT_EQ(PlayedAt("Sounds/error", t) >= 0, !c.correct);
      EXPECT_EQ(g->fail_count, c.correct ? 0 : 1);
      EXPECT_EQ(terminations_.size(), c.correct ? 1u : 0u);
    }
}

TEST_F(MazePlay, CorrectExitPlaysItsSoundsAndReportsCompletion) {
  WriteRecord(Corridor(5, {{5, 5}, {20, 0}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  Press(0, 5);
  MoveTo(5, 5);
  const double t = Now();
  EXPECT_FALSE(g->playing_game);
  MoveTo(3, 5);  // no input while judging
  EXPECT_EQ(Path(), Run(0, 5));
  RunUntil(t + 0.9);
  EXPECT_EQ(g->PathColor->color, g->PathColorNormal);
  RunUntil(t + 7);
  ExpectAt(PlayedAt("WeekPacks/07/Path/path_description_07"), 1.4);
  ExpectAt(PlayedAt("Sounds/victory", t), t + 1);
  ExpectAt(PlayedAt("Path/path_win", t), t + 3.2);
  ASSERT_EQ(terminations_.size(), 1u);
  EXPECT_TRUE(terminations_[0].second);
  ExpectAt(terminations_[0].first, t + 6.2);
  EXPECT_EQ(g->PathColor->color, g->PathColorCorrect);
  EXPECT_EQ(g->CurrentPath->EffectiveColor(), g->PathColorCorrect);  // the line shares the material
  EXPECT_EQ(Path(), Run(0, 5));
}

TEST_F(MazePlay, WrongExitsRestartThePathAndRotateTheFailSounds) {
  WriteRecord(Corridor(5, {{20, 0}, {5, 5}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  Press(0, 5);
  const char* fails[] = {"Path/path_fail_1", "Path/path_fail_2", "Path/path_fail_3", "Path/path_fail_1"};
  for (int round = 0; round < 4; round++) {
    SCOPED_TRACE(round);
    ASSERT_EQ(Path(), Run(0, 0));
    MoveTo(5, 5);
    const double t = Now();
    RunUntil(t + 7.2 - 2.0 / 60);
    EXPECT_EQ(Path(), Run(0, 5));
    EXPECT_EQ(g->PathColor->color, g->PathColorWrong);
    RunUntil(t + 7.2 + 1.0 / 60);
    EXPECT_TRUE(Path().empty());
    EXPECT_TRUE(g->playing_game);
    EXPECT_EQ(g->PathColor->color, g->PathColorNormal);
    ExpectAt(PlayedAt("Sounds/error", t), t + 1);
    ExpectAt(PlayedAt(fails[round], t), t + 3.2);
    EXPECT_EQ(g->fail_count, round + 1);
    // Still over the exit, which was the last cell handled: nothing until the pointer moves.
    Step(3);
    EXPECT_TRUE(Path().empty());
    MoveTo(0, 5);
  }
  EXPECT_TRUE(terminations_.empty());
}

TEST_F(MazePlay, ATouchWhileAnExitIsJudgedWobblesTheMazeAndChangesNothing) {
  WriteRecord(Corridor(5, {{20, 0}, {5, 5}, {21, 0}, {22, 0}}));
  PathGame* g = Open();
  Press(0, 5);
  MoveTo(5, 5);
  const double t = Now();
  Release();
  for (double at : {0.5, 2.0, 5.0}) {
    SCOPED_TRACE(at);
    RunUntil(t + at);
    const Cells before = Path();
    Press(2, 5);
    EXPECT_TRUE(TouchAnswer::Get().Wobbling(g->MazeGrid->object()));
    EXPECT_EQ(PlayedAt("Sounds/not_yet", t + at), Now()) << "in the press's own frame";
    Release();
    EXPECT_EQ(Path(), before);
  }
  RunUntil(t + 7.2 + 1.0 / 60);
  EXPECT_TRUE(Path().empty()) << "the judging keeps its timings";
  EXPECT_TRUE(g->playing_game);
  const double now = Now();
  Press(0, 5);
  EXPECT_FALSE(TouchAnswer::Get().Wobbling(g->MazeGrid->object())) << "taken again once judged";
  EXPECT_EQ(PlayedAt("Sounds/not_yet", now), -1);
}

// After the second wrong exit of a visit, and not before, the next try starts with the
// first cells of the right way glowing and a hand tracing them; the judging keeps its times.
TEST_F(MazePlay, TheHintComesAfterTheSecondWrongExitOnly) {
  // Start (0, 5), a wrong exit at the end of the row, the right one down column 2.
  WriteRecord(MakeRecord({{5, "######"}, {6, "  #"}, {7, "  #"}, {8, "  #"}, {9, "  #"}}, PathNode(0, 5),
                         {{2, 9}, {5, 5}, {20, 0}, {21, 0}}));
  PathGame* g = Open();
  auto glow = [&](size_t i) { return g->CurrentPathCircles->Find("Hint/HintGlow" + std::to_string(i)); };
  const Cells way = {{0, 5}, {1, 5}, {2, 5}, {2, 6}, {2, 7}, {2, 8}};
  for (int wrong = 1; wrong <= 3; wrong++) {
    SCOPED_TRACE(wrong);
    Press(0, 5);
    MoveTo(5, 5);
    ASSERT_EQ(Path(), Run(0, 5));
    EXPECT_EQ(glow(1), nullptr) << "no hint while an exit is judged";
    const double t = Now();
    Release();
    RunUntil(t + 7.2 - 2.0 / 60);
    EXPECT_FALSE(g->playing_game) << "judged as long as ever";
    RunUntil(t + 7.2 + 1.0 / 60);
    ASSERT_TRUE(g->playing_game);
    if (wrong < 2) {
      EXPECT_EQ(glow(1), nullptr) << "one miss is no dead end yet";
      continue;
    }
    for (size_t i = 0; i < way.size(); i++) {
      SceneObject* c = glow(i + 1);
      ASSERT_NE(c, nullptr) << i;
      Vec2 at = PathGame::GetMatrixCoordinates(PathNode(way[i].first, way[i].second));
      EXPECT_EQ(c->localPosition.x, at.x) << i;
      EXPECT_EQ(c->localPosition.y, at.y) << i;
    }
    EXPECT_EQ(glow(way.size() + 1), nullptr) << "only the first cells";
    SceneObject* hand = g->CurrentPathCircles->Find("Hint/HintHand");
    ASSERT_NE(hand, nullptr);
    Vec3 from = hand->localPosition;
    RunUntil(Now() + 1.0);
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_NE(hand->localPosition.y, from.y) << "the hand traces the way down";
  }
  // The right way taken with the hint on: it goes with the run's end.
  Press(0, 5);
  Drag({{1, 5}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}});
  EXPECT_EQ(glow(1), nullptr);
  RunUntil(Now() + 7);
  EXPECT_EQ(terminations_.size(), 1u);
}

TEST_F(MazePlay, StartAtTheOriginNeedsThePointerToComeBackAfterALoad) {
  WriteRecord(MakeRecord({{0, "#####"}}, PathNode(0, 0), {{4, 0}, {20, 5}, {21, 5}, {22, 5}}));
  Open();
  Press(0, 0);
  Step(2);
  EXPECT_TRUE(Path().empty());
  MoveTo(1, 0);
  EXPECT_TRUE(Path().empty());
  MoveTo(0, 0);
  EXPECT_EQ(Path(), (Cells{{0, 0}}));
}

TEST_F(MazePlay, PointerOutsideTheGridGivesNoCell) {
  WriteRecord(Corridor(5, {{5, 5}, {20, 0}, {21, 0}, {22, 0}}));
  Open();
  Send(InputEvent::Type::PointerDown, {100, 100});
  EXPECT_TRUE(log_.Contains("meh......"));
  EXPECT_TRUE(log_.Contains("NULL"));
  EXPECT_TRUE(Path().empty());
}

}  // namespace
}  // namespace brivo::maze_test
