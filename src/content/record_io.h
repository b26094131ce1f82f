#pragma once
// The non-generic steps of loading and saving records, shared by both serializer bases.
#include <optional>
#include <string>

namespace brivo::record {

// A record file as found: its text, or whether something is there that cannot be read.
struct RecordFile {
  bool exists = false;
  std::optional<std::string> text;
};
RecordFile ReadRecordFile(const std::string& path);

// Marks a file that was not read back whole (broken, unreadable, or holding what the record
// does not know): the first save over it keeps it aside first (logged), so what it held is
// never lost to a save. Logs the mark.
void KeepAsideBeforeSave(const std::string& path, const char* why);

// Keeps a file marked by KeepAsideBeforeSave aside now (once); throws std::runtime_error when
// it cannot, so that no save goes over it. For saves written later by another writer.
void KeepAsideIfMarked(const std::string& path);

// Replaces the file atomically; throws std::runtime_error with the reason. A file marked
// by KeepAsideBeforeSave is first kept as path + ".broken" (".broken.2", ... when taken);
// when that fails nothing is written and the error says so.
void WriteRecordFile(const std::string& path, const std::string& text);

// Writes a fresh record's text; a failure is logged and otherwise ignored, as the fresh
// record is still usable.
void WriteFreshRecordFile(const std::string& path, const std::string& text);

// Finds a content record's text: from the built-in resources at path + "/" + name when
// local resources are in use or force_local is set, else from the week pack by name alone.
// Logs where it looks and, when nothing is found, "XML Resource not found:" and the key.
std::optional<std::string> FindAssetRecordText(const std::string& path, const std::string& name,
                                               bool force_local);

void LogAssetParseError(const std::string& path);

}  // namespace brivo::record
