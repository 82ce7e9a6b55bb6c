#!/usr/bin/env bash
# Compares `settingsdb show` with `mdb-export` reading the same table of a real file, as whole
# processes: N runs each, alternating, then the medians and their ratio, and the ratio of the two
# programs' own work: each less a static program that does nothing (bench/process), the floor
# under any process, measured in the same rounds. Alongside, in the same rounds,
# when BASELINE_SETTINGSDB (or BASELINE_DIR, a checkout with a host build) names one, an earlier
# settingsdb.
# usage: show_vs_mdb_export.sh [N] [FILE TABLE PASSWORD]   (settingsdb from build/host unless SETTINGSDB is set)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-200}
file=${2:-$root/../shared/fixtures/jet/V2000/withPasswordV2000.mdb}
table=${3:-Table1}
password=${4-password}
tool=${SETTINGSDB:-$root/build/host/tools/settingsdb/settingsdb}
[ -x "$tool" ] || { echo "build settingsdb first (cmake --build --preset host)" >&2; exit 1; }
empty=${EMPTY_PROCESS:-$root/build/host/bench/process/empty_process}
[ -x "$empty" ] || { echo "build empty_process first (cmake --build --preset host --target empty_process)" >&2; exit 1; }
baseline=${BASELINE_SETTINGSDB:-${BASELINE_DIR:+$BASELINE_DIR/build/host/tools/settingsdb/settingsdb}}
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "no baseline settingsdb at $baseline" >&2; exit 1; }
[ -f "$file" ] || { echo "no such file: $file" >&2; exit 1; }
"$tool" show "$file" --table "$table" --password "$password" >/dev/null
mdb-export "$file" "$table" >/dev/null

ours=() theirs=() floor=() before=()
for ((i = 0; i < n; i++)); do
    # EPOCHREALTIME needs no extra process, so only the measured programs are timed.
    t0=${EPOCHREALTIME/[.,]/}; "$tool" show "$file" --table "$table" --password "$password" >/dev/null; t1=${EPOCHREALTIME/[.,]/}
    mdb-export "$file" "$table" >/dev/null; t2=${EPOCHREALTIME/[.,]/}
    "$empty"; t3=${EPOCHREALTIME/[.,]/}
    ours+=($((t1 - t0))) theirs+=($((t2 - t1))) floor+=($((t3 - t2)))
    if [ -n "$baseline" ]; then
        t4=${EPOCHREALTIME/[.,]/}; "$baseline" show "$file" --table "$table" --password "$password" >/dev/null; t5=${EPOCHREALTIME/[.,]/}
        before+=($((t5 - t4)))
    fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
mo=$(median "${ours[@]}") mt=$(median "${theirs[@]}") mf=$(median "${floor[@]}")
echo "file: $file, table: $table, runs: $n each, alternating"
echo "settingsdb show:            median ${mo} us"
echo "mdb-export:                 median ${mt} us"
echo "empty static program:       median ${mf} us"
awk -v a="$mo" -v b="$mt" 'BEGIN {printf "ratio show/mdb-export:            %.2f   (goal <= 0.33)\n", a / b}'
awk -v a="$mf" -v b="$mt" 'BEGIN {printf "ratio empty program/mdb-export:   %.2f   (the floor for any process)\n", a / b}'
awk -v a="$mo" -v b="$mt" -v f="$mf" 'BEGIN {printf "ratio of the work beyond the floor: %.2f   (show - empty) / (mdb-export - empty) (goal <= 0.2)\n", (a - f) / (b - f)}'
if [ -n "$baseline" ]; then
    mb=$(median "${before[@]}")
    echo "baseline settingsdb show:   median ${mb} us"
    awk -v a="$mb" -v b="$mt" 'BEGIN {printf "ratio baseline show/mdb-export:   %.2f\n", a / b}'
    awk -v a="$mb" -v b="$mt" -v f="$mf" 'BEGIN {printf "baseline work beyond the floor:     %.2f\n", (a - f) / (b - f)}'
fi
