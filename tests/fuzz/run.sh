#!/usr/bin/env bash
# Fuzzes the database engine and then the GIF decoder, SECONDS in all (default 45; the engine three
# quarters of it), with libFuzzer, AddressSanitizer and UBSan. Builds in build/fuzz with clang; the
# corpora there grow across runs. A longer run: run.sh 3600
set -euo pipefail
seconds=${1:-45}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/fuzz"
cmake -S "$root/tests/fuzz/project" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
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
gif_corpus="$build/corpus-gif"
mkdir -p "$gif_corpus"
cp -f "$root"/tests/canvas/gifs/*.gif "$gif_corpus/"

# fuzz TARGET CORPUS SECONDS [libFuzzer options]
fuzz() {
    local target=$1 dir=$2 time=$3 log="$build/last-run-$1.log"
    shift 3
    echo "$target:"
    if (cd "$build/findings" && "$build/$target" "$dir" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$@" >"$log" 2>&1); then
        grep -E '^(Done|stat::)' "$log"
    else
        tail -n 60 "$log"
        echo "fuzzing found a problem: reproducer in $build/findings, full log $log" >&2
        exit 1
    fi
}
fuzz fuzz_jet "$corpus" $((seconds * 3 / 4)) -max_len=160000
fuzz fuzz_gif "$gif_corpus" $((seconds - seconds * 3 / 4)) -max_len=20000
