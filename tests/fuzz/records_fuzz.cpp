// Record files: every record type reads the same text (each checks its root name first).
// A record that reads must write back to text that reads to the same record, since setup
// mode saves what it loaded and the progress file is read back on every start.
#include <string>
#include <string_view>

#include "content/record_xml.h"
#include "core/client_settings.h"
#include "core/completed_games_data.h"
#include "fuzz_one.h"
#include "games/maze/path_game_setup.h"
#include "games/pictures/shuffle_game_setup.h"
#include "games/quiz/memory_game_setup.h"
#include "screens/game_selection_setup.h"

namespace {

using namespace brivo;

template <class T>
const T* ReadBack(std::string_view text, std::optional<T>& slot) {
  slot = record::FromXml<T>(text);
  if (!slot) return nullptr;
  const std::string once = record::ToXml(*slot);
  std::optional<T> again = record::FromXml<T>(once);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(record::ToXml(*again) == once);
  return &*slot;
}

template <class T>
void Read(std::string_view text) {
  std::optional<T> slot;
  ReadBack(text, slot);
}

}  // namespace

int FuzzOne(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<CompletedGamesData> progress;
  if (ReadBack(text, progress)) {
    // What the manager does with a progress file it read.
    CompleteProgress(*progress);
    FUZZ_CHECK(progress->Weeks.size() >= static_cast<size_t>(kProgramTotalWeeks));
    IsProgramComplete(*progress);
    FUZZ_CHECK(MarkGame(*progress, kProgramTotalWeeks, kProgramGamesPerWeek));
    FUZZ_CHECK(IsGameCompleted(*progress, kProgramTotalWeeks, kProgramGamesPerWeek));
  }
  Read<ClientSettings>(text);
  Read<GameSelectionSetup>(text);
  Read<MemoryGameSetup>(text);
  Read<PathGameSetup>(text);
  Read<ShuffleGameSetup>(text);
  return 0;
}
