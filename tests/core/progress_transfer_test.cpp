// A progress file loaded by a grown-up: refused unless it reads as progress, the child's own
// file kept aside either way, and what the record does not read kept aside before a save.
#include <gtest/gtest.h>

#include "content/record_io.h"
#include "content/record_xml.h"
#include "core/progress_transfer.h"
#include "engine/files.h"
#include "support/temp_dir.h"

namespace brivo {
namespace {

using testing::TempDir;

// Goes through the record's own XML writer, so the bytes have the shape of a real save.
std::string WithStar(int week, int game) {
  CompletedGamesData d;
  MarkGame(d, week, game);
  return record::ToXml(d);
}

TEST(ProgressImport, TakesOnlyWhatReadsAsProgressAndKeepsTheChildsFileAside) {
  const std::string own = WithStar(1, 1);
  std::string extra = WithStar(7, 2);
  // Placed before the last closing tag, which keeps the XML well formed and makes Pets the only
  // thing the record does not read.
  extra.insert(extra.rfind("</CompletedGamesData>"), "<Pets>3</Pets>");
  struct Case {
    const char* what;
    std::string bytes;
    bool taken;
  } cases[] = {
      {"progress from another device", WithStar(7, 2), true},
      {"progress with an element this build does not read", extra, true},
      {"not xml", "\x89PNG\r\n", false},
      {"another record", "<ChildProfilesData><Active>1</Active></ChildProfilesData>", false},
      {"cut short", WithStar(7, 2).substr(0, 80), false},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the name completed.xml.old-1 free and lets the check of
    // names see this case's files only.
    TempDir dir;
    const std::string path = dir.File("completed.xml");
    dir.Write("completed.xml", own);
    CompletedGamesData progress;
    // The record in memory matches the file on disk, so a refusal must leave both as they are.
    MarkGame(progress, 1, 1);
    ProgressImport r = ImportProgressFile(path, c.bytes, &progress);
    EXPECT_EQ(r.ok, c.taken) << c.what << ": " << r.why;
    if (c.taken) {
      // The bytes are stored as they came, Pets included, and not written anew from the record.
      EXPECT_EQ(dir.Read("completed.xml"), c.bytes) << c.what << ": the file as loaded";
      EXPECT_EQ(dir.Read("completed.xml.old-1"), own) << c.what;
      EXPECT_TRUE(IsGameCompleted(progress, 7, 2)) << c.what;
      // The import replaces the record and does not merge: the star for week 1, game 1 now lives
      // only in the file kept aside.
      EXPECT_FALSE(IsGameCompleted(progress, 1, 1)) << c.what;
      EXPECT_EQ(progress.Weeks.size(), 52u) << c.what;
    } else {
      EXPECT_EQ(dir.Names(), std::set<std::string>{"completed.xml"}) << c.what;
      EXPECT_EQ(dir.Read("completed.xml"), own) << c.what;
      EXPECT_TRUE(IsGameCompleted(progress, 1, 1)) << c.what;
    }
  }
}

TEST(ProgressImport, WhatTheRecordDoesNotReadSurvivesTheNextSave) {
  TempDir dir;
  const std::string path = dir.File("completed.xml");
  std::string extra = WithStar(7, 2);
  extra.insert(extra.rfind("</CompletedGamesData>"), "<Pets>3</Pets>");
  CompletedGamesData progress;
  ASSERT_TRUE(ImportProgressFile(path, extra, &progress).ok);
  MarkGame(progress, 8, 1);
  record::WriteRecordFile(path, record::ToXml(progress));
  // The record has no Pets, so this save would drop it. WriteRecordFile therefore keeps the loaded
  // file whole under this name before replacing it.
  EXPECT_EQ(dir.Read("completed.xml.broken"), extra);
  EXPECT_EQ(dir.Read("completed.xml"), record::ToXml(progress));
}

}  // namespace
}  // namespace brivo
