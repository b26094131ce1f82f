#pragma once
// A progress file a grown-up brings in (from another device, or a copy taken earlier). It
// replaces the child's own only when it reads as progress; the child's file is moved aside
// first, as a fresh start does, so no star is lost either way. A file holding what the record
// does not read is taken as it is and kept aside before the first save goes over it.
#include <string>

#include "core/completed_games_data.h"

namespace brivo {

struct ProgressImport {
  bool ok = false;
  std::string why;      // when not ok
  std::string kept_as;  // where the child's previous file went ("" when there was none)
};

// Writes bytes at path and reads them into progress (completed to full size) when they read as
// progress; otherwise nothing changes.
ProgressImport ImportProgressFile(const std::string& path, const std::string& bytes, CompletedGamesData* progress);

}  // namespace brivo
