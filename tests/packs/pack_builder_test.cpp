/*
 * Checks the pack builder both as a library call and as the command-line tool, on small week
 * folders made in a temporary directory. MakeWeek supplies the sources; the tests then compare the
 * written files, the exit codes and the tool's printed lines. The records in those folders are
 * bare elements that the validator faults, so tool runs meant to pack them pass --force. The
 * expected counts and sizes follow from what MakeWeek writes, so a change there has to be carried
 * into the tests.
 */
#include "builder.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "pack_server.h"
#include "packs/week_pack.h"
#include "zip_fixtures.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using testing::ListFiles;
using testing::TempDir;

// Lays a week folder out like the built-in resources.
void MakeWeek(const std::string& folder, const std::string& nn) {
  fs::create_directories(folder + "/Memory");
  fs::create_directories(folder + "/Path");
  fs::create_directories(folder + "/Shuffle");
  // The two records are 11 bytes each. With 5000, 700, 9000 and 5 bytes for the other packed files
  // they make the 14727 bytes of content expected of the tool further down.
  testing::WriteBytes(folder + "/week_" + nn + ".xml", "<WeekData/>");
  testing::WriteBytes(folder + "/Path/path_" + nn + ".xml", "<PathData/>");
  testing::WriteBytes(folder + "/Path/background.png", std::string(5000, 'b'));
  testing::WriteBytes(folder + "/Path/path_description_" + nn + ".ogg", std::string(700, 'o'));
  testing::WriteBytes(folder + "/Memory/pergunta.mp4", std::string(9000, 'v'));
  testing::WriteBytes(folder + "/Shuffle/apple.png", "apple");
  // The one file the builder leaves out: it shows up in the skipped list, which is why seven files
  // on disk give six entries.
  testing::WriteBytes(folder + "/Shuffle/source.svg", "<svg/>");
}

TEST(PackBuilder, PacksAWeekFolderStoredWithItsSubFolders) {
  TempDir dir;
  MakeWeek(dir / "week", "07");
  // The folder out/Android does not exist yet, so the build also has to create the path to its
  // output.
  packer::BuildResult r = packer::BuildWeekPack(dir / "week", dir / "out/Android/07");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.entries.size(), 6u);
  EXPECT_EQ(r.skipped, std::vector<std::string>{"Shuffle/source.svg"});
  // The reported size must be that of the finished file on disk, not the sum of the contents,
  // which leaves out the zip's own headers.
  EXPECT_EQ(r.archive_size, fs::file_size(dir / "out/Android/07"));
  EXPECT_EQ(ListFiles(dir / "out"), std::vector<std::string>{"Android/07"});  // no temp left

  // Read back through the program's own reader, where an asset is asked for by its file name
  // without folder or extension, plus its kind. The entry name still holds the sub-folder.
  auto pack = WeekPack::Open(dir / "out/Android/07", nullptr);
  ASSERT_TRUE(pack);
  auto bg = pack->Find("background", AssetKind::Picture);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->entry(), "Path/background.png");
  EXPECT_EQ(bg->text(), std::string(5000, 'b'));
  EXPECT_TRUE(pack->Find("week_07", AssetKind::Text));
  EXPECT_TRUE(pack->Find("path_description_07", AssetKind::Audio));

  int code = 0;
  zip_t* zip = zip_open((dir / "out/Android/07").c_str(), ZIP_RDONLY, &code);
  ASSERT_TRUE(zip);
  // Looks at the archive with libzip itself, since the reader above would not show how an entry is
  // held. Each one must be stored, not compressed.
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    EXPECT_EQ(st.comp_method, ZIP_CM_STORE) << st.name;
  }
  zip_discard(zip);

  // Same sources, same bytes.
  ASSERT_EQ(packer::BuildWeekPack(dir / "week", dir / "again").error, "");
  // The second pack has another name and folder, so equal bytes also show that the output path
  // does not get into the archive.
  EXPECT_EQ(testing::ReadBytes(dir / "again"), testing::ReadBytes(dir / "out/Android/07"));
}

// A clash of names has to fail before the existing pack is touched: the old bytes are kept aside,
// a second build is made to fail over the same output, and the file is compared.
TEST(PackBuilder, RefusesDuplicateNamesAndKeepsTheOldPack) {
  TempDir dir;
  MakeWeek(dir / "week", "07");
  ASSERT_EQ(packer::BuildWeekPack(dir / "week", dir / "07").error, "");
  const std::string good = testing::ReadBytes(dir / "07");
  // Another folder, but the same name and kind as Path/background.png. Lookups go by name and kind
  // alone, so the two could not be told apart.
  testing::WriteBytes(dir / "week/Shuffle/background.png", "second");

  packer::BuildResult r = packer::BuildWeekPack(dir / "week", dir / "07");
  EXPECT_EQ(r.error,
            "two picture files named \"background\": Path/background.png and "
            "Shuffle/background.png (names must be unique per kind)");
  EXPECT_EQ(testing::ReadBytes(dir / "07"), good);
  // The week's files plus the one old pack and nothing more: a temporary file left by the failed
  // build would raise the count.
  EXPECT_EQ(ListFiles(dir.path()).size(), ListFiles(dir / "week").size() + 1);

  std::string out;
  // --force gets past the content checks but not past a name clash, so the exit status is still 1
  // and no output appears.
  EXPECT_EQ(testing::RunCommand(std::string(BRIVO_PACK_TOOL) + " --force " + (dir / "week") + " " +
                                    (dir / "other"), &out), 1);
  EXPECT_NE(out.find("Path/background.png and Shuffle/background.png"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir / "other"));
}

TEST(PackBuilder, ToolBuildsTheServerLayoutIncrementally) {
  TempDir dir;
  MakeWeek(dir / "res/WeekPacks/01", "01");
  MakeWeek(dir / "res/WeekPacks/02", "02");
  const std::string tool = BRIVO_PACK_TOOL;
  // The fixture's records are stand-ins: packed unchecked.
  const std::string all = tool + " --force --all " + (dir / "res") + " " + (dir / "site");
  std::string out;
  ASSERT_EQ(testing::RunCommand(all, &out), 0) << out;
  EXPECT_EQ(ListFiles(dir / "site"), (std::vector<std::string>{"Android/01", "Android/02"}));
  EXPECT_NE(out.find("[2/2] week 02: "), std::string::npos) << out;
  EXPECT_NE(out.find("2 built, 0 up to date, 0 failed"), std::string::npos) << out;

  // Nothing changed between the two runs, so both packs are kept. The same command serves for each
  // run, which leaves the file times as the only thing that can alter the result.
  ASSERT_EQ(testing::RunCommand(all, &out), 0) << out;
  EXPECT_NE(out.find("0 built, 2 up to date"), std::string::npos) << out;

  // A changed source in week 02 rebuilds that week only.
  auto later = fs::last_write_time(dir / "site/Android/02") + std::chrono::seconds(5);
  // Set five seconds past the pack's own time rather than to the present, so that the source is
  // plainly newer even where file times are coarse or the test runs within one tick.
  fs::last_write_time(dir / "res/WeekPacks/02/Path/background.png", later);
  ASSERT_EQ(testing::RunCommand(all, &out), 0) << out;
  EXPECT_NE(out.find("week 01: up to date"), std::string::npos) << out;
  EXPECT_NE(out.find("1 built, 1 up to date"), std::string::npos) << out;

  ASSERT_EQ(testing::RunCommand(tool + " --force " + (dir / "res/WeekPacks/01") + " " + (dir / "one"), &out), 0);
  EXPECT_NE(out.find("packed Path/background.png (picture, 5000 bytes)"), std::string::npos) << out;
  EXPECT_NE(out.find("6 assets, 14727 bytes of content"), std::string::npos) << out;
  // Without arguments the tool must not report success; the exact status is left open.
  EXPECT_NE(testing::RunCommand(tool, &out), 0);  // usage
}

// A broadcaster's round: make a key pair, build and sign, verify; a changed pack fails. The
// week is a bare fixture, packed past the content checks.
TEST(PackBuilder, ToolMakesKeysSignsAndVerifies) {
  TempDir dir;
  MakeWeek(dir / "res/WeekPacks/01", "01");
  const std::string tool = BRIVO_PACK_TOOL;
  const std::string secret = dir / "keys/brivo.secret", pub = dir / "keys/brivo.public";
  std::string out;
  ASSERT_EQ(testing::RunCommand(tool + " keygen " + secret + " " + pub, &out), 0) << out;
  // Masking with all drops bits such as set-uid, leaving the plain rights to compare: the secret
  // key may be read and written by its owner alone, mode 0600.
  EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string key = testing::ReadBytes(pub);
  // Run a second time on the same paths: it succeeds without writing a new pair. Replacing the
  // pair would leave packs signed earlier unverifiable with the new public key.
  ASSERT_EQ(testing::RunCommand(tool + " keygen " + secret + " " + pub, &out), 0) << out;
  EXPECT_EQ(testing::ReadBytes(pub), key);  // an existing pair is kept

  ASSERT_EQ(testing::RunCommand(tool + " --force --all " + (dir / "res") + " " + (dir / "site") +
                                    " --sign " + secret, &out), 0) << out;
  EXPECT_EQ(ListFiles(dir / "site"), (std::vector<std::string>{"Android/01", "Android/01.sig"}));
  // The signature file holds the 64 raw bytes with no hex, header or line end.
  EXPECT_EQ(fs::file_size(dir / "site/Android/01.sig"), 64u);
  const std::string verify = tool + " verify " + pub + " " + (dir / "site/Android/01");
  ASSERT_EQ(testing::RunCommand(verify, &out), 0) << out;
  EXPECT_NE(out.find("signature ok"), std::string::npos) << out;

  std::string bytes = testing::ReadBytes(dir / "site/Android/01");
  // Flips one bit in the middle, so the size stays the same and only the contents can give the
  // change away.
  bytes[bytes.size() / 2] ^= 1;
  testing::WriteBytes(dir / "site/Android/01", bytes);
  EXPECT_EQ(testing::RunCommand(verify, &out), 1) << out;
  EXPECT_NE(out.find("signature does not match"), std::string::npos) << out;
  // Building again signs what no longer verifies (a changed pack, another build's key).
  ASSERT_EQ(testing::RunCommand(tool + " --force --all " + (dir / "res") + " " + (dir / "site") +
                                    " --sign " + secret, &out), 0) << out;
  // The pack counts as up to date because the write above left it newer than its sources. It is
  // therefore not built again; only the signature is renewed, and it now covers the changed bytes.
  EXPECT_NE(out.find("up to date, signed again"), std::string::npos) << out;
  EXPECT_EQ(testing::RunCommand(verify, &out), 0) << out;
  // Empties the signature so that the verify below can pass only if the sign command wrote a new
  // one for this single pack.
  testing::WriteBytes(dir / "site/Android/01.sig", "");
  ASSERT_EQ(testing::RunCommand(tool + " sign " + secret + " " + (dir / "site/Android/01"), &out), 0);
  EXPECT_EQ(testing::RunCommand(verify, &out), 0) << out;
}

// The tool runs the validator's checks first: a faulty week is refused with its messages,
// and --force packs it anyway.
TEST(PackBuilder, ToolRefusesAWeekTheValidatorFaultsUnlessForced) {
#if !BRIVO_PACK_CHECKS
  // The skip returns from the test here, so in such a build the rest is compiled but not run.
  GTEST_SKIP() << "this build has no validator";
#endif
  TempDir dir;
  MakeWeek(dir / "res/WeekPacks/07", "07");
  // Holds files numbered 07, but neither the folder name draft nor the output name unnamed is a
  // two-digit number, and the tool does not take the week from the files inside.
  MakeWeek(dir / "draft", "07");
  const std::string tool = BRIVO_PACK_TOOL;
  // The first three rows must be refused with status 1 and the last one packed; its output still
  // lists the faults, so forcing does not silence them.
  struct Case {
    std::string args;
    int exit_code;
    bool packed;
    std::vector<std::string> says;
  } cases[] = {
      {(dir / "res/WeekPacks/07") + " " + (dir / "one/07"), 1, false,
       {"week 07 has", "error(s); not packed (--force packs it anyway)",
        "  error: record path_07 does not read as PathGameSetup", "  error: record memory_07 is missing"}},
      {"--all " + (dir / "res") + " " + (dir / "site"), 1, false,
       {"not packed (--force packs it anyway)", "0 built, 0 up to date, 1 failed"}},
      {(dir / "draft") + " " + (dir / "unnamed"), 1, false,
       {"cannot tell the week (name the folder or the pack by its two-digit number); not packed"}},
      {"--force " + (dir / "res/WeekPacks/07") + " " + (dir / "forced/07"), 0, true,
       {"packed anyway (--force)", "  error: record memory_07 is missing", "6 assets"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string out;
    EXPECT_EQ(testing::RunCommand(tool + " " + c.args, &out), c.exit_code) << out;
    // The texts are looked for as parts of the output, so the number of errors, which stands
    // between two of them, is left open.
    for (const std::string& line : c.says) EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
  }
  EXPECT_FALSE(fs::exists(dir / "one/07"));
  EXPECT_FALSE(fs::exists(dir / "site/Android/07"));
  EXPECT_FALSE(fs::exists(dir / "unnamed"));
  EXPECT_TRUE(fs::exists(dir / "forced/07"));

  // A generated sample week passes the checks and packs without --force.
  const fs::path sample = fs::path(BRIVO_CONTENT_DIR) / "resources/WeekPacks/07";
  // Skipping this late leaves the checks above in force: a failure among them still fails the
  // test.
  if (!fs::is_directory(sample)) GTEST_SKIP() << "no generated sample content in this build";
  std::string out;
  EXPECT_EQ(testing::RunCommand(tool + " " + sample.string() + " " + (dir / "sample/07"), &out), 0) << out;
  EXPECT_TRUE(fs::exists(dir / "sample/07"));
}

}  // namespace
}  // namespace brivo
