#pragma once
// The on-disk cache of week packs. Files are named by a hash of address and version, never
// by the address itself, and a pack only gets its final name after it has passed every
// check: its signature, the archive and budget checks of WeekPack::Open and the content
// checks. A transfer in progress lives beside it as a partial file that a later try resumes.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "packs/pack_signature.h"
#include "packs/validators.h"
#include "packs/week_pack.h"
#include "packs/zip_stream_check.h"

namespace brivo {

// $XDG_CACHE_HOME/brivo/packs, else ~/.cache/brivo/packs; empty when neither is known.
std::string DefaultCacheFolder();

// FNV-1a 64 of url + "\n" + version, as 16 lower-case hex digits.
std::string CacheKey(const std::string& url, uint32_t version);

// What a pack must pass to be cached or played.
struct PackTrust {
  // The all-zero default verifies nothing: every pack is refused.
  PackPublicKey public_key{};
  PackBudgets budgets;
  // Content checks on the opened pack (records parse, named assets present...): empty
  // when it passes, else why not. Runs on the download worker. Null checks nothing more.
  std::function<std::string(WeekPack& pack)> check;
  // Last, for a new pack only (not one already cached): empty when file may be installed
  // as the week pack name (the programme's index names its bytes, whose SHA-256 is given
  // as hex), else why not. Null admits every pack that passed the checks above.
  std::function<std::string(const std::string& file, const std::string& name, const std::string& sha256)> admit;
};

// Checks that followed a pack's bytes as they were written.
struct PackSeen {
  PackSignatureCheck* signature = nullptr;
  const ZipStreamCheck* archive = nullptr;
  const Sha256Stream* file_hash = nullptr;  // for the admit check
};

class PackCache {
 public:
  // The bytes of one (url, version) so far: key.partial, with the server's validators in
  // key.partial-info once a cut transfer may be resumed.
  struct Partial {
    int fd = -1;
    std::string path;
    uint64_t offset = 0;
    Validators have;
  };

  // Leftover partial files (a crash mid-download) are removed after a week here.
  PackCache(std::string folder, PackTrust trust);

  const std::string& Folder() const { return folder_; }
  std::string PathFor(const std::string& url, uint32_t version) const;

  // The cached pack, or nullptr. A cached pack that no longer passes every check (or was
  // cached without a signature) is deleted, and dropped (when given) tells why.
  std::shared_ptr<WeekPack> OpenCached(const std::string& url, uint32_t version,
                                       const std::string& name, std::string* dropped);

  // The partial file, created when missing (and the folder with it). A partial file
  // without validators starts again from nothing.
  bool OpenPartial(const std::string& url, uint32_t version, Partial* partial,
                   std::string* error);

  // Keeps the bytes so far for a resumed transfer under the version named by validators.
  void KeepPartial(Partial* partial, const Validators& validators);

  // Removes the partial file (cancelled, or nothing worth resuming).
  void DropPartial(Partial* partial);

  // Writes and syncs signature beside the partial file at partial_path while its bytes are
  // still coming, so that Commit, given the same signature, only renames it. Safe from
  // another thread; false (and nothing written) once the partial file was dropped or kept.
  bool StageSignature(const std::string& partial_path, const std::string& signature);

  // Checks the whole partial file against signature and every check, syncs it and gives
  // it its cache name. On failure the partial file is removed and error tells why.
  // seen: checks that saw every byte of the file as it was written (the signature's from
  // SignatureCheck(signature)); the file is then not read back for them.
  std::shared_ptr<WeekPack> Commit(Partial* partial, const std::string& url, uint32_t version,
                                   const std::string& name, const std::string& signature,
                                   std::string* error, PackSeen seen = {});

  // The check of signature under the trusted key, to be shown a pack's bytes as they come.
  std::unique_ptr<PackSignatureCheck> SignatureCheck(const std::string& signature) const;

  // Deletes one cached pack and its signature; false when there was none to delete.
  bool Remove(const std::string& url, uint32_t version);

  // Deletes cached packs, their signatures and idle partial files: only names this cache
  // makes.
  void Clear();

 private:
  // Signature, archive, budgets, content checks of file; nullptr with error when one fails.
  std::shared_ptr<WeekPack> Check(const std::string& file, const std::string& name,
                                  const std::string& signature, std::string* error,
                                  PackSeen seen = {});

  std::string folder_;
  const PackTrust trust_;
  std::mutex mu_;                  // file operations on final names, and active_
  std::set<std::string> active_;  // file names of partial files being written
};

}  // namespace brivo
