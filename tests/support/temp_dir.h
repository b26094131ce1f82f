#pragma once
// A fresh folder per test, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/files.h"

namespace brivo::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brivo-records-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.insert(e.path().filename().string());
    return names;
  }

  void Write(const std::string& name, const std::string& text) const { files::WriteAtomic(File(name), text); }
  std::string Read(const std::string& name) const { return files::ReadAll(File(name)).value_or("<missing>"); }

 private:
  std::string path_;
};

}  // namespace brivo::testing
