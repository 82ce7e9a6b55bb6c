#!/usr/bin/env bash
# Compares `settingsdb show` with `mdb-export` reading the same table of a real file, as whole
# processes: N runs each, alternating, then the medians and their ratio.
# usage: show_vs_mdb_export.sh [N] [FILE TABLE PASSWORD]   (settingsdb from build/host unless SETTINGSDB is set)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-200}
file=${2:-$root/../shared/fixtures/jet/V2000/withPasswordV2000.mdb}
table=${3:-Table1}
password=${4-password}
tool=${SETTINGSDB:-$root/build/host/tools/settingsdb/settingsdb}
[ -x "$tool" ] || { echo "build settingsdb first (cmake --build --preset host)" >&2; exit 1; }
[ -f "$file" ] || { echo "no such file: $file" >&2; exit 1; }
"$tool" show "$file" --table "$table" --password "$password" >/dev/null
mdb-export "$file" "$table" >/dev/null

ours=() theirs=()
for ((i = 0; i < n; i++)); do
    # EPOCHREALTIME needs no extra process, so only the measured programs are timed.
    t0=${EPOCHREALTIME/[.,]/}; "$tool" show "$file" --table "$table" --password "$password" >/dev/null; t1=${EPOCHREALTIME/[.,]/}
    mdb-export "$file" "$table" >/dev/null; t2=${EPOCHREALTIME/[.,]/}
    ours+=($((t1 - t0))) theirs+=($((t2 - t1)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
mo=$(median "${ours[@]}") mt=$(median "${theirs[@]}")
echo "file: $file, table: $table, runs: $n each, alternating"
echo "settingsdb show: median ${mo} us"
echo "mdb-export:      median ${mt} us"
awk -v a="$mo" -v b="$mt" 'BEGIN {printf "ratio show/mdb-export: %.2f\n", a / b}'
