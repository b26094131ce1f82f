#pragma once
// The pack index asked for again when a pack offered is not the version last seen: the
// index may have moved on since the last check (a week published today, a pack replaced).
// The fetch is the platform's; what is done with its answer is the same everywhere.
#include <string>

#include "packs/pack_signature.h"
#include "packs/pack_versions.h"

namespace brivo {

// Whether a pack named name (a week's two digits) with this hash is not the one the index
// last seen names, so that the index is worth asking for again before it is refused.
bool IndexRecheckWanted(const PackVersions& versions, const std::string& name, const std::string& sha256);

// Takes the index fetched again into versions when key verifies its signature and it
// parses, logging what came of it. fetch_error: why the index or its signature did not
// come (then nothing else is read). key null: the build has no valid key. Returns empty
// when the index was taken, else why not.
std::string TakeRecheckedIndex(const std::string& fetch_error, const std::string& text,
                               const std::string& signature, const PackPublicKey* key,
                               PackVersions& versions);

}  // namespace brivo
