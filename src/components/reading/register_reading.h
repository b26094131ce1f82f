#pragma once

namespace brivo {

class Registry;
// The aids for children who do not read yet that every game and screen shares: the speaker
// button, captions and their switch, the win stars, the moving intro.
void RegisterReadingComponents(Registry& r);

}  // namespace brivo
