#!/usr/bin/env bash
# Benchmarks ostrel-split against bcftools and against the floors (bench/run.py
# does the work; bench/table.py lists the shapes, runs and targets). This
# wrapper installs the tools when run as root, builds Release in build-bench/
# (without the window, so a server without Qt Widgets can run it) and hands
# its options to bench/run.py:
#
#   bench/run.sh [--quick] [--long] [--wide] [--only NAME]... [--rounds N] [--report DIR]
#   bench/run.sh --soak [--carried] [--scale F]
#
# See docs/benchmarking.md. The outputs are checked by `ctest -L slow`.
# Environment: BENCH_CACHE, BENCH_WORK, BENCH_BUILD (default build-bench),
# BENCH_ROUNDS, BENCH_SCALE=small, BENCH_DROP_CACHES=1 (as root).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BENCH_BUILD:-$top/build-bench}

case " $* " in
*" -h "* | *" --help "*) exec python3 "$top/bench/run.py" --help ;;
esac

missing=()
for tool in bcftools:bcftools bgzip:tabix tabix:tabix python3:python3 cmake:cmake; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "bench/run.sh: missing ${missing[*]}; install as root: apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}" >&2
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

echo "Building Release in $build ..." >&2
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_GUI=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target ostrel-split vcfgen >/dev/null

BENCH_BUILD=$build exec python3 "$top/bench/run.py" "$@"
