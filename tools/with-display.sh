#!/usr/bin/env bash
# Runs a command on the current display, or on a virtual one (Xvfb) when there is none, and
# inside a D-Bus session bus when there is none.
set -euo pipefail

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp 2>/dev/null & echo "$!")
    read -r xvfb_pid <&3
    pids+=("$xvfb_pid")
    read -r display_number <&3
    export DISPLAY=":$display_number"
    echo "No display found: started a virtual display (Xvfb) on $DISPLAY."
    echo "Look at it with a VNC server attached to it, or take a screenshot: import -display $DISPLAY -window root shot.png"
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=("$!")
fi

status=0
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    dbus-run-session -- "$@" || status=$?
else
    "$@" || status=$?
fi
exit "$status"
