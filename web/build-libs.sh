#!/usr/bin/env bash
# Builds the libraries the engine needs (SDL2, SDL2_image, SDL2_ttf + FreeType, SDL2_mixer,
# zlib + minizip, SQLite, pugixml; rapidjson's headers) for WebAssembly from Debian's source
# packages, once per machine, into a cache folder; prints that folder (the prefix CMake is
# given) on stdout. A second call finds the finished prefix and returns at once.
#
#   web/build-libs.sh            build if needed, print the prefix
#   BUSRIDE_WASM_CACHE=DIR       cache folder (default: $XDG_CACHE_HOME/busride-wasm)
#
# The sources come through a private apt configuration (deb-src beside the system's own
# suites), so the system's apt set-up is never touched. Every library is compiled file by
# file with emcc from a fixed list, not through its own configure step: SDL2 ships a
# configuration header for this platform, and skipping the configure checks keeps the
# whole set to about a minute on two cores.
set -Eeuo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${BUSRIDE_WASM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/busride-wasm}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EMCC_CORES=${EMCC_CORES:-$(nproc)}

command -v emcc >/dev/null || { echo "build-libs: emcc not found (apt-get install emscripten)" >&2; exit 1; }
# A change to this script or to the compiler gives a new prefix.
key=$( (cat "${BASH_SOURCE[0]}"; emcc --version 2>/dev/null | sed -n 1p) | sha256sum | cut -c1-12)
prefix="$cache/$key"
if [ -f "$prefix/.done" ]; then echo "$prefix"; exit 0; fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.done" ]; then echo "$prefix"; exit 0; fi

start=$SECONDS
work="$cache/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include/SDL2" "$prefix/include/minizip" "$prefix/lib"
log="$work/build.log"
say() { echo "build-libs: $*" >&2; }
trap 'say "failed; the log is $log"; tail -30 "$log" >&2' ERR

# --- sources -------------------------------------------------------------------------
apt="$cache/apt"
mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/src"
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || { say "no $sources to take the mirror from"; exit 1; }
# The same URIs and suites as the system's first (main) entry, as deb-src.
awk 'BEGIN{RS=""} NR==1 {print}' "$sources" | sed 's/^Types:.*/Types: deb-src/' >"$apt/sources/src.sources"
aptopts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype zlib sqlite3 pugixml rapidjson)
if ! ls "$cache"/src/*.dsc >/dev/null 2>&1; then
  say "fetching the Debian sources"
  apt-get "${aptopts[@]}" update -qq >>"$log" 2>&1
  (cd "$cache/src" && apt-get "${aptopts[@]}" source --download-only "${packages[@]}" >>"$log" 2>&1)
fi
for dsc in "$cache"/src/*.dsc; do
  (cd "$work" && dpkg-source -x "$dsc" >>"$log" 2>&1)
done
src() { ls -d "$work/$1"-[0-9]*/ | sed -n 1p | sed 's:/$::'; }
SDL=$(src libsdl2); IMG=$(src libsdl2-image); TTF=$(src libsdl2-ttf); MIX=$(src libsdl2-mixer)
FT=$(src freetype); Z=$(src zlib); SQL=$(src sqlite3); PUGI=$(src pugixml); RJ=$(src rapidjson)

# --- compiling -----------------------------------------------------------------------
cflags=(-O2 -DNDEBUG)
# lib NAME FLAGS... -- FILES...: compiles the files side by side into lib/libNAME.a.
lib() {
  local name=$1; shift
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local objs="$work/obj/$name"
  mkdir -p "$objs"
  printf '%q\n' "${flags[@]}" >"$objs.rsp"
  local i=0
  for f in "$@"; do
    printf '%s\0%s\0' "$f" "$objs/$i-$(basename "${f%.*}").o"
    i=$((i + 1))
  done | xargs -0 -n 2 -P "$EMCC_CORES" sh -c 'emcc "@$0" -c "$1" -o "$2" || exit 255' "$objs.rsp" >>"$log" 2>&1
  emar rcs "$prefix/lib/lib$name.a" "$objs"/*.o
  say "$name: $# files"
}

say "building into $prefix"

# zlib and minizip
lib z "${cflags[@]}" -DHAVE_UNISTD_H -- \
  "$Z"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$Z"/zlib.h "$Z"/zconf.h "$prefix/include/"
lib minizip "${cflags[@]}" -I"$Z" -DNOCRYPT -DIOAPI_NO_64 -- "$Z"/contrib/minizip/{ioapi,unzip,zip,mztools}.c
cp "$Z"/contrib/minizip/{ioapi,unzip,zip,mztools}.h "$prefix/include/minizip/"

# SQLite: the amalgamation is made natively from the source tree first. No write-ahead
# log: it needs shared memory the page's file system does not have (the journal is used).
say "sqlite3: making the amalgamation"
(mkdir -p "$work/sqlite-native" && cd "$work/sqlite-native" &&
  "$SQL/configure" --disable-tcl >>"$log" 2>&1 && make sqlite3.c >>"$log" 2>&1)
lib sqlite3 "${cflags[@]}" -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DQS=0 -DSQLITE_OMIT_WAL -- \
  "$work/sqlite-native/sqlite3.c"
cp "$work/sqlite-native/sqlite3.h" "$prefix/include/"

# pugixml, rapidjson
lib pugixml "${cflags[@]}" -- "$PUGI/src/pugixml.cpp"
cp "$PUGI"/src/pugixml.hpp "$PUGI"/src/pugiconfig.hpp "$prefix/include/"
cp -r "$RJ/include/rapidjson" "$prefix/include/"

# SDL2 with its own configuration header for this platform; threads are off.
sdl_dirs=(src src/atomic src/audio src/audio/disk src/audio/dummy src/audio/emscripten
  src/cpuinfo src/dynapi src/events src/file src/filesystem/emscripten src/haptic
  src/haptic/dummy src/hidapi src/joystick src/joystick/emscripten src/libm
  src/loadso/dlopen src/locale src/locale/emscripten src/misc src/misc/emscripten src/power
  src/power/emscripten src/render src/render/opengles2 src/render/software src/sensor
  src/sensor/dummy src/stdlib src/thread src/thread/generic src/timer src/timer/unix
  src/video src/video/emscripten src/video/yuv2rgb)
sdl_files=()
for d in "${sdl_dirs[@]}"; do sdl_files+=("$SDL/$d"/*.c); done
lib SDL2 "${cflags[@]}" -I"$SDL/include" -I"$SDL/src" -- "${sdl_files[@]}"
cp "$SDL"/include/*.h "$prefix/include/SDL2/"
sdlinc=(-I"$prefix/include/SDL2")

# SDL2_image: PNG and JPEG through its bundled decoder, PNG saving through its bundled
# miniz; the other formats' files give their "not built" stubs.
lib SDL2_image "${cflags[@]}" "${sdlinc[@]}" -DUSE_STBIMAGE -DLOAD_PNG -DLOAD_JPG -DLOAD_BMP \
  -DSDL_IMAGE_SAVE_PNG=1 -DSDL_IMAGE_SAVE_JPG=0 -DBUILD_SDL -- $(ls "$IMG"/IMG*.c | grep -v IMG_WIC)
cp "$IMG/SDL_image.h" "$prefix/include/SDL2/"

# FreeType with the modules TrueType fonts need and zlib from above.
cat >"$work/ft-modules.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
EOF
ftflags=("${cflags[@]}" -I"$FT/include" -I"$prefix/include" -DFT2_BUILD_LIBRARY
  "-DFT_CONFIG_MODULES_H=\"$work/ft-modules.h\"" -DFT_CONFIG_OPTION_SYSTEM_ZLIB)
lib freetype "${ftflags[@]}" -- "$FT"/src/base/{ftsystem,ftinit,ftdebug,ftbase,ftbbox,ftglyph,ftbitmap,ftmm,ftstroke,ftsynth}.c \
  "$FT"/src/{autofit/autofit,truetype/truetype,sfnt/sfnt,smooth/smooth,psnames/psnames,gzip/ftgzip}.c
cp -r "$FT/include/." "$prefix/include/"

lib SDL2_ttf "${cflags[@]}" "${sdlinc[@]}" -I"$FT/include" -DTTF_USE_HARFBUZZ=0 -DBUILD_SDL -- "$TTF/SDL_ttf.c"
cp "$TTF/SDL_ttf.h" "$prefix/include/SDL2/"

# SDL2_mixer: WAV, MP3 and Ogg through its bundled decoders.
lib SDL2_mixer "${cflags[@]}" "${sdlinc[@]}" -I"$MIX/include" -I"$MIX/src" -I"$MIX/src/codecs" \
  -DMUSIC_WAV -DMUSIC_MP3_DRMP3 -DMUSIC_OGG -DOGG_USE_STB -DBUILD_SDL -- \
  "$MIX"/src/{effect_position,effect_stereoreverse,effects_internal,mixer,music,utils}.c \
  "$MIX"/src/codecs/{load_aiff,load_voc,mp3utils,music_drmp3,music_ogg_stb,music_wav}.c
cp "$MIX/include/SDL_mixer.h" "$prefix/include/SDL2/"

trap - ERR
rm -rf "$work"
touch "$prefix/.done"
say "done in $((SECONDS - start)) s"
echo "$prefix"
