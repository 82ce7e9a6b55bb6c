#!/usr/bin/env bash
# Compares `settingsdb show` with `mdb-export` reading the same table of a real file, as whole
# processes: N runs each, alternating, then the medians and their ratio, and the ratio of the two
# programs' own work: each less a static program that does nothing (bench/process), the floor
# under any process, measured in the same rounds. Alongside, in the same rounds, the earlier
# settingsdb programs that BASELINE_SETTINGSDB (or BASELINE_DIR, checkouts with a host build) names,
# several separated by ':'.
# The times vary from run to run by more than the differences between builds; the instructions each
# program executes (counted by valgrind, the same every run) follow, for the same ratios.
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
# Earlier settingsdb programs, several separated by ':', each named by its checkout's commit.
baselines=() names=()
if [ -n "${BASELINE_SETTINGSDB:-}" ]; then
    IFS=: read -r -a baselines <<<"$BASELINE_SETTINGSDB"
    for b in "${baselines[@]}"; do names+=(baseline); done
elif [ -n "${BASELINE_DIR:-}" ]; then
    IFS=: read -r -a dirs <<<"$BASELINE_DIR"
    for d in "${dirs[@]}"; do
        baselines+=("$d/build/host/tools/settingsdb/settingsdb")
        # A checkout of its own is named by its commit, an exported tree by its folder.
        if [ "$(git -C "$d" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$d" && pwd -P)" ]; then
            names+=("$(git -C "$d" rev-parse --short=7 HEAD)")
        else
            names+=("$(basename "$d")")
        fi
    done
fi
for b in "${baselines[@]}"; do [ -x "$b" ] || { echo "no baseline settingsdb at $b" >&2; exit 1; }; done
[ -f "$file" ] || { echo "no such file: $file" >&2; exit 1; }
"$tool" show "$file" --table "$table" --password "$password" >/dev/null
mdb-export "$file" "$table" >/dev/null

ours=() theirs=() floor=()
declare -A before
for ((i = 0; i < n; i++)); do
    # EPOCHREALTIME needs no extra process, so only the measured programs are timed.
    t0=${EPOCHREALTIME/[.,]/}; "$tool" show "$file" --table "$table" --password "$password" >/dev/null; t1=${EPOCHREALTIME/[.,]/}
    mdb-export "$file" "$table" >/dev/null; t2=${EPOCHREALTIME/[.,]/}
    "$empty"; t3=${EPOCHREALTIME/[.,]/}
    ours+=($((t1 - t0))) theirs+=($((t2 - t1))) floor+=($((t3 - t2)))
    for k in "${!baselines[@]}"; do
        t4=${EPOCHREALTIME/[.,]/}; "${baselines[$k]}" show "$file" --table "$table" --password "$password" >/dev/null; t5=${EPOCHREALTIME/[.,]/}
        before[$k]+=" $((t5 - t4))"
    done
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
mo=$(median "${ours[@]}") mt=$(median "${theirs[@]}") mf=$(median "${floor[@]}")
echo "file: $file, table: $table, runs: $n each, alternating"
echo "settingsdb show:            median ${mo} us"
echo "mdb-export:                 median ${mt} us"
echo "empty static program:       median ${mf} us"
awk -v a="$mo" -v b="$mt" 'BEGIN {printf "ratio show/mdb-export:            %.2f\n", a / b}'
awk -v a="$mf" -v b="$mt" 'BEGIN {printf "ratio empty program/mdb-export:   %.2f   (the floor for any process)\n", a / b}'
awk -v a="$mo" -v b="$mt" -v f="$mf" 'BEGIN {printf "ratio of the work beyond the floor: %.2f   (show - empty) / (mdb-export - empty) (goal <= 0.2)\n", (a - f) / (b - f)}'
for k in "${!baselines[@]}"; do
    # shellcheck disable=SC2086
    mb=$(median ${before[$k]})
    echo "settingsdb show at ${names[$k]}: median ${mb} us  (${baselines[$k]})"
    awk -v n="${names[$k]}" -v a="$mb" -v b="$mt" -v f="$mf" \
        'BEGIN {printf "  ratio show/mdb-export %.2f, of the work beyond the floor %.2f\n", a / b, (a - f) / (b - f)}'
done

# Instructions executed, as valgrind counts them: one run each is exact.
instructions() { valgrind --tool=lackey "$@" 2>&1 >/dev/null | awk '/guest instrs:/ {gsub(",", "", $NF); print $NF}'; }
io=$(instructions "$tool" show "$file" --table "$table" --password "$password")
it=$(instructions mdb-export "$file" "$table")
if=$(instructions "$empty")
echo "instructions: settingsdb show $io, mdb-export $it, empty static program $if"
awk -v a="$io" -v b="$it" -v f="$if" 'BEGIN {printf "ratio of the instructions beyond the floor: %.2f   (goal <= 0.2)\n", (a - f) / (b - f)}'
for k in "${!baselines[@]}"; do
    ib=$(instructions "${baselines[$k]}" show "$file" --table "$table" --password "$password")
    awk -v n="${names[$k]}" -v a="$ib" -v b="$it" -v f="$if" \
        'BEGIN {printf "  at %s: %d instructions, beyond the floor %.2f of mdb-export'"'"'s\n", n, a, (a - f) / (b - f)}'
done
