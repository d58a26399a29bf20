#!/usr/bin/env bash
# The sqlite3 shell's time for the statements each action of a bench ran, to stand beside the
# bench's own figure: what SQLite alone needs, with the program's set-up of the connection (its
# page caches and the temporary tables' page size).
#   CHENGSUI_BENCH_RUNS=1 CHENGSUI_BENCH_WINDOWS_ONLY=1 CHENGSUI_BENCH_TRACE=trace.sql \
#       build/bench/bench_queries <database>
#   bench/reference.sh <database> trace.sql [runs]
# Each action's statements are read once to warm the shell's cache, then timed runs times (default
# 5); the median of the sums of their "Run Time: real" is printed. Needs the sqlite3 shell
# (Debian's package sqlite3).
set -euo pipefail
db=$1
trace=$2
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One file per action, in the order they ran; what a bench prepares between actions is left out.
awk -v dir="$work" '
  /^-- action: / { n++; file = sprintf("%s/%03d.sql", dir, n); print substr($0, 12) > (file ".name"); next }
  /^-- prepare: / { file = ""; next }
  file != "" { print >> file }
' "$trace"
for f in "$work"/*.sql; do
  [ -s "$f" ] || continue
  {
    # The program's own set-up of its connection (platform/db/Database.cpp, openSqlite), in its
    # order: the temporary page size holds only when set before the first temporary object.
    echo ".timeout 3000"
    echo "PRAGMA foreign_keys = OFF;"
    echo "PRAGMA cache_size = -327680;"
    echo "PRAGMA temp.page_size = 65536;"
    echo "PRAGMA temp.cache_size = -65536;"
    echo ".output /dev/null"
    cat "$f"
    for ((i = 0; i < runs; i++)); do
      # The copies a list makes of its rows are made again in each run, as in the program.
      grep -o 'CREATE TEMP TABLE [^ ]*' "$f" | sed 's/^CREATE TEMP TABLE \(.*\)/DROP TABLE IF EXISTS temp.\1;/' || true
      echo ".output stdout"
      echo ".print run $i"
      echo ".output /dev/null"
      echo ".timer on"
      cat "$f"
      echo ".timer off"
    done
  } > "$f.run"
  sqlite3 "$db" < "$f.run" > "$f.out" 2>&1 || true
  median=$(awk '
    /^run [0-9]+$/ { r = $2; next }
    /^Run Time: real/ { s[r] += $4 }
    END { for (k in s) printf "%.1f\n", 1000 * s[k] }
  ' "$f.out" | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }')
  printf '  %-60s %9s ms\n' "$(cat "$f.name")" "${median:-?}"
done
