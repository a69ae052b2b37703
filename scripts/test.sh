#!/usr/bin/env bash
# Installs what is missing and runs every check CI runs, in this order:
#  1. the normal suite: everything built by GCC with warnings as errors, every
#     test through CTest on the offscreen platform;
#  2. the sanitizer suite: everything built by Clang with AddressSanitizer and
#     UndefinedBehaviorSanitizer (warnings as errors too), the same tests;
#     any finding fails;
#  3. the fuzz smoke runs: each libFuzzer target of the text core for 30 s.
# CTest runs as many tests at once as the machine has cores: a test that
# takes more than one (Qt WebEngine's, those of large texts) counts so
# (tests/CMakeLists.txt). scripts/steadiness.sh runs the suites again and
# again under load.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
jobs=$(nproc)
start=$SECONDS

echo "== normal suite (GCC)"
cmake --preset ci
cmake --build --preset ci -- -j "$jobs"
ctest --preset ci -j "$jobs"

echo "== sanitizer suite (Clang, ASan and UBSan)"
cmake --preset asan
cmake --build --preset asan -- -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzz smoke runs"
cmake --preset fuzz
cmake --build --preset fuzz -- -j "$jobs"
bash scripts/fuzz.sh 30

echo "all checks passed in $((SECONDS - start)) s"
