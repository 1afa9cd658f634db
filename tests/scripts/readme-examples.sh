#!/usr/bin/env bash
# The README's examples as a reader runs them: every ```sh block of its
# "Examples" section, in order, a command a line, in one shell, in a copy of
# examples/, with the built programs first on PATH. Each must exit 0, or
# with the status its comment gives ("# exit status 1: ..."); the first that
# does not is named.
set -uo pipefail
readme=$1
examples=$2
bin=$(cd "$3" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$examples/." "$work/"
awk '/^## / { inside = ($0 == "## Examples") }
     inside && /^```/ { block = !block; next }
     inside && block' "$readme" >"$work/.examples"
cd "$work"
export PATH="$bin:$PATH"

commands=0
while IFS= read -r line; do
    case $line in '' | '#'*) continue ;; esac
    expected=0
    [[ $line =~ \#.*exit\ status\ ([0-9]+) ]] && expected=${BASH_REMATCH[1]}
    # Each line whole, && lists too: set -e would let their first part fail.
    eval "$line" </dev/null >"$work/.out" 2>"$work/.err"
    status=$?
    if [ "$status" -ne "$expected" ]; then
        cat "$work/.err"
        echo "README example exited $status, not $expected: $line"
        exit 1
    fi
    commands=$((commands + 1))
done <"$work/.examples"
[ "$commands" -ge 10 ] || { echo "the README's Examples section shows $commands commands"; exit 1; }
echo "README examples: $commands commands, each exited as shown"
