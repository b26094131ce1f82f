/*
 * Whether the intro has played through is read from disk on the first question and then answered
 * from a cache the engine holds. Marking it changes the cache first and the file second.
 */
#include "core/intro_memory.h"

#include <exception>
#include <optional>

#include "content/record_io.h"
#include "engine/engine_service.h"
#include "engine/files.h"
#include "engine/log.h"

namespace brivo {
namespace {
struct IntroCache {
  std::optional<bool> played;
};
std::optional<bool>& Cached() { return CurrentService<IntroCache>().played; }
}  // namespace

std::string IntroMemory::Path() { return files::DataFolder() + "/intro.xml"; }

bool IntroMemory::PlayedInFull() {
  if (!Cached()) {
    bool played = false;
    if (auto text = record::ReadRecordFile(Path()).text)
      if (auto r = record::FromXml<IntroMemoryData>(*text)) played = r->PlayedInFull;
    Cached() = played;
  }
  return *Cached();
}

void IntroMemory::MarkPlayedInFull() {
  if (PlayedInFull()) return;
  // Set before the write, so a failed save still counts for the rest of this run.
  Cached() = true;
  IntroMemoryData d;
  d.PlayedInFull = true;
  try {
    d.saveXml(Path());
  } catch (const std::exception& e) {
    // Not kept: the next start plays the intro in full again, which is only longer.
    Log::Info("Intro memory not saved: ", e.what());
  }
}

}  // namespace brivo
