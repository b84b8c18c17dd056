#!/bin/sh
# The MIME type file: valid against the shared MIME-info format, and read by
# update-mime-database as a *.tl glob for application/x-tarnlook-search.
#   check_mime.sh XMLLINT SCHEMA FILE
set -eu
xmllint=$1 schema=$2 file=$3
"$xmllint" --noout --relaxng "$schema" "$file"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/packages"
cp "$file" "$work/packages/"
update-mime-database "$work" 2>/dev/null
grep -qx '50:application/x-tarnlook-search:\*\.tl' "$work/globs2" || {
    echo "update-mime-database did not map *.tl to application/x-tarnlook-search:" >&2
    cat "$work/globs2" >&2
    exit 1
}
grep -qx 'application/x-tarnlook-search text/plain' "$work/subclasses" || {
    echo "application/x-tarnlook-search is not a kind of text/plain" >&2
    exit 1
}
echo "mime type ok"
