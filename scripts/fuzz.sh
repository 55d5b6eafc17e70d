#!/bin/sh
# Builds the libFuzzer targets with the "fuzz" preset (clang) and runs each for a short
# while on a copy of its seed inputs, as many at once as scripts/jobs.sh says (each still
# gets its full time); a finding is left in the build tree's fuzz-findings/.
# Usage: scripts/fuzz.sh [seconds per target, default 20] [build dir, default build/fuzz]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build/fuzz}
# One target per tests/fuzz/<Name>Fuzz.cpp: fuzz_<name> (InitData -> fuzz_init_data).
targets=""
for source in tests/fuzz/*Fuzz.cpp; do
    name=$(basename "$source" Fuzz.cpp | sed 's/\([a-z]\)\([A-Z]\)/\1_\2/g' | tr 'A-Z' 'a-z')
    targets="$targets fuzz_$name"
done

cmake --preset fuzz -B "$build" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(scripts/jobs.sh)" --target $targets

# Undefined behaviour is a finding too.
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$(pwd)/tests/fuzz/ubsan.supp"
export UBSAN_OPTIONS
run_one() {
    target=$1
    name=${target#fuzz_}
    corpus="$build/fuzz-corpus/$name"
    findings="$build/fuzz-findings/$name/"
    log="$build/fuzz-findings/$name.log"
    mkdir -p "$corpus" "$findings"
    cp -n tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
    if "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=65536 \
        -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$findings" \
        "$corpus" 2>"$log"; then
        printf '== %s (%ss): %s\n' "$target" "$seconds" "$(grep -E "^#[0-9]+.*DONE" "$log" |
            sed 's/.*\(cov: [0-9]*\).*\(corp: [^ ]*\).*\(exec\/s: [0-9]*\).*\(rss: [^ ]*\).*/\1 \2 \3 \4/')"
    else
        printf '== %s: finding in %s (log: %s)\n' "$target" "$findings" "$log"
        tail -n 40 "$log"
        return 1
    fi
}
status=0
jobs=$(scripts/jobs.sh)
mkdir -p "$build/fuzz-findings"
# In batches of $jobs; each target's line is printed in order once its batch ends.
# shellcheck disable=SC2086
set -- $targets
while [ $# -gt 0 ]; do
    pids=""
    n=0
    while [ $# -gt 0 ] && [ $n -lt "$jobs" ]; do
        run_one "$1" >"$build/fuzz-findings/${1#fuzz_}.summary" &
        pids="$pids $!:$1"
        shift
        n=$((n + 1))
    done
    for entry in $pids; do
        pid=${entry%%:*}
        target=${entry#*:}
        wait "$pid" || status=1
        cat "$build/fuzz-findings/${target#fuzz_}.summary"
    done
done
exit $status
