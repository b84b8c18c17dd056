#!/bin/sh
# Installs the Debian packages Tarnlook needs to build, run and test, when missing.
set -eu
# clang and libclang-rt-14-dev (libFuzzer and the sanitizer runtimes) build the fuzz targets.
# chromium runs the browser extension's end-to-end test; libidn2 converts international names.
# librsvg2-bin and scdoc make the icons and man pages; desktop-file-utils, appstream,
# libxml2-utils, shared-mime-info, man-db and bash-completion check the desktop files;
# binutils (readelf) and file read the programs in the Debian package back. libssl-dev
# (OpenSSL 3's libcrypto) checks the Ed25519 signatures of downloaded data files; the
# openssl tool signs them for the vendor site and the tests. libpsl-dev and publicsuffix
# give the registrable level of a name (the Public Suffix List).
packages="cmake ninja-build g++ ccache qt6-base-dev qt6-base-dev-tools libgl-dev libidn2-dev libssl-dev openssl pkg-config
          libpsl-dev publicsuffix
          nginx-light whois iproute2 util-linux python3 fonts-dejavu-core fonts-liberation2
          poppler-utils clang libclang-rt-14-dev chromium
          librsvg2-bin scdoc gzip desktop-file-utils appstream libxml2-utils shared-mime-info
          man-db bash-completion binutils file"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
