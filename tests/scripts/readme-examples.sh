#!/usr/bin/env bash
# The README's examples as a reader runs them: every ```sh block of its
# "Examples" section, in order, in one shell, in a copy of examples/, with
# the built programs first on PATH. Each command must succeed; the first
# that fails is named with its exit status.
set -euo pipefail
readme=$1
examples=$2
bin=$(cd "$3" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$examples/." "$work/"

awk '/^## / { inside = ($0 == "## Examples") }
     inside && /^```/ { block = !block; next }
     inside && block' "$readme" >"$work/.examples"
commands=$(grep -cv '^\s*\(#\|$\)' "$work/.examples" || true)
[ "$commands" -ge 10 ] || { echo "the README's Examples section shows $commands commands"; exit 1; }

{
    echo 'set -euo pipefail'
    echo 'trap '\''echo "README example failed with exit status $?: $BASH_COMMAND" >&2'\'' ERR'
    cat "$work/.examples"
} >"$work/.run"
cd "$work"
PATH="$bin:$PATH" bash "$work/.run" </dev/null >"$work/.out" 2>"$work/.err" || {
    cat "$work/.err"
    exit 1
}
echo "README examples: $commands commands, each exited 0"
