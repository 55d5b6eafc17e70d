#!/usr/bin/env bash
# Builds the page (web/build.sh) and serves it with the asset tree from the development
# server of a native build on loopback, port 2021 when free; prints the address and runs
# until interrupted. ./run --web calls it. Arguments go to the server.
#   BUSRIDE_BUILD_DIR   the native build with the server (default build/release)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
server="${BUSRIDE_BUILD_DIR:-$top/build/release}/server/busride-server"
[ -x "$server" ] || { echo "serve: $server has not been built (./run --web builds it)" >&2; exit 1; }
page=$("$top/web/build.sh")
port=2021
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then port=0; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$server" --port "$port" --web "$page" --assets "$top/assets" --pictures "$top/assets/server" \
  --db "$work/reports.db" "$@" 2>"$work/server.log" | while read -r line; do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*' <<<"$line" || true)
  if [ -n "$url" ]; then
    echo "the game in a browser: $url/"
    echo "  the scripted child:  $url/?autoplay&rides=1   (Ctrl-C stops the server)"
  fi
done
