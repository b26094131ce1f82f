/*
 * Fetches resources.data in the background and has emscripten's resources.js unpack it, with the
 * progress kept in one page object, Module.brivoLater. FetchLaterResources must come first:
 * without that object LaterResourcesIn just answers false. Each later call looks at the state, and
 * the one that finds 1 starts the script. The script's load then ends at 3, or puts the state back
 * to 1 for another try.
 */
#include "backends/browser/later_resources.h"

#include <emscripten.h>

namespace brivo::web {
namespace {

// state: 0 arriving, 1 arrived, 2 unpacking, 3 in the file system.
EM_JS(void, brivo_later_fetch, (), {
  if (Module.brivoLater) return;
  var later = Module.brivoLater = { state: 0, data: null };
  var name = Module.locateFile ? Module.locateFile("resources.data", "") : "resources.data";
  var get = function(wait) {
    fetch(name).then(function(r) {
      // fetch resolves for a 404 too; throwing sends it to the same retry as a lost connection.
      if (!r.ok) throw new Error(r.status + " " + r.statusText);
      return r.arrayBuffer();
    }).then(function(bytes) {
      later.data = bytes;
      later.state = 1;
    }, function(e) {
      console.log("The later resources did not arrive (" + e + "); trying again");
      // The waits are 1, 2, 4, 8 and 16 seconds, then 16 each time.
      setTimeout(function() { get(Math.min(wait * 2, 16000)); }, wait);
    });
  };
  get(1000);
});

EM_JS(void, brivo_show_waiting, (int waiting), {
  var ring = document.getElementById("wait");
  if (ring) ring.hidden = !waiting;
});

// resources.js takes the bytes already fetched (its getPreloadedPackage hook) and, the app
// running, writes its files at once as it runs.
EM_JS(int, brivo_later_unpack, (), {
  var later = Module.brivoLater;
  if (!later) return 0;
  if (later.state != 1) return later.state == 3;
  later.state = 2;
  Module.getPreloadedPackage = function(name, size) {
    var bytes = later.data;
    later.data = null;
    return bytes;
  };
  var script = document.createElement("script");
  script.src = Module.locateFile ? Module.locateFile("resources.js", "") : "resources.js";
  script.onload = function() {
    // Bytes still here mean the script ran without asking for them, so the next call tries again.
    later.state = later.data ? 1 : 3;
    if (later.state == 3) console.log("The later resources are in");
  };
  script.onerror = function() {
    script.remove();
    setTimeout(function() { later.state = 1; }, 1000);  // the next look tries again
  };
  document.body.appendChild(script);
  return 0;
});

}  // namespace

void FetchLaterResources() { brivo_later_fetch(); }

bool LaterResourcesIn() { return brivo_later_unpack() != 0; }

void ShowWaiting(bool waiting) {
  static bool shown = false;
  if (waiting == shown) return;
  shown = waiting;
  brivo_show_waiting(waiting ? 1 : 0);
}

}  // namespace brivo::web
