#!/usr/bin/env bash
# Review sheets of the game as it draws itself: the scripted child plays one ride in each
# language at three window shapes (1024x614, 4:3, a long phone), opening the quit and pause
# questions on the way, and the screenshots of each run are laid out on one labelled contact
# sheet: OUT/<lang>-<shape>.png (OUT defaults to build/dev/review). Each run has its own bus,
# weather and time, so the six together show every bus, weather and time of day.
# Needs build/dev (scripts/build.sh dev); BUSRIDE_BUILD_DIR picks another tree.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="${BUSRIDE_BUILD_DIR:-$top/build/dev}"
out="${1:-$bin/review}"
game="$bin/desktop/busride"
server="$bin/server/busride-server"
for program in "$game" "$server"; do
  [ -x "$program" ] || { echo "review-sheets: $program has not been built" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=""
stop() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT INT TERM
"$server" --port 0 --config "$top/server/demo/config.json" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/server.log" | head -1 | cut -d: -f2 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "review-sheets: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }

mkdir -p "$out"
# lang shape window bus weather time
runs=(
  "ko wide 1024x614 0 sunny day"  "ko 4x3 1024x768 1 rain night"  "ko phone 1330x614 2 snow day"
  "en wide 1024x614 3 snow night" "en 4x3 1024x768 2 rain day"    "en phone 1330x614 1 sunny night"
)
pids=()
for run in "${runs[@]}"; do
  read -r lang shape window bus weather time <<<"$run"
  name="$lang-$shape"
  rm -rf "${out:?}/$name"
  "$game" --headless --fast --autoplay --question-tour --data-dir "$work/$name" \
    --server "http://127.0.0.1:$port" --lang "$lang" --window "$window" --bus "$bus" \
    --weather "$weather" --time "$time" --screenshots "$out/$name" >"$out/$name.log" 2>&1 &
  pids+=($!)
  # two at a time: the machine's other work goes on meanwhile
  if [ $(( ${#pids[@]} % 2 )) -eq 0 ]; then wait "${pids[@]: -2}" || true; fi
done
wait "${pids[@]}" || true
for run in "${runs[@]}"; do
  read -r lang shape window bus weather time <<<"$run"
  /usr/bin/python3 "$top/scripts/contact_sheet.py" "$out/$lang-$shape" \
    "$out/$lang-$shape.png" "$lang, $window, bus $bus, $weather, $time"
done
echo "review-sheets: $out/*.png"
