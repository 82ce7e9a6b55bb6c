#!/usr/bin/env bash
# Fuzzes the database engine for SECONDS (default 45) with libFuzzer, AddressSanitizer and UBSan.
# Builds in build/fuzz with clang; the corpus there grows across runs. A longer run: run.sh 3600
set -euo pipefail
seconds=${1:-45}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/fuzz"
cmake -S "$root/tests/fuzz/project" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 >/dev/null
corpus="$build/corpus"
mkdir -p "$corpus" "$build/findings"
"$build/make_seeds" "$corpus"
# Small Access-made files join the seeds where the shared folder is present.
fixtures="$root/../shared/fixtures/jet"
if [ -d "$fixtures" ]; then
    for f in V1997/overflowTestV1997.mdb V1997/delTestV1997.mdb V1997/delColTestV1997.mdb V2000/overflowTestV2000.mdb; do
        cp -f "$fixtures/$f" "$corpus/" && chmod u+w "$corpus/$(basename "$f")"
    done
fi
cd "$build/findings"
log="$build/last-run.log"
if "$build/fuzz_jet" "$corpus" -max_total_time="$seconds" -timeout=10 -max_len=160000 -rss_limit_mb=2048 \
    -print_final_stats=1 >"$log" 2>&1; then
    grep -E '^(Done|stat::)' "$log"
else
    tail -n 60 "$log"
    echo "fuzzing found a problem: reproducer in $build/findings, full log $log" >&2
    exit 1
fi
