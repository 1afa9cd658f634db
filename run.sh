#!/usr/bin/env bash
# Builds Ostrel's two programs (quietly; the output shows only on failure), then:
#   ./run.sh             opens the window (on a desktop), or splits the bundled
#                        example into a temporary folder when there is no display
#   ./run.sh FILE.vcf    splits FILE.vcf with ostrel-split; FILE and any other
#                        argument are taken as given from the calling directory
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
OSTREL_BOOTSTRAP=run source "$top/tools/bootstrap.sh"
build=$(ostrel_build_dir)

if [ $# -gt 0 ]; then
    exec "$build/bin/ostrel-split" "$@"
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/bin/ostrel" ]; then
    exec "$build/bin/ostrel"
fi

work=$(mktemp -d)
cp "$top/examples/example.vcf" "$work/"
"$build/bin/ostrel-split" "$work/example.vcf"
echo "The per-sample files are in $work/example.vcf_samples:"
ls "$work/example.vcf_samples"
echo "On a desktop, run ./run.sh with no argument to open the window."
