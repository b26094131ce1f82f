#pragma once
// Author mode: the games show their configuration panels and a touch edits instead of
// plays. Only a grown-up switches it on (in the corner, behind the gate); ending it is safe
// and takes one touch from any screen. It is never on when the app starts (the flag of
// an author's command line aside), and it ends by itself after ten minutes without a touch,
// so a child left with it on gets her games back.
#include <string>

namespace brivo {

class EngineContext;

namespace author_mode {

constexpr double kIdleSeconds = 600;

bool On();
void SwitchOn(EngineContext& engine);
// Ends it and sends the screen on show back to its record; why goes to the log.
void SwitchOff(EngineContext& engine, const std::string& why);
// Once a frame: a touch or a key keeps it on; ten minutes without either end it.
void Watch(EngineContext& engine);

}  // namespace author_mode
}  // namespace brivo
