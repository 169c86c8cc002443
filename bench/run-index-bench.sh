#!/usr/bin/env bash
# Runs the index benchmark and the same work in the sqlite3 shell, and prints the ratios.
# Usage: bench/run-index-bench.sh [ROWS]   (build first: scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
ROWS="${1:-1200000}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
BIN="${BUILD_DIR:-build}/bench/bench_index_bench"
OURS="$(/usr/bin/time -f "%M" -o "$WORK/ours.mem" "$BIN" "$WORK" "$ROWS" --csv "$WORK/fide.csv" --keys "$WORK/keys.csv")"
echo "$OURS"
ours_build=$(echo "$OURS" | awk '$1=="build_s"{print $2}')
ours_id=$(echo "$OURS" | awk '$1=="seek_id_s"{print $2}')
ours_name=$(echo "$OURS" | awk '$1=="seek_name_s"{print $2}')
sqlite3 "$WORK/fide.db" <<SQL
CREATE TABLE fide(id INTEGER, name TEXT);
CREATE TABLE probe(id INTEGER, name TEXT);
.mode csv
.import $WORK/fide.csv fide
.import $WORK/keys.csv probe
SQL
t0=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$WORK/sq-build.mem" sqlite3 "$WORK/fide.db" "CREATE INDEX name_ix ON fide(name); CREATE INDEX id_ix ON fide(id);"
t1=$(date +%s.%N)
# 100,000 exact look-ups through each index (one statement, the probe table read in order).
sqlite3 "$WORK/fide.db" "SELECT count(*) FROM probe p WHERE EXISTS (SELECT 1 FROM fide f INDEXED BY id_ix WHERE f.id = p.id);" > /dev/null
t2=$(date +%s.%N)
sqlite3 "$WORK/fide.db" "SELECT count(*) FROM probe p WHERE EXISTS (SELECT 1 FROM fide f INDEXED BY name_ix WHERE f.name = p.name);" > /dev/null
t3=$(date +%s.%N)
sq_build=$(echo "$t1 - $t0" | bc -l)
sq_id=$(echo "$t2 - $t1" | bc -l)
sq_name=$(echo "$t3 - $t2" | bc -l)
printf "ours_peak_rss_mib\t%.1f\n" "$(echo "$(cat "$WORK/ours.mem")/1024" | bc -l)"
printf "sqlite3_build_s\t%.3f\nsqlite3_seek_id_s\t%.3f\nsqlite3_seek_name_s\t%.3f\nsqlite3_build_peak_rss_mib\t%.1f\n" \
  "$sq_build" "$sq_id" "$sq_name" "$(echo "$(cat "$WORK/sq-build.mem")/1024" | bc -l)"
printf "ratio_build\t%.2f\nratio_seek_id\t%.2f\nratio_seek_name\t%.2f\n" \
  "$(echo "$ours_build / $sq_build" | bc -l)" "$(echo "$ours_id / $sq_id" | bc -l)" "$(echo "$ours_name / $sq_name" | bc -l)"
