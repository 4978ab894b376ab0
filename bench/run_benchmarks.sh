#!/usr/bin/env bash
# Runs every benchmark three times (or N with -n N) in one go and prints each
# ratio with its spread: the lowest, the median and the highest of the runs
# and the spread (highest - lowest) as a share of the median. A benchmark
# that fails (exit code not 0) is named with its message and makes the
# script end with exit code 1 after the others have run.
#
# Usage: bench/run_benchmarks.sh [-n runs] [-b build-folder] [-o log-folder] [-c cpus] [name ...]
#   names: benchmark programs without "bench_" (all of them when none given)
#   cpus:  run the benchmarks on these processors only (taskset -c), e.g. 0-5
#          where a virtual machine's other processors are slower

set -u
runs=3
build="$(cd "$(dirname "$0")/.." && pwd)/build"
logs=""
cpus=""
while getopts "n:b:o:c:" opt; do
    case $opt in
        n) runs=$OPTARG ;;
        b) build=$OPTARG ;;
        o) logs=$OPTARG ;;
        c) cpus=$OPTARG ;;
        *) echo "usage: $0 [-n runs] [-b build-folder] [-o log-folder] [-c cpus] [name ...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ -n "$logs" ] || logs=$(mktemp -d)
mkdir -p "$logs"

programs=()
if [ $# -gt 0 ]; then
    for n in "$@"; do programs+=("$build/bin/bench_$n"); done
else
    for p in "$build"/bin/bench_*; do [ -x "$p" ] && programs+=("$p"); done
fi

echo "machine: $(uname -n), $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GB", $2/1048576}' /proc/meminfo)," \
     "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs: $runs, logs: $logs${cpus:+, processors: $cpus}"
# Each program runs with its addresses fixed (setarch -R, no address-space
# randomisation): where its code, heap and the engine's page cache land moves
# a run's CPU time for the whole run, a level of its own from run to run.
pin=(setarch "$(uname -m)" -R)
[ -z "$cpus" ] || pin+=(taskset -c "$cpus")

failed=0
ratios="$logs/ratios.txt"
: > "$ratios"
for p in "${programs[@]}"; do
    name=$(basename "$p")
    for i in $(seq 1 "$runs"); do
        log="$logs/$name.$i.log"
        if "${pin[@]}" "$p" > "$log" 2>&1; then
            sed -n 's/^ratio \([^:]*\): \([0-9.]*\)$/\1 \2/p' "$log" >> "$ratios"
        else
            rc=$?
            echo "FAILED $name (run $i, exit code $rc): $(grep -v '^\s*$' "$log" | tail -3 | tr '\n' ' ')"
            failed=1
        fi
    done
done

echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %6s %6s %6s %7s %s\n' ratio lowest median highest spread runs
sort -k1,1 -k2,2g "$ratios" | awk '
    function flush() {
        if (name == "") return
        med = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        spread = med > 0 ? (v[n] - v[1]) / med * 100 : 0
        printf "%-22s %6.2f %6.2f %6.2f %6.0f%% %d\n", name, v[1], med, v[n], spread, n
    }
    $1 != name { flush(); name = $1; n = 0 }
    { v[++n] = $2 }
    END { flush() }'
exit $failed
