#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test (core, windows, interoperability).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
