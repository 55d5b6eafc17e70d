#!/usr/bin/env bash
# Plays the game from the release build: starts the development server on loopback with
# the demo configuration (stopped again on exit), then the game in a window where there is
# a display; with no display, one headless autoplayed ride whose screenshots and a short
# video land in out/demo/ (the scripted child also shows the grown-ups' gate once in each
# language), then the same ride's moments at 4:3 and on a long phone in out/demo/shapes/.
# Arguments go to busride.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="${BUSRIDE_BUILD_DIR:-$top/build/release}"
game="$bin/desktop/busride"
server="$bin/server/busride-server"
for program in "$game" "$server"; do
  if [ ! -x "$program" ]; then
    echo "play: $program has not been built (./run builds it)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop_server EXIT INT TERM

# Port 2021 when it is free, otherwise whatever the system gives.
port=2021
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then port=0; fi
"$server" --port "$port" --config "$top/server/demo/config.json" \
  --pictures "$top/assets/server" --db "$work/reports.db" >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
url=""
for _ in $(seq 100); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/server.out" 2>/dev/null || true)
  [ -n "$url" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then cat "$work/server.log" >&2; exit 1; fi
  sleep 0.1
done
if [ -z "$url" ]; then echo "play: the development server did not start" >&2; exit 1; fi
echo "development server on $url"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$game" --server "$url" "$@"
  exit $?
fi

out="$top/out/demo"
rm -rf "$out"
mkdir -p "$out/screenshots"
echo "no display: one headless autoplayed ride (a few minutes in software drawing)"
"$game" --headless --fast --autoplay --gate-tour --rides 1 --data-dir "$work/data" --server "$url" \
  --screenshots "$out/screenshots" "$@" 2>"$out/game.log"
if command -v ffmpeg >/dev/null; then
  # Each moment for 1.5 s, in the order the ride reached them.
  if ffmpeg -loglevel error -y -framerate 2/3 -pattern_type glob -i "$out/screenshots/*.png" \
      -vf "fps=25,scale=1024:614,format=yuv420p" -c:v libx264 "$out/ride.mp4" 2>"$out/ffmpeg.log" ||
    ffmpeg -loglevel error -y -framerate 2/3 -pattern_type glob -i "$out/screenshots/*.png" \
      -vf "fps=25,scale=1024:614" -c:v mpeg4 -q:v 3 "$out/ride.mp4" 2>"$out/ffmpeg.log"; then
    echo "video:       $out/ride.mp4"
  else
    echo "play: ffmpeg could not make the video (see $out/ffmpeg.log)" >&2
  fi
else
  echo "play: ffmpeg is not installed; no video" >&2
fi
# The same moments at two other window shapes, the picture kept in proportion: a 4:3 tablet
# and a long phone (the ride above is at the game's own 1024x614).
for shape in 1024x768 1480x614; do
  mkdir -p "$out/shapes/$shape"
  if ! "$game" --headless --fast --autoplay --rides 1 --data-dir "$work/data-$shape" --server "$url" \
      --screenshots "$out/shapes/$shape" "$@" --window "$shape" 2>"$out/game-$shape.log"; then
    echo "play: the $shape ride did not end well (see $out/game-$shape.log)" >&2
  fi
done
echo "screenshots: $out/screenshots/ ($(ls "$out/screenshots" | wc -l) pictures)"
echo "at 4:3 and on a long phone: $out/shapes/1024x768/, $out/shapes/1480x614/"
echo "game log:    $out/game.log"
