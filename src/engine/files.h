#pragma once
// Whole-file access and crash-safe replacement of files, plus the writable data folder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brivo::files {

// True when something exists at path (a file, or anything else that stat() finds).
bool Exists(const std::string& path);

// The whole content of the file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadAll(const std::string& path);

// Replaces the file at path with data so that a crash or a full disk leaves either the old
// or the new content: a temp file in the same folder is written, flushed and synced, then
// renamed over path, and the folder is synced. On failure the temp file is removed, the old
// file is left as it was, and std::runtime_error says what went wrong.
void WriteAtomic(const std::string& path, std::string_view data);

// How many times WriteAtomic, KeepAside, Rename and RemoveLeftoverTemps have changed a file
// in this process: a folder's mirror looks at the folder again only when it moved (or now
// and then).
uint64_t ChangeCount();

// Gives the file at from the name to (replacing a file there) and syncs the folder; false
// with the reason in error when it could not.
bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr);

// Gives the file at path a second, unused name beside it, path + suffix, else path + suffix
// + ".2", ".3", ...: never one that exists. The file stays at path too, so a later
// WriteAtomic replaces only that name. Returns the new name, or nothing with the reason in
// error. Works on a file that cannot be read (a hard link), else copies it.
std::optional<std::string> KeepAside(const std::string& path, const std::string& suffix, std::string* error);

// Removes the temp files that saves of path left behind when the process was killed
// mid-save (path + ".tmp-*"); returns how many went. Call before the first save of a run.
int RemoveLeftoverTemps(const std::string& path);

// The app's writable data folder, created when missing: the folder set with SetDataFolder,
// else $XDG_DATA_HOME/brivo, else ~/.local/share/brivo.
std::string DataFolder();
// Empty restores the default.
void SetDataFolder(const std::string& path);

// Test seam: before each step of WriteAtomic the hook is asked for an errno to fail that
// step with (0 lets it run). A Write fault writes the first half of the data before failing,
// so a partial temp file really exists when the failure is handled.
enum class FaultPoint { Open, Write, Fsync, Rename, FsyncDir };
using FaultHook = std::function<int(FaultPoint)>;
void SetFaultHook(FaultHook hook);  // an empty hook switches injection off

}  // namespace brivo::files
