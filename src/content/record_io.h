#pragma once
// The non-generic steps of loading and saving records, shared by both serializer bases.
#include <optional>
#include <string>

namespace brivo::record {

// The file's text when it exists and can be read.
std::optional<std::string> ReadRecordFile(const std::string& path);

// Moves a file that exists but did not read as a record to path + ".broken" (replacing an
// older one), so that writing a fresh record does not destroy it.
void KeepBrokenFile(const std::string& path);

// Replaces the file atomically; throws std::runtime_error with the reason.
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
