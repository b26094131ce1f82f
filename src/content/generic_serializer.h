#pragma once
// The two record bases. A record derives from one of them, naming itself:
//   struct CompletedGamesData : GenericSerializer<CompletedGamesData> { ... };
// The bases add no fields and no virtual operations.
#include <optional>
#include <string>

#include "content/record_io.h"
#include "content/record_xml.h"

namespace brivo {

// Records the app keeps in its writable data folder. Loading never fails.
template <class Self>
class GenericSerializer {
 public:
  // Writes the record over the file at path, atomically; throws std::runtime_error.
  void saveXml(const std::string& path) const {
    record::WriteRecordFile(path, record::ToXml(static_cast<const Self&>(*this)));
  }

  // The record in the file; when it is missing or does not read as a record, a fresh one,
  // written to path at once (an unreadable file is first kept as path + ".broken").
  static Self loadXml(const std::string& path) {
    if (std::optional<std::string> text = record::ReadRecordFile(path)) {
      if (std::optional<Self> r = record::FromXml<Self>(*text)) return std::move(*r);
    }
    record::KeepBrokenFile(path);
    Self fresh{};
    record::WriteFreshRecordFile(path, record::ToXml(fresh));
    return fresh;
  }
};

// Content records: week records in the week pack or the built-in resources.
template <class Self>
class GenericSerializerAsset {
 public:
  // Setup mode writes records with this; same as GenericSerializer::saveXml.
  void saveXml(const std::string& path) const {
    record::WriteRecordFile(path, record::ToXml(static_cast<const Self&>(*this)));
  }

  // The record named name, or nothing when it is missing or does not parse (both logged).
  // Throws when the week pack is the source and none is loaded.
  static std::optional<Self> loadXml(const std::string& path, const std::string& name,
                                     bool force_local = false) {
    std::optional<std::string> text = record::FindAssetRecordText(path, name, force_local);
    if (!text) return std::nullopt;
    std::optional<Self> r = record::FromXml<Self>(*text);
    if (!r) record::LogAssetParseError(path);
    return r;
  }
};

}  // namespace brivo
