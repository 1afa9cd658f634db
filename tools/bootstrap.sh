#!/usr/bin/env bash
# Installs what Ostrel needs to build and test, then configures and builds it in build/.
# Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail

ostrel_packages=(
    cmake g++ make pkgconf
    libhts-dev zlib1g-dev tabix bcftools
    dpkg-dev desktop-file-utils shared-mime-info libglib2.0-bin groff-base
    qt6-base-dev qt6-base-dev-tools libqt6widgets6 qt6-qpa-plugins libgl-dev
    fonts-dejavu-core
    xvfb xauth xdotool libx11-dev
    clang libclang-rt-14-dev llvm
)

ostrel_missing_packages() {
    local p
    for p in "${ostrel_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
    done
}

ostrel_install_packages() {
    local missing
    missing=$(ostrel_missing_packages)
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

ostrel_build() {
    local top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    cmake -S "$top" -B "$top/build" >/dev/null
    cmake --build "$top/build" -j"$(nproc)"
}

ostrel_install_packages
ostrel_build
