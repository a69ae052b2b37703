#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs
# every test through CTest on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
cmake --preset ci
cmake --build --preset ci
ctest --preset ci -j "$(nproc)"
