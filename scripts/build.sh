#!/bin/sh
# Configures and builds into the given folder; extra arguments go to CMake. The build
# is optimised as a release is (-O2) without debug information, which costs a fifth of
# the compile time and most of the link time; pass -DCMAKE_BUILD_TYPE=RelWithDebInfo
# for a build to debug or profile. ccache runs in depend mode (no second preprocessor
# pass on a miss, which a clean build is made of) and may reuse results of sources
# compiled with the tests' precompiled headers.
set -eu
dir=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
      "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_DEPEND=1;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache" \
      "$@" >/dev/null
cmake --build "$root/$dir" --parallel 2
