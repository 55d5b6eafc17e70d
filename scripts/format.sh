#!/usr/bin/env bash
# clang-format over every tracked C++ file (config: .clang-format).
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  change nothing; list the files that differ, fail if any do
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [ "${1:-}" = "--check" ]; then
  bad=$( (printf '%s\0' "${files[@]}" | xargs -0 -P "$(scripts/jobs.sh)" -n 16 clang-format --dry-run --Werror 2>&1 || true) |
        sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
  if [ -n "$bad" ]; then
    echo "not clang-format clean (scripts/format.sh fixes them):" >&2
    sed 's/^/  /' <<<"$bad" >&2
    exit 1
  fi
else
  clang-format -i "${files[@]}"
fi
