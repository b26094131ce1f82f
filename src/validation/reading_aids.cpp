#include "validation/reading_aids.h"

#include <string>
#include <vector>

#include "content/webvtt.h"
#include "core/sprite_game.h"

namespace brivo {

// Captions are optional; one that is there must read, or a child would see nothing.
void CheckReadingAids(int week, WeekContent& c, ValidationReport& r) {
  std::string nn = PadWeek(week);
  const std::vector<std::string> spoken{"pergunta", "loop", "certo", "errado1", "errado2", "errado3",
                                        "path_description_" + nn, "shuffle_description_" + nn};
  for (const std::string& name : spoken) {
    auto text = c.Text(name);
    if (!text) continue;
    std::string err;
    auto track = ParseWebVtt(*text, &err);
    if (!track) {
      r.errors.push_back("caption file '" + name + "' is not WebVTT: " + err);
      continue;
    }
    for (auto& s : track->skipped) r.errors.push_back("caption file '" + name + "': " + s);
    if (track->cues.empty() && track->skipped.empty()) r.notes.push_back("caption file '" + name + "' has no cues");
  }
  // Pictures on the quiz's answer buttons: each is optional, but a quiz with some and not
  // others shows a mixed set of buttons.
  int pictures = 0;
  for (int i = 1; i <= 4; i++) pictures += c.Has("option_" + std::to_string(i), AssetKind::Picture);
  if (pictures > 0 && pictures < 4)
    r.notes.push_back("quiz option pictures: " + std::to_string(pictures) + " of 4 (option_1 to option_4)");
}

}  // namespace brivo
