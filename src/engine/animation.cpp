/*
 * Changes one number of an object over time, in two ways. An Animator moves each track's progress
 * towards 0 or 1 as its parameter says and can turn back halfway; an Animation runs its single
 * track once from start to end by a stopwatch. Both write the result through ApplyTrackValue.
 */
#include "engine/animation.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/widgets.h"

namespace brivo {

// A property outside the four names is ignored without a message.
void ApplyTrackValue(SceneObject& o, const std::string& property, float v) {
  if (property == "alpha") {
    if (auto* g = o.GetComponent<CanvasGroup>())
      g->alpha = v;
    else if (auto* img = o.GetComponent<Image>())
      img->color.a = v;
  } else if (property == "scale") {
    o.localScale = {v, v, 1};
  } else if (property == "x") {
    o.localPosition.x = v;
  } else if (property == "y") {
    o.localPosition.y = v;
  }
}

// A parameter that was never set counts as false, so its tracks rest at their from value.
bool Animator::GetBool(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

// Keys left out keep the value the track already has, such as the default duration of 0.3.
void FieldCodec<AnimTrack>::Read(AnimTrack& f, const Value& v, LoadContext& ctx) {
  if (!v.IsObject()) ctx.Fail(v, "expected a track {param, target, property, from, to, duration}");
  for (auto& [k, m] : v.Members()) {
    if (k == "param") FieldCodec<std::string>::Read(f.param, m, ctx);
    else if (k == "target") FieldCodec<Ref<SceneObject>>::Read(f.target, m, ctx);
    else if (k == "property") {
      FieldCodec<std::string>::Read(f.property, m, ctx);
      // Checked while loading because ApplyTrackValue would silently skip a misspelt name.
      if (f.property != "alpha" && f.property != "scale" && f.property != "x" && f.property != "y")
        ctx.Fail(m, "expected property alpha, scale, x or y");
    } else if (k == "from") FieldCodec<float>::Read(f.from, m, ctx);
    else if (k == "to") FieldCodec<float>::Read(f.to, m, ctx);
    else if (k == "duration") FieldCodec<float>::Read(f.duration, m, ctx);
    else ctx.Fail(m, "unknown key '" + k + "' of a track (expected param, target, property, from, to, duration)");
  }
}

void Animator::Awake() {
  progress_.assign(tracks.size(), 0.0f);
  for (auto& t : tracks) {
    SceneObject* o = t.target ? t.target.get() : &object();
    ApplyTrackValue(*o, t.property, t.from);
  }
}

void Animator::Update() {
  // If tracks were added or removed after Awake, progress for all of them starts again at 0.
  if (progress_.size() != tracks.size()) progress_.assign(tracks.size(), 0.0f);
  float dt = Time::deltaTime();
  for (size_t i = 0; i < tracks.size(); i++) {
    auto& t = tracks[i];
    float goal = GetBool(t.param) ? 1.0f : 0.0f;
    float& p = progress_[i];
    // A settled track writes nothing, which leaves the property free for other code. The exact
    // comparison works because the step below is clamped onto the goal.
    if (p == goal) continue;
    float step = t.duration > 0 ? dt / t.duration : 1.0f;
    // With a duration of 0.3 and a frame of 0.06 seconds the step is 0.2: progress 0.5 becomes 0.7
    // towards 1, or 0.3 towards 0.
    p = goal > p ? std::min(goal, p + step) : std::max(goal, p - step);
    SceneObject* o = t.target ? t.target.get() : &object();
    if (o) ApplyTrackValue(*o, t.property, t.from + (t.to - t.from) * p);
  }
}

void Animation::Awake() {
  if (playOnAwake) Play();
}

void Animation::Play() {
  playing_ = true;
  // Playing again while running starts over from the beginning.
  watch_.Restart();
  SceneObject* o = track.target ? track.target.get() : &object();
  if (o) ApplyTrackValue(*o, track.property, track.from);
}

void Animation::Update() {
  if (!playing_) return;
  // A duration of zero or less finishes at the first update.
  double t = track.duration > 0 ? watch_.ElapsedSeconds() / track.duration : 1.0;
  if (t >= 1) {
    // Clamped before the last write, so a late frame still lands exactly on the end value.
    t = 1;
    playing_ = false;
  }
  SceneObject* o = track.target ? track.target.get() : &object();
  if (o) ApplyTrackValue(*o, track.property, Lerp(track.from, track.to, static_cast<float>(t)));
}

}  // namespace brivo
