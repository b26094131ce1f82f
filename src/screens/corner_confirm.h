#pragma once
// A question the corner asks before a step a parent should not take by a slip: one
// sentence, an optional picture, a button that does it and one that does not. Shown over
// the corner's active scene; either button, or a touch beside the panel, takes it away.
#include <functional>
#include <string>

namespace brivo {

class EngineContext;
class SceneObject;

namespace corner_confirm {

// picture, when given, draws into a box of 560 x 300 centred at the origin of its parent.
SceneObject* Ask(EngineContext& engine, const std::string& name, const std::string& sentence, const std::string& yes,
                 std::function<void()> on_yes, const std::function<void(SceneObject*)>& picture = {});

// A strip at the bottom of the corner saying what went, with an undo button, for
// kUndoSeconds; on_undo runs if it is touched, on_end when the time is up or the strip
// goes with the scene.
constexpr double kUndoSeconds = 10;
SceneObject* OfferUndo(EngineContext& engine, const std::string& what, std::function<void()> on_undo,
                       std::function<void()> on_end);

}  // namespace corner_confirm
}  // namespace brivo
