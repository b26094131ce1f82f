# The empty SDL program of bench/web (not built by default: bench/web/run.sh asks for it).
add_executable(empty_sdl EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/web/empty_sdl.cpp)
target_link_libraries(empty_sdl PRIVATE PkgConfig::BRIVO_SDL)
target_link_options(empty_sdl PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=0 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl_js_helpers.json)
set_target_properties(empty_sdl PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-empty)
configure_file(${CMAKE_SOURCE_DIR}/bench/web/empty.html ${CMAKE_BINARY_DIR}/bench-empty/index.html COPYONLY)
