#!/usr/bin/env bash
# Long run of the many-openers stress test (three openers in one process and a second process doing
# random appends, edits, deletions and undeletions, every tag checked after each round).
# Usage: scripts/stress.sh [ROUNDS]   (default 300 rounds, a few minutes; set BUILD_DIR if not build/)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
GAMBETTO_STRESS_ROUNDS="${1:-300}" exec "$BUILD_DIR/tests/test_dbase" --gtest_filter='StressOpeners.*'
