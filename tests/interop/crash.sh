#!/usr/bin/env bash
# The files interrupted commits leave once settled, read by mdbtools and mdb-reader (one process
# per file and reader): each must read exactly as the old file of its commit or as the new one,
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
read_both() {  # FILE COMMIT -> what mdb-export and mdb-reader read, one after the other
    local c=$2
    mdb-export -T '%Y-%m-%d %H:%M:%S' "$work/$1" Variables || echo "mdb-export failed"
    IFS=, read -r -a cols <<< "${columns[$c]}"
    node "$here/read_mdb.js" "$work/$1" Variables "${password[$c]}" "${cols[@]}" || echo "mdb-reader failed"
}

failed=0
files=0
while IFS=$'\t' read -r kind a b c d; do
    if [ "$kind" = commit ]; then
        password[$a]=$b
        columns[$a]=$c
        read_both "$a-old.mdb" "$a" > "$work/$a-old.read"
        read_both "$a-new.mdb" "$a" > "$work/$a-new.read"
        if cmp -s "$work/$a-old.read" "$work/$a-new.read"; then echo "FAIL: the readers read no change in commit $a"; failed=1; fi
        continue
    fi
    files=$((files + 1))
    read_both "$a" "$b" > "$work/got.read"
    if ! cmp -s "$work/got.read" "$work/$b-$c.read"; then
        echo "WRONG: $a ($d) does not read as the $c file:"
        diff "$work/$b-$c.read" "$work/got.read" | head -n 6
        failed=1
    fi
done < "$work/manifest.tsv"
[ "$files" -gt 0 ] || { echo "FAIL: no files to read"; exit 1; }
[ "$failed" = 0 ] || exit 1
echo "OK: $files settled files read by mdb-export and mdb-reader as exactly the old or the new file"
