#pragma once

namespace brivo {
// Registers the interactive items, targets, cards, gyroscope camera, panorama view, hold
// button and team selector with the scene-file registry, and the screen base's "targets"
// field. Call after RegisterCoreComponents().
void RegisterInteractionComponents();
}  // namespace brivo
