#!/usr/bin/env bash
# Installs the dependencies, builds the program, makes a demo data folder when missing and starts it there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
DEMO="${GAMBETTO_DEMO:-$PWD/demo-data}"
if [ ! -d "$DEMO" ]; then
  build/src/app/gambetto-cli make-demo "$DEMO"
fi
cd "$DEMO"
exec "$OLDPWD/build/src/app/gambetto" "$@"
