#!/usr/bin/env bash
# Installs what Ostrel needs, then configures and builds it in build/. Safe to
# run again; the build's output is shown only when it fails.
#   OSTREL_BOOTSTRAP=run      the two programs, and only what they need (run.sh)
#   OSTREL_BOOTSTRAP=package  the same, and what `--target package` needs
#   OSTREL_BOOTSTRAP=test     everything, with the tests and their tools (the default)
#   OSTREL_BUILD_DIR=FOLDER   build there instead of in build/
set -euo pipefail

# Building and running the programs.
ostrel_run_packages=(
    cmake g++ make pkgconf
    libhts-dev zlib1g-dev libdeflate-dev libisal-dev
    qt6-base-dev qt6-base-dev-tools libqt6widgets6 qt6-qpa-plugins libgl-dev
    fonts-dejavu-core
)
# Building the Debian package: CPack reads the libraries' packages with
# dpkg-shlibdeps.
ostrel_package_packages=(dpkg-dev)
# The tests and what they check against: the field's tools, a Slurm cluster
# for the workflow, the package checkers, an X server for the smoke test, and
# clang for the sanitizer builds.
ostrel_test_packages=(
    tabix bcftools snakemake python3 multiqc
    slurm-wlm munge
    bash-completion zsh
    desktop-file-utils shared-mime-info libglib2.0-bin groff-base lintian
    xvfb xauth xdotool libx11-dev
    clang libclang-rt-14-dev llvm
)

ostrel_missing_packages() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

ostrel_install_packages() {
    local missing
    missing=$(ostrel_missing_packages "$@")
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: $missing" >&2
        apt-get update -qq
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
    else
        echo "Missing packages; install them as root: apt-get install $missing" >&2
        return 1
    fi
}

# ostrel_quietly LOG COMMAND...: runs the command, shows its output only if it fails.
ostrel_quietly() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        return 1
    fi
}

ostrel_source_dir() {
    cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd
}

ostrel_build_dir() {
    echo "${OSTREL_BUILD_DIR:-$(ostrel_source_dir)/build}"
}

ostrel_build() {
    local top build mode=$1
    top=$(ostrel_source_dir)
    build=$(ostrel_build_dir)
    mkdir -p "$build"
    if [ "$mode" = run ]; then
        # Keeps the tests on in a build folder that the test command set up.
        ostrel_quietly "$build/configure.log" cmake -S "$top" -B "$build"
        ostrel_quietly "$build/build.log" cmake --build "$build" -j"$(nproc)" --target ostrel ostrel-split
    else
        ostrel_quietly "$build/configure.log" cmake -S "$top" -B "$build" -DOSTREL_TESTS=ON
        ostrel_quietly "$build/build.log" cmake --build "$build" -j"$(nproc)"
    fi
}

# How many tests ctest runs side by side: two a processor this process may
# use, since most tests spend much of their time waiting on the programs
# they start, and at most 8: past that the longest tests set the pace.
# CTEST_PARALLEL_LEVEL wins.
ostrel_test_jobs() {
    local jobs
    jobs=$((2 * $(nproc)))
    [ "$jobs" -le 8 ] || jobs=8
    echo "${CTEST_PARALLEL_LEVEL:-$jobs}"
}

case "${OSTREL_BOOTSTRAP:-test}" in
run)
    ostrel_install_packages "${ostrel_run_packages[@]}"
    ostrel_build run
    ;;
package)
    ostrel_install_packages "${ostrel_run_packages[@]}" "${ostrel_package_packages[@]}"
    ostrel_build run
    ;;
*)
    ostrel_install_packages "${ostrel_run_packages[@]}" "${ostrel_package_packages[@]}" "${ostrel_test_packages[@]}"
    ostrel_build test
    ;;
esac
