#include "engine/folder_mirror.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/files.h"

namespace fs = std::filesystem;

namespace brivo {
namespace {

uint64_t Hash(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

std::optional<std::vector<std::string>> MemoryFileStore::Keys(std::string* error) {
  if (fail) {
    *error = "the store is not available";
    return std::nullopt;
  }
  std::vector<std::string> keys;
  for (const auto& [k, v] : entries) keys.push_back(k);
  return keys;
}

std::optional<std::string> MemoryFileStore::Get(const std::string& key, std::string* error) {
  auto it = entries.find(key);
  if (fail || it == entries.end()) {
    *error = fail ? "the store is not available" : "no entry " + key;
    return std::nullopt;
  }
  return it->second;
}

bool MemoryFileStore::Commit(const std::vector<Change>& changes, std::string* error) {
  if (fail) {
    *error = "the store is not available";
    return false;
  }
  for (const Change& c : changes) {
    if (c.bytes)
      entries[c.key] = *c.bytes;
    else
      entries.erase(c.key);
  }
  commits++;
  return true;
}

bool IsMirrorKey(const std::string& key) {
  if (key.empty() || key.front() == '/' || key.find('\0') != std::string::npos) return false;
  for (const fs::path& part : fs::path(key))
    if (part == "." || part == ".." || part.empty()) return false;
  return key.back() != '/';
}

FolderMirror::FolderMirror(std::string folder, FileStore& store, Keep keep, bool compare_contents)
    : folder_(std::move(folder)), store_(store), keep_(std::move(keep)), compare_contents_(compare_contents) {}

std::map<std::string, FolderMirror::Seen> FolderMirror::Scan() const {
  std::map<std::string, Seen> out;
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) return out;
  for (fs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The walk's paths start with the folder as given: no need to resolve links (a look-up
    // per part of each path, every frame in the browser).
    std::string rel = it->path().lexically_relative(folder_).generic_string();
    if (!IsMirrorKey(rel) || (keep_ && !keep_(rel))) continue;
    Seen s;
    s.size = static_cast<uint64_t>(it->file_size(ec));
    s.time = static_cast<int64_t>(it->last_write_time(ec).time_since_epoch().count());
    out[rel] = s;
  }
  return out;
}

bool FolderMirror::Restore(std::string* error) {
  usable_ = false;
  std::optional<std::vector<std::string>> keys = store_.Keys(error);
  if (!keys) return false;
  int restored = 0;
  std::map<std::string, uint64_t> hashes;
  for (const std::string& key : *keys) {
    if (!IsMirrorKey(key) || (keep_ && !keep_(key))) continue;  // not ours: left in the store
    std::optional<std::string> bytes = store_.Get(key, error);
    if (!bytes) return false;
    fs::path path = fs::path(folder_) / key;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    try {
      files::WriteAtomic(path.string(), *bytes);
    } catch (const std::exception& e) {
      *error = e.what();
      return false;
    }
    hashes[key] = Hash(*bytes);
    restored++;
  }
  // Only what the store holds counts as stored: a file already here goes out with the next sync.
  stored_.clear();
  for (auto& [key, seen] : Scan()) {
    if (!hashes.count(key)) continue;
    stored_[key] = seen;
    stored_[key].hash = hashes[key];
  }
  restored_ = restored;
  usable_ = true;
  return true;
}

bool FolderMirror::Sync(std::string* error) {
  if (!usable_) {
    *error = "the stored copy of " + folder_ + " could not be read, so it is not written over";
    return false;
  }
  // A file whose size and time are as stored is unchanged, unless its time is so recent that
  // a rewrite at the same size could share it: only those are read, so a sync costs a look
  // at each file and no reading while nothing is written.
  const auto recent = fs::file_time_type::clock::now() - std::chrono::seconds(3);
  std::map<std::string, Seen> now = Scan();
  std::vector<FileStore::Change> changes;
  std::map<std::string, Seen> next = stored_;
  for (auto& [key, seen] : now) {
    auto old = stored_.find(key);
    bool same_stat = old != stored_.end() && old->second.size == seen.size && old->second.time == seen.time;
    bool may_hide = compare_contents_ && seen.time >= recent.time_since_epoch().count();
    if (same_stat && !may_hide) continue;
    std::optional<std::string> bytes = files::ReadAll((fs::path(folder_) / key).string());
    if (!bytes) continue;  // being replaced; the next sync sees it
    seen.hash = Hash(*bytes);
    next[key] = seen;
    if (old != stored_.end() && old->second.size == seen.size && old->second.hash == seen.hash) continue;
    changes.push_back({key, std::move(*bytes)});
  }
  for (const auto& [key, seen] : stored_) {
    if (now.count(key)) continue;
    changes.push_back({key, std::nullopt});
    next.erase(key);
  }
  if (changes.empty()) return true;
  if (!store_.Commit(changes, error)) return false;
  stored_ = std::move(next);
  return true;
}

}  // namespace brivo
