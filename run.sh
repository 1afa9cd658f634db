#!/usr/bin/env bash
# Builds Ostrel, then:
#   ./run.sh             opens the window (on a desktop), or splits the bundled
#                        example into a temporary folder when there is no display
#   ./run.sh FILE.vcf    splits FILE.vcf with ostrel-split
set -euo pipefail
cd "$(dirname "$0")"
source tools/bootstrap.sh

if [ $# -gt 0 ]; then
    exec build/bin/ostrel-split "$@"
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/ostrel ]; then
    exec build/bin/ostrel
fi

work=$(mktemp -d)
cp examples/example.vcf "$work/"
build/bin/ostrel-split "$work/example.vcf"
echo "The per-sample files are in $work/example.vcf_samples:"
ls "$work/example.vcf_samples"
echo "On a desktop, run ./run.sh with no argument to open the window."
