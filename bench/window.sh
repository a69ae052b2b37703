#!/usr/bin/env bash
# Runs velorin_window_bench (Release, in build-bench/) on the real main window
# under Xvfb, without and with an accessibility bus listening, and prints
# the figures of each run.
#
#   bench/window.sh [--before REV] [--no-a11y] [--only-a11y] [-- bench options]
#
# Bench options go to velorin_window_bench (--sizes 20,100, --flat 2,20,
# --file PATH, --only STEPS, --idle-limit S, --dir DIR, --ping, and the
# replace step's --search, --replace-with and --runaway; see its --help).
# Its open step answers the program's own open dialog by keys and is timed
# from the Return that confirms it, as a user waits for it; its replace step
# types its patterns and presses Replace by real keys and clicks (xdotool).
# --before REV also builds the program's sources (src/) as they were at REV,
# with today's benchmark, and runs the two in turn on the same inputs, so a
# change is measured side by side in one run.
#
# The accessibility runs start a private session bus (dbus-run-session), on
# which the accessibility bus and its registry start on demand
# (at-spi2-core), switch accessibility on, and let the benchmark's own
# listener register for every object event, as a screen reader does.
# Needs: xvfb, dbus, at-spi2-core (Debian packages).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${VELORIN_BENCH_BUILD:-$root/build-bench}
before=
modes=(plain a11y)
while (($#)); do
    case $1 in
        --before) before=$2; shift 2 ;;
        --no-a11y) modes=(plain); shift ;;
        --only-a11y) modes=(a11y); shift ;;
        --) shift; break ;;
        *) break ;;
    esac
done
args=("$@")

configure() {  # source folder, build folder
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_BUILD_TESTS=OFF >/dev/null
    cmake --build "$2" --target velorin_window_bench -- -j3 >/dev/null
}

configure "$root" "$build"
benches=("after:$build/bench/velorin_window_bench")
if [[ -n $before ]]; then
    # Today's tree with src/ as it was at REV.
    old=$build-before
    # git archive gives every file its commit's time, which can be older
    # than the objects a build of other sources left: Ninja would then keep
    # them. The build starts afresh whenever the sources differ.
    sources="$(git -C "$root" rev-parse HEAD "$before^{commit}")"
    if [[ ! -f $old/sources || $(cat "$old/sources") != "$sources" ]]; then
        rm -rf "$old/build"
    fi
    rm -rf "$old/tree"
    mkdir -p "$old/tree"
    git -C "$root" archive HEAD | tar -x -C "$old/tree"
    cp -r "$root/bench/." "$old/tree/bench/"
    rm -rf "$old/tree/src"
    git -C "$root" archive "$before" src | tar -x -C "$old/tree"
    configure "$old/tree" "$old/build"
    printf '%s' "$sources" >"$old/sources"
    benches=("before:$old/build/bench/velorin_window_bench" "${benches[@]}")
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
if [[ -z ${DISPLAY:-} ]]; then
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$work/display")
fi
export QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1
inputs=$work/inputs
mkdir -p "$inputs"

cat >"$work/a11y.sh" <<'EOF'
#!/usr/bin/env bash
# Inside the private session bus: accessibility on, then the benchmark.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$@" --a11y
EOF
chmod +x "$work/a11y.sh"

for mode in "${modes[@]}"; do
    for entry in "${benches[@]}"; do
        name=${entry%%:*}
        bench=${entry#*:}
        echo "## $name, accessibility bus: $([[ $mode == a11y ]] && echo "listening" || echo "none")"
        if [[ $mode == a11y ]]; then
            dbus-run-session -- "$work/a11y.sh" "$bench" --dir "$inputs" "${args[@]}" 2>/dev/null
        else
            "$bench" --dir "$inputs" "${args[@]}" 2>/dev/null
        fi
    done
done
