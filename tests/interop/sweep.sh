#!/usr/bin/env bash
# Edits every column of the first row of every user table of every shared sample file, each edit on
# a copy of its own (sweep_edits), and reads the copies that hold a stored edit back with mdb-reader
# and mdbtools (sweep_check.js: one node process for them all, each copy read once per reader). The Jet 3
# files are swept again with bit 0x40 set in their user columns' flags, as Access 97 writes them.
# usage: sweep.sh SWEEP_EDITS REPO_ROOT
set -euo pipefail
sweep_edits=$1
export REPO_ROOT=$2
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$REPO_ROOT/../shared/fixtures/jet"
[ -d "$fixtures" ] || { echo "SKIP: needs the shared sample files in ../shared/fixtures/jet"; exit 77; }
if ! node -e 'require.resolve(process.argv[1])' "$REPO_ROOT/node_modules/mdb-reader" 2>/dev/null; then
    echo "SKIP: needs mdb-reader from npm: run npm ci in $REPO_ROOT"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
files=0
checked=()
for file in "$fixtures"/V1997/*.mdb "$fixtures"/V2000/*.mdb; do
    files=$((files + 1))
    name=$(basename "$file" .mdb)
    password=""
    [ "$name" = withPasswordV2000 ] && password=password  # as the sample files' README gives it
    variants=(as-made)
    [[ $file == */V1997/* ]] && variants+=(access97-flags)
    for variant in "${variants[@]}"; do
        out="$work/$name-$variant"
        mkdir "$out"
        flags=()
        [ "$variant" = access97-flags ] && flags=(--access97-flags)
        if ! "$sweep_edits" "$file" "$password" "$out" "${flags[@]}" > "$out/edits.log"; then
            grep -E '^WRONG' "$out/edits.log" || true
            failed=1
        fi
        tail -n 1 "$out/edits.log"
        # Refused edits were checked byte for byte; the readers have only stored ones to read.
        grep -q '"copy"' "$out/manifest.json" && checked+=("$out")
    done
done
[ "$files" -gt 0 ] || { echo "FAIL: no sample files in $fixtures"; exit 1; }
# Each file's counts, stored and refused by reason, as pinned: an edit refused for a reason the file
# does not give, or stored where it should be refused, moves them even when every message reads right.
pinned="$here/sweep_counts.txt"
got=$(cat "$work"/*/edits.log | grep '^sweep_edits ' | sort)
if ! diff <(grep '^sweep_edits ' "$pinned" | sort) <(printf '%s\n' "$got") >"$work/counts.diff"; then
    echo "FAIL: the sweep's counts differ from those pinned in $pinned (< pinned, > now):"
    cat "$work/counts.diff"
    failed=1
fi
total=$(awk -F'[:,]' '{ split($2, s, " "); n += s[1] } END { print n + 0 }' <<<"$got")
echo "stored edits in all: $total"
[ "$total" -gt 0 ] || { echo "FAIL: the sweep stored no edit at all"; failed=1; }
node "$here/sweep_check.js" "${checked[@]}" || failed=1
[ "$failed" = 0 ] || { echo "FAIL: the sweep found edits neither stored exactly nor rightly refused"; exit 1; }
echo "OK: sweep of $files files"
