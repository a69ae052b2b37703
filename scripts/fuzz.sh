#!/usr/bin/env bash
# Runs the libFuzzer targets of the text core (built by the "fuzz" preset),
# all at once, each for the same number of seconds (default 30), starting
# from its committed seed corpus. Fails when any target finds a crash, a
# leak, a timeout or a mismatch; the input that did it is kept and shown.
#
#   scripts/fuzz.sh                      # every target, 30 s each
#   scripts/fuzz.sh 600 fuzz_replace     # one target, ten minutes
#
# New inputs that reach new code stay in a work folder (printed at the end)
# unless FUZZ_KEEP_CORPUS names a folder to keep them in.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(fuzz_preferences fuzz_delete_tags fuzz_replace fuzz_replace_grammar fuzz_replace_whole fuzz_encodings fuzz_display_map fuzz_display_breaks fuzz_date_rewrite)
fi
bin=build-fuzz/fuzz
work=${FUZZ_KEEP_CORPUS:-$(mktemp -d)}

pids=()
for target in "${targets[@]}"; do
    [[ -x $bin/$target ]] || { echo "$bin/$target is missing: cmake --preset fuzz && cmake --build --preset fuzz" >&2; exit 1; }
    mkdir -p "$work/$target/corpus" "$work/$target/findings"
    cp -n fuzz/corpus/$target/* "$work/$target/corpus/"
    # Each target in its own folder, so its findings are told apart; one
    # process each; a single input may take 10 s (Replace stops at its time
    # limit long before).
    (cd "$work/$target/findings" &&
        exec "$OLDPWD/$bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 "$work/$target/corpus" >"$work/$target/log" 2>&1) &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/log")
        printf '%-18s %10s runs in %s s, no findings\n' "$target" "$runs" "$seconds"
    else
        failed=1
        echo "$target: FINDING" >&2
        tail -n 40 "$work/$target/log" >&2
        for found in "$work/$target/findings"/*; do
            [[ -e $found ]] && { echo "input $found:" >&2; od -A x -t x1z "$found" | head -n 20 >&2; }
        done
    fi
done
echo "fuzz work folder: $work"
exit "$failed"
