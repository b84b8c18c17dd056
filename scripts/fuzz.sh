#!/bin/sh
# Builds the fuzz targets with clang into build-fuzz and runs one of them, or each in
# turn, for the given number of seconds:
#
#   scripts/fuzz.sh TARGET SECONDS [LIBFUZZER OPTION...]
#   scripts/fuzz.sh all SECONDS [LIBFUZZER OPTION...]
#   scripts/fuzz.sh list
#
# Targets: regfile searchfile extensiontable referralscanner markerscan ipanswerrules
# answertext vendorreplies rdapanswer nativemessage hostname registrarfile inifile
# commandline. Each starts from its seeds (fuzz/seeds, tests/fixtures and the captured
# answers of ../shared/data/corpus, or of TARNLOOK_DATA_CORPUS) and keeps what it finds
# in build-fuzz/corpus/TARGET for the next run. An input that crashes or fails a check
# is saved as build-fuzz/artifacts/TARGET/crash-* and the script exits non-zero.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build-fuzz"
targets="regfile searchfile extensiontable referralscanner markerscan ipanswerrules answertext vendorreplies"
targets="$targets rdapanswer nativemessage hostname registrarfile inifile commandline"

usage() {
    echo "usage: scripts/fuzz.sh TARGET|all SECONDS [LIBFUZZER OPTION...]  (targets: $targets)" >&2
    exit 2
}

[ "${1:-}" = list ] && { echo "$targets"; exit 0; }
[ $# -ge 2 ] || usage
which=$1 seconds=$2
shift 2
case "$seconds" in '' | *[!0-9]*) usage ;; esac
if [ "$which" != all ]; then
    case " $targets " in *" $which "*) ;; *) usage ;; esac
    targets=$which
fi

export CCACHE_DIR="${CCACHE_DIR:-$root/.ccache}"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
if [ ! -f "$out/build.ninja" ]; then
    # shellcheck disable=SC2086
    cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ $launcher >/dev/null
fi
# shellcheck disable=SC2046
cmake --build "$out" --parallel 2 --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)

corpus="${TARNLOOK_DATA_CORPUS:-$root/../shared/data/corpus}"
for target in $targets; do
    python3 "$root/fuzz/seed_corpus.py" "$target" "$out/seeds/$target" --data-corpus "$corpus"
    mkdir -p "$out/corpus/$target" "$out/artifacts/$target"
    echo "== fuzz_$target for ${seconds}s"
    "$out/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -artifact_prefix="$out/artifacts/$target/" "$@" "$out/corpus/$target" "$out/seeds/$target"
done
