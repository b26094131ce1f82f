/*
 * Opens and closes popups that stay in the scene throughout, by switching their CanvasGroup and
 * their place among the siblings. A popup that is missing or has no CanvasGroup is left alone.
 */
#include "core/screen_popups.h"

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/scene_manager.h"
#include "engine/widgets.h"

namespace brivo {
namespace {

// A popup without this child, or without a source on it, is simply silent.
AudioSource* SoundOf(SceneObject& popup) {
  SceneObject* a = popup.Find("AudioSource");
  return a ? a->GetComponent<AudioSource>() : nullptr;
}

}  // namespace

void ScreenPopups::Show(const std::string& name) const {
  SceneObject* o = scenes_.Find(name);
  if (!o) return;
  auto* g = o->GetComponent<CanvasGroup>();
  if (!g) return;
  g->alpha = 1;
  g->interactable = true;
  g->blocksRaycasts = true;
  // Later siblings are drawn over earlier ones, so the popup comes to the front.
  o->SetAsLastSibling();
  if (AudioSource* src = SoundOf(*o)) src->Play();
}

void ScreenPopups::Hide(const std::string& name) const {
  SceneObject* o = scenes_.Find(name);
  if (!o) return;
  auto* g = o->GetComponent<CanvasGroup>();
  if (!g) return;
  g->alpha = 0;
  g->interactable = false;
  g->blocksRaycasts = false;
  o->SetAsFirstSibling();
  if (AudioSource* src = SoundOf(*o)) src->Stop();
}

void ScreenPopups::SetHelp(const std::string& help_text, const std::string& button_text,
                           std::shared_ptr<AudioClip> sound) const {
  SceneObject* help = scenes_.Find("HelpCanvas");
  if (!help) return;
  if (SceneObject* t = help->Find("Text"))
    if (auto* w = t->GetComponent<Text>()) w->text = help_text;
  if (SceneObject* t = help->Find("ButtonExitHelp/Text"))
    if (auto* w = t->GetComponent<Text>()) w->text = button_text;
  // Only placed here; Show starts it, so the clip must be set before the popup opens to be heard
  // with it.
  if (AudioSource* src = SoundOf(*help)) src->clip = std::move(sound);
}

}  // namespace brivo
