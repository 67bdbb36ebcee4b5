#!/usr/bin/env bash
# Sets up, checks the formatting, builds and runs every test: once plainly, once under
# AddressSanitizer + UBSan (leak detection on, each benchmark run once on its small cases), then a
# short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh
jobs=$(nproc)
# The window tests need an X server: run the suites inside a virtual one when there is none.
x=()
[ -n "${DISPLAY:-}" ] || x=(xvfb-run -a -s "-screen 0 1280x1024x24")
scripts/build.sh build
"${x[@]}" ctest --test-dir build --output-on-failure -j"$jobs"
scripts/build.sh build-asan -DHAUNT_SANITIZE=ON -DHAUNT_BENCH=ON
UBSAN_OPTIONS=print_stacktrace=1 "${x[@]}" ctest --test-dir build-asan --output-on-failure -j"$jobs"
scripts/fuzz.sh
