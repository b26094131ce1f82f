/*
 * Tests the week validator on a small week 07 built in a temporary folder. ValidatorTest holds the
 * four records as members and creates the pictures, sounds and clips as files; Run saves the
 * records, opens the folder and validates it. A test therefore changes a member or a file before
 * Run and then searches the report for part of a message. The last test runs the command line tool
 * on such folders instead, judging it by its exit code and output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "games/maze/path_game_setup.h"
#include "games/pictures/shuffle_game_setup.h"
#include "games/quiz/memory_game_setup.h"
#include "screens/game_selection_setup.h"
#include "validation/week_validator.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

// A complete, valid week 07 in a folder; each test breaks one thing.
class ValidatorTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The week folder must be called 07, so the process id goes into the parent. Set-up and
    // clean-up remove that parent, along with anything a test adds next to 07.
    dir_ = fs::temp_directory_path() / ("brivo-validate-" + std::to_string(::getpid())) / "07";
    fs::remove_all(dir_.parent_path());
    for (auto sub : {"Path", "Memory", "Shuffle"}) fs::create_directories(dir_ / sub);
    week_.Title = "O gato";
    week_.Actor = "host_ana";
    // The correct exit five moves along the top row; the wrong ones down the left column.
    path_.PathStart = {0, 0};
    // Cells are {column, row} with the correct exit first: {5, 0} is the E ending "S####E". A #
    // can be walked on and a space is wall. {3, 3} is reached down column 0 to row 2, along "####"
    // to column 3, then one step down.
    path_.PathEnd = {{5, 0}, {0, 3}, {2, 1}, {3, 3}};
    path_.MazeLines.assign(13, std::string(31, ' '));
    path_.MazeLines[0] = "S####E";
    path_.MazeLines[1] = "# E";
    path_.MazeLines[2] = "####";
    path_.MazeLines[3] = "E  E";
    memory_.CorrectOptionNumber = 2;
    shuffle_.FinalAudio = "final_1";
    // The first four options are the correct ones, as the validator wants exactly four.
    for (size_t i = 0; i < 12; i++) shuffle_.Options[i] = ShuffleOption("pic_" + std::to_string(i), i < 4);
    // File names must differ across the whole week, not just within a folder: a pic_1 in Memory as
    // well as in Shuffle is reported as a shared name.
    for (auto n : {"background", "image_1", "image_2", "image_3", "image_4", "image_5"}) Touch("Path/" + std::string(n) + ".png");
    Touch("Path/path_description_07.ogg");
    for (auto n : {"pergunta", "loop", "certo", "errado1", "errado2", "errado3"}) Touch("Memory/" + std::string(n) + ".mp4");
    for (size_t i = 0; i < 12; i++) Touch("Shuffle/pic_" + std::to_string(i) + ".png");
    Touch("Shuffle/shuffle_description_07.ogg");
  }
  void TearDown() override { fs::remove_all(dir_.parent_path()); }
  // Pictures start like a PNG of the given size; other files are one byte.
  void Touch(const std::string& rel, uint32_t w = 64, uint32_t h = 64) {
    std::ofstream out(dir_ / rel, std::ios::binary);
    if (fs::path(rel).extension() != ".png") {
      out << "x";
      return;
    }
    // PNG stores numbers with the highest byte first: 64 is written as 00 00 00 40.
    auto be32 = [&](uint32_t v) {
      for (int shift = 24; shift >= 0; shift -= 8) out << static_cast<char>((v >> shift) & 0xFF);
    };
    out << std::string("\x89PNG\r\n\x1a\n", 8);
    // 13 is the length of a full IHDR chunk, but the file stops after width and height, 24 bytes
    // in. That is enough here because the validator looks at the signature and the size, so a
    // picture of 16000 x 16000 costs no more than a small one.
    be32(13);
    out << "IHDR";
    be32(w);
    be32(h);
  }
  ValidationReport Run() {
    // Writes the four records from the members on each call, so a record edited by hand in the
    // folder before Run is overwritten.
    week_.saveXml((dir_ / "week_07.xml").string());
    path_.saveXml((dir_ / "Path/path_07.xml").string());
    memory_.saveXml((dir_ / "Memory/memory_07.xml").string());
    shuffle_.saveXml((dir_ / "Shuffle/shuffle_07.xml").string());
    auto c = OpenWeekFolder(dir_.string());
    // The last argument answers whether an asset outside the week folder exists. It says yes to
    // everything but Shuffle/meh, which is why final_1 passes with no file of that name in the
    // week.
    return ValidateWeek(7, *c, [](const std::string& key, AssetKind) { return key != "Shuffle/meh"; });
  }
  bool HasError(const ValidationReport& r, const std::string& part) {
    for (auto& e : r.errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  fs::path dir_;
  GameSelectionSetup week_;
  PathGameSetup path_;
  MemoryGameSetup memory_;
  ShuffleGameSetup shuffle_;
};

TEST_F(ValidatorTest, AGoodWeekPasses) {
  auto r = Run();
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
}

TEST_F(ValidatorTest, EachFaultIsReported) {
  struct Case {
    const char* what;
    // Takes the fixture by reference, which needs its members to be public: the class TEST_F
    // derives could not reach protected ones through a ValidatorTest&. As an example, "S### E"
    // puts a wall in column 4, and (5, 0) has no other open neighbour, so the correct exit is cut
    // off.
    std::function<void(ValidatorTest&)> breakit;
    const char* expect;
  } cases[] = {
      {"unreachable exit", [](ValidatorTest& t) { t.path_.MazeLines[0] = "S### E"; },
       "the correct exit at (5, 0) cannot be reached from the start (0, 0)"},
      {"one move wins", [](ValidatorTest& t) { t.path_.PathEnd[0] = {1, 0}; },
       "the correct exit is 1 move(s) from the start; it should be at least 4"},
      {"start on an exit", [](ValidatorTest& t) { t.path_.PathEnd[2] = {0, 0}; },
       "the start and wrong exit 2 are both at (0, 0); the start and the exits must be five different cells"},
      {"two exits on one cell", [](ValidatorTest& t) { t.path_.PathEnd[3] = {0, 3}; },
       "wrong exit 1 and wrong exit 3 are both at (0, 3)"},
      {"wrong exit on a wall", [](ValidatorTest& t) { t.path_.MazeLines[3] = "E"; },
       "wrong exit 3 at (3, 3) cannot be reached from the start (0, 0)"},
      {"correct exit behind a wrong one", [](ValidatorTest& t) { t.path_.PathEnd[1] = {3, 0}; },
       "the correct exit at (5, 0) can only be reached through another exit"},
      {"start on a wall", [](ValidatorTest& t) { t.path_.PathStart = {1, 1}; },
       "the correct exit at (5, 0) cannot be reached from the start (1, 1)"},
      {"exit outside", [](ValidatorTest& t) { t.path_.PathEnd[2] = {40, 2}; }, "outside the grid"},
      {"three correct pictures", [](ValidatorTest& t) { t.shuffle_.Options[3].Correct = false; }, "3 correct options, not 4"},
      {"bad correct option", [](ValidatorTest& t) { t.memory_.CorrectOptionNumber = 5; }, "CorrectOptionNumber 5"},
      {"closing sound", [](ValidatorTest& t) { t.shuffle_.FinalAudio = "meh"; }, "closing sound Shuffle/meh"},
      {"missing clip", [](ValidatorTest& t) { fs::remove(t.dir_ / "Memory/certo.mp4"); }, "video 'certo' is missing"},
      {"missing picture", [](ValidatorTest& t) { fs::remove(t.dir_ / "Shuffle/pic_5.png"); }, "picture 'pic_5' is missing"},
      {"huge picture", [](ValidatorTest& t) { t.Touch("Path/background.png", 16000, 16000); },
       "picture 'background' cannot be shown (maze background): 16000 x 16000 is over 4096 on a side"},
      {"picture that is no PNG", [](ValidatorTest& t) { std::ofstream(t.dir_ / "Shuffle/pic_2.png") << "GIF89a"; },
       "picture 'pic_2' cannot be shown (picture game option): not a PNG or JPEG"},
      {"duplicate name", [](ValidatorTest& t) { t.Touch("Memory/pic_1.png"); }, "two assets share a name"},
      {"caption not WebVTT", [](ValidatorTest& t) { t.Touch("Memory/pergunta.vtt"); }, "caption file 'pergunta' is not WebVTT"},
      {"caption with a broken cue",
       [](ValidatorTest& t) {
         std::ofstream(t.dir_ / "Path/path_description_07.vtt") << "WEBVTT\n\n00:02.000 --> 00:01.000\nLeva o pato\n";
       },
       "caption file 'path_description_07': line 3: cue ends before it starts"},
  };
  for (auto& c : cases) {
    // Called by hand to undo the case before, so that faults do not pile up. It resets the fields
    // and files these cases change; a new case that touches some other field needs that field set
    // in SetUp as well.
    SetUp();
    c.breakit(*this);
    auto r = Run();
    // Looks for the expected text among all the errors, since one fault may cause several. On a
    // miss the first error is printed as a hint.
    EXPECT_TRUE(HasError(r, c.expect)) << c.what << ": " << (r.errors.empty() ? "(no error)" : r.errors[0]);
  }
}

// Captions and option pictures are optional: a week has them or not; some pictures only is
// worth a note.
TEST_F(ValidatorTest, CaptionsAndOptionPicturesAreOptional) {
  std::ofstream(dir_ / "Memory/pergunta.vtt") << "WEBVTT\n\n00:00.300 --> 00:02.000\nO que procura o pato?\n";
  Touch("Memory/option_1.png");
  Touch("Memory/option_2.png");
  auto r = Run();
  EXPECT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors[0]);
  // Looks in notes, not errors: two pictures out of four leave the week valid, and the note goes
  // once options 3 and 4 are there.
  auto pictures_noted = [](const ValidationReport& rep) {
    for (auto& n : rep.notes)
      if (n.find("quiz option pictures: 2 of 4") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(pictures_noted(r));
  Touch("Memory/option_3.png");
  Touch("Memory/option_4.png");
  r = Run();
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(pictures_noted(r));
}

TEST_F(ValidatorTest, UnparseableRecordIsAnError) {
  // Run comes first so that the other records are in place. The broken one is written after it,
  // and the folder is validated directly, because another Run would save a good memory_07 over it.
  Run();
  // Broken in two ways: "two" is not a number, and the root element is not closed.
  std::ofstream(dir_ / "Memory/memory_07.xml") << "<MemoryGameSetup><CorrectOptionNumber>two</CorrectOptionNumber>";
  auto c = OpenWeekFolder(dir_.string());
  auto r = ValidateWeek(7, *c, nullptr);
  EXPECT_TRUE(HasError(r, "memory_07 does not read as MemoryGameSetup"));
}

// The tool over folders: what is not named by a week number is said to be skipped, and a
// run that checked nothing fails.
TEST_F(ValidatorTest, ToolSaysWhatItSkipsAndFailsWhenNothingWasChecked) {
  // Called for the records it saves, which make 07 a complete week for the tool.
  Run();
  const fs::path root = dir_.parent_path();
  fs::create_directories(root / "notes");
  // A full copy of a good week under another name shows that the tool goes by the folder's name
  // and not by what is in it.
  fs::copy(dir_, root / "week7", fs::copy_options::recursive);
  // Given the root, the tool checks 07 and skips notes and week7, hence 1 checked and 2 skipped.
  // Given 07/ directly, the trailing slash must not hide the week number, and the line break
  // expected right after "0 with errors" shows that no skipped count follows.
  struct Case {
    std::string args;
    int exit_code;
    std::vector<std::string> says;
  } cases[] = {
      {root.string(), 0,
       {"week 07: ok", "skipped " + (root / "notes").string() + ": not named by a week number",
        "skipped " + (root / "week7").string(), "1 week(s) checked, 0 with errors, 2 skipped"}},
      {(root / "07/").string(), 0, {"week 07: ok", "1 week(s) checked, 0 with errors\n"}},
      {(root / "week7").string(), 1, {"0 week(s) checked", "nothing was checked"}},
      {(root / "missing").string(), 1, {"skipped " + (root / "missing").string() + ": no such file or folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Lies beside the root and not in it, where the tool would meet it as one more entry and the
    // number skipped would change.
    std::string out_file = root.string() + "-out.txt";
    int rc = std::system((std::string(BRIVO_VALIDATE_TOOL) + " " + c.args + " >" + out_file).c_str());
    std::ifstream in(out_file);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // std::system returns a wait status, not the exit code. If the command did not exit normally,
    // -1 is compared, which matches none of the expected codes.
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, c.exit_code) << out;
    for (const std::string& line : c.says) EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    fs::remove(out_file);
  }
}

}  // namespace
}  // namespace brivo
