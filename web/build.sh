#!/usr/bin/env bash
# Builds the game's page into build/web/web/ (busride.js, busride.wasm and the page's
# files): the wasm libraries first (once per machine, web/build-libs.sh), then the engine
# and the game with emscripten's CMake toolchain. Prints the page folder on stdout.
#   web/build.sh            configure once, build incrementally
#   BUSRIDE_WEB_BUILD=DIR   another build folder
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUSRIDE_WEB_BUILD:-$top/build/web}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
prefix=$("$top/web/build-libs.sh")
# The toolchain file from emscripten's own root (em-config answers EMSCRIPTEN_ROOT), node from
# the PATH.
toolchain="$(em-config EMSCRIPTEN_ROOT 2>/dev/null)/cmake/Modules/Platform/Emscripten.cmake"
[ -f "$toolchain" ] || { echo "web/build.sh: emscripten's CMake toolchain is missing" >&2; exit 1; }
node=$(command -v node) || { echo "web/build.sh: node is missing" >&2; exit 1; }
# A clean clone has no build/ yet, and the configure log goes into the tree.
mkdir -p "$build"
log="$build/configure.log"
# node 20 refuses emcmake's default emulator flags; no emscripten port is used.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$node" -DCMAKE_BUILD_TYPE=Release \
  -DBUSRIDE_WASM_PREFIX="$prefix" -DBUSRIDE_ASSETS=OFF -DBUSRIDE_BENCH=OFF \
  -DBUSRIDE_WERROR=OFF >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
cmake --build "$build" --target busride web-stamp net-check -j "$("$top/scripts/jobs.sh")" >&2
echo "$build/web"
