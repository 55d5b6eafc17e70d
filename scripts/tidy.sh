#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the C++ sources the newest commit added or changed, through the
# dev preset's per-file compile database (configured here, not built). The checks that
# .clang-tidy makes errors fail it; the others are reported.
#   scripts/tidy.sh          what HEAD changed
#   scripts/tidy.sh REV      what changed since REV
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
since=${1:-HEAD~1}
mapfile -t files < <(git diff --name-only --diff-filter=AM "$since" -- '*.cpp' |
  grep -v '^tests/fuzz/' || true)
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no C++ source changed since $since"
  exit 0
fi
cmake --preset dev >/dev/null
# The names are regular expressions to run-clang-tidy: anchored to the database's paths.
patterns=()
for f in "${files[@]}"; do patterns+=("$(pwd)/${f//./\\.}\$"); done
run-clang-tidy -p build/dev -j "$(scripts/jobs.sh)" -quiet \
  -extra-arg=-Wno-unknown-warning-option "${patterns[@]}"
