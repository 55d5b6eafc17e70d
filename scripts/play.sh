#!/usr/bin/env bash
# Starts the best program the build has made so far.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$top/build/release"
if [ -x "$bin/desktop/busride" ]; then
  exec "$bin/desktop/busride" "$@"
elif [ -x "$bin/desktop/engine-demo" ]; then
  mkdir -p "$top/out/demo"
  if [ -n "${DISPLAY:-}" ]; then exec "$bin/desktop/engine-demo" "$@"; fi
  "$bin/desktop/engine-demo" --headless --screenshot "$top/out/demo/engine-demo.png" "$@"
  echo "headless: screenshot written to $top/out/demo/engine-demo.png"
else
  echo "run: nothing playable has been built yet (no desktop program in $bin/desktop)" >&2
  exit 1
fi
