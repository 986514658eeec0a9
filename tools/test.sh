#!/usr/bin/env bash
# Builds everything and runs every test: the chrome's Vitest suite, the service stand-in's
# tests, the unit tests under the sanitizers, and the integration tests against the real shell
# under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== chrome: type check and unit tests"
(cd chrome && npx tsc --noEmit && npx vitest run --reporter=dot)

echo "== service stand-in tests"
node --test devservice/

echo "== native unit tests (AddressSanitizer and UndefinedBehaviorSanitizer)"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESSARO_UNIT_ONLY=ON \
    -DVESSARO_SANITIZE=ON >/dev/null
ninja -C build/asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan -L unit --output-on-failure -j "$jobs"

echo "== browser build and integration tests"
cmake -S . -B build -G Ninja >/dev/null
ninja -C build
ctest --test-dir build -L integration --output-on-failure -j "$jobs"
