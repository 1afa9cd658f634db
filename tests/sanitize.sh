#!/usr/bin/env bash
# Runs the test suite again under the sanitizers, then fuzzes the split engine
# against the reference splitter. Any sanitizer report, difference, crash or
# hang fails it. .ci/run calls it after ./test.sh.
#
#   tests/sanitize.sh [STAGE...]    stages: asan, tsan, fuzz (all by default)
#   FUZZ_SECONDS=N                  how long the fuzz stage runs (default 60)
#
# Each stage builds with clang in a folder of its own: build-asan,
# build-tsan, build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
# Installs what is missing (clang and its sanitizer runtimes included) and
# keeps the plain build current.
source tools/bootstrap.sh

top=$(pwd)
suppressions=$top/tests/sanitizers
export QT_QPA_PLATFORM=offscreen

# build_instrumented DIR SANITIZERS [TARGET...]
build_instrumented() {
    local dir=$top/$1 sanitizers=$2 target
    shift 2
    local targets=()
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake -S "$top" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DOSTREL_SANITIZE="$sanitizers" -DOSTREL_TESTS=ON >/dev/null
    cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
}

# Sanitizers write their reports into a folder, so that reports from child
# processes (ostrel-split started by a test) count as well.
fresh_folder() {
    rm -rf "$1"
    mkdir -p "$1"
}

fail_on_reports() {
    local reports=$1
    if compgen -G "$reports/*" >/dev/null; then
        cat "$reports"/* >&2
        echo "Sanitizer reports above (kept in $reports)." >&2
        return 1
    fi
}

# run_suite BUILD_DIR REPORTS_DIR: ctest, then the reports; fails on either.
# The package and script checks are left to the plain build, which they use.
run_suite() {
    local status=0
    ctest --test-dir "$1" --output-on-failure -E '^(package|script)[.]' || status=$?
    fail_on_reports "$2" || status=1
    return "$status"
}

run_asan() {
    build_instrumented build-asan address,undefined
    local reports=$top/build-asan/reports
    fresh_folder "$reports"
    ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1" \
    LSAN_OPTIONS="suppressions=$suppressions/lsan-suppressions.txt:print_suppressions=0" \
    UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1" \
        run_suite "$top/build-asan" "$reports"
}

# Debian's Qt is not instrumented, so ThreadSanitizer cannot see Qt's own
# locking and would blame every memory access that Qt makes through the C
# library (free, memcpy, pthread_cond_destroy ...) after a hand-over between
# threads. ignore_noninstrumented_modules leaves those accesses out; every
# access made by our code is still checked, which the canary proves first.
# libcloneasfork lets ThreadSanitizer follow QProcess's children.
run_tsan() {
    build_instrumented build-tsan thread
    local reports=$top/build-tsan/reports canary=$top/build-tsan/canary
    local options="ignore_noninstrumented_modules=1:second_deadlock_stack=1"
    local preload=$top/build-tsan/tests/sanitizers/libcloneasfork.so
    fresh_folder "$canary"
    LD_PRELOAD=$preload TSAN_OPTIONS="$options:log_path=$canary/tsan" "$top/build-tsan/bin/tsancanary" >/dev/null || true
    if ! grep -qs "WARNING: ThreadSanitizer: data race" "$canary"/*; then
        echo "ThreadSanitizer missed the canary's race: its settings would hide ours." >&2
        return 1
    fi
    fresh_folder "$reports"
    LD_PRELOAD=$preload TSAN_OPTIONS="$options:log_path=$reports/tsan" run_suite "$top/build-tsan" "$reports"
}

# Inputs that find new paths are kept in build-fuzz/corpus; one that fails is
# saved in build-fuzz/failures/ (see docs/fuzzing.md). The fuzzer stays on one
# CPU: each run starts a writer thread and maps and unmaps memory, and
# flushing those mappings on other CPUs as well is slow on virtual machines
# (a quarter more runs per second this way).
run_fuzz() {
    build_instrumented build-fuzz fuzzer-no-link,address,undefined fuzz_split
    mkdir -p "$top/build-fuzz/corpus" "$top/build-fuzz/failures"
    taskset -c "$(($(nproc) - 1))" "$top/build-fuzz/bin/fuzz_split" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=30 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="$top/build-fuzz/failures/" \
        "$top/build-fuzz/corpus" "$top/tests/fuzz/corpus"
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(asan tsan fuzz)
for stage in "${stages[@]}"; do
    case $stage in
        asan | tsan | fuzz) echo "== $stage" >&2; SECONDS=0; "run_$stage"; echo "== $stage passed in ${SECONDS}s" >&2 ;;
        *) echo "usage: tests/sanitize.sh [asan|tsan|fuzz ...]" >&2; exit 2 ;;
    esac
done
