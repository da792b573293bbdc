#!/bin/sh
# Runs one fuzz target for a bounded time: tools/fuzz.sh TARGET SECONDS [BUILD_DIR]
# TARGET is cod, macro or basic; BUILD_DIR is a tree configured with -DQLX_FUZZ=ON
# (default: build-fuzz beside the sources). The checked-in seeds stay untouched: the corpus
# grows in BUILD_DIR/fuzz/work/TARGET, and findings land in BUILD_DIR/fuzz/findings/TARGET.
set -eu
if [ $# -lt 2 ]; then
    echo "usage: $0 cod|macro|basic SECONDS [BUILD_DIR]" >&2
    exit 2
fi
target=$1
seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
build=${3:-$here/build-fuzz}
binary=$build/fuzz/fuzz_$target
seeds=$here/fuzz/corpus/$target
case $target in
    cod) max_len=16384 ;;
    *) max_len=4096 ;;
esac
[ -x "$binary" ] || { echo "$0: no $binary (configure with -DQLX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++)" >&2; exit 2; }
work=$build/fuzz/work/$target
findings=$build/fuzz/findings/$target
mkdir -p "$work" "$findings"
dict=
[ -f "$here/fuzz/$target.dict" ] && dict=-dict=$here/fuzz/$target.dict
# A finding stops the run and leaves a crash-, leak-, timeout- or oom- file in $findings.
exec "$binary" "$work" "$seeds" $dict -max_total_time="$seconds" -max_len=$max_len -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/"
