#!/usr/bin/env bash
# Includes read downward: platform <- common <- masterdata <- sales <- reports <- frame, and
# viewer stands on platform alone. Fails on a file that includes a file of a folder above its
# own, and on two units (a .h with its .cpp) that include each other.
set -euo pipefail
cd "$(dirname "$0")/.."
rank() {
  case "$1" in
    platform) echo 0 ;; common) echo 1 ;; masterdata) echo 2 ;; sales) echo 3 ;;
    reports) echo 4 ;; frame) echo 5 ;; viewer) echo 1 ;; *) echo -1 ;;
  esac
}
bad=0
declare -A uses
for f in $(git ls-files 'platform/*' 'common/*' 'masterdata/*' 'sales/*' 'reports/*' 'frame/*' 'viewer/*' | grep -E '\.(h|cpp)$'); do
  top=${f%%/*}
  mine=$(rank "$top")
  unit=${f%.*}
  while read -r inc; do
    [ -n "$inc" ] || continue
    dir=${inc%%/*}
    theirs=$(rank "$dir")
    [ "$theirs" -ge 0 ] || continue
    if [ "$top" = viewer ] && [ "$dir" != platform ] && [ "$dir" != viewer ]; then
      echo "$f includes $inc: Velmora stands on platform/ alone"; bad=1
    elif [ "$top" != viewer ] && [ "$dir" = viewer ]; then
      echo "$f includes $inc: only Velmora includes viewer/"; bad=1
    elif [ "$top" != viewer ] && [ "$theirs" -gt "$mine" ]; then
      echo "$f includes $inc: $dir/ stands above $top/"; bad=1
    fi
    other=${inc%.*}
    [ "$other" != "$unit" ] && uses["$unit>$other"]=1
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f")
done
for pair in "${!uses[@]}"; do
  a=${pair%%>*}; b=${pair#*>}
  if [[ "$a" < "$b" ]] && [ -n "${uses["$b>$a"]:-}" ]; then
    echo "$a and $b include each other"; bad=1
  fi
done
[ "$bad" -eq 0 ] && echo "layers: every include reads downward"
exit "$bad"
