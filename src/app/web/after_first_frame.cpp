/*
 * Keeps a list of pending steps that FrameShown runs in the order they were added, dropping those
 * that return true and keeping the rest for the next frame.
 */
#include "app/web/after_first_frame.h"

#include <vector>

namespace brivo::web {
namespace {
std::vector<std::function<bool()>>& Steps() {
  static std::vector<std::function<bool()>> steps;
  return steps;
}
}  // namespace

void AfterFirstFrame(std::function<bool()> step) { Steps().push_back(std::move(step)); }

void FrameShown() {
  auto& steps = Steps();
  for (size_t i = 0; i < steps.size();) {
    if (steps[i]())
      steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i));
    else
      i++;
  }
}

}  // namespace brivo::web
