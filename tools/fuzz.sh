#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer)
# and runs each for FUZZ_SECONDS seconds (default 60), starting from the committed seeds in
# fuzz/corpus/<target>/ and keeping what it finds under build/fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESSARO_UNIT_ONLY=ON -DVESSARO_SANITIZE=ON -DVESSARO_FUZZ=ON -DVESSARO_BUILD_TESTS=OFF >/dev/null
ninja -C build/fuzz url_fuzz command_args_fuzz
for target in ${FUZZ_TARGETS:-url_fuzz command_args_fuzz}; do
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus"
    echo "== $target for ${seconds}s"
    build/fuzz/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 "$corpus" \
        "fuzz/corpus/$target"
done
