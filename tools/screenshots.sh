#!/usr/bin/env bash
# Takes the chrome's screenshots in docs/screenshots/: builds the browser and the screenshot
# program, then runs it in a private virtual desktop (tests/support/session.sh).
#   tools/screenshots.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"

cmake -S . -B build -G Ninja >/dev/null
ninja -C build -j1 chrome_screenshots omnibox_screenshots account_integration_tests \
    start_cloud_integration_tests
# A compositing manager runs, so that the panels float over the window as they would.
VESSARO_SCREENSHOT_DIR="$out" tests/support/session.sh --compositor build/tests/integration/chrome_screenshots
# The suggestion panel: with a compositing manager, and without (its square, opaque fallback).
VESSARO_SCREENSHOT_DIR="$out" tests/support/session.sh --compositor \
    build/tests/integration/omnibox_screenshots
VESSARO_SCREENSHOT_DIR="$out" tests/support/session.sh \
    build/tests/integration/omnibox_screenshots --gtest_filter='*SearchRowsInLightMode'
# The account: the account suite's walk, taking its shots on the way.
VESSARO_SCREENSHOT_DIR="$out" tests/support/session.sh --compositor \
    build/tests/integration/account_integration_tests
# The start page by day (and signed in, in the Space mood, the cloud's restore pill), then
# signed out by night: the browser's local hour is set through its time zone.
VESSARO_SCREENSHOT_DIR="$out" VESSARO_TEST_HOUR=11 tests/support/session.sh --compositor \
    build/tests/integration/start_cloud_integration_tests
VESSARO_SCREENSHOT_DIR="$out" VESSARO_TEST_HOUR=22 tests/support/session.sh --compositor \
    build/tests/integration/start_cloud_integration_tests --gtest_filter='StartPage.SignedOut*'
# Smaller files: no metadata, and the best compression.
shots=(strip-light.png space-dark.png error-page.png strip-crowded.png private-window.png
    private-start.png download-notices.png tool-saved.png tool-share.png tool-siteinfo-on.png
    tool-siteinfo-off.png find-no-results.png restore-pill.png omnibox-light.png
    omnibox-calculator.png omnibox-space-dark.png omnibox-uncomposited.png
    account-chooser-last-used.png account-email-error.png account-reset-sent.png
    account-sign-in-window.png account-chip-open.png start-signed-out-day.png
    start-signed-out-night.png start-signed-in.png start-space-dark.png start-cloud-restore.png)
for shot in "${shots[@]}"; do
    convert "$out/$shot" -strip -define png:compression-level=9 "$out/$shot"
done
(cd "$out" && ls -l "${shots[@]}")
