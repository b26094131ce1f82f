/*
 * Each frame, finds the first player that is visible and playing, and puts the cue for its
 * playback time in the label. Players and Captions are matched by index, and a parsed track is
 * kept until the active week changes. CaptionToggle flips the setting that Update reads every
 * frame, so the two need no link to each other.
 */
#include "components/reading/caption_view.h"

#include <exception>

#include "core/caption_settings.h"
#include "core/home_game_manager.h"
#include "core/sprite_game.h"
#include "core/week_assets.h"
#include "engine/engine_context.h"
#include "engine/log.h"
#include "engine/object.h"
#include "packs/week_pack.h"
#include "engine/resources.h"

namespace brivo {

void CaptionView::Start() {
  if (Panel) Panel->SetActive(false);
}

std::optional<std::string> CaptionView::ReadCaptionText(const std::string& name) const {
  if (WeekFolder.empty() || HomeGameManager::USE_LOCAL_RESOURCES()) {
    std::string key = WeekFolder.empty() ? name : "WeekPacks/" + PadWeek(HomeGameManager::ActiveWeek()) + "/" + WeekFolder + "/" + name;
    auto t = Resources::LoadText(key);
    if (!t) return std::nullopt;
    return std::string(t->text());
  }
  HomeGameManager* m = HomeGameManager::instance();
  if (!m || !m->BrivoBundle || !m->BrivoBundle->IsLoaded()) return std::nullopt;
  return WeekAssets::Of(engine()).Text(*m->BrivoBundle, name);
}

const CaptionTrack* CaptionView::Track(const std::string& name) {
  auto it = tracks_.find(name);
  if (it == tracks_.end()) {
    std::optional<CaptionTrack> track;
    if (auto text = ReadCaptionText(name)) {
      std::string err;
      track = ParseWebVtt(*text, &err);
      if (!track) Log::Info("Caption file ", name, " not read: ", err);
      else
        for (auto& s : track->skipped) Log::Info("Caption file ", name, ": ", s);
    }
    // A failed read is stored as an empty entry, so a broken file is parsed and logged once, not
    // every frame. Map entries stay put, so the returned pointer lasts until tracks_ is cleared.
    it = tracks_.emplace(name, std::move(track)).first;
  }
  return it->second ? &*it->second : nullptr;
}

void CaptionView::Update() {
  if (!Label) return;
  if (HomeGameManager::ActiveWeek() != week_) {  // another week's captions
    tracks_.clear();
    week_ = HomeGameManager::ActiveWeek();
  }
  std::string text;
  if (CaptionSettings::On()) {
    // The clip on screen: a shown player (scale above 0) that plays.
    for (size_t i = 0; i < Players.size() && i < Captions.size(); i++) {
      VideoPlayer* p = Players[i].get();
      if (!p || !p->isPlaying() || !p->HasObject() || p->object().localScale.x <= 0 || !p->object().activeInHierarchy())
        continue;
      if (const CaptionTrack* t = Track(Captions[i])) text = t->TextAt(p->time());
      // The search ends at the first playing clip even if it has no captions.
      break;
    }
  }
  Label->text = text;
  // Switched only on a change; with captions off, text is empty and the panel goes too.
  if (Panel && Panel->activeSelf() != !text.empty()) Panel->SetActive(!text.empty());
}

void CaptionToggle::Toggle() {
  CaptionSettings::Set(!CaptionSettings::On());
  ShowState();
}

void CaptionToggle::ShowState() {
  if (Icon) Icon->sprite = Resources::LoadSprite(CaptionSettings::On() ? "UI/Buttons/captions_on" : "UI/Buttons/captions_off");
}

}  // namespace brivo
