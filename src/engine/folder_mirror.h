#pragma once
// A folder of the in-memory file system kept in a store that outlives the page (the
// browser's IndexedDB): one entry per file, keyed by its path relative to the folder, its
// value the file's bytes. Changes reach the store as one batch per sync, so a store whose
// batches commit whole holds the old or the new state of the folder, never a piece of a file.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brivo {

class FileStore {
 public:
  struct Change {
    std::string key;
    std::optional<std::string> bytes;  // nothing removes the entry
  };
  virtual ~FileStore() = default;
  // Every key, or nothing (with error) when the store cannot be read.
  virtual std::optional<std::vector<std::string>> Keys(std::string* error) = 0;
  // The bytes of key; nothing when it has none or cannot be read (error says which).
  virtual std::optional<std::string> Get(const std::string& key, std::string* error) = 0;
  // Applies every change or none; false with error when none was applied.
  virtual bool Commit(const std::vector<Change>& changes, std::string* error) = 0;
};

// A store in memory: for tests, and where nothing outlives the process.
class MemoryFileStore : public FileStore {
 public:
  std::optional<std::vector<std::string>> Keys(std::string* error) override;
  std::optional<std::string> Get(const std::string& key, std::string* error) override;
  bool Commit(const std::vector<Change>& changes, std::string* error) override;

  std::map<std::string, std::string> entries;
  int commits = 0;
  bool fail = false;  // every call fails, as a store the browser refuses
};

class FolderMirror {
 public:
  // Which files (by relative path) belong in the store: temp and partial files do not.
  using Keep = std::function<bool(const std::string& relative)>;
  // A file counts as changed when its size or time differ from what was stored; with
  // compare_contents also when its bytes differ while its time is recent (small files that
  // may be rewritten at the same size within a clock tick). Without, for large files that
  // only ever appear whole under a new name.
  FolderMirror(std::string folder, FileStore& store, Keep keep, bool compare_contents);

  // Writes every entry of the store into the folder; false with error when the store could
  // not be read. After a failed restore Sync never writes: the store may hold what the folder
  // lacks, and a save over it would lose it.
  bool Restore(std::string* error);
  int Restored() const { return restored_; }

  // Sends what changed since the last restore or sync (new and changed files, removed
  // ones) as one commit; true when there was nothing to send or the store took it all.
  // Never before a restore has read the store.
  bool Sync(std::string* error);

  const std::string& Folder() const { return folder_; }

 private:
  struct Seen {
    uint64_t size = 0;
    int64_t time = 0;
    uint64_t hash = 0;
  };
  std::map<std::string, Seen> Scan() const;

  std::string folder_;
  FileStore& store_;
  Keep keep_;
  bool compare_contents_;
  bool usable_ = false;  // until a restore has read the store
  int restored_ = 0;
  std::map<std::string, Seen> stored_;  // what the store holds, as last committed
};

// True for a key that names a file inside the folder: relative, without "." or ".." parts.
bool IsMirrorKey(const std::string& key);

}  // namespace brivo
