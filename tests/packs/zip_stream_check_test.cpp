/*
 * Feeds finished zip archives to ZipStreamCheck in pieces and holds what it recorded against other
 * readings of the same bytes. Streamed builds the check; one test compares its entries with
 * libzip, and two hand it to WeekPack::Open, wanting the error text and outcome of an Open without
 * it. The archives hold their entries stored, not deflated, so an entry's data lies in the file
 * byte for byte, which the edits and size comparisons rely on.
 */
#include "packs/zip_stream_check.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "packs/crc32.h"
#include "packs/week_pack.h"
#include "zip_fixtures.h"

namespace brivo {
namespace {

using testing::FixtureEntry;
using testing::Ogg;
using testing::Png;
using testing::TempDir;
using testing::Wav;

// The first argument is the checksum of what came before, 0 at the start, so two calls over a
// split run must give the value of one call over the whole.
TEST(Crc32, KnownValuesAndPieces) {
  EXPECT_EQ(Crc32(0, "", 0), 0u);
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(0, "The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
  std::string bytes;
  // Multiplying by 37 alone would repeat after 256 bytes; i >> 3 adds 32 over that distance, so
  // the pattern does not repeat within these 1000 bytes.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 37 + (i >> 3));
  const uint32_t whole = Crc32(0, bytes.data(), bytes.size());
  for (size_t cut : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{500}, size_t{999}}) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(Crc32(Crc32(0, bytes.data(), cut), bytes.data() + cut, bytes.size() - cut), whole);
  }
}

// A week as the pack builder makes it: every entry stored.
std::vector<FixtureEntry> StoredWeek() {
  auto entries = testing::WeekEntries();
  for (auto& e : entries) e.deflate = false;
  return entries;
}

ZipStreamCheck Streamed(const std::string& bytes, size_t piece) {
  ZipStreamCheck check;
  // Stops in the middle of an entry header, so a Restart that kept some of it would misread the
  // real archive. The 20 bytes are the 19 written here and the closing zero.
  check.Add("PK\3\4 an earlier try", 20);
  check.Restart();
  // A piece of 0 would loop for ever. The last piece is cut to what is left: 10 bytes in pieces of
  // 4 go in as 4, 4 and 2.
  for (size_t at = 0; at < bytes.size(); at += piece)
    check.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
  return check;
}

// In any pieces, every stored entry is found with the checksum libzip wrote for it.
TEST(ZipStreamCheck, FollowsStoredEntriesInAnyPieces) {
  TempDir dir;
  const std::string file = dir / "07";
  testing::WriteZip(file, StoredWeek());
  const std::string bytes = testing::ReadBytes(file);
  int code = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &code);
  ASSERT_TRUE(zip);
  // The fixed part of a local zip header is 30 bytes: pieces of 29 end one byte short of it, and
  // pieces of 1 split its fields.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{29}, size_t{4096}, bytes.size()}) {
    SCOPED_TRACE(piece);
    ZipStreamCheck check = Streamed(bytes, piece);
    for (const auto& e : StoredWeek()) {
      SCOPED_TRACE(e.name);
      zip_stat_t st;
      ASSERT_EQ(zip_stat(zip, e.name.c_str(), 0, &st), 0);
      const ZipStreamCheck::Checked* c = check.Find(e.name);
      ASSERT_TRUE(c);
      EXPECT_EQ(c->crc, st.crc);
      EXPECT_EQ(c->size, e.data.size());
    }
    EXPECT_FALSE(check.Find("Memory/absent.mp4"));
  }
  zip_discard(zip);
}

// Zip headers hold numbers lowest byte first: 0xCBF43926 becomes 26 39 F4 CB.
std::string Le32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// Opening with what was seen on arrival refuses and admits exactly what the full check does.
TEST(ZipStreamCheck, OpensWithTheFullChecksVerdict) {
  const std::string clip = "Memory/pergunta.mp4";
  // Finds the clip's data by its run of 'v' bytes and turns one of them into 'w'. The length
  // stays, so offsets elsewhere still hold.
  auto flip_clip = [](std::string& b) { b[b.find(std::string(100, 'v')) + 50] ^= 1; };
  struct Case {
    const char* label;
    std::function<void(std::string&)> change;
    std::string error;  // a part of it; empty: opens
  } cases[] = {
      {"intact", [](std::string&) {}, ""},
      {"a stored byte flipped", flip_clip, "an entry failed its check"},
      {"a stored byte flipped, its local checksum made to match",
       [&](std::string& b) {
         flip_clip(b);
         // The name follows the 30 fixed bytes of its local header, and its first occurrence is
         // the local one because the table of contents comes after the entries. The checksum sits
         // 14 bytes into the header; the copy in the table of contents keeps its old value, so the
         // two disagree.
         const size_t header = b.find(clip) - 30;
         const size_t data = b.find(clip) + clip.size();
         b.replace(header + 14, 4, Le32(Crc32(0, b.data() + data, 3000)));
       },
       "The week pack is damaged"},
      {"a local name given twice",
       [&](std::string& b) {
         const size_t other = b.find("Memory/certo.mp4");
         b.replace(other, 16, "Memory/certX.mp4");  // the table of contents keeps the old one
       },
       "The week pack is damaged"},
      {"cut short", [](std::string& b) { b.resize(b.size() - 10); }, "not a whole archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const std::string file = dir / "07";
    testing::WriteZip(file, StoredWeek());
    std::string bytes = testing::ReadBytes(file);
    c.change(bytes);
    testing::WriteBytes(file, bytes);
    ZipStreamCheck check = Streamed(bytes, 4096);
    std::string full_error, streamed_error;
    auto full = WeekPack::Open(file, &full_error);
    auto streamed = WeekPack::Open(file, &streamed_error, {}, {}, &check);
    EXPECT_EQ(streamed_error, full_error);
    EXPECT_EQ(!streamed, !c.error.empty());
    EXPECT_NE(full_error.find(c.error), std::string::npos) << full_error;
    if (streamed) {
      auto asset = streamed->Find("pergunta", AssetKind::Video);
      ASSERT_TRUE(asset);
      EXPECT_EQ(asset->size(), 3000u);
    }
  }
}

// Pictures and sounds keep the start and end their budgets read, so opening with what was
// seen on arrival gives the verdict of reading them back, in any pieces.
TEST(ZipStreamCheck, BudgetsFromArrivalGiveTheFullReadsVerdict) {
  // At 8000 samples a second this is 28,800,000 samples.
  const uint64_t hour = uint64_t{8000} * 3600;
  struct Case {
    const char* label;
    FixtureEntry entry;
    std::string error;  // a part of it; empty: opens
  } cases[] = {
      {"picture that decodes to gigabytes", {"Path/huge.png", Png(40000, 40000) + std::string(9000, 'p')},
       "its picture \"huge\" would take"},
      {"full-screen picture", {"Path/wide.png", Png(1920, 1080) + std::string(9000, 'p')}, ""},
      {"hour-long wav", {"Shuffle/long.wav", Wav(1, 4000)}, "its sound \"long\" lasts"},
      {"short wav", {"Shuffle/short.wav", Wav(16000, 90'000)}, ""},
      {"small hour-long ogg", {"Path/talk.ogg", Ogg(8000, hour)}, "its sound \"talk\" lasts"},
      {"hour-long ogg, last page far from the first", {"Path/talk.ogg", Ogg(8000, hour, 100'000)},
       "its sound \"talk\" lasts"},
      {"long hour-long ogg", {"Path/talk.ogg", Ogg(8000, hour, 400'000)}, "its sound \"talk\" lasts"},
      {"long short ogg", {"Path/talk.ogg", Ogg(8000, 8000 * 5, 400'000)}, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string file = dir / "07";
    auto entries = StoredWeek();
    entries.push_back(c.entry);
    testing::WriteZip(file, entries);
    const std::string bytes = testing::ReadBytes(file);
    std::string full_error;
    auto full = WeekPack::Open(file, &full_error, {}, PackBudgets{});
    EXPECT_NE(full_error.find(c.error), std::string::npos) << c.label << ": " << full_error;
    EXPECT_EQ(!full, !c.error.empty()) << c.label;
    const std::string& data = c.entry.data;
    for (size_t piece : {size_t{1}, size_t{4095}, size_t{65536 + 3}, bytes.size()}) {
      SCOPED_TRACE(::testing::Message() << c.label << ", pieces of " << piece);
      ZipStreamCheck check = Streamed(bytes, piece);
      const ZipStreamCheck::Checked* seen = check.Find(c.entry.name);
      ASSERT_TRUE(seen && seen->probed);
      EXPECT_EQ(seen->head, data.substr(0, std::min(data.size(), PackBudgets::kHeadBytes)));
      // Data shorter than the limit is expected whole, and taking the smaller size first keeps the
      // unsigned start of the tail from wrapping below zero.
      EXPECT_EQ(seen->tail, data.substr(data.size() - std::min(data.size(), PackBudgets::kTailBytes)));
      std::string streamed_error;
      auto streamed = WeekPack::Open(file, &streamed_error, {}, PackBudgets{}, &check);
      EXPECT_EQ(streamed_error, full_error);
      EXPECT_EQ(!streamed, !full);
    }
  }
}

}  // namespace
}  // namespace brivo
