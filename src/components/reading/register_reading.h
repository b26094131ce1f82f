#pragma once

namespace brivo {

// The aids for children who do not read yet that every game and screen shares: the speaker
// button, captions and their switch, the win stars, the moving intro.
void RegisterReadingComponents();

}  // namespace brivo
