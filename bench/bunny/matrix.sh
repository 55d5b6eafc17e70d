#!/usr/bin/env bash
# The bunny matrix: every renderer x N, the engine's nodes beside the plain-SDL2 limit, all
# in one Xvfb server, pinned to BENCH_CPUS (default 0,1) with LP_NUM_THREADS to match.
#   bench/bunny/matrix.sh /path/to/bunny-binary [extra bunny options...]
# Knobs: BUNNY_NS ("1000 5000 20000"), BUNNY_RENDERERS ("software opengl none"),
#        BUNNY_TEX (bench/bunny/bunny.png), BUNNY_FRAMES (300), BUNNY_MAXSEC (5),
#        BUNNY_REPEAT (3).
# Each row is run BUNNY_REPEAT times, the limit and the engine taking turns, and shows the
# medians: on a shared machine one run of either can be off by half.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
bin="${1:?usage: matrix.sh BUNNY_BINARY [options]}"
shift

# The scene's 32x32 texture, kept in the repository beside this script.
tex="${BUNNY_TEX:-$root/bench/bunny/bunny.png}"
if [[ ! -f "$tex" ]]; then
    echo "bunny: no $tex (set BUNNY_TEX)" >&2
    exit 1
fi
tex="$(cd "$(dirname "$tex")" && pwd)/$(basename "$tex")"

cpus="${BENCH_CPUS:-0,1}"
ncpu=$(awk -F, '{print NF}' <<<"$cpus")
ns="${BUNNY_NS:-1000 5000 20000}"
renderers="${BUNNY_RENDERERS:-software opengl none}"
frames="${BUNNY_FRAMES:-300}"
maxsec="${BUNNY_MAXSEC:-5}"
repeat="${BUNNY_REPEAT:-3}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

# One server for the whole matrix, so every row sees the same display.
xvfb-run -a -s "-screen 0 1024x768x24" env LP_NUM_THREADS="$ncpu" taskset -c "$cpus" bash -c '
    bin=$1 tex=$2 frames=$3 maxsec=$4 ns=$5 renderers=$6 repeat=$7; shift 7
    for r in $renderers; do
        for n in $ns; do
            for ((k = 0; k < repeat; ++k)); do
                for variant in --limit ""; do
                    "$bin" $variant --renderer "$r" --n "$n" --frames "$frames" --warmup 3 --maxsec "$maxsec" \
                        --tex "$tex" "$@" | grep "^RESULT" || echo "RESULT	failed	renderer=$r	N=$n	variant=${variant:-nodes}"
                done
                # Without drawing, also with one scene update instead of one per node: the
                # difference is the scheduler'"'"'s per-node cost.
                if [[ $r == none ]]; then
                    "$bin" --updates scene --renderer none --n "$n" --frames "$frames" --warmup 3 --maxsec "$maxsec" \
                        --tex "$tex" "$@" | grep "^RESULT" | sed "s/^/SCENE-UPDATES	/" || true
                fi
            done
        done
    done' _ "$bin" "$tex" "$frames" "$maxsec" "$ns" "$renderers" "$repeat" "$@" | tee "$out" >&2

declare -A expected=([500]=501977.515545 [1000]=1006340.721862 [5000]=4971764.041514 [20000]=19958150.779361)
printf '%-9s %6s  %10s %10s %6s  %10s %10s %6s  %-8s %s\n' renderer N limit_ms nodes_ms ratio limit_main nodes_main ratio check600 \
    "scene-update main (ratio)"
awk -F'\t' '
    function median(list,    v, n, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n == 0 ? 0 : (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2)
    }
    /^(SCENE-UPDATES\t)?RESULT/ { scene = ($1 == "SCENE-UPDATES"); delete f
        for (i = 2 + scene; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
        key = f["renderer"] " " f["N"]; if (!(key in seen)) { order[++count] = key; seen[key] = 1 }
        v = scene ? "scene" : f["variant"]; ms[key, v] = ms[key, v] " " f["ms_per_frame"]
        mc[key, v] = mc[key, v] " " f["main_cpu_ms_per_frame"]
        # Any run that differs from the first shows as a mismatch.
        if (!((key, v) in c6)) c6[key, v] = f["check600"]; else if (c6[key, v] != f["check600"]) c6[key, v] = "differs" }
    END { for (k = 1; k <= count; ++k) { key = order[k]; split(key, p, " ")
        lm = median(ms[key, "limit"]); nm = median(ms[key, "nodes"]); lc = median(mc[key, "limit"]); nc = median(mc[key, "nodes"])
        sc = "-"
        if ((key, "scene") in mc) { sm = median(mc[key, "scene"]); sc = sprintf("%.3f(%.2f)", sm, lc > 0 ? sm / lc : 0) }
        printf "%s %s %.3f %.3f %.2f %.3f %.3f %.2f %s %s %s\n", p[1], p[2], lm, nm,
            (lm > 0 ? nm / lm : 0), lc, nc, (lc > 0 ? nc / lc : 0), c6[key, "limit"], c6[key, "nodes"], sc } }
' "$out" | while read -r r n lm nm ratio lc nc ratio2 c1 c2 sc; do
    want="${expected[$n]:-}"
    mark="ok"
    if [[ -n "$want" && ( "$c1" != "$want" || "$c2" != "$want" ) ]]; then mark="MISMATCH(want $want)"; fi
    printf '%-9s %6s  %10s %10s %6s  %10s %10s %6s  %-8s %s\n' "$r" "$n" "$lm" "$nm" "$ratio" "$lc" "$nc" "$ratio2" "$mark" "$sc"
done
