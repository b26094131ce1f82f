#pragma once

namespace brivo {
class Registry;
// Registers the interactive items, targets, cards, gyroscope camera, panorama view, hold
// button and team selector with the scene-file registry, and the screen base's "targets"
// field. Call after RegisterCoreComponents().
void RegisterInteractionComponents(Registry& r);
}  // namespace brivo
