#!/usr/bin/env bash
# configure (once) and build one preset incrementally: scripts/build.sh PRESET [targets...]
# As many compile jobs as scripts/jobs.sh says (the usable CPUs, at most BUSRIDE_JOBS).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-dev}; shift || true
cd "$top"
# Configuring every time is cheap and puts the preset's settings back if another tool
# configured the same tree differently.
cmake --preset "$preset" >/dev/null
jobs=$("$top/scripts/jobs.sh")
if [ $# -gt 0 ]; then
  cmake --build "build/$preset" -j "$jobs" --target "$@"
else
  cmake --build "build/$preset" -j "$jobs"
fi
