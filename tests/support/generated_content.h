#pragma once
// Tests that read the generated sample content derive from ContentTest. In a build without
// it (BRIVO_CONTENT=OFF and the target content never built) they are skipped, saying why,
// instead of failing. Each has a fresh engine.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"

namespace brivo::test {

inline std::filesystem::path GeneratedResources() {
  return std::filesystem::path(BRIVO_CONTENT_DIR) / "resources";
}

class ContentTest : public EngineFixture {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GeneratedResources() / "manifest.txt"))
      GTEST_SKIP() << "no generated sample content in " << GeneratedResources().string()
                   << ": build the target content, or configure with BRIVO_CONTENT=ON";
  }
};

}  // namespace brivo::test
