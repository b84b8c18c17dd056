#!/bin/sh
# Installs what is missing, builds and runs every test, then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit and end-to-end
# tests under them, and runs each fuzz target briefly.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build
(cd "$root/build" && ctest --output-on-failure --parallel 2)
"$root/scripts/build.sh" build-asan -DTARNLOOK_SANITIZE=ON
(cd "$root/build-asan" && ctest --output-on-failure --parallel 2 -L 'unit|e2e')
"$root/scripts/fuzz.sh" all "${TARNLOOK_FUZZ_SECONDS:-3}"
