/*
 * Connects the parent corner's file hooks to the browser. Offering a file clicks a temporary
 * download link, and choosing one clicks a hidden file input. The browser reads a chosen file
 * asynchronously, so its bytes wait in Module.brivoChosenFile until a later take_chosen copies
 * them out and empties the slot.
 */
#include "app/web/progress_files.h"

#include <emscripten.h>

#include "screens/parent_corner.h"

namespace brivo::web {
namespace {

EM_JS(int, brivo_offer_file, (const char* name, const char* data, size_t size), {
  try {
    var link = document.createElement("a");
    // slice copies the bytes out of the program's memory, so the caller may free its string as
    // soon as this returns.
    link.href = URL.createObjectURL(new Blob([HEAPU8.slice(data, data + size)], {type: "application/xml"}));
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The download may still be reading from the address after the click, so it is released a
    // minute later.
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
    // 1 means the link was clicked, not that the file was saved.
    return 1;
  } catch (e) {
    console.warn("The progress file could not be offered: " + e);
    return 0;
  }
});

// A progress file is a few kilobytes; anything far larger is not one, and is not read.
EM_JS(void, brivo_choose_file, (), {
  var input = document.getElementById("brivo-progress-file");
  if (!input) {
    // Created once and found by its id afterwards, so the change listener is attached a single
    // time.
    input = document.createElement("input");
    input.type = "file";
    input.id = "brivo-progress-file";
    input.accept = ".xml,application/xml,text/xml";
    input.style.display = "none";
    document.body.appendChild(input);
    input.addEventListener("change", function() {
      var file = input.files && input.files[0];
      // Without this, choosing the same file again would raise no change event.
      input.value = "";
      if (!file) return;
      if (file.size > 4 * 1024 * 1024) {
        console.log("Progress file refused: " + file.name + " is too large to be progress");
        return;
      }
      file.arrayBuffer().then(function(b) { Module.brivoChosenFile = new Uint8Array(b); });
    });
  }
  input.click();
});

// -1 means no file is waiting; an empty file gives 0 and is still handed over.
EM_JS(int, brivo_chosen_size, (), { return Module.brivoChosenFile ? Module.brivoChosenFile.length : -1; });

// The caller must provide room for brivo_chosen_size() bytes and call this only when that is not
// negative.
EM_JS(void, brivo_chosen_take, (char* out), {
  HEAPU8.set(Module.brivoChosenFile, out);
  Module.brivoChosenFile = null;
});

}  // namespace

void InstallProgressFileAccess() {
  ParentCornerScript::ProgressFileAccess& a = ParentCornerScript::progress_files;
  a.offer = [](const std::string& name, const std::string& bytes) {
    return brivo_offer_file(name.c_str(), bytes.data(), bytes.size()) != 0;
  };
  a.choose = [] { brivo_choose_file(); };
  a.take_chosen = []() -> std::optional<std::string> {
    int n = brivo_chosen_size();
    if (n < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(n), '\0');
    brivo_chosen_take(bytes.data());
    return bytes;
  };
}

}  // namespace brivo::web
