/*
 * Stores downloaded packs on disk and takes each from a growing partial file to a checked, signed
 * cache entry. A transfer begins with OpenPartial and ends in KeepPartial, DropPartial or Commit;
 * StageSignature may run in between from another thread. Commit and OpenCached put a pack through
 * the same Check, so a cached file is verified again each time it is opened. The set active_ holds
 * the names of partial files in use, which Clear spares and StageSignature consults. The mutex
 * guards that set and the changes to final names, while slow checks and syncs in Commit run before
 * it is taken.
 */
#include "packs/pack_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/engine_events.h"

namespace fs = std::filesystem;

namespace brivo {
namespace {

constexpr std::string_view kPackSuffix = ".pack";
constexpr std::string_view kSigSuffix = ".sig";
constexpr std::string_view kPartialSuffix = ".partial";
constexpr std::string_view kInfoSuffix = ".partial-info";
constexpr std::string_view kStagedSigSuffix = ".partial-sig";  // the signature, synced early
constexpr std::string_view kOldPartInfix = ".part-";  // earlier builds: key.part-XXXXXX
// The number of hex digits CacheKey writes; the name tests below split file names at this point.
constexpr size_t kKeyLength = 16;
constexpr size_t kOldTempTail = 6;

std::string NotWritable() {
  return "The week pack could not be saved on this device (the cache folder is not writable).";
}

// A full disk or quota gets its own sentence, since freeing space helps there; permission errors
// and a read-only file system share the folder message.
std::string SaveError(int err) {
  if (err == ENOSPC || err == EDQUOT)
    return "The week pack could not be saved on this device (the storage is full).";
  if (err == EACCES || err == EPERM || err == EROFS) return NotWritable();
  return "The week pack could not be saved on this device (writing the cache failed).";
}

// Failing to make a file in the folder at all: the folder is unusable, whatever the cause.
std::string CreateError(int err) {
  return err == ENOSPC || err == EDQUOT ? SaveError(err) : NotWritable();
}

// Upper-case digits fail, because CacheKey writes lower-case ones.
bool IsHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// key + tail exactly, or (for the old partial names) key + tail + n more characters.
bool IsKeyed(std::string_view file, std::string_view tail, size_t extra = 0) {
  // The length must match exactly: a .partial name has 16 + 8 = 24 characters, so the longer
  // .partial-info does not pass for it. An old temporary name has 16 + 6 + 6 = 28. Testing the
  // size first also keeps both substr calls in range.
  return file.size() == kKeyLength + tail.size() + extra &&
         IsHex(file.substr(0, kKeyLength)) && file.substr(kKeyLength).starts_with(tail);
}

bool IsFinalName(std::string_view file) {
  return IsKeyed(file, kPackSuffix) || IsKeyed(file, kSigSuffix);
}

bool IsPartialName(std::string_view file) {
  return IsKeyed(file, kPartialSuffix) || IsKeyed(file, kInfoSuffix) ||
         IsKeyed(file, kStagedSigSuffix) || IsKeyed(file, kOldPartInfix, kOldTempTail);
}

// "07" -> 7; 0 for a pack not named by its week.
int WeekOfName(const std::string& name) {
  // The length limit keeps std::stoi within int, and the digit test keeps it from throwing.
  if (name.empty() || name.size() > 3 || name.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(name);
}

// The partial file a name belongs to (an info file belongs to its partial).
std::string PartialOf(std::string_view file) {
  // Expects a name that already passed IsPartialName, so at least a whole key is there to cut.
  return std::string(file.substr(0, kKeyLength)) + std::string(kPartialSuffix);
}

// A rename survives a power loss only once the folder itself is synced. This is best effort: a
// failure is not reported.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string ReadSmall(const std::string& path, size_t max) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // One byte more than max is asked for, so a file that is too long comes back longer than max and
  // cannot be mistaken for its first max bytes.
  std::string s(max + 1, '\0');
  in.read(s.data(), static_cast<std::streamsize>(s.size()));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

// Writes and syncs a small file; on failure nothing of it stays.
bool WriteSynced(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A short write counts as a failure, just as a failed sync does.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
            ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// Writes a small file whole or not at all.
bool WriteAtomically(const std::string& path, const std::string& bytes) {
  // The temporary file sits in the same folder, so the rename stays on one file system and
  // replaces path in one step.
  std::string temp = path + "-new";
  if (!WriteSynced(temp, bytes)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// Where a partial file's signature waits (key.partial -> key.partial-sig).
std::string StagedSignaturePath(const std::string& partial) {
  return partial.substr(0, partial.size() - kPartialSuffix.size()) + std::string(kStagedSigSuffix);
}

// The signature as sig_path: the one staged when it holds the same bytes (already synced),
// else written now.
bool PlaceSignature(const std::string& partial, const std::string& sig_path,
                    const std::string& signature) {
  const std::string staged = StagedSignaturePath(partial);
  // A staged file left with other bytes fails this comparison and is removed below, then the given
  // signature is written afresh.
  if (ReadSmall(staged, signature.size()) == signature &&
      ::rename(staged.c_str(), sig_path.c_str()) == 0)
    return true;
  ::unlink(staged.c_str());
  return WriteAtomically(sig_path, signature);
}

std::string InfoText(const Validators& v) {
  return "etag " + v.etag + "\nlast-modified " + v.last_modified + "\n";
}

// Reads back what InfoText wrote; 5 and 14 are the lengths of the two prefixes. Empty text, as
// from a missing info file, leaves the validators at their defaults.
Validators ParseInfo(const std::string& text) {
  Validators v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("etag ")) v.etag = line.substr(5);
    else if (line.starts_with("last-modified ")) v.last_modified = line.substr(14);
  }
  return v;
}

}  // namespace

// Relative values in either variable are passed over, so the cache never depends on the working
// directory.
std::string DefaultCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "brivo" / "packs").string();
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return (fs::path(home) / ".cache" / "brivo" / "packs").string();
  return {};
}

std::string CacheKey(const std::string& url, uint32_t version) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&h](std::string_view s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 0x100000001b3ull;
    }
  };
  mix(url);
  // The separator keeps pairs apart: without it, "a1" with version 2 and "a" with version 12 would
  // both hash "a12".
  mix("\n");
  mix(std::to_string(version));
  static const char* digits = "0123456789abcdef";
  std::string out(kKeyLength, '0');
  // The lowest four bits go to the last digit (i = 0 fills out[15]), and leading zeros are kept,
  // so the key has a fixed length.
  for (size_t i = 0; i < kKeyLength; ++i) out[kKeyLength - 1 - i] = digits[(h >> (4 * i)) & 0xf];
  return out;
}

PackCache::PackCache(std::string folder, PackTrust trust)
    : folder_(std::move(folder)), trust_(std::move(trust)) {
  if (folder_.empty()) return;
  std::error_code ec;
  // Measured on the file system's own clock, since file times are compared with it.
  const auto too_old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 7);
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    std::error_code ignored;
    if (IsPartialName(file) && it->is_regular_file(ignored) &&
        fs::last_write_time(it->path(), ignored) < too_old)
      fs::remove(it->path(), ignored);
  }
}

std::string PackCache::PathFor(const std::string& url, uint32_t version) const {
  return (fs::path(folder_) / (CacheKey(url, version) + std::string(kPackSuffix))).string();
}

// Runs the checks in order and stops at the first failure, with error saying why. A streamed
// signature check is finished here instead of reading the file again.
std::shared_ptr<WeekPack> PackCache::Check(const std::string& file, const std::string& name,
                                           const std::string& signature, std::string* error,
                                           PackSeen seen) {
  *error = seen.signature ? seen.signature->Finish()
                          : VerifyPackSignature(file, signature, trust_.public_key);
  if (!error->empty()) return nullptr;
  // The archive is parsed only after its signature has passed.
  auto pack = WeekPack::Open(file, error, name, trust_.budgets, seen.archive);
  if (!pack) return nullptr;
  if (trust_.check) {
    *error = trust_.check(*pack);
    if (!error->empty()) {
      pack->Unload();
      return nullptr;
    }
  }
  return pack;
}

// Holds the lock throughout, so Clear, Remove or the renames of a Commit cannot change the pack
// and its signature midway.
std::shared_ptr<WeekPack> PackCache::OpenCached(const std::string& url, uint32_t version,
                                                const std::string& name, std::string* dropped) {
  std::lock_guard lock(mu_);
  std::string path = PathFor(url, version);
  std::string sig_path = fs::path(path).replace_extension(kSigSuffix).string();
  std::error_code ec;
  // Nothing cached is no failure, so dropped stays untouched.
  if (folder_.empty() || !fs::exists(path, ec)) return nullptr;
  std::string error;
  std::shared_ptr<WeekPack> pack;
  if (!fs::exists(sig_path, ec))
    error = "The cached week pack has no signature (an earlier version of the app stored it).";
  else
    pack = Check(path, name, ReadSmall(sig_path, kPackSignatureBytes), &error);
  // Both files go, so the next call finds nothing cached instead of failing on the same pack
  // again.
  if (!pack) {
    fs::remove(path, ec);
    fs::remove(sig_path, ec);
    if (dropped) *dropped = error;
  }
  return pack;
}

// Hands out the partial file with the offset to resume from and the validators that go with those
// bytes; an offset of 0 means a fresh start.
bool PackCache::OpenPartial(const std::string& url, uint32_t version, Partial* partial,
                            std::string* error) {
  if (folder_.empty()) {
    *error = NotWritable();
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    *error = CreateError(ec.value());
    return false;
  }
  const std::string key = CacheKey(url, version);
  std::string path = (fs::path(folder_) / (key + std::string(kPartialSuffix))).string();
  std::string info = path.substr(0, path.size() - kPartialSuffix.size()) + std::string(kInfoSuffix);
  // Read before the info file is deleted further down; after that the validators live only in
  // partial.
  Validators have = ParseInfo(ReadSmall(info, 4096));
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = CreateError(errno);
    return false;
  }
  off_t size = ::lseek(fd, 0, SEEK_END);
  // Bytes without validators cannot be matched to the server's current file, and validators
  // without bytes have nothing to resume, so either case clears both.
  if (have.empty() || size <= 0) {
    have = {};
    size = 0;
    if (::ftruncate(fd, 0) != 0) {
      *error = SaveError(errno);
      ::close(fd);
      return false;
    }
  }
  ::unlink(info.c_str());  // written again only when this try is cut off too
  // The old staged signature is removed under the same lock that makes the name active, and
  // StageSignature accepts the name only from then on.
  std::lock_guard lock(mu_);
  ::unlink(StagedSignaturePath(path).c_str());  // a signature staged by an earlier try
  active_.insert(fs::path(path).filename().string());
  partial->fd = fd;
  partial->path = std::move(path);
  partial->offset = static_cast<uint64_t>(size);
  partial->have = std::move(have);
  return true;
}

// Syncs the bytes before writing the info file, because that file is what lets a later OpenPartial
// trust the length it finds.
void PackCache::KeepPartial(Partial* partial, const Validators& validators) {
  if (partial->fd >= 0) {
    ::fsync(partial->fd);
    ::close(partial->fd);
  }
  partial->fd = -1;
  std::string info =
      partial->path.substr(0, partial->path.size() - kPartialSuffix.size()) + std::string(kInfoSuffix);
  std::lock_guard lock(mu_);
  // Without its info file the partial would be emptied by the next try anyway, so it is removed at
  // once.
  if (!WriteAtomically(info, InfoText(validators))) ::unlink(partial->path.c_str());
  ::unlink(StagedSignaturePath(partial->path).c_str());
  // From here Clear may delete the file, and StageSignature refuses it.
  active_.erase(fs::path(partial->path).filename().string());
  partial->path.clear();
}

void PackCache::DropPartial(Partial* partial) {
  if (partial->fd >= 0) ::close(partial->fd);
  partial->fd = -1;
  // An empty path means the partial was already kept, dropped or committed, so calling this again
  // does nothing.
  if (partial->path.empty()) return;
  std::lock_guard lock(mu_);
  ::unlink(partial->path.c_str());
  std::string info =
      partial->path.substr(0, partial->path.size() - kPartialSuffix.size()) + std::string(kInfoSuffix);
  ::unlink(info.c_str());
  ::unlink(StagedSignaturePath(partial->path).c_str());
  active_.erase(fs::path(partial->path).filename().string());
  partial->path.clear();
}

// Checks active_ before and after the write, because the transfer can end while the sync runs
// without the lock.
bool PackCache::StageSignature(const std::string& partial_path, const std::string& signature) {
  const std::string name = fs::path(partial_path).filename().string();
  const std::string staged = StagedSignaturePath(partial_path);
  // A partial file already dropped or kept gets no signature beside it. The sync runs
  // outside the lock, so the grown-ups' corner never waits for it.
  {
    std::lock_guard lock(mu_);
    if (!active_.count(name)) return false;
  }
  if (!WriteSynced(staged, signature)) return false;
  // If the transfer ended during the sync, the file just written has no owner left to clean it up,
  // so it is removed here.
  std::lock_guard lock(mu_);
  if (active_.count(name)) return true;
  ::unlink(staged.c_str());  // dropped or kept meanwhile
  return false;
}

// Takes over the partial whatever the outcome: on return its descriptor is closed and its path is
// empty. The steps run from the checks to admission, sync and the renames, so a refused file never
// reaches a final name.
std::shared_ptr<WeekPack> PackCache::Commit(Partial* partial, const std::string& url,
                                            uint32_t version, const std::string& name,
                                            const std::string& signature, std::string* error,
                                            PackSeen seen) {
  // Made for another signature: the file is read back.
  if (seen.signature && !seen.signature->Checks(signature)) seen.signature = nullptr;
  // Opens the pack under its partial name, and that open pack is the one returned after the
  // rename.
  auto pack = Check(partial->path, name, signature, error, seen);
  if (pack && trust_.admit) {
    // Refused here, the pack already cached under this name stays as it is.
    // The file's hash as it arrived, when its bytes were seen; else read from the file.
    const std::string sha = seen.file_hash ? seen.file_hash->Hex() : std::string();
    *error = trust_.admit(partial->path, name, sha.empty() ? FileSha256(partial->path) : sha);
    // Resetting pack is what carries the refusal on: the sync is skipped and the branch below
    // drops the partial.
    if (!error->empty()) {
      pack->Unload();
      pack.reset();
    }
  }
  // Synced after the checks: a transfer that started the disk early has it done by now.
  if (pack && ::fsync(partial->fd) != 0) {
    *error = SaveError(errno);
    pack->Unload();
    pack.reset();
  }
  // DropPartial takes the lock itself, so it has to run before Commit locks the mutex, which is
  // not recursive.
  if (!pack) {
    DropPartial(partial);
    return nullptr;
  }
  ::close(partial->fd);
  partial->fd = -1;
  // Taken only now, so hashing and syncing a large pack do not hold up Clear or OpenCached.
  std::lock_guard lock(mu_);
  const std::string path = PathFor(url, version);
  const std::string sig_path = fs::path(path).replace_extension(kSigSuffix).string();
  // The signature goes first: a pack without one is never taken from the cache.
  // The open pack keeps reading the same file under its new name.
  if (!PlaceSignature(partial->path, sig_path, signature) ||
      ::rename(partial->path.c_str(), path.c_str()) != 0) {
    *error = SaveError(errno);
    ::unlink(partial->path.c_str());
    ::unlink(sig_path.c_str());
    pack->Unload();
    pack.reset();
  } else {
    // One sync covers both renames, and the event is raised only once the pack has its final name.
    SyncFolder(folder_);
    RaiseEvent<PackInstalledEvent>(WeekOfName(name), version, url);
  }
  active_.erase(fs::path(partial->path).filename().string());
  partial->path.clear();
  return pack;
}

// The result belongs to this one signature; Commit ignores it when given a different one.
std::unique_ptr<PackSignatureCheck> PackCache::SignatureCheck(const std::string& signature) const {
  return std::make_unique<PackSignatureCheck>(signature, trust_.public_key);
}

// The pack goes before its signature: if stopped in between, a lone signature is left, which
// OpenCached treats as nothing cached.
bool PackCache::Remove(const std::string& url, uint32_t version) {
  std::lock_guard lock(mu_);
  std::error_code ec, sig_ec;
  const std::string path = PathFor(url, version);
  bool removed = fs::remove(path, ec) && !ec;
  // Has its own error code, so a missing or stubborn signature does not change the result, which
  // speaks for the pack alone.
  fs::remove(fs::path(path).replace_extension(kSigSuffix), sig_ec);
  return removed;
}

// Goes through the folder by name, leaving alone foreign files and those of transfers still
// running.
void PackCache::Clear() {
  std::lock_guard lock(mu_);
  if (folder_.empty()) return;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    // active_ holds just the .partial names, so an info or staged signature file is mapped to its
    // partial first; a running transfer thus keeps its companions too.
    if (IsFinalName(file) || (IsPartialName(file) && !active_.count(PartialOf(file)) &&
                              !active_.count(file)))
      fs::remove(it->path(), ignored);
  }
}

}  // namespace brivo
