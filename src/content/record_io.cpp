#include "content/record_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "content/record_sources.h"
#include "platform/files.h"
#include "platform/log.h"

namespace brivo::record {

std::optional<std::string> ReadRecordFile(const std::string& path) {
  if (!files::Exists(path)) return std::nullopt;
  return files::ReadAll(path);
}

void KeepBrokenFile(const std::string& path) {
  if (!files::Exists(path)) return;
  const std::string kept = path + ".broken";
  if (std::rename(path.c_str(), kept.c_str()) != 0) {
    Log::Info("Could not keep broken record file: ", path, " (", std::strerror(errno), ")");
  }
}

void WriteRecordFile(const std::string& path, const std::string& text) {
  files::WriteAtomic(path, text);
}

void WriteFreshRecordFile(const std::string& path, const std::string& text) {
  try {
    files::WriteAtomic(path, text);
  } catch (const std::exception& e) {
    Log::Info("Could not write record file: ", path, " (", e.what(), ")");
  }
}

std::optional<std::string> FindAssetRecordText(const std::string& path, const std::string& name,
                                               bool force_local) {
  RecordAssetSource* source = GetRecordAssetSource();
  if (!source) throw std::logic_error("No record asset source is installed");
  std::string key;
  std::optional<std::string> text;
  if (source->UseLocalResources() || force_local) {
    key = path + "/" + name;
    Log::Info("Loading from Resources:", key);
    text = source->BuiltinText(key);
  } else {
    key = name;
    Log::Info("Loading from Bundle:", name);
    text = source->PackText(name);  // no week pack loaded: the error reaches the caller
  }
  if (!text) Log::Info("XML Resource not found:", key);
  return text;
}

void LogAssetParseError(const std::string& path) {
  Log::Info("Error parsing data from XML file:", path);
}

}  // namespace brivo::record
