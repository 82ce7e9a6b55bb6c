#!/usr/bin/env bash
# Makes the earlier builds that the figures in the README are measured against, each a checkout of
# its own with its host and windows builds, and prints the BASELINE_DIR that names them:
#   DIR/644c109          before the round that made start-up slower
#   DIR/8aff4e0          that round
#   DIR/8aff4e0-no-cc6   that round without the version-6 common controls in its manifest
#   DIR/4dc0b2b          the first round of work on start-up, memory and settingsdb show
#   DIR/e91450a          the second round of that work
#   DIR/4b438d3          the third
#   DIR/063af4e          the fourth
#   DIR/9ef6f19          the fifth
# usage: bench/baselines.sh [DIR]     (DIR defaults to ../launcher-baselines beside this checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$(dirname "$root")/launcher-baselines}
mkdir -p "$out"
out=$(cd "$out" && pwd)

checkout() {  # name commit
    local dir=$out/$1
    if [ ! -d "$dir" ]; then
        mkdir -p "$dir"
        git -C "$root" archive "$2" | tar -x -C "$dir"
    fi
}

build() {  # name
    local dir=$out/$1
    # Configure and build from the checkout itself: its presets, its toolchain file.
    (cd "$dir" &&
        { [ -f build/host/CMakeCache.txt ] || cmake --preset host >/dev/null; } &&
        { [ -f build/windows/CMakeCache.txt ] || cmake --preset windows >/dev/null; } &&
        cmake --build --preset host -j2 --target settingsdb >/dev/null &&
        cmake --build --preset windows -j2 >/dev/null) ||
        { echo "baselines: $1 does not build (see $dir)" >&2; return 1; }
}

checkout 644c109 644c109
checkout 8aff4e0 8aff4e0
checkout 8aff4e0-no-cc6 8aff4e0
checkout 4dc0b2b 4dc0b2b
checkout e91450a e91450a
checkout 4b438d3 4b438d3
checkout 063af4e 063af4e
checkout 9ef6f19 9ef6f19
# The same build with the manifest's one dependency left out.
python3 - "$out/8aff4e0-no-cc6/exe/launcher.manifest" <<'EOF'
import re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
cut = re.sub(r"\s*<dependency>.*?</dependency>", "", text, flags=re.S)
if "Common-Controls" in cut:
    sys.exit("baselines: the dependency was not removed from " + path)
open(path, "w", encoding="utf-8").write(cut)
EOF

for name in 644c109 8aff4e0 8aff4e0-no-cc6 4dc0b2b e91450a 4b438d3 063af4e 9ef6f19; do build "$name"; done
echo "BASELINE_DIR=$out/644c109:$out/8aff4e0:$out/8aff4e0-no-cc6:$out/4dc0b2b:$out/e91450a:$out/4b438d3:$out/063af4e:$out/9ef6f19"
