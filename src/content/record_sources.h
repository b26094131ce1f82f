#pragma once
// Where content records come from: the built-in resources or the week pack now loaded.
// The app installs the real source at start-up; tests install fakes.
#include <optional>
#include <string>

namespace brivo {

class RecordAssetSource {
 public:
  virtual ~RecordAssetSource();
  // The build setting that takes week content from the built-in resources.
  virtual bool UseLocalResources() const = 0;
  // Text of the built-in resource at key; nothing when missing or not a text asset.
  virtual std::optional<std::string> BuiltinText(const std::string& key) = 0;
  // Text of the week pack's asset of that name; nothing when missing or not a text asset.
  // Throws std::runtime_error when no week pack is loaded.
  virtual std::optional<std::string> PackText(const std::string& name) = 0;
};

// The current engine's source. Not owned; null uninstalls.
void SetRecordAssetSource(RecordAssetSource* source);
RecordAssetSource* GetRecordAssetSource();

}  // namespace brivo
