/*
 * Keeps downloaded week packs in one folder, from partial file to checked final file. A download
 * takes a partial file from CreateTemp, writes through its descriptor, then hands it to Commit,
 * which opens it as a pack and renames it, or to Discard. OpenCached later finds it by hashing the
 * same address and version. The mutex covers lookups, the rename and the set of partial names in
 * use, which Clear consults before deleting. An empty folder name turns the cache off: lookups
 * miss and CreateTemp fails with a message.
 */
#include "platform/curl/pack_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace brivo {
namespace {

constexpr const char* kPackSuffix = ".pack";
constexpr const char* kPartInfix = ".part-";
constexpr size_t kKeyLength = 16;
constexpr size_t kTempTail = 6;  // mkstemp's XXXXXX

std::string NotWritable() {
  return "The week pack could not be saved on this device (the cache folder is not writable).";
}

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

bool IsHex(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The length test must come first: substr throws when its start lies past the end of the string.
// The tail is matched only as a prefix here, so the callers also compare the full length: 16 + 5 =
// 21 characters for a pack, 16 + 6 + 6 = 28 for a partial file.
bool IsKeyed(const std::string& file, std::string_view tail_of) {
  return file.size() >= kKeyLength && IsHex(std::string_view(file).substr(0, kKeyLength)) &&
         std::string_view(file).substr(kKeyLength).starts_with(tail_of);
}

bool IsPackName(const std::string& file) {
  return IsKeyed(file, kPackSuffix) &&
         file.size() == kKeyLength + std::string_view(kPackSuffix).size();
}

bool IsPartName(const std::string& file) {
  return IsKeyed(file, kPartInfix) &&
         file.size() == kKeyLength + std::string_view(kPartInfix).size() + kTempTail;
}

// A rename is an entry in the folder, so the folder itself needs an fsync to make the new name
// last through a power loss. Failure is ignored, as the pack is already usable.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string DefaultCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // Only absolute paths count. A relative XDG_CACHE_HOME such as "cache" falls through to HOME, so
  // the cache never depends on the working directory.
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
  // The separator keeps address and version apart: without it "a1" with version 2 and "a" with
  // version 12 would both hash "a12".
  mix("\n");
  mix(std::to_string(version));
  static const char* digits = "0123456789abcdef";
  std::string out(kKeyLength, '0');
  // Fills from the right: i = 0 puts the lowest four bits in out[15], i = 15 the highest four in
  // out[0], so leading zeros are kept.
  for (size_t i = 0; i < kKeyLength; ++i) out[kKeyLength - 1 - i] = digits[(h >> (4 * i)) & 0xf];
  return out;
}

PackCache::PackCache(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  std::error_code ec;
  // active_ starts empty and knows nothing of other processes, so age is the only sign here that a
  // partial file was abandoned.
  const auto too_old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    std::error_code ignored;
    if (IsPartName(file) && it->is_regular_file(ignored) &&
        fs::last_write_time(it->path(), ignored) < too_old)
      fs::remove(it->path(), ignored);
  }
}

std::string PackCache::PathFor(const std::string& url, uint32_t version) const {
  return (fs::path(folder_) / (CacheKey(url, version) + kPackSuffix)).string();
}

std::shared_ptr<WeekPack> PackCache::OpenCached(const std::string& url, uint32_t version,
                                                const std::string& name, std::string* dropped) {
  std::lock_guard lock(mu_);
  std::string path = PathFor(url, version);
  std::error_code ec;
  if (folder_.empty() || !fs::exists(path, ec)) return nullptr;
  std::string error;
  auto pack = WeekPack::Open(path, &error, name);
  if (!pack) {
    fs::remove(path, ec);
    // Written only when a file was there and failed to open; a plain miss leaves it untouched,
    // which lets the caller tell the two apart.
    if (dropped) *dropped = error;
  }
  return pack;
}

bool PackCache::CreateTemp(const std::string& url, uint32_t version, Temp* temp,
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
  std::string path =
      (fs::path(folder_) / (CacheKey(url, version) + kPartInfix + "XXXXXX")).string();
  // mkostemp replaces the X's inside path itself, so path holds the real file name from here on.
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = CreateError(errno);
    return false;
  }
  std::lock_guard lock(mu_);
  active_.insert(fs::path(path).filename().string());
  temp->fd = fd;
  temp->path = std::move(path);
  return true;
}

void PackCache::Discard(Temp* temp) {
  if (temp->fd >= 0) ::close(temp->fd);
  temp->fd = -1;
  if (temp->path.empty()) return;
  std::lock_guard lock(mu_);
  ::unlink(temp->path.c_str());
  active_.erase(fs::path(temp->path).filename().string());
  temp->path.clear();
}

std::shared_ptr<WeekPack> PackCache::Commit(Temp* temp, const std::string& url,
                                            uint32_t version, const std::string& name,
                                            std::string* error) {
  auto pack = WeekPack::Open(temp->path, error, name);
  // The data is synced before the rename, so the final name does not reach the disk ahead of the
  // contents.
  if (pack && ::fsync(temp->fd) != 0) {
    *error = SaveError(errno);
    pack.reset();
  }
  if (!pack) {
    // Discard locks mu_ itself, so it has to run before this method takes the lock; std::mutex is
    // not recursive.
    Discard(temp);
    return nullptr;
  }
  ::close(temp->fd);
  temp->fd = -1;
  std::lock_guard lock(mu_);
  // The open pack keeps reading the same file under its new name.
  if (::rename(temp->path.c_str(), PathFor(url, version).c_str()) != 0) {
    *error = SaveError(errno);
    ::unlink(temp->path.c_str());
    pack.reset();
  } else {
    SyncFolder(folder_);
  }
  active_.erase(fs::path(temp->path).filename().string());
  // With fd at -1 and the path empty, a later Discard of the same Temp does nothing.
  temp->path.clear();
  return pack;
}

void PackCache::Clear() {
  std::lock_guard lock(mu_);
  if (folder_.empty()) return;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string file = it->path().filename().string();
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    if (IsPackName(file) || (IsPartName(file) && !active_.count(file)))
      fs::remove(it->path(), ignored);
  }
}

}  // namespace brivo
