#!/usr/bin/env bash
# `make dev`: builds the browser (build/dev) against the loopback stand-in of the service and
# its account services, starts the stand-in on 127.0.0.1:8600 (Google's side on 127.0.0.2:8600),
# and runs the browser with its own profile under build/dev/profile, in its own D-Bus session and
# on a virtual display when there is none. The stand-in stops when the browser exits.
set -euo pipefail
cd "$(dirname "$0")/.."

port=8600
origin="http://127.0.0.1:$port"

cmake -S . -B build/dev -G Ninja -DVESSARO_DEV_SERVICE="$origin" >/dev/null
ninja -C build/dev vessaro

profile=$PWD/build/dev/profile
mkdir -p "$profile/config" "$profile/data" "$profile/cache"

ready=build/dev/devservice.ready
log=build/dev/devservice.log
rm -f "$ready"
node devservice/main.mjs --port "$port" >"$ready" 2>"$log" &
standin=$!
stop_standin() {
    if kill -0 "$standin" 2>/dev/null; then
        kill -TERM "$standin" 2>/dev/null || true
        wait "$standin" 2>/dev/null || true
    fi
}
trap stop_standin EXIT

echo "Starting the service stand-in on $origin (its log: $log)"
# The Authentication emulator takes several seconds to start: wait for the ready line.
for _ in $(seq 1 1200); do
    if [[ -s $ready ]]; then
        break
    fi
    if ! kill -0 "$standin" 2>/dev/null; then
        echo "The stand-in did not start (is port $port taken?):" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
    sleep 0.1
done
if [[ ! -s $ready ]]; then
    echo "The stand-in did not get ready in time; see $log" >&2
    exit 1
fi
echo "Stand-in ready: $(head -n 1 "$ready")"
echo "Sign in as ada@example.test / correct horse (devservice/README.md lists the seeds and switches)."

status=0
env -u DBUS_SESSION_BUS_ADDRESS \
    XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" \
    tools/with-display.sh build/dev/vessaro || status=$?
exit "$status"
