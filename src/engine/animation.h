#pragma once
// Animation: an animator whose bool parameters drive property tracks, and a component
// that plays one fixed animation.
#include <map>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/component.h"
#include "engine/field_codec.h"
#include "engine/ref.h"

namespace brivo {

class SceneObject;

// One animated property of an object: "alpha" (its canvas group, else its image),
// "scale" (uniform), "x" or "y" (local position).
struct AnimTrack {
  std::string param;        // animator parameter that switches the track (Animator only)
  Ref<SceneObject> target;  // empty: the animator's own object
  std::string property = "alpha";
  float from = 0;           // value while the parameter is false / at the start
  float to = 1;             // value while it is true / at the end
  float duration = 0.3f;    // seconds for a full change
};
template <>
struct FieldCodec<AnimTrack> {
  static void Read(AnimTrack& f, const Value& v, LoadContext& ctx);
};
void ApplyTrackValue(SceneObject& o, const std::string& property, float v);

class Animator : public ComponentOf<Animator> {
 public:
  static constexpr const char* kTypeName = "Animator";
  template <class B>
  static void Describe(B& b) {
    b.Field("Tracks", &Animator::tracks);
  }
  std::vector<AnimTrack> tracks;

  void SetBool(const std::string& name, bool v) { params_[name] = v; }
  bool GetBool(const std::string& name) const;
  void Awake() override;
  void Update() override;

 private:
  std::map<std::string, bool> params_;
  std::vector<float> progress_;  // 0 (from) .. 1 (to) per track
};

class Animation : public ComponentOf<Animation> {
 public:
  static constexpr const char* kTypeName = "Animation";
  template <class B>
  static void Describe(B& b) {
    b.Field("Track", &Animation::track).Field("PlayOnAwake", &Animation::playOnAwake).Op("Play", &Animation::Play);
  }
  AnimTrack track;
  bool playOnAwake = false;

  void Play();
  bool isPlaying() const { return playing_; }
  void Awake() override;
  void Update() override;

 private:
  bool playing_ = false;
  Stopwatch watch_;
};

}  // namespace brivo
