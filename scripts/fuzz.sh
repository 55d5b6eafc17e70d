#!/bin/sh
# Builds the libFuzzer targets with the "fuzz" preset (clang) and runs each for a short
# while on a copy of its seed inputs; a finding is left in the build tree's fuzz-findings/.
# Usage: scripts/fuzz.sh [seconds per target, default 20] [build dir, default build/fuzz]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build/fuzz}
targets="fuzz_init_data fuzz_zip_extract fuzz_image_name fuzz_parameter"

cmake --preset fuzz -B "$build" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(scripts/jobs.sh)" --target $targets

# Undefined behaviour is a finding too.
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$(pwd)/tests/fuzz/ubsan.supp"
export UBSAN_OPTIONS
status=0
for target in $targets; do
    corpus="$build/fuzz-corpus/${target#fuzz_}"
    findings="$build/fuzz-findings/${target#fuzz_}/"
    mkdir -p "$corpus" "$findings"
    cp -n tests/fuzz/corpus/"${target#fuzz_}"/* "$corpus"/ 2>/dev/null || true
    echo "== $target (${seconds}s)"
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -max_len=65536 \
        -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$findings" \
        "$corpus" 2>"$build/fuzz-findings/${target#fuzz_}.log"; then
        echo "$target: finding in $findings (log: $build/fuzz-findings/${target#fuzz_}.log)"
        tail -n 40 "$build/fuzz-findings/${target#fuzz_}.log"
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" \
            "$build/fuzz-findings/${target#fuzz_}.log" || true
    fi
done
exit $status
