// The validator as the download service runs it: on an opened pack, which it leaves loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "builder.h"
#include "packs/week_pack.h"
#include "validation/week_validator.h"

namespace brivo {
namespace {
namespace fs = std::filesystem;

// Builds a real pack from a folder holding just a title record and one picture, then opens and
// checks it, so the errors come from what a finished pack lacks.
TEST(ValidateWeekPack, ReportsWhatIsMissingAndLeavesThePackLoaded) {
  // The process id keeps runs at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("brivo-pack-check-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "07/Path");
  std::ofstream(dir / "07/week_07.xml") << "<GameSelectionSetup><Title>O gato</Title></GameSelectionSetup>";
  std::ofstream(dir / "07/Path/background.png") << "x";
  ASSERT_EQ(packer::BuildWeekPack(dir / "07", dir / "pack").error, "");
  std::string error;
  auto pack = WeekPack::Open((dir / "pack").string(), &error, "07");
  ASSERT_TRUE(pack) << error;

  ValidationReport r = ValidateWeekPack(7, *pack);
  EXPECT_FALSE(r.ok());
  // Matches a part of an error, so the rest of its wording may change.
  auto has = [&](const std::string& part) {
    for (auto& e : r.errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("record path_07 is missing"));
  EXPECT_TRUE(has("record memory_07 is missing"));
  // The week record is in the pack, so no error may name it.
  EXPECT_FALSE(has("week_07"));
  // A validator that unloaded the pack would fail here and in the lookup below.
  EXPECT_TRUE(pack->IsLoaded());
  EXPECT_TRUE(pack->Find("background", AssetKind::Picture));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brivo
