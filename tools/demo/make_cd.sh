#!/usr/bin/env bash
# Fills a folder with what a course disc carries: the term markers of level 5 and the
# subject folders. Usage: make_cd.sh DIR [TERM...]   (terms 1-4; default: 1 2)
set -euo pipefail
if [ $# -lt 1 ]; then echo "usage: $0 DIR [TERM...]" >&2; exit 2; fi
dir=$1; shift
terms=("$@")
if [ ${#terms[@]} -eq 0 ]; then terms=(1 2); fi
mkdir -p "$dir"
for t in "${terms[@]}"; do
  case "$t" in 1|2|3|4) ;; *) echo "make_cd.sh: term must be 1 to 4, got '$t'" >&2; exit 2 ;; esac
  printf 'Level 5 term %s\r\n' "$t" > "$dir/L5T$t.dor"
done
for s in English Maths Science History Geog; do mkdir -p "$dir/$s"; done
