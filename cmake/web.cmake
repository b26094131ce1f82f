# The browser build (BRIVO_WEB=ON, configured with emcmake by scripts/web.sh): the engine and
# game code as on the desktop, with src/backends/browser/ where the browser lacks what a desktop
# backend uses (threads, libcurl, FFmpeg). The libraries come from BRIVO_WEB_DEPS, where
# scripts/web.sh builds Debian's source packages. Emits brivo.js, brivo.wasm and brivo.data
# (the preloaded built-in resources) beside our own index.html.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "BRIVO_WEB needs emscripten's toolchain: configure with emcmake (scripts/web.sh)")
endif()
set(BRIVO_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Libraries built for the browser")
set(BRIVO_WEB_RESOURCES "" CACHE PATH "Built-in resources made by a desktop build (BUILD/content/resources)")
set(BRIVO_PACK_PUBLIC_KEY "" CACHE STRING "Ed25519 public key of the week packs, 64 hex digits")
if(NOT BRIVO_PACK_PUBLIC_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "The browser build needs BRIVO_PACK_PUBLIC_KEY (the desktop build's pack-keys/dev.public)")
endif()

set(src ${CMAKE_SOURCE_DIR}/src)
set(deps ${BRIVO_WEB_DEPS})

# Exceptions are caught in the engine (routines, loaders); Asyncify lets the frame loop hand
# control back to the browser every frame.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(brivo_web_lib name)
  foreach(lib ${ARGN})
    if(NOT EXISTS ${deps}/lib/lib${lib}.a)
      message(FATAL_ERROR "${deps}/lib/lib${lib}.a is missing: BRIVO_WEB_DEPS is the folder scripts/web_deps.sh prints")
    endif()
    list(APPEND libs ${deps}/lib/lib${lib}.a)
  endforeach()
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${libs})
  target_include_directories(${name} SYSTEM INTERFACE ${deps}/include ${deps}/include/SDL2 ${deps}/include/freetype2)
endfunction()
brivo_web_lib(web_sdl SDL2_ttf SDL2_image SDL2 freetype z)
brivo_web_lib(web_zip zip z)
brivo_web_lib(web_pugixml pugixml)
brivo_web_lib(web_sodium sodium)
brivo_web_lib(web_json)

add_library(brivo_engine STATIC)
file(GLOB engine_sources CONFIGURE_DEPENDS ${src}/engine/*.cpp)
target_sources(brivo_engine PRIVATE ${engine_sources})
target_include_directories(brivo_engine PUBLIC ${src})
# <coroutine> names for emscripten's library (see the header).
target_include_directories(brivo_engine SYSTEM BEFORE PUBLIC ${src}/backends/browser/compat)
target_link_libraries(brivo_engine PRIVATE web_json brivo_warnings)

file(GLOB content_sources CONFIGURE_DEPENDS ${src}/content/*.cpp ${src}/engine/xml/*.cpp)
add_library(brivo_content STATIC ${content_sources})
target_link_libraries(brivo_content PUBLIC brivo_engine PRIVATE web_pugixml brivo_warnings)

add_library(brivo_packs STATIC
  ${src}/packs/pack_names.cpp ${src}/packs/pack_budgets.cpp
  ${src}/packs/pack_signature.cpp ${src}/packs/week_pack.cpp
  ${src}/packs/pack_index.cpp ${src}/packs/pack_versions.cpp ${src}/packs/pack_cache.cpp)
target_link_libraries(brivo_packs PUBLIC brivo_engine PRIVATE web_zip web_sodium brivo_warnings)


file(GLOB sdl_sources CONFIGURE_DEPENDS ${src}/backends/sdl/*.cpp)
add_library(brivo_sdl STATIC ${sdl_sources})
target_link_libraries(brivo_sdl PUBLIC brivo_engine PRIVATE web_sdl brivo_warnings)
target_compile_definitions(brivo_sdl PRIVATE BRIVO_DEFAULT_FONT_DIR="/fonts")

# The browser backend: packs through its fetch (into the desktop's pack cache), video
# through its own <video> elements, files kept in its persistent storage.
add_library(brivo_browser STATIC ${src}/backends/browser/fetch_download.cpp
  ${src}/backends/browser/html_video.cpp ${src}/backends/browser/element_playback.cpp
  ${src}/backends/browser/mp4_info.cpp
  ${src}/backends/browser/idb_file_store.cpp ${src}/backends/browser/mirrored_writer.cpp)
target_link_libraries(brivo_browser PUBLIC brivo_engine brivo_packs PRIVATE brivo_warnings)

file(GLOB_RECURSE game_sources CONFIGURE_DEPENDS
  ${src}/core/*.cpp ${src}/screens/*.cpp ${src}/games/*.cpp ${src}/components/*.cpp)
list(APPEND game_sources ${src}/app/register_game.cpp)
add_library(brivo_game STATIC ${game_sources})
target_link_libraries(brivo_game PUBLIC brivo_engine brivo_content brivo_packs PRIVATE brivo_warnings)

file(GLOB validator_sources CONFIGURE_DEPENDS ${src}/validation/*.cpp)
add_library(brivo_validator STATIC ${validator_sources})
target_link_libraries(brivo_validator PUBLIC brivo_game PRIVATE brivo_warnings)

set(key_source ${CMAKE_BINARY_DIR}/pack_public_key.cpp)
file(WRITE ${CMAKE_BINARY_DIR}/pack.public "${BRIVO_PACK_PUBLIC_KEY}\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_BINARY_DIR}/pack.public -DOUT=${key_source}
  -P ${src}/app/pack_key.cmake)

# The app's own files but the desktop's main and backends, which the web folder replaces.
file(GLOB app_sources CONFIGURE_DEPENDS ${src}/app/*.cpp)
list(REMOVE_ITEM app_sources ${src}/app/main.cpp ${src}/app/backends.cpp ${src}/app/register_game.cpp)
add_executable(brivo ${src}/app/web/main.cpp ${src}/app/web/backends.cpp ${src}/app/web/fullscreen_area.cpp
  ${src}/app/web/progress_files.cpp
  ${app_sources} ${key_source})
target_compile_definitions(brivo PRIVATE BRIVO_SOURCE_DIR="/" BRIVO_CONTENT_DIR="/content")
target_link_libraries(brivo PRIVATE brivo_game brivo_validator brivo_sdl brivo_browser
  web_sdl brivo_warnings)

# The built-in resources and the font are preloaded into the in-memory file system.
# SHELL: keeps the repeated option (link options are de-duplicated otherwise).
set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
if(BRIVO_WEB_RESOURCES)
  list(APPEND preload "SHELL:--preload-file ${BRIVO_WEB_RESOURCES}@/resources")
  # The weeks' own files serve a run on local resources; the browser plays the week packs.
  list(APPEND preload "SHELL:--exclude-file */resources/WeekPacks")
endif()
foreach(face Regular Bold)
  find_file(BRIVO_FONT_${face} NAMES ComicNeue-${face}.ttf ComicNeue-${face}.otf
            PATHS /usr/share/fonts PATH_SUFFIXES opentype/comic-neue truetype/comic-neue
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(BRIVO_FONT_${face})
    get_filename_component(font_name ${BRIVO_FONT_${face}} NAME)
    list(APPEND preload "SHELL:--preload-file ${BRIVO_FONT_${face}}@/fonts/${font_name}")
  endif()
endforeach()
# JavaScript helpers that SDL's audio code calls (a file: their names start with "$").
file(WRITE ${CMAKE_BINARY_DIR}/sdl_js_helpers.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(brivo PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sFETCH=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1
  -sFORCE_FILESYSTEM=1 ${preload}
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl_js_helpers.json)
set_target_properties(brivo PROPERTIES SUFFIX ".js")

# Our own page (emcc's HTML step is not used).
configure_file(${src}/backends/browser/index.html ${CMAKE_BINARY_DIR}/site/index.html COPYONLY)
configure_file(${src}/backends/browser/tablet.js ${CMAKE_BINARY_DIR}/site/tablet.js COPYONLY)
configure_file(${src}/backends/browser/boot.js ${CMAKE_BINARY_DIR}/site/boot.js COPYONLY)
configure_file(${src}/backends/browser/site.css ${CMAKE_BINARY_DIR}/site/site.css COPYONLY)
set_target_properties(brivo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)

# Installable and playable offline: the manifest, its icons (drawn by a script) and the
# service worker, named after a hash of the files it serves once the app is linked.
set(web_site ${src}/backends/browser/site)
set(site ${CMAKE_BINARY_DIR}/site)
configure_file(${web_site}/manifest.webmanifest ${site}/manifest.webmanifest COPYONLY)
add_custom_command(OUTPUT ${site}/icons/icon-192.png ${site}/icons/icon-512.png
  COMMAND python3 ${web_site}/make_icons.py ${site}/icons
  DEPENDS ${web_site}/make_icons.py VERBATIM)
# Every build: the worker lists whatever the site holds (files other parts add included).
add_custom_target(brivo_site ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DIN=${web_site}/sw.js -P ${web_site}/stamp_worker.cmake
  DEPENDS ${site}/icons/icon-192.png ${site}/icons/icon-512.png
  BYPRODUCTS ${site}/sw.js VERBATIM)
add_dependencies(brivo_site brivo)

# The floor of the browser start-up benchmark (bench/web).
include(${CMAKE_SOURCE_DIR}/bench/web/empty_sdl.cmake)
