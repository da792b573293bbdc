#!/usr/bin/env bash
# Developer entry points: installs the build tools when missing, builds QLX, compiles and runs an
# example program, or runs the whole test suite (also under AddressSanitizer and
# UndefinedBehaviorSanitizer). Usage: tools/dev.sh example [FILE.bas] | test | sanitize
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${QLX_BUILD_DIR:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)

install_missing() {
    local pkgs=()
    command -v cmake >/dev/null || pkgs+=(cmake)
    command -v g++ >/dev/null || pkgs+=(g++)
    command -v make >/dev/null || pkgs+=(make)
    command -v bison >/dev/null || pkgs+=(bison)
    command -v gpasm >/dev/null || pkgs+=(gputils)
    command -v gpsim >/dev/null || pkgs+=(gpsim)
    [ -e /usr/include/gtest/gtest.h ] || pkgs+=(libgtest-dev)
    command -v man >/dev/null || pkgs+=(man-db)   # the tests of the man pages
    [ ${#pkgs[@]} -eq 0 ] && return 0
    echo "Installing: ${pkgs[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${pkgs[@]}" >/dev/null
}

build() {
    cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build_dir" -j"$jobs"
}

case "${1:-}" in
example)
    install_missing
    build
    src=${2:-$top/examples/blink.bas}
    src=$(cd "$(dirname "$src")" && pwd)/$(basename "$src")
    out="$build_dir/example-out"
    mkdir -p "$out"
    cd "$out"
    "$build_dir/qlx" -p16F628A "$src"
    base=$(basename "${src%.*}")
    echo "Compiled $src into $out/$base.ASM; the assembler wrote $out/$base.hex"
    ;;
test)
    install_missing
    build
    ctest --test-dir "$build_dir" -j"$jobs" --output-on-failure
    ;;
sanitize)
    install_missing
    build_dir=${QLX_SANITIZE_BUILD_DIR:-$top/build-sanitize}
    cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DQLX_SANITIZE=ON >/dev/null
    cmake --build "$build_dir" -j"$jobs"
    ctest --test-dir "$build_dir" -j"$jobs" --output-on-failure
    ;;
*)
    echo "usage: tools/dev.sh example [FILE.bas] | test | sanitize" >&2
    exit 2
    ;;
esac
