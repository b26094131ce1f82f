#pragma once
// Captions under a clip, in large type, when the caption setting is on: the cues of the
// caption file that goes with the clip on screen (same name, ".vtt"), timed by the clip's
// own playback time. A clip without a caption file shows nothing.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/webvtt.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/video_player.h"
#include "engine/widgets.h"

namespace brivo {

class CaptionView : public ComponentOf<CaptionView> {
 public:
  static constexpr const char* kTypeName = "CaptionView";
  template <class B>
  static void Describe(B& b) {
    b.Field("Players", &CaptionView::Players)
        .Field("Captions", &CaptionView::Captions)
        .Field("WeekFolder", &CaptionView::WeekFolder)
        .Field("Panel", &CaptionView::Panel)
        .Field("Label", &CaptionView::Label);
  }

  std::vector<Ref<VideoPlayer>> Players;
  std::vector<std::string> Captions;    // per player: a week asset name, or a built-in key
  std::string WeekFolder;               // set: Captions are week assets of this folder
  Ref<SceneObject> Panel;               // shown while there is text
  Ref<Text> Label;

  void Start() override;
  void Update() override;

  // The track of a caption name, read once; nothing when there is no file or it is broken.
  const CaptionTrack* Track(const std::string& name);

 private:
  std::optional<std::string> ReadCaptionText(const std::string& name) const;
  std::map<std::string, std::optional<CaptionTrack>> tracks_;
  int week_ = -1;
};

// The captions switch, beside the sound switch: flips the setting and shows its state.
class CaptionToggle : public ComponentOf<CaptionToggle> {
 public:
  static constexpr const char* kTypeName = "CaptionToggle";
  template <class B>
  static void Describe(B& b) {
    b.Field("Icon", &CaptionToggle::Icon).Op("Toggle", &CaptionToggle::Toggle);
  }
  Ref<Image> Icon;
  void Start() override { ShowState(); }
  void Toggle();
  void ShowState();
};

}  // namespace brivo
