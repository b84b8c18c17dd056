#!/bin/sh
# Runs a test inside private user, network and mount namespaces: only loopback is up,
# and /etc/hosts maps the shipped WHOIS and web server names to loopback addresses
# where the test's fake servers listen on the real ports. Nothing leaves the machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
HOSTS=${TARNLOOK_TEST_HOSTS:-$here/hosts}
exec unshare -rnm sh -c 'ip link set lo up && mount --bind "$0" /etc/hosts && exec "$@"' "$HOSTS" "$@"
