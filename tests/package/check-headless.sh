#!/usr/bin/env bash
# Builds ostrel-split alone (-DOSTREL_GUI=OFF) as the README shows it for a
# server, installs it for one user under a scratch prefix, and checks that it
# needs no Qt module beyond Core, installed nothing else, and splits the
# bundled example as the full build's ostrel-split does.
#
# check-headless.sh SOURCE-FOLDER BUILD-FOLDER
set -euo pipefail
source=$1
build=$2

fail() {
    echo "headless: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source" -B "$work/build" -DOSTREL_GUI=OFF >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "configure failed"; }
cmake --build "$work/build" -j"$(nproc)" >>"$work/log" 2>&1 || { cat "$work/log" >&2; fail "build failed"; }
cmake --install "$work/build" --prefix "$work/prefix" >>"$work/log" 2>&1 || { cat "$work/log" >&2; fail "install failed"; }

installed=$(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')
expected="./bin/ostrel-split ./share/bash-completion/completions/ostrel-split ./share/man/man1/ostrel-split.1"
expected+=" ./share/zsh/vendor-completions/_ostrel-split "
[ "$installed" = "$expected" ] || fail "installed: $installed"
built=$(cd "$work/build/bin" && ls | tr '\n' ' ')
[ "$built" = "ostrel-split " ] || fail "built: $built"

libraries=$(ldd "$work/prefix/bin/ostrel-split")
[[ $libraries == *libQt6Core* ]] || fail "not linked with Qt Core: $libraries"
if grep -E 'libQt6(Gui|Widgets|Test)' <<<"$libraries"; then
    fail "linked with more of Qt than Core"
fi

cp "$source/examples/example.vcf" "$work/headless.vcf"
cp "$source/examples/example.vcf" "$work/full.vcf"
"$work/prefix/bin/ostrel-split" -q "$work/headless.vcf" || fail "the installed ostrel-split failed"
"$build/bin/ostrel-split" -q "$work/full.vcf" || fail "the full build's ostrel-split failed"
diff -r "$work/headless.vcf_samples" "$work/full.vcf_samples" >&2 || fail "the two builds split the example differently"
