#!/usr/bin/env bash
# Runs one benchmark and prints its figures:
#   bench/run.sh startup|bridge|tabs|downloads|privacy|omnibox|session|start|firstpage [options of that benchmark]
# It builds what the benchmark needs (one compile job at a time: the machine is shared) in
# $VESSARO_BUILD_DIR (default: build/), then runs it in a hermetic desktop session of its own
# (tests/support/session.sh: fresh home, Xvfb, window manager, private D-Bus). The session's
# own chatter (D-Bus services, portals) goes to a log, shown only when the benchmark fails.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESSARO_BUILD_DIR:-$root/build}
name=${1:-}
case "$name" in
    startup | bridge | tabs | downloads | privacy | omnibox | session | start | firstpage) shift ;;
    *)
        echo "usage: bench/run.sh startup|bridge|tabs|downloads|privacy|omnibox|session|start|firstpage [options]" >&2
        exit 2
        ;;
esac

if [[ $(id -u) != 0 ]]; then
    echo "note: memory figures need root (physical frame numbers in /proc/PID/pagemap)" >&2
fi

cmake -S "$root" -B "$build" -G Ninja >/dev/null
ninja -C "$build" -j1 "vessaro-bench-$name" >&2

log=$(mktemp /tmp/vessaro-bench-$name.XXXXXX.log)
status=0
"$root/tests/support/session.sh" "$build/bench/vessaro-bench-$name" "$@" 2>"$log" || status=$?
if [[ $status != 0 ]]; then
    echo "bench/run.sh: $name failed with status $status; the end of its log ($log):" >&2
    tail -n 40 "$log" >&2
    exit "$status"
fi
rm -f "$log"
