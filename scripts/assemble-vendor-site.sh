#!/bin/sh
# Assembles the vendor web site's static tree in the given folder: the pages of
# vendor-site/site, the shipped extension table and services file, and the version
# reply announcing this build's revision:
#
#   scripts/assemble-vendor-site.sh OUT [PRIVATE_KEY.pem]
#
# With the vendor's Ed25519 private key (a PEM file, as "openssl genpkey -algorithm
# ed25519" writes it) each data file gets its signature beside it: FILE.sig, the
# signature of the file's exact bytes in base64 on one line. The programs take only
# signed files; without a key the site serves none they will take.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: scripts/assemble-vendor-site.sh OUT [PRIVATE_KEY.pem]" >&2; exit 2; }
out=$1
key=${2:-}
mkdir -p "$out/tarnlook" "$out/services"
cp -R "$root/vendor-site/site/." "$out/"
cp "$root/data/domains42.tlr" "$out/tarnlook/domains42.tlr"
cp "$root/data/services.txt" "$out/services/services.txt"
# The revision is the third number of the project's version.
revision=$(sed -n 's/^project(Tarnlook VERSION [0-9]*\.[0-9]*\.\([0-9]*\).*/\1/p' "$root/CMakeLists.txt")
# The reply ends with the revision, a line feed, the byte 255 and a line feed.
printf '%s\n\377\n' "$revision" > "$out/tarnlook/version"

if [ -z "$key" ]; then
    echo "assemble-vendor-site.sh: no private key given: the data files are not signed" >&2
    exit 0
fi
"$root/scripts/sign-data-file.sh" "$key" "$out/tarnlook/domains42.tlr"
"$root/scripts/sign-data-file.sh" "$key" "$out/services/services.txt"
