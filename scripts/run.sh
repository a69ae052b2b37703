#!/usr/bin/env bash
# Installs what is missing, builds Velorin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target velorin
# The web views' engine refuses to start its sandbox for root and would end
# the program at the first page it shows.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec ./build/velorin "$@"
