#include "engine/files.h"

#include "engine/engine_events.h"
#include "engine/engine_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace brivo {

// One per engine context (EngineContext::files_state); the save writer's thread reads it too.
struct FilesState {
  std::mutex mu;
  files::FaultHook fault_hook;
  std::string data_folder;
};

std::shared_ptr<FilesState> NewFilesState() { return std::make_shared<FilesState>(); }

}  // namespace brivo

namespace brivo::files {
namespace {

FilesState& State() { return CurrentFilesState(); }

// Process-wide like the files themselves; the desktop's save thread counts too.
std::atomic<uint64_t> g_changes{0};
void Changed() { g_changes.fetch_add(1, std::memory_order_relaxed); }

int InjectedFault(FaultPoint point) {
  FaultHook hook;
  {
    FilesState& s = State();
    std::lock_guard lock(s.mu);
    hook = s.fault_hook;
  }
  return hook ? hook(point) : 0;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(err));
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes all of data, retrying short writes and interrupted calls; returns 0 or an errno.
int WriteFully(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Creates a new, uniquely named file next to path; the umask applies to its mode.
int CreateTemp(const std::string& path, std::string& temp_path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void SyncFolder(const std::string& folder, const std::string& path) {
  int err = InjectedFault(FaultPoint::FsyncDir);
  if (err == 0) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      err = errno;
    } else {
      if (::fsync(fd) != 0) err = errno;
      ::close(fd);
    }
  }
  // Some file systems cannot sync a folder at all; the rename has happened either way.
  if (err != 0 && err != EINVAL && err != ENOTSUP) {
    Fail("Replaced, but could not sync the folder of", path, err);
  }
}

// A new name in folder made durable where the file system can; nothing to report if not.
void SyncFolderIfItCan(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// Writes data to a new file at copy; EEXIST when something is there already.
int CopyToNew(const std::string& copy, const std::string& data) {
  int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = WriteFully(fd, data.data(), data.size());
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) ::unlink(copy.c_str());
  return err;
}

}  // namespace

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> ReadAll(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

namespace {
void WriteReplacing(const std::string& path, std::string_view data) {
  std::string temp;
  int err = InjectedFault(FaultPoint::Open);
  int fd = -1;
  if (err == 0) {
    fd = CreateTemp(path, temp);
    if (fd < 0) err = errno;
  }
  if (err != 0) Fail("Could not create a temp file for", path, err);

  // From here on every failure removes the temp file and leaves path untouched.
  auto abandon = [&](const char* what, int e) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    Fail(what, path, e);
  };

  struct stat old_st;
  // The old file's mode stays, except that what is written here must read back.
  if (::stat(path.c_str(), &old_st) == 0) ::fchmod(fd, (old_st.st_mode & 07777) | S_IRUSR | S_IWUSR);

  err = InjectedFault(FaultPoint::Write);
  if (err != 0) {
    WriteFully(fd, data.data(), data.size() / 2);
  } else {
    err = WriteFully(fd, data.data(), data.size());
  }
  if (err != 0) abandon("Could not write", err);

  err = InjectedFault(FaultPoint::Fsync);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (err != 0) abandon("Could not sync", err);

  int closing = ::close(fd);
  fd = -1;
  if (closing != 0) abandon("Could not close", errno);

  err = InjectedFault(FaultPoint::Rename);
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) abandon("Could not replace", err);

  SyncFolder(FolderOf(path), path);
}
}  // namespace

void WriteAtomic(const std::string& path, std::string_view data) {
  try {
    WriteReplacing(path, data);
  } catch (const std::exception& e) {
    Changed();  // a failed save may still have left or removed its temp file
    RaiseEvent<SaveDoneEvent>(path, false, e.what());
    throw;
  }
  Changed();
  RaiseEvent<SaveDoneEvent>(path, true, std::string());
}

uint64_t ChangeCount() { return g_changes.load(std::memory_order_relaxed); }

bool Rename(const std::string& from, const std::string& to, std::string* error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  Changed();
  SyncFolderIfItCan(FolderOf(to));
  return true;
}

std::string DataFolder() {
  std::string folder;
  {
    FilesState& s = State();
    std::lock_guard lock(s.mu);
    folder = s.data_folder;
  }
  if (folder.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && xdg[0] == '/') {
      folder = std::string(xdg) + "/brivo";
    } else if (home && home[0] != '\0') {
      folder = std::string(home) + "/.local/share/brivo";
    } else {
      folder = "brivo-data";  // no home at all: next to the process
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);  // a failure shows when a file is written
  return folder;
}

void SetDataFolder(const std::string& path) {
  FilesState& s = State();
  std::lock_guard lock(s.mu);
  s.data_folder = path;
}

void SetFaultHook(FaultHook hook) {
  FilesState& s = State();
  std::lock_guard lock(s.mu);
  s.fault_hook = std::move(hook);
}

std::optional<std::string> KeepAside(const std::string& path, const std::string& suffix, std::string* error) {
  for (int n = 1; n <= 1000; ++n) {
    std::string kept = path + suffix;
    if (n > 1) kept.append(1, '.').append(std::to_string(n));
    // link() and O_EXCL both refuse a name that exists: an older copy is never replaced.
    int err = ::link(path.c_str(), kept.c_str()) == 0 ? 0 : errno;
    if (err == EPERM || err == ENOTSUP || err == EMLINK || err == ENOSYS) {
      std::optional<std::string> data = ReadAll(path);
      err = data ? CopyToNew(kept, *data) : EACCES;
    }
    if (err == EEXIST) continue;
    if (err != 0) {
      if (error) *error = "could not keep " + path + " as " + kept + ": " + std::strerror(err);
      return std::nullopt;
    }
    SyncFolderIfItCan(FolderOf(path));
    Changed();
    return kept;
  }
  if (error) *error = "could not keep " + path + ": every name for a copy is taken";
  return std::nullopt;
}

int RemoveLeftoverTemps(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target(path);
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + ".tmp-";
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0 && it->is_regular_file(ec) && fs::remove(it->path(), ec)) removed++;
  }
  if (removed > 0) Changed();
  return removed;
}

}  // namespace brivo::files
