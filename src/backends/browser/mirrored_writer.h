#pragma once
// Saves in the browser: written on the frame thread (no threads here) into the in-memory
// file system, then the mirrored folders go to IndexedDB in one transaction each before the
// save returns. At the start of a frame the folders are synced again when files:: wrote
// anything since the last look (fresh records, kept-aside files), and every kRescanFrames
// whatever happened, which carries the writes that come another way (week packs, renames):
// a frame where nothing was written walks no folder.
#include <cstdint>
#include <vector>

#include "engine/file_writer.h"
#include "engine/folder_mirror.h"

namespace brivo::web {

class MirroredFileWriter : public FileWriter {
 public:
  explicit MirroredFileWriter(std::vector<FolderMirror*> mirrors)
      : mirrors_(std::move(mirrors)), wait_frames_(mirrors_.size(), 0) {}
  void Save(std::string path, std::string data, Failed on_failure) override;
  void ReportFailures() override;
  void Flush() override;
  // A folder restored after the start (the pack cache, once the first frame is shown).
  void Add(FolderMirror* mirror) {
    mirrors_.push_back(mirror);
    wait_frames_.push_back(0);
  }

 private:
  // Empty when every folder is in its store, else the first reason one is not.
  std::string SyncAll(bool now, bool look = true);

  // A store that refused a sync is asked again only after this many frames (a full store
  // would otherwise be sent the same pack every frame); a save asks at once.
  static constexpr int kRetryFrames = 300;
  // About two seconds at the display's rate.
  static constexpr int kRescanFrames = 120;
  std::vector<FolderMirror*> mirrors_;
  std::vector<int> wait_frames_;
  std::vector<std::pair<Failed, std::string>> failed_;
  std::string last_logged_;
  uint64_t seen_changes_ = 0;
  int quiet_frames_ = 0;
};

}  // namespace brivo::web
