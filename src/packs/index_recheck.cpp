/*
 * Decides when a pack's name and hash justify fetching the index again, then verifies, parses and
 * records the fetched answer in the shared versions.
 */
#include "packs/index_recheck.h"

#include "engine/log.h"
#include "packs/pack_index.h"

namespace brivo {

bool IndexRecheckWanted(const PackVersions& versions, const std::string& name, const std::string& sha256) {
  // Refusing anything but one or two digits also keeps std::stoi below from throwing.
  if (name.empty() || name.size() > 2 || name.find_first_not_of("0123456789") != std::string::npos) return false;
  return !versions.Admits(std::stoi(name), sha256);
}

std::string TakeRecheckedIndex(const std::string& fetch_error, const std::string& text,
                               const std::string& signature, const PackPublicKey* key,
                               PackVersions& versions) {
  if (!fetch_error.empty()) {
    Log::Info("Pack index not checked again: ", fetch_error);
    return fetch_error;
  }
  std::string error = key ? VerifySignedBytes(text, signature, *key) : "no key";
  // Text whose signature did not verify never reaches the parser.
  auto index = error.empty() ? ParsePackIndex(text, &error) : std::nullopt;
  if (!index) {
    Log::Info("Pack index refused: ", error);
    return error;
  }
  // The Observe call in these arguments is what takes the index into versions, so it must survive
  // any change to the logging.
  Log::Info("Pack index checked again for a pack it did not name: ", versions.Observe(*index).size(),
            " weeks at a newer version");
  return {};
}

}  // namespace brivo
