#pragma once
// A FileStore in the browser's IndexedDB: database "brivo", one object store per mirrored
// folder ("files" for the data folder, "packs" for the pack cache), values the files' bytes
// as Uint8Array. Every call waits for the browser (Asyncify), on the frame thread; a commit
// is one readwrite transaction, so a page closed or reloaded during it keeps all or nothing.
#include <cstdint>

#include "engine/folder_mirror.h"

namespace brivo::web {

class IdbFileStore : public FileStore {
 public:
  explicit IdbFileStore(std::string object_store) : object_store_(std::move(object_store)) {}
  std::optional<std::vector<std::string>> Keys(std::string* error) override;
  std::optional<std::string> Get(const std::string& key, std::string* error) override;
  bool Commit(const std::vector<Change>& changes, std::string* error) override;

 private:
  std::string object_store_;
};

// Asks the browser to keep the site's storage under pressure; logs its answer.
void RequestPersistentStorage();

// What the browser still lets this site store (its quota less its usage); 0 when unknown.
uint64_t StorageFreeBytes();

}  // namespace brivo::web
