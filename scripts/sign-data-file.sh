#!/bin/sh
# Signs a data file of the vendor web site with the vendor's Ed25519 private key:
#
#   scripts/sign-data-file.sh PRIVATE_KEY.pem FILE...
#
# writes FILE.sig beside each FILE: the signature of the file's exact bytes, in
# base64 on one line. Sign again whenever a file changes.
set -eu
[ $# -ge 2 ] || { echo "usage: scripts/sign-data-file.sh PRIVATE_KEY.pem FILE..." >&2; exit 2; }
key=$1; shift
for file in "$@"; do
    signature=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$file" | base64 -w 0)
    printf '%s\n' "$signature" > "$file.sig.new"
    mv "$file.sig.new" "$file.sig"
done
