# Writes the service worker with the build's name: a hash of every file it serves, so any
# change to one of them makes a new cache.
#   cmake -DSITE=dir -DIN=sw.js -P stamp_worker.cmake
set(files index.html brivo.js brivo.wasm brivo.data manifest.webmanifest icons/icon-192.png icons/icon-512.png)
set(all "")
foreach(f ${files})
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "The service worker serves ${f}, which the build did not make")
  endif()
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all "${f} ${h}\n")
endforeach()
string(SHA256 id "${all}")
string(SUBSTRING ${id} 0 16 id)
file(READ ${IN} text)
string(REPLACE "@BUILD_ID@" "${id}" text "${text}")
file(WRITE ${SITE}/sw.js.new "${text}")
file(RENAME ${SITE}/sw.js.new ${SITE}/sw.js)
