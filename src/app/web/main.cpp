// brivo in a web browser. The built-in resources the first screens read and the font are
// preloaded into the in-memory file system (/assets, /resources, /fonts), the others arrive
// after the first frame; week packs come from beside the page. The data folder and the pack
// cache live in IndexedDB and are written back into the in-memory file system: the data
// before the app reads anything, the packs once the first frame is shown (before any touch
// can reach a week).
#include <emscripten.h>

#include <string>
#include <string_view>

#include "app/app.h"
#include "app/web/after_first_frame.h"
#include "app/web/progress_files.h"
#include "engine/engine_context.h"
#include "engine/folder_mirror.h"
#include "engine/log.h"
#include "backends/browser/idb_file_store.h"
#include "backends/browser/later_resources.h"
#include "backends/browser/mirrored_writer.h"
#include "screens/home_screen.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Whole files only: a save's temp file and the log stay out of the store.
bool KeepData(const std::string& rel) { return rel.find(".tmp-") == std::string::npos && !EndsWith(rel, ".log"); }
// Checked packs and their signatures, by the cache's own names; never a partial transfer.
bool KeepPack(const std::string& rel) { return EndsWith(rel, ".pack") || EndsWith(rel, ".sig"); }

// The log's lines go to the console a line at a time: through stderr each character is a
// call into the page's script, which cost a tracing finger a tenth of every frame. They are
// handed on, in order, once the frame gives control back: a console line takes a stack trace
// where a debugger listens, and from inside the frame that is a deep one (a maze traced logs
// a line a frame). Many lines at once go at once, so a frame that never ends still shows.
EM_JS(void, brivo_console_line, (const char* text, int size), {
  var queue = Module.brivoLines || (Module.brivoLines = []);
  queue.push(UTF8ToString(text, size));
  var flush = function() {
    var lines = Module.brivoLines;
    Module.brivoLines = [];
    for (var i = 0; i < lines.length; i++) {
      if (Module.printErr) Module.printErr(lines[i]);
      else console.warn(lines[i]);
    }
  };
  if (queue.length >= 200) flush();
  else if (queue.length === 1) queueMicrotask(flush);
});

void LogToConsole() {
  brivo::Log::SetStderr(false);
  brivo::Log::AddSink([](std::string_view line) { brivo_console_line(line.data(), static_cast<int>(line.size())); });
}

void Restore(brivo::FolderMirror& mirror, const char* what) {
  std::string error;
  const double start = emscripten_get_now();
  if (mirror.Restore(&error))
    brivo::Log::Info("Browser storage: ", mirror.Restored(), " ", what, " restored into ", mirror.Folder(), " (",
                     static_cast<int>(emscripten_get_now() - start), " ms)");
  else
    brivo::Log::Info("Browser storage could not be read (", what, " stay in this page only): ", error);
}

}  // namespace

int main() {
  LogToConsole();
  brivo::AppOptions o;
  o.resource_roots = {"/assets", "/resources"};
  o.content_url = "./";
  o.data_dir = "/data";
  o.cache_dir = "/cache/packs";
  o.screen_width = 1280;
  o.screen_height = 720;

  brivo::web::RequestPersistentStorage();
  brivo::web::IdbFileStore data_store("files"), pack_store("packs");
  brivo::FolderMirror data(o.data_dir, data_store, KeepData, true);
  brivo::FolderMirror packs(o.cache_dir, pack_store, KeepPack, false);
  Restore(data, "files of progress");
  brivo::web::FetchLaterResources();

  // The run's engine, so that what the browser adds lives in it: saves through the mirrored
  // folders, the corner's progress file, the intro waiting for a touch (sound may start
  // only after one).
  brivo::EngineContext engine;
  LogToConsole();  // the run's own log
  auto writer = std::make_shared<brivo::web::MirroredFileWriter>(std::vector<brivo::FolderMirror*>{&data});
  brivo::SetFileWriter(writer);
  brivo::web::AfterFirstFrame([&packs, writer] {
    Restore(packs, "cached week files");
    writer->Add(&packs);
    return true;
  });
  // Only the home screen's files are there from the start: any other screen waits for the
  // rest, its touch answered meanwhile.
  static bool later_in = false;
  brivo::web::AfterFirstFrame([] { return later_in = brivo::web::LaterResourcesIn(); });
  engine.scenes.may_load = [](const std::string& name) {
    const bool now = later_in || name == "HomeScreen";
    brivo::web::ShowWaiting(!now);  // never a touch left without a sign
    return now;
  };
  brivo::web::InstallProgressFileAccess();
  brivo::HomeScreen::wait_for_first_touch() = true;
  return brivo::RunApp(o, engine);
}
