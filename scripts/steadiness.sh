#!/usr/bin/env bash
# Runs the normal suite and the sanitizer suite N times each (default 10)
# with every core kept busy beside them, and names every test that failed
# even once, with how many times. A test that passes alone and fails beside
# load is a fault: a test must wait on what it checks, never on time.
#
#   bash scripts/steadiness.sh [N]
#
# Builds what is missing first (the ci and asan presets, as scripts/test.sh
# does). The logs of each run are kept in build-steadiness/ for the
# failures. Exits non-zero where any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-10}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [rounds, at least 1]" >&2
  exit 2
fi
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
jobs=$(nproc)
suites=(ci asan)
start=$SECONDS

for suite in "${suites[@]}"; do
  echo "== building the $suite suite"
  cmake --preset "$suite" >/dev/null
  cmake --build --preset "$suite" -- -j "$jobs"
done

logs=build-steadiness
rm -rf "$logs"
mkdir -p "$logs"

# Every core busy for as long as the suites run, at the same priority.
stress-ng --cpu "$jobs" --timeout 0 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT

declare -A failed=()
for ((round = 1; round <= rounds; ++round)); do
  for suite in "${suites[@]}"; do
    echo "== round $round of $rounds: $suite suite, $jobs cores busy beside it"
    list=build-$suite/Testing/Temporary/LastTestsFailed.log
    rm -f "$list"
    log=$logs/$suite-$round.log
    began=$SECONDS
    status=0
    ctest --preset "$suite" -j "$jobs" --output-log "$log" >/dev/null || status=$?
    echo "   $((SECONDS - began)) s"
    ((status == 0)) && continue
    # "number:name" a line; a test that timed out or could not start is
    # listed too.
    if [[ ! -s $list ]]; then
      failed["$suite: ctest, no test named"]=$((${failed["$suite: ctest, no test named"]:-0} + 1))
      echo "   ctest failed (see $log)"
      continue
    fi
    while IFS=: read -r _ name; do
      failed["$suite: $name"]=$((${failed["$suite: $name"]:-0} + 1))
      echo "   failed: $name (see $log)"
    done <"$list"
  done
done

echo "== $rounds rounds of ${suites[*]} in $((SECONDS - start)) s"
if ((${#failed[@]} == 0)); then
  echo "no test failed"
  exit 0
fi
echo "tests that failed, and in how many of the $rounds rounds:"
for name in "${!failed[@]}"; do
  printf '  %s: %d\n' "$name" "${failed[$name]}"
done | sort
exit 1
