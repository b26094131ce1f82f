#pragma once
// The sound of a screen: the child's sound switch pauses or resumes every voice of the
// screen's engine at once (music, narration, a video's sound).
namespace brivo {

class EngineContext;

class ScreenAudio {
 public:
  explicit ScreenAudio(EngineContext& engine) : engine_(engine) {}

  void SetEnabled(bool enabled) const;
  bool Enabled() const;

 private:
  EngineContext& engine_;
};

}  // namespace brivo
