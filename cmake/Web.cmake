# The browser build (emscripten): the libraries come from web/build-libs.sh's prefix
# (BUSRIDE_WASM_PREFIX) under the same target names the desktop build takes from
# pkg-config, so the engine's and the game's build descriptions do not change.
if(NOT BUSRIDE_WASM_PREFIX OR NOT EXISTS "${BUSRIDE_WASM_PREFIX}/.done")
  message(FATAL_ERROR "BUSRIDE_WASM_PREFIX must name the folder web/build-libs.sh printed")
endif()
set(_p "${BUSRIDE_WASM_PREFIX}")
# No threads in the page (they would need cross-origin isolation): the engine's worker pool
# runs its work on the main thread.
add_compile_definitions(BUSRIDE_NO_THREADS)
# C++20 library parts the browser toolchain lacks (web/compat).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)

# busride_web_lib(TARGET [archives...]): an imported target with the prefix's headers.
function(busride_web_lib target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  # <SDL.h> must find these headers, not emscripten's own SDL 1 ones.
  target_include_directories(${target} INTERFACE "${_p}/include/SDL2" "${_p}/include")
  set(archives)
  foreach(name ${ARGN})
    # Full paths: emcc turns some -l names into its downloading ports.
    list(APPEND archives "${_p}/lib/lib${name}.a")
  endforeach()
  target_link_libraries(${target} INTERFACE ${archives})
endfunction()

busride_web_lib(PkgConfig::SDL2 SDL2)
busride_web_lib(PkgConfig::SDL2_IMAGE SDL2_image)
busride_web_lib(PkgConfig::SDL2_TTF SDL2_ttf freetype z)
busride_web_lib(PkgConfig::SDL2_MIXER SDL2_mixer)
busride_web_lib(PkgConfig::SQLITE3 sqlite3)
busride_web_lib(PkgConfig::PUGIXML pugixml)
busride_web_lib(PkgConfig::MINIZIP minizip z)
target_include_directories(PkgConfig::MINIZIP INTERFACE "${_p}/include/minizip")
busride_web_lib(PkgConfig::RAPIDJSON)
set(THREADS_PREFER_PTHREAD_FLAG OFF)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
