#!/bin/sh
# Installs what is missing, builds Tarnlook and starts it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build
exec "$root/build/bin/tarnlook" "$@"
