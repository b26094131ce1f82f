#pragma once
// Where saves of whole files go. Every save replaces its file atomically (files::WriteAtomic)
// and saves land in the order they were asked for. Without an installed writer a save is
// written at once on the caller's thread; the app installs the background writer, so a frame
// never waits for the disk.
#include <functional>
#include <memory>
#include <string>

namespace brivo {

class FileWriter {
 public:
  // Told why a save failed; run on the frame thread, from ReportFailures.
  using Failed = std::function<void(const std::string& why)>;
  virtual ~FileWriter() = default;
  virtual void Save(std::string path, std::string data, Failed on_failure) = 0;
  // Runs the handlers of the saves that failed since the last call, in order.
  virtual void ReportFailures() = 0;
  // Returns once every save asked for so far has been written or has failed.
  virtual void Flush() = 0;
};

// The current engine's writer; null uninstalls (the engine context's end does too, after
// writing what is queued). The frame loop reports failures at the start of each frame.
void SetFileWriter(std::shared_ptr<FileWriter> writer);
FileWriter* InstalledFileWriter();

// Writes on a thread of its own; destroying it writes what is still queued first.
std::unique_ptr<FileWriter> MakeBackgroundFileWriter();

}  // namespace brivo
