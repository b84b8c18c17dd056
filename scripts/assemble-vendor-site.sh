#!/bin/sh
# Assembles the vendor web site's static tree in the given folder: the pages of
# vendor-site/site, the shipped extension table and services file, and the version
# reply announcing this build's revision.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
mkdir -p "$out/tarnlook" "$out/services"
cp -R "$root/vendor-site/site/." "$out/"
cp "$root/data/domains42.tlr" "$out/tarnlook/domains42.tlr"
cp "$root/data/services.txt" "$out/services/services.txt"
# The revision is the third number of the project's version.
revision=$(sed -n 's/^project(Tarnlook VERSION [0-9]*\.[0-9]*\.\([0-9]*\).*/\1/p' "$root/CMakeLists.txt")
# The reply ends with the revision, a line feed, the byte 255 and a line feed.
printf '%s\n\377\n' "$revision" > "$out/tarnlook/version"
