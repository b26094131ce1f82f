// The records' fresh values and their XML element names.
#include <gtest/gtest.h>

#include "core/client_settings.h"
#include "games/maze/path_game_setup.h"
#include "games/pictures/shuffle_game_setup.h"
#include "games/quiz/memory_game_setup.h"
#include "screens/game_selection_setup.h"

namespace brivo {
namespace {

// Strips the head and indent so the expectations read as element sequences.
std::string Compact(const std::string& xml) {
  // The first newline ends the XML declaration and the second ends the root's start tag, so the
  // body begins one character after the second.
  const size_t body = xml.find('\n', xml.find('\n') + 1) + 1;  // after the root's start tag
  std::string out;
  // Only spaces before a line's first other character are dropped. "    <FileName />" becomes
  // "<FileName />", with its inner space kept.
  bool line_start = true;
  for (size_t i = body; i < xml.size(); ++i) {
    if (xml[i] == '\n') {
      line_start = true;
    } else if (!line_start || xml[i] != ' ') {
      line_start = false;
      out += xml[i];
    }
  }
  return out;
}

template <class T>
void ExpectRoundTrip(const T& r) {
  // Comparing the written texts needs no equality operator on T. A failed ASSERT_TRUE leaves only
  // this helper, and the calling test goes on.
  std::optional<T> back = record::FromXml<T>(record::ToXml(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(record::ToXml(*back), record::ToXml(r));
}

TEST(RecordTypes, FreshValuesAndLayout) {
  EXPECT_EQ(Compact(record::ToXml(ClientSettings{})),
            "<DefaultWeek>1</DefaultWeek><ShowMouse>true</ShowMouse></ClientSettings>");
  EXPECT_EQ(Compact(record::ToXml(GameSelectionSetup{})),
            "<Title>meh</Title><Actor>mais meh</Actor></GameSelectionSetup>");

  // A fresh memory setup holds one question and four options, and all five are the same default
  // element.
  const std::string element = "<MemoryGameElement><DisplayTime>1</DisplayTime><Text>BANANAS</Text></MemoryGameElement>";
  EXPECT_EQ(Compact(record::ToXml(MemoryGameSetup{})),
            "<Question><DisplayTime>1</DisplayTime><Text>BANANAS</Text></Question><Options>" + element +
                element + element + element + "</Options><CorrectOptionNumber>0</CorrectOptionNumber></MemoryGameSetup>");

  std::string options;
  // A fresh shuffle setup already has twelve options. Their empty file names are written as
  // self-closed elements, not left out.
  for (int i = 0; i < 12; ++i) options += "<ShuffleOption><FileName /><Correct>false</Correct></ShuffleOption>";
  EXPECT_EQ(Compact(record::ToXml(ShuffleGameSetup{})),
            "<Objective /><FinalAudio /><Options>" + options + "</Options></ShuffleGameSetup>");

  const PathGameSetup path;
  const std::string node = "<PathNode><X>0</X><Y>0</Y></PathNode>";
  const std::string vec = "<Vector3><x>0</x><y>0</y><z>0</z></Vector3>";
  std::string vecs, lines;
  for (int i = 0; i < 5; ++i) vecs += vec;
  // The default maze is 13 lines of 31 '#' characters each, so it is solid wall until a file
  // replaces it.
  for (int i = 0; i < 13; ++i) lines += "<string>" + std::string(31, '#') + "</string>";
  EXPECT_EQ(Compact(record::ToXml(path)), "<Objective>Brivo</Objective><PathStart><X>0</X><Y>0</Y></PathStart><PathEnd>" +
                                              node + node + node + node + "</PathEnd><ImagePositions>" + vecs +
                                              "</ImagePositions><ImageScales>" + vecs + "</ImageScales><MazeLines>" +
                                              lines + "</MazeLines></PathGameSetup>");
}

TEST(RecordTypes, SetupRecordsRoundTrip) {
  PathGameSetup path;
  path.PathStart = PathNode(3, 4);
  path.PathEnd = {PathNode(30, 12), PathNode(0, 12), PathNode(30, 0), PathNode(1, 1)};
  path.ImagePositions[2] = Vec3Record(-719.5f, 128.5f, 0);
  path.ImageScales[4] = Vec3(0.75f, 0.75f, 1);
  // Runs of spaces inside a maze line are cells, so the reader must not collapse them; the next
  // line would become empty if text were trimmed.
  path.MazeLines[0] = "S  ##  E";
  path.MazeLines[1] = " ";
  ExpectRoundTrip(path);
  // ExpectRoundTrip compares only texts, and a writer that lost the spaces would still agree with
  // itself. The values are therefore compared with the originals here.
  std::optional<PathGameSetup> back = record::FromXml<PathGameSetup>(record::ToXml(path));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->MazeLines[0], "S  ##  E");
  EXPECT_EQ(back->MazeLines[1], " ");
  EXPECT_EQ(back->PathEnd, path.PathEnd);

  ShuffleGameSetup shuffle;
  // Options 0, 3, 6 and 9 are marked correct, which are file_1, file_4, file_7 and file_10.
  for (int i = 0; i < 12; ++i) shuffle.Options[i] = ShuffleOption("file_" + std::to_string(i + 1), i % 3 == 0);
  shuffle.Objective = "Ajuda o brivo a achar cenas!";
  ExpectRoundTrip(shuffle);

  MemoryGameSetup memory;
  // 0.1 has no exact binary form, so the text must carry enough digits to give the same double
  // again.
  memory.Question.DisplayTime = 0.1;
  memory.Options[3].Text = "Uma <casa> & um \"gato\"";
  memory.CorrectOptionNumber = 4;
  ExpectRoundTrip(memory);
}

TEST(PathNodeChecks, EqualsAdjacentAligned) {
  // Adjacent means one step along a single axis, and aligned means sharing X or Y. From (5,5),
  // (5,9) is aligned but four steps away, (6,6) is neither, and the node itself counts as equal
  // only.
  struct Case {
    PathNode other;
    bool equals, adjacent, aligned;
  };
  const PathNode n(5, 5);
  const Case cases[] = {
      {{5, 5}, true, false, false},  {{5, 6}, false, true, true},   {{4, 5}, false, true, true},
      {{5, 9}, false, false, true},  {{0, 5}, false, false, true},  {{6, 6}, false, false, false},
      {{7, 2}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.other.X << "," << c.other.Y);
    EXPECT_EQ(n.Equals(&c.other), c.equals);
    EXPECT_EQ(n.Adjacent(&c.other), c.adjacent);
    EXPECT_EQ(n.Aligned(&c.other), c.aligned);
  }
  EXPECT_FALSE(n.Equals(nullptr));
  EXPECT_FALSE(n.Adjacent(nullptr));
  EXPECT_FALSE(n.Aligned(nullptr));
  // Subtracted in 32 bits, INT32_MIN - INT32_MAX would typically wrap round to 1 and make the two
  // farthest nodes look like neighbours.
  const PathNode far(INT32_MIN, 0), near_(INT32_MAX, 0);
  EXPECT_FALSE(far.Adjacent(&near_)) << "no overflow on coordinates from a file";
  EXPECT_EQ(PathNode().X, 0);
  EXPECT_EQ(PathNode().Y, 0);
}

}  // namespace
}  // namespace brivo
