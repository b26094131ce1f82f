# The browser build (BRIVO_WEB=ON, configured with emcmake by scripts/web.sh): the toolchain's
# flags, the libraries scripts/web.sh builds from Debian's source packages (in BRIVO_WEB_DEPS)
# under the names the folders link on the desktop, and the app's link flags. The targets are
# the desktop's own; the folders choose the browser backend (src/backends/browser) where the
# browser lacks what a desktop backend uses (threads, libcurl, FFmpeg).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "BRIVO_WEB needs emscripten's toolchain: configure with emcmake (scripts/web.sh)")
endif()
set(BRIVO_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Libraries built for the browser")
set(BRIVO_WEB_RESOURCES "" CACHE PATH "Built-in resources made by a desktop build (BUILD/content/resources)")
if(NOT BRIVO_PACK_PUBLIC_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "The browser build needs BRIVO_PACK_PUBLIC_KEY (the desktop build's pack-keys/dev.public)")
endif()
set(deps ${BRIVO_WEB_DEPS})

# Exceptions are caught in the engine (routines, loaders); Asyncify lets the frame loop hand
# control back to the browser every frame.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# <coroutine> names for emscripten's library (see the header).
include_directories(SYSTEM BEFORE ${CMAKE_SOURCE_DIR}/src/backends/browser/compat)

# brivo_web_lib(<imported target> lib...): the browser's build of a library.
function(brivo_web_lib name)
  foreach(lib ${ARGN})
    if(NOT EXISTS ${deps}/lib/lib${lib}.a)
      message(FATAL_ERROR "${deps}/lib/lib${lib}.a is missing: BRIVO_WEB_DEPS is the folder scripts/web_deps.sh prints")
    endif()
    list(APPEND libs ${deps}/lib/lib${lib}.a)
  endforeach()
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${name} INTERFACE ${libs})
  target_include_directories(${name} SYSTEM INTERFACE ${deps}/include ${deps}/include/SDL2 ${deps}/include/freetype2)
endfunction()
brivo_web_lib(PkgConfig::BRIVO_SDL SDL2_ttf SDL2_image SDL2 freetype z)
brivo_web_lib(PkgConfig::BRIVO_LIBZIP zip z)
brivo_web_lib(PkgConfig::BRIVO_SODIUM sodium)
brivo_web_lib(pugixml::pugixml pugixml)
brivo_web_lib(nlohmann_json::nlohmann_json)
# The browser build links no thread library.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
# The font is preloaded there (below).
set(BRIVO_DEFAULT_FONT_DIR "/fonts")

# The app's link flags. The built-in resources and the font are preloaded into the
# in-memory file system. SHELL: keeps the repeated option (link options are de-duplicated
# otherwise).
set(preload "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
if(BRIVO_WEB_RESOURCES)
  # What the first screens read; the rest comes after (src/backends/browser/CMakeLists.txt).
  list(APPEND preload "SHELL:--preload-file ${BRIVO_WEB_RESOURCES}/first@/resources")
  # The weeks' own files serve a run on local resources; the browser plays the week packs.
  list(APPEND preload "SHELL:--exclude-file */resources/WeekPacks")
  # The packaged files are no dependency of the link: scripts/web_resources.sh's stamp is.
  if(EXISTS ${BRIVO_WEB_RESOURCES}.stamp)
    set(BRIVO_WEB_APP_LINK_DEPENDS ${BRIVO_WEB_RESOURCES}.stamp)
  endif()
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
# Asyncify leaves out the libraries, which never wait and never call back into the app while
# it waits: instrumenting each of their functions that calls through a pointer cost a tenth
# of the code. SDL's own waits are switched off (sdl_backend.cpp). The list: asyncify_remove.json.
list(APPEND BRIVO_WEB_APP_LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/asyncify_remove.json)
# The memory starts at 32 MB, which a tour of every screen and the quiz's clips stay within
# (pictures let go of their pixels once uploaded), and grows from there when a pack needs it.
set(BRIVO_WEB_APP_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/cmake/asyncify_remove.json -sFETCH=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1
  -sFORCE_FILESYSTEM=1 ${preload}
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl_js_helpers.json)
