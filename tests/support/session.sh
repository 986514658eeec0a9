#!/usr/bin/env bash
# Runs a command in a hermetic desktop session: a fresh home and XDG directories, a virtual
# display of its own with a window manager, and a private D-Bus session bus.
#   session.sh [--compositor] command args...
set -euo pipefail

compositor=0
if [[ "${1:-}" == "--compositor" ]]; then
    compositor=1
    shift
fi

root=$(mktemp -d /tmp/vessaro-session.XXXXXX)
export HOME="$root/home"
export XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache" XDG_CONFIG_HOME="$root/config"
export XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Keep the session quiet and self-contained: no accessibility bus, no desktop portals.
export NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11 GIO_USE_VFS=local
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    # D-Bus starts the desktop portals on demand; the document portal's file system stays
    # mounted in the runtime directory, and cannot be removed, until it is unmounted.
    fusermount -u -z "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true
    rm -rf "$root" || true
}
trap cleanup EXIT

exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp -noreset 2>/dev/null & echo "PID $!")
read -r _ xvfb_pid <&3
pids+=("$xvfb_pid")
read -r display_number <&3
export DISPLAY=":$display_number"

openbox --sm-disable >/dev/null 2>&1 &
pids+=("$!")
if [[ $compositor == 1 ]] && command -v xcompmgr >/dev/null; then
    xcompmgr >/dev/null 2>&1 &
    pids+=("$!")
fi

status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
