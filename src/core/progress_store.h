#pragma once
// The active child's progress record on disk ("completed.xml" for the first child): read
// at start-up, written after every game.
#include <string>

#include "core/completed_games_data.h"

namespace brivo {

class ProgressStore {
 public:
  std::string Path() const;
  // The record as the file holds it, completed to the full size (a fresh one when there is
  // none). A save cut short by a kill leaves its temp file; it goes first.
  CompletedGamesData Load() const;
  // False when the save failed now (logged): the caller keeps the record, and the next save
  // carries it. With a file writer installed the save is queued (true) and a failure is
  // logged at a later frame.
  bool Save(const CompletedGamesData& record) const;
};

}  // namespace brivo
