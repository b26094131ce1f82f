// brivo: the week-games app. With no flags it opens a window; --headless runs a script on
// the virtual clock.
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/app.h"

// Turns the command line into one AppOptions and hands it to RunApp, whose result becomes the exit
// code. Flags and options write straight into the struct's fields, so one that is not given keeps
// the default set in app.h. Resource folders and content address are filled in after the parse,
// once it is known that they were left empty.
int main(int argc, char** argv) {
  brivo::AppOptions o;
  CLI::App cli{"brivo: the week-games app for children"};
  cli.add_flag("--headless", o.headless, "Run without a window or audio device, on the virtual clock");
  cli.add_flag("--fullscreen", o.fullscreen, "Open full screen");
  cli.add_flag("--setup-mode", o.setup_mode, "Start in setup mode: the games show their configuration panel");
  cli.add_flag("--fast", o.fast, "Skip the waits of the home screen intro");
  cli.add_flag("--local-resources", o.local_resources, "Take week content from the built-in resources, not week packs");
  cli.add_flag("--clear-cache", o.clear_cache, "Empty the week-pack download cache at start-up");
  // default_str only changes the help text; the field stays empty until the fallback after the
  // parse.
  cli.add_option("--content-url", o.content_url, "Base address of the week packs, ending in '/'")
      ->default_str(brivo::DefaultContentUrl());
  cli.add_option("--data-dir", o.data_dir, "Writable data folder (progress file, log)");
  cli.add_option("--cache-dir", o.cache_dir, "Week-pack download cache folder");
  cli.add_option("--resources", o.resource_roots, "Built-in resource folders, searched in order");
  cli.add_option("--scene", o.scene, "Start at this scene (HomeScreen, ProgramScreen, WeekSelection, GameSelection, Memory, Path, Shuffle)");
  // The range is checked only on a value that was given, so 0 still means no week was chosen.
  cli.add_option("--week", o.week, "Recording number (1 to 52) of the week to start with")->check(CLI::Range(1, 52));
  cli.add_option("--script", o.script, "Headless: script of timed inputs");
  cli.add_option("--screenshot-dir", o.screenshot_dir, "Where screenshots go");
  cli.add_flag("--draw-lists", o.draw_lists, "Each screenshot also writes its frame's draw list as text (NAME.draw.txt)");
  // The default of -1 sets no limit. With no script and no --until-scene either, a headless run
  // stops after 10 virtual seconds.
  cli.add_option("--until-time", o.until_time, "Headless: stop at this virtual time in seconds");
  cli.add_option("--until-scene", o.until_scene, "Stop when this scene has loaded");
  cli.add_option("--screen-width", o.screen_width, "Headless: screen width in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--screen-height", o.screen_height, "Headless: screen height in pixels")->check(CLI::Range(64, 8192));
  cli.add_option("--log-file", o.log_file, "Log file (default: brivo.log in the data folder)");
  cli.add_flag("--log-debug", o.log_debug, "Also log the Debug lines (each engine event among them)");
  cli.add_option("--ca-file", o.ca_file,
                 "Also trust the certificate authorities in this PEM file for HTTPS content addresses")
      ->check(CLI::ExistingFile);
  // Only a value above 0 is applied to the clock.
  cli.add_option("--calendar-start", o.calendar_start,
                 "Headless: the calendar day the virtual clock starts on, in seconds since 1970");
  cli.add_option("--partner-url", o.partner_url, "Address of the partner web page");
  cli.add_option("--virtual-download-seconds", o.virtual_download_seconds,
                 "Headless: virtual time a week-pack transfer takes (a cached pack takes none)");
  // On --help or a bad argument this macro returns from main, so the app starts only with options
  // that passed their checks.
  CLI11_PARSE(cli, argc, argv);
  // Folders given with --resources replace the built-in list; they are not added to it.
  if (o.resource_roots.empty()) o.resource_roots = brivo::DefaultResourceRoots();
  if (o.content_url.empty()) o.content_url = brivo::DefaultContentUrl();
  return brivo::RunApp(o);
}
