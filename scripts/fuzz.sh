#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, address and undefined-behaviour sanitizers)
# and runs each target for SECONDS (default 60) on its corpus in tests/fuzz/<target>/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# New inputs found interesting are kept in build-fuzz/corpus/<target>/ (not committed); an input that
# fails (crash, sanitizer report, broken rule, timeout, memory blow-up) is saved into
# tests/fuzz/<target>/ for triage: fix the fault and commit the input, so that the corpus replay test
# (test_fuzz_replay) keeps checking it. The run goes on after a failure until its time is up.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(table memo index keyexpr results clubinf pclubs); fi

# clang with the libFuzzer and sanitizer runtimes (Debian 12: clang 14); the ordinary build needs neither.
scripts/install-deps.sh clang libclang-rt-14-dev

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DGAMBETTO_FUZZ=ON -DGAMBETTO_GUI=OFF -DGAMBETTO_TESTS=OFF -DGAMBETTO_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# The targets write their inputs to files: keep them in a private folder (memory-backed when possible).
work="$(mktemp -d "${FUZZ_TMPDIR:-/dev/shm}/gambetto-fuzz.XXXXXX" 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT

status=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/logs" "tests/fuzz/$t"
  log="build-fuzz/logs/$t.log"
  echo "== $t: ${seconds}s (log: $log)"
  before=$(ls "tests/fuzz/$t" | wc -l)
  # -fork=1 with -ignore_*: a failure is saved and the run goes on in a new process.
  TMPDIR="$work" UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
    "build-fuzz/fuzz/fuzz_$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="tests/fuzz/$t/" "build-fuzz/corpus/$t" "tests/fuzz/$t" >"$log" 2>&1 || status=1
  after=$(ls "tests/fuzz/$t" | wc -l)
  grep -E "^#[0-9]+: cov|INFO: fuzzed for|DONE" "$log" | tail -n 1 || true
  if [ "$after" -ne "$before" ]; then
    echo "   $((after - before)) failing input(s) saved in tests/fuzz/$t/"
    status=1
  fi
done
exit $status
