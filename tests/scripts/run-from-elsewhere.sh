#!/usr/bin/env bash
# run.sh, called from another directory with a relative path, splits that
# file, prints nothing of its build, writes where the caller expects and
# names that folder on stdout.
set -euo pipefail
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/caller"
cp "$top/examples/example.vcf" "$work/data/cohort.vcf"
cd "$work/caller"
"$top/run.sh" ../data/cohort.vcf >"$work/out" 2>"$work/err"
[ "$(cat "$work/out")" = ../data/cohort.vcf_samples ] || { echo "run.sh printed on stdout:"; cat "$work/out"; exit 1; }
[ "$(cat "$work/err")" = "$(printf 'Processing 4 samples\nDone')" ] || { echo "run.sh printed:"; cat "$work/err"; exit 1; }
[ "$(ls "$work/data/cohort.vcf_samples" | wc -l)" -eq 4 ] || { echo "no sample folder beside the input"; exit 1; }
echo "run.sh: relative path from another directory split, nothing else printed"
