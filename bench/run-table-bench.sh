#!/usr/bin/env bash
# Runs the table benchmark and the same load and scan in the sqlite3 shell, and prints the ratios.
# Usage: bench/run-table-bench.sh [ROWS]   (build first: scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS="${1:-1200000}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
BIN="${BUILD_DIR:-build}/bench/bench_table_bench"
OURS="$("$BIN" "$WORK" "$ROWS" --csv "$WORK/fide.csv")"
echo "$OURS"
ours_append=$(echo "$OURS" | awk '$1=="append_s"{print $2}')
ours_scan=$(echo "$OURS" | awk '$1=="scan_s"{print $2}')
ours_scan_shared=$(echo "$OURS" | awk '$1=="scan_shared_s"{print $2}')
cat > "$WORK/load.sql" <<SQL
CREATE TABLE fide(id INTEGER, name TEXT, country TEXT, elo INTEGER, birth TEXT);
.mode csv
.import $WORK/fide.csv fide
SQL
t0=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$WORK/sqlite-load.mem" sqlite3 "$WORK/fide.db" < "$WORK/load.sql"
t1=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$WORK/sqlite-scan.mem" sqlite3 "$WORK/fide.db" "SELECT sum(elo), sum(length(name)), count(id), count(birth) FROM fide;" > /dev/null
t2=$(date +%s.%N)
sq_append=$(echo "$t1 - $t0" | bc -l)
sq_scan=$(echo "$t2 - $t1" | bc -l)
printf "sqlite3_load_s\t%.3f\nsqlite3_scan_s\t%.3f\nsqlite3_peak_rss_mib\t%.1f\n" "$sq_append" "$sq_scan" "$(echo "$(cat "$WORK/sqlite-load.mem")/1024" | bc -l)"
printf "ratio_append\t%.2f\nratio_scan\t%.2f\nratio_scan_shared\t%.2f\n" "$(echo "$ours_append / $sq_append" | bc -l)" \
  "$(echo "$ours_scan / $sq_scan" | bc -l)" "$(echo "$ours_scan_shared / $sq_scan" | bc -l)"
