#!/usr/bin/env bash
# Runs the test suite again under the sanitizers, then fuzzes the split engine
# against the reference splitter and the parts that read outside text on their
# own (gzip reader, header reader, region and sample parsers) against theirs.
# Any sanitizer report, difference, crash or hang fails it. .ci/run calls it
# after ./test.sh.
#
#   tests/sanitize.sh [STAGE...]    stages: asan, tsan, fuzz (all by default)
#   FUZZ_SECONDS=N                  how long the split fuzzer runs (default 60)
#   FUZZ_PART_SECONDS=N             how long each part's fuzzer runs (default 20)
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
    ctest --test-dir "$1" --output-on-failure -j"$(ostrel_test_jobs)" -E '^(package|script)[.]' || status=$?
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
    LD_PRELOAD=$preload TSAN_OPTIONS="$options:suppressions=$suppressions/tsan-suppressions.txt:log_path=$reports/tsan" \
        run_suite "$top/build-tsan" "$reports"
}

# Inputs that find new paths are kept in build-fuzz/corpus (the split
# fuzzer's) and build-fuzz/corpus-TARGET; one that fails is saved in
# build-fuzz/failures/TARGET-* (see docs/fuzzing.md). The fuzzers stay on one CPU:
# each run starts a thread and maps and unmaps memory, and flushing those
# mappings on other CPUs as well is slow on virtual machines (a quarter more
# runs per second this way).
fuzz_rates=()

# run_fuzzer TARGET SECONDS MAX_LEN CORPUS SEEDS: runs it and keeps its runs per
# second (libFuzzer's count of runs over the time taken) for the summary.
# htslib allocates the sizes a BCF file states (32-bit ones) before reading
# that far, and a corrupt file states up to 4 GiB: one such allocation is
# allowed, while the RSS limit still catches memory actually used.
run_fuzzer() {
    local target=$1 seconds=$2 maxLength=$3 corpus=$4 seeds=$5
    local log=$top/build-fuzz/$target.log start elapsed runs
    mkdir -p "$corpus"
    start=$(date +%s%N)
    taskset -c "$(($(nproc) - 1))" "$top/build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=30 \
        -malloc_limit_mb=4097 -max_len="$maxLength" -print_final_stats=1 -artifact_prefix="$top/build-fuzz/failures/$target-" \
        "$corpus" "$seeds" 2>&1 | tee "$log"
    elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    fuzz_rates+=("$target: $runs runs in $elapsed ms, $(( runs * 1000 / elapsed )) runs/s")
}

run_fuzz() {
    build_instrumented build-fuzz fuzzer-no-link,address,undefined fuzz_split fuzz_gzip fuzz_header fuzz_regions fuzz_indexed
    mkdir -p "$top/build-fuzz/failures"
    local fuzz=$top/build-fuzz seeds=$top/tests/fuzz parts=${FUZZ_PART_SECONDS:-20}
    run_fuzzer fuzz_split "${FUZZ_SECONDS:-60}" 16384 "$fuzz/corpus" "$seeds/corpus"
    run_fuzzer fuzz_gzip "$parts" 8192 "$fuzz/corpus-fuzz_gzip" "$seeds/corpus-gzip"
    run_fuzzer fuzz_header "$parts" 4096 "$fuzz/corpus-fuzz_header" "$seeds/corpus-header"
    run_fuzzer fuzz_regions "$parts" 1024 "$fuzz/corpus-fuzz_regions" "$seeds/corpus-regions"
    run_fuzzer fuzz_indexed "$parts" 1024 "$fuzz/corpus-fuzz_indexed" "$seeds/corpus-indexed"
    printf '%s\n' "${fuzz_rates[@]}" >&2
}

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(asan tsan fuzz)
for stage in "${stages[@]}"; do
    case $stage in
        asan | tsan | fuzz) echo "== $stage" >&2; SECONDS=0; "run_$stage"; echo "== $stage passed in ${SECONDS}s" >&2 ;;
        *) echo "usage: tests/sanitize.sh [asan|tsan|fuzz ...]" >&2; exit 2 ;;
    esac
done
