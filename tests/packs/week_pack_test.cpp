/*
 * Checks that a week pack opens only from a whole, honest archive within its budgets, and that its
 * assets can be found, held and released. The pack tests build a zip in a temporary folder, open
 * it with WeekPack::Open, and compare the assets or the error text that come back. Refusals are
 * table-driven: a Hostile case makes one bad file through Zip, Mangle or Patched, and a single
 * loop opens them all. The PackNames tests touch no files and pin the string rules that turn entry
 * names and addresses into kinds, asset names and pack names.
 */
#include "packs/week_pack.h"
#include "packs/pack_budgets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "zip_fixtures.h"

namespace brivo {
namespace {

using testing::FixtureEntry;
using testing::TempDir;

// Writes the archive afresh on each call, so a second call with the same dir replaces the file
// "07" under any pack opened from it before. The file name matters, because the pack takes its
// name from it.
std::shared_ptr<WeekPack> OpenWeek(const TempDir& dir, std::string* error = nullptr) {
  std::string file = dir / "07";
  testing::WriteZip(file, testing::WeekEntries());
  return WeekPack::Open(file, error);
}

TEST(WeekPack, FindsAssetsByNameAloneAndKind) {
  TempDir dir;
  std::string error = "unset";
  auto pack = OpenWeek(dir, &error);
  ASSERT_TRUE(pack) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(pack->Name(), "07");
  EXPECT_TRUE(pack->IsLoaded());

  auto bg = pack->Find("background", AssetKind::Picture);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->entry(), "Path/background.png");
  EXPECT_EQ(bg->name(), "background");
  EXPECT_EQ(bg->kind(), AssetKind::Picture);
  // The fixture's 4000 trailing bytes make this a check of the full content, not just of its
  // start.
  EXPECT_EQ(bg->text(), "\x89PNG background" + std::string(4000, 'b'));
  EXPECT_EQ(bg->bytes().size(), bg->size());

  // The record is the one deflated entry of the fixture, so reading its text proves that it was
  // decompressed; the other entries are stored as they are.
  EXPECT_EQ(pack->Find("week_07", AssetKind::Text)->text().substr(0, 10), "<WeekData>");  // deflated
  EXPECT_TRUE(pack->Find("path_description_07", AssetKind::Audio));
  EXPECT_TRUE(pack->Find("shuffle_description_07", AssetKind::Audio));  // .wav
  EXPECT_TRUE(pack->Find("pergunta", AssetKind::Video));

  // Right name, wrong kind; folder or extension in the name; not an asset at all.
  EXPECT_FALSE(pack->Find("path_description_07", AssetKind::Picture));
  EXPECT_FALSE(pack->Find("Path/background", AssetKind::Picture));
  EXPECT_FALSE(pack->Find("background.png", AssetKind::Picture));
  // Shuffle/notes.txt is in the archive, but .txt maps to no asset kind, so it is passed over
  // without making the pack fail to open. The next name is in no entry at all; both give null.
  EXPECT_FALSE(pack->Find("notes", AssetKind::Text));
  EXPECT_FALSE(pack->Find("missing", AssetKind::Video));

  // The names come back sorted, not in archive order: the fixture adds background and image_1
  // before apple, and pergunta before certo.
  EXPECT_EQ(pack->Names(AssetKind::Picture),
            (std::vector<std::string>{"apple", "background", "image_1"}));
  EXPECT_EQ(pack->Names(AssetKind::Video), (std::vector<std::string>{"certo", "pergunta"}));
}

// While a caller holds an asset, asking again must give the same object, not a second copy. After
// the last holder lets go, a new Find must still deliver the bytes.
TEST(WeekPack, SameAssetWhileHeldAndFreshAfterRelease) {
  TempDir dir;
  auto pack = OpenWeek(dir);
  ASSERT_TRUE(pack);
  auto a = pack->Find("apple", AssetKind::Picture);
  EXPECT_EQ(a, pack->Find("apple", AssetKind::Picture));
  // Drops the only reference the test still has, since the pointer returned inside the comparison
  // above is already gone.
  a.reset();
  auto b = pack->Find("apple", AssetKind::Picture);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text(), "\x89PNG apple");
}

TEST(WeekPack, UnloadReleasesEveryAssetHandedOut) {
  TempDir dir;
  auto pack = OpenWeek(dir);
  ASSERT_TRUE(pack);
  auto video = pack->Find("pergunta", AssetKind::Video);
  auto record = pack->Find("week_07", AssetKind::Text);
  ASSERT_TRUE(video && record);
  EXPECT_TRUE(video->valid());

  // The test still holds both pointers here, so the asset objects outlive the unload; what they
  // lose is their content. Holders must therefore expect valid() to turn false at any time the
  // pack can be unloaded.
  pack->Unload();
  EXPECT_FALSE(pack->IsLoaded());
  for (const auto& asset : {video, record}) {
    EXPECT_FALSE(asset->valid());
    EXPECT_TRUE(asset->bytes().empty());
    EXPECT_TRUE(asset->text().empty());
    EXPECT_EQ(asset->name().empty(), false);  // still says what it was
  }
  EXPECT_FALSE(pack->Find("pergunta", AssetKind::Video));
  pack->Unload();  // twice is harmless

  // Opens a second pack so that the destructor path is tested apart from the explicit Unload
  // above.
  auto other = OpenWeek(dir);
  auto kept = other->Find("apple", AssetKind::Picture);
  other.reset();  // dropping the pack unloads it as well
  EXPECT_FALSE(kept->valid());
  EXPECT_TRUE(kept->bytes().empty());
}

TEST(WeekPack, NameCanBeGivenAndFilesWithoutAssetsAreFine) {
  TempDir dir;
  // The archive holds one file that is no asset and one bare folder, so every kind is empty, yet
  // Open must succeed. The name "12" passed in wins over the file's own.
  testing::WriteZip(dir / "x.zip", {{"readme.txt", "hello"}, {"Path/", ""}});
  auto pack = WeekPack::Open(dir / "x.zip", nullptr, "12");
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->Name(), "12");
  EXPECT_TRUE(pack->Names(AssetKind::Picture).empty());
}

// One archive that must be refused. The error is matched as a substring of the message, so a case
// may give the whole sentence or just the part that sets it apart.
struct Hostile {
  const char* label;
  std::function<std::string(const TempDir&)> make;  // returns the file to open
  const char* error;
};

std::string Zip(const TempDir& dir, const std::vector<FixtureEntry>& entries) {
  std::string file = dir / "pack";
  testing::WriteZip(file, entries);
  return file;
}

// Starts from a good week archive, so that the change made to its bytes is the only reason for a
// refusal.
std::string Mangle(const TempDir& dir, const std::function<void(std::string&)>& change) {
  std::string file = Zip(dir, testing::WeekEntries());
  std::string bytes = testing::ReadBytes(file);
  change(bytes);
  testing::WriteBytes(file, bytes);
  return file;
}

const char* kNotWhole = "The week pack is damaged or incomplete (it is not a whole archive).";
const char* kBadCheck = "The week pack is damaged (an entry failed its check).";
const char* kTooLarge = "The week pack declares far more content than it can hold";

// A zip of the entries whose declared sizes (of those under prefix) then say size.
std::string Patched(const TempDir& dir, const std::vector<FixtureEntry>& entries, uint32_t size,
                    const std::string& prefix = {}) {
  // Only the uncompressed sizes are changed; the data, its checksums and its compressed sizes stay
  // as libzip wrote them.
  std::string file = Zip(dir, entries);
  std::string bytes = testing::ReadBytes(file);
  testing::PatchDeclaredSize(&bytes, size, prefix);
  testing::WriteBytes(file, bytes);
  return file;
}

// Files that are not a whole, intact archive.
std::vector<Hostile> DamagedFiles() {
  return {
      {"missing", [](const TempDir& d) { return d / "nothing"; }, "The week pack file is missing."},
      {"folder", [](const TempDir& d) { return d.path(); },
       "The week pack could not be read from storage."},
      {"empty file",
       [](const TempDir& d) {
         testing::WriteBytes(d / "pack", "");
         return d / "pack";
       },
       kNotWhole},
      {"error page",
       [](const TempDir& d) {
         testing::WriteBytes(d / "pack", "<html><body>502 Bad Gateway</body></html>");
         return d / "pack";
       },
       kNotWhole},
      {"truncated to half", [](const TempDir& d) {
         // A zip is found through the end record that closes the file, so cutting off the second
         // half takes the table of contents with it.
         return Mangle(d, [](std::string& b) { b.resize(b.size() / 2); });
       }, kNotWhole},
      {"last byte missing", [](const TempDir& d) {
         // One byte is enough: the end record has a fixed minimum length, and now it is one short.
         return Mangle(d, [](std::string& b) { b.pop_back(); });
       }, kNotWhole},
      {"stored byte flipped", [](const TempDir& d) {
         // Inside the video's run of 'v': the table of contents stays intact.
         return Mangle(d, [](std::string& b) { b[b.find(std::string(100, 'v')) + 50] ^= 1; });
       }, kBadCheck},
  };
}

// Entries whose names would escape the pack or stand for two assets.
std::vector<Hostile> UnsafeNames() {
  return {
      {"parent folder",
       [](const TempDir& d) { return Zip(d, {{"../evil.png", "x"}}); },
       "The week pack holds a file with an unsafe name (\"../evil.png\") and was refused."},
      {"parent inside",
       [](const TempDir& d) { return Zip(d, {{"Path/../../evil.png", "x"}}); },
       "unsafe name (\"Path/../../evil.png\")"},
      {"absolute", [](const TempDir& d) { return Zip(d, {{"/etc/evil.png", "x"}}); },
       "unsafe name (\"/etc/evil.png\")"},
      {"backslash", [](const TempDir& d) { return Zip(d, {{"Path\\evil.png", "x"}}); },
       "unsafe name (\"Path\\evil.png\")"},
      {"drive letter", [](const TempDir& d) { return Zip(d, {{"C:/evil.png", "x"}}); },
       "unsafe name (\"C:/evil.png\")"},
      {"unsafe even if no asset", [](const TempDir& d) { return Zip(d, {{"../notes.txt", "x"}}); },
       "unsafe name"},
      {"same picture in two folders",
       [](const TempDir& d) { return Zip(d, {{"Path/a.png", "1"}, {"Shuffle/a.png", "2"}}); },
       "The week pack holds two picture files named \"a\" (Path/a.png and Shuffle/a.png) and "
       "was refused."},
      {"ogg and wav of one name",
       [](const TempDir& d) { return Zip(d, {{"Path/s.ogg", "1"}, {"Path/s.wav", "2"}}); },
       "two audio files named \"s\""},
  };
}

// Sizes in the table of contents that do not match what the archive holds.
std::vector<Hostile> SizeLies() {
  return {
      {"declared size far beyond the archive", [](const TempDir& d) {
         // Declares 3840 MiB for 10000 equal bytes that deflate to very little.
         return Patched(d, {{"Path/bomb.png", std::string(10000, 'z'), true}}, 0xF0000000u);
       }, kTooLarge},
      {"all entries together far too large", [](const TempDir& d) {
         // Each entry stays within the ratio to the archive; together they pass 1 GiB.
         std::vector<FixtureEntry> entries;
         // Twenty clips declared at 60 MiB each make 1200 MiB, which is over the 1024 MiB that the
         // total may reach.
         for (int i = 0; i < 20; ++i)
           entries.push_back({"Memory/clip" + std::to_string(i) + ".mp4", "small", true});
         // The stored filler brings the archive to just over 1 MiB, so one clip claims less than
         // 60 times the archive's size. Its name is outside Memory/, so its own size stays true.
         entries.push_back({"Path/filler.png", std::string(1 << 20, 'f')});
         return Patched(d, entries, 60u << 20, "Memory/");
       }, kTooLarge},
      {"deflated entry larger than declared", [](const TempDir& d) {
         // Inflating gives 10000 bytes where the table promises 100, so a reader that trusted the
         // table for its buffer would overrun it.
         return Patched(d, {{"week_07.xml", std::string(10000, 'x'), true}}, 100);
       }, "The week pack is damaged"},
      {"stored size disagrees", [](const TempDir& d) {
         // A stored entry takes as many bytes in the archive as out of it, so 2000 declared
         // against 1000 held is a contradiction.
         return Patched(d, {{"Path/a.png", std::string(1000, 'z')}}, 2000);
       }, "The week pack is damaged"},
  };
}

TEST(WeekPack, RefusesHostileAndDamagedArchives) {
  for (const auto& cases : {DamagedFiles(), UnsafeNames(), SizeLies()}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      TempDir dir;
      std::string file = c.make(dir);
      // Taken after the case has made its file, so the comparison below shows only what Open
      // itself added or removed.
      auto before = testing::ListFiles(dir.path());
      std::string error;
      EXPECT_FALSE(WeekPack::Open(file, &error));
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(testing::ListFiles(dir.path()), before);  // nothing unpacked or written
      EXPECT_FALSE(WeekPack::Open(file, nullptr));        // error text is optional
    }
  }
}

using testing::Ogg;
using testing::Png;
using testing::Wav;

// What an asset costs once used is checked when the pack opens, and the message names it.
TEST(WeekPack, BudgetsPerAssetKindAtOpen) {
  PackBudgets budgets;
  // Low enough to refuse the 6000-byte clip, but above the 3000 and 1000 bytes of the week's own
  // clips, so those never cause the error.
  budgets.clip_bytes = 5000;
  // The expected figures follow from the headers alone. A picture costs 4 bytes a pixel, rounded
  // down to whole MiB: 9000 x 9000 x 4 is 324000000 bytes, or 308 MiB. The long wav is 4044 bytes
  // with its 44-byte header, which at 1 byte a second gives 4044 s. The ogg's last granule,
  // 28800000, over its rate of 8000 gives 3600 s.
  struct Case {
    const char* label;
    testing::FixtureEntry entry;
    std::string error;  // empty: opens
  } cases[] = {
      {"picture that decodes to gigabytes", {"Path/huge.png", Png(40000, 40000)},
       "The week pack was refused: its picture \"huge\" would take 6103 MiB of memory (at most "
       "64 MiB)."},
      {"deflated picture is read all the same", {"Path/huge.png", Png(9000, 9000), true},
       "The week pack was refused: its picture \"huge\" would take 308 MiB of memory (at most "
       "64 MiB)."},
      {"full-screen picture", {"Path/wide.png", Png(1920, 1080)}, ""},
      {"hour-long wav", {"Shuffle/long.wav", Wav(1, 4000)},
       "The week pack was refused: its sound \"long\" lasts 4044 s (at most 600 s)."},
      {"short wav", {"Shuffle/short.wav", Wav(16000, 4000)}, ""},
      {"hour-long ogg", {"Path/talk.ogg", Ogg(8000, uint64_t{8000} * 3600)},
       "The week pack was refused: its sound \"talk\" lasts 3600 s (at most 600 s)."},
      {"short ogg", {"Path/talk.ogg", Ogg(8000, 8000 * 5)}, ""},
      {"clip past its budget", {"Memory/big.mp4", std::string(6000, 'v')},
       "The week pack was refused: its clip \"big\" is 6000 bytes (at most 5000 bytes)."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    // The added entry joins a full week, so the cases that open also show that the usual entries
    // pass the budgets.
    auto entries = testing::WeekEntries();
    entries.push_back(c.entry);
    testing::WriteZip(dir / "07", entries);
    std::string error;
    auto pack = WeekPack::Open(dir / "07", &error, {}, budgets);
    // Compared whole, unlike the hostile cases, because the asset's name and both figures are part
    // of what is promised. On success the text must stay empty.
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(pack != nullptr, c.error.empty());
  }
}

TEST(PackNames, KindsAndSafety) {
  EXPECT_EQ(KindFromFileName("Path/a.PNG"), AssetKind::Picture);
  EXPECT_EQ(KindFromFileName("a.b.xml"), AssetKind::Text);
  // A leading dot with nothing before it leaves no asset name, so it gives no kind; in the next
  // line the dot belongs to the folder, not the file.
  EXPECT_EQ(KindFromFileName(".png"), std::nullopt);
  EXPECT_EQ(KindFromFileName("Path.png/readme"), std::nullopt);
  EXPECT_EQ(AssetNameOf("Memory/errado1.mp4"), "errado1");
  EXPECT_EQ(AssetNameOf("a.b.xml"), "a.b");
  // Two dots are refused only as a whole path segment, so "a..b.png" passes. A closing slash marks
  // a folder and is fine, while an empty segment, as in "a//b", is not.
  for (const char* ok : {"a.png", "Path/a.png", "Path/", "a..b.png"}) EXPECT_TRUE(IsSafeEntryName(ok)) << ok;
  for (const char* bad : {"", "/a", "..", "a/../b", "a//b", "./a", "a\\b", "c:x", "a/\tb"})
    EXPECT_FALSE(IsSafeEntryName(bad)) << bad;
}

// The name both download backends give a pack from its address.
TEST(PackNames, NameFromAddress) {
  // The query must be cut off before the last slash is looked for: in "07.sig?a/b" the name would
  // otherwise come out as "b". A closing slash is ignored, and an address without any slash is its
  // own name.
  const std::pair<const char*, const char*> cases[] = {
      {"https://host/base/Android/07?x", "07"},
      {"https://host/base/Android/07#top", "07"},
      {"file:///srv/packs/Android/52/", "52"},
      {"https://host/base/Android/07.sig?a/b", "07.sig"},
      {"07", "07"},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(PackNameFromAddress(url), name) << url;
}

// Every place that asks for a week's pack builds its address here; the download backends
// then name it back from the address, and both must agree with the cache's two digits.
TEST(PackNames, AddressOfAWeek) {
  // Weeks below 10 get a leading zero; 9 and 10 sit on either side of that edge.
  const std::pair<int, const char*> cases[] = {{1, "01"}, {9, "09"}, {10, "10"}, {52, "52"}};
  for (const auto& [week, name] : cases) {
    const std::string url = PackAddress("https://host/base/", week);
    EXPECT_EQ(url, std::string("https://host/base/Android/") + name);
    EXPECT_EQ(PackNameFromAddress(url), name) << week;
  }
  EXPECT_EQ(PackIndexAddress("file:///srv/"), "file:///srv/Android/index");
  EXPECT_EQ(PackIndexSignatureAddress("file:///srv/"), "file:///srv/Android/index.sig");
}

}  // namespace
}  // namespace brivo
