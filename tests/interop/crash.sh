#!/usr/bin/env bash
# The files interrupted commits leave once settled, read by mdbtools and mdb-reader (mdb-export once
# per file, mdb-reader once for all): each must read exactly as the old file of its commit or as the new one,
# and the old and new files must read differently.
# usage: crash.sh CRASH_FILES REPO_ROOT
set -euo pipefail
crash_files=$1
export REPO_ROOT=$2
here=$(cd "$(dirname "$0")" && pwd)
if ! node -e 'require.resolve(process.argv[1])' "$REPO_ROOT/node_modules/mdb-reader" 2>/dev/null; then
    echo "SKIP: needs mdb-reader from npm: run npm ci in $REPO_ROOT"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$crash_files" "$work" > "$work/table.txt" || { cat "$work/table.txt"; echo "FAIL: crash_files"; exit 1; }
tail -n 1 "$work/table.txt"

declare -A password columns
# mdb-export reads each file as it is listed; mdb-reader reads them all in one process after.
batch="$work/batch.tsv"
: > "$batch"
queue() {  # FILE COMMIT
    mdb-export -T '%Y-%m-%d %H:%M:%S' "$work/$1" Variables > "$work/$1.export" || echo "mdb-export failed" >> "$work/$1.export"
    printf '%s\tVariables\t%s\t%s\n' "$work/$1" "${password[$2]}" "${columns[$2]}" >> "$batch"
}
reading() { cat "$work/$1.export" "$work/$1.reader"; }  # FILE -> what both readers read

commits=()
read_files=()
while IFS=$'\t' read -r kind a b c d; do
    if [ "$kind" = commit ]; then
        password[$a]=$b
        columns[$a]=$c
        commits+=("$a")
        queue "$a-old.mdb" "$a"
        queue "$a-new.mdb" "$a"
    else
        read_files+=("$a"$'\t'"$b"$'\t'"$c"$'\t'"$d")
        queue "$a" "$b"
    fi
done < "$work/manifest.tsv"
node "$here/read_mdb.js" --batch "$batch" || { echo "FAIL: mdb-reader's batch"; exit 1; }

failed=0
for a in "${commits[@]}"; do
    reading "$a-old.mdb" > "$work/$a-old.read"
    reading "$a-new.mdb" > "$work/$a-new.read"
    if cmp -s "$work/$a-old.read" "$work/$a-new.read"; then echo "FAIL: the readers read no change in commit $a"; failed=1; fi
done
files=0
for entry in "${read_files[@]}"; do
    IFS=$'\t' read -r a b c d <<< "$entry"
    files=$((files + 1))
    reading "$a" > "$work/got.read"
    if ! cmp -s "$work/got.read" "$work/$b-$c.read"; then
        echo "WRONG: $a ($d) does not read as the $c file:"
        diff "$work/$b-$c.read" "$work/got.read" | head -n 6
        failed=1
    fi
done
[ "$files" -gt 0 ] || { echo "FAIL: no files to read"; exit 1; }
[ "$failed" = 0 ] || exit 1
echo "OK: $files settled files read by mdb-export and mdb-reader as exactly the old or the new file"
