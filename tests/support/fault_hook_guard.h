#pragma once
// Installs a file-fault hook for one scope, so a failing test never leaves it behind.
#include <utility>

#include "engine/files.h"

namespace brivo::testing {

struct HookGuard {
  explicit HookGuard(files::FaultHook hook) { files::SetFaultHook(std::move(hook)); }
  ~HookGuard() { files::SetFaultHook(nullptr); }
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
};

}  // namespace brivo::testing
