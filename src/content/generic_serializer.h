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
  // written to path at once. A file not read back whole is kept aside before anything is
  // saved over it; one that cannot be read at all is left in place until the first save.
  static Self loadXml(const std::string& path) {
    record::RecordFile file = record::ReadRecordFile(path);
    if (file.text) {
      bool whole = true;
      if (std::optional<Self> r = record::FromXml<Self>(*file.text, &whole)) {
        if (!whole) record::KeepAsideBeforeSave(path, "holds elements that are not read");
        return std::move(*r);
      }
      record::KeepAsideBeforeSave(path, "does not read as a record");
    } else if (file.exists) {
      record::KeepAsideBeforeSave(path, "cannot be read");
      return Self{};
    }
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
