// brivo in a web browser. The built-in resources and the font are preloaded into the
// in-memory file system (/assets, /resources, /fonts); week packs come from beside the page.
#include "app/app.h"
#include "screens/home_screen.h"

int main() {
  brivo::AppOptions o;
  o.resource_roots = {"/assets", "/resources"};
  o.content_url = "./";
  o.data_dir = "/data";
  o.cache_dir = "/cache/packs";
  o.screen_width = 1280;
  o.screen_height = 720;
  // Sound may start only after a touch: the intro waits for one.
  brivo::HomeScreen::wait_for_first_touch = true;
  return brivo::RunApp(o);
}
