#!/usr/bin/env bash
# Runs workflow/Snakefile on a one-node Slurm cluster of its own
# (slurm-cluster.sh) with the command docs/workflow.md gives, the profile
# workflow/profiles/slurm, on a generated cohort of three contigs in 8
# regions and 3 groups of samples. Every split and join must have been a
# Slurm job that completed (the cluster's job completion log), and every file
# must be byte for byte the one a local run makes: the .vcf.gz and its .tbi;
# each decompresses as one ostrel-split run's. Then with a failing split.
# SLURM_DAEMONS: the folder of munged, slurmctld and slurmd (/usr/sbin).
#   run-workflow-slurm.sh OSTREL_SPLIT VCFGEN WORKFLOW_DIR SNAKEMAKE TABIX BGZIP SLURM_DAEMONS
set -euo pipefail
ostrel_split=$1 vcfgen=$2 workflow=$3 snakemake=$4 tabix=$5 bgzip=$6 daemons=$7
here=$(cd "$(dirname "$0")" && pwd)
source "$here/workflow-common.sh"
source "$here/slurm-cluster.sh"

work=$(mktemp -d)
trap 'slurm_cluster_stop; rm -rf "$work"' EXIT
cd "$work"

# 30 samples on three contigs (write_cohort). chunk_length 40000: 4 regions
# of 20, the first empty, 2 of 21 and 2 of 22; group_size 10: 3 groups.
write_cohort "$vcfgen" "$bgzip" "$tabix" 30 5
settings=(chunk_length=40000 group_size=10)
splits=24 joins=3

export PATH="$(dirname "$ostrel_split"):$PATH"
"$ostrel_split" -q -O z -o whole cohort.vcf.gz >/dev/null
"$snakemake" -s "$workflow/Snakefile" --cores 2 --scheduler greedy -q \
    --config input=cohort.vcf.gz outdir=local "${settings[@]}" >local.log 2>&1 \
    || { cat local.log >&2; fail "the local run failed"; }

slurm_cluster_start "$work/cluster" "$daemons"
started=$(date +%s)
# As docs/workflow.md gives it: Snakemake's --slurm reads USER, which a
# shell started without a login (CI, cron) may not have.
if ! USER=${USER:-$(id -un)} "$snakemake" -s "$workflow/Snakefile" --profile "$workflow/profiles/slurm" \
        --config input=cohort.vcf.gz outdir=cluster_samples "${settings[@]}" >slurm.log 2>&1; then
    cat slurm.log >&2
    fail "the run on Slurm failed"
fi
seconds=$(($(date +%s) - started))

# Every split and join a Slurm job, completed; nothing else (the names and
# the groups' samples files are made by Snakemake itself).
jobs=$(slurm_cluster_jobs)
[ "$(echo "$jobs" | grep -c '^snakejob_split_[0-9]* COMPLETED$')" -eq "$splits" ] \
    || fail "not $splits split jobs completed on Slurm: $(echo "$jobs" | grep -c split)"
[ "$(echo "$jobs" | grep -c '^snakejob_join_[0-9]* COMPLETED$')" -eq "$joins" ] \
    || fail "not $joins join jobs completed on Slurm: $(echo "$jobs" | grep -c join)"
[ "$(echo "$jobs" | grep -c .)" -eq $((splits + joins)) ] || fail "other Slurm jobs: $(echo "$jobs" | grep -v '^snakejob_\(split\|join\)_')"
[ "$(find cluster_samples.work/logs/split -name '*.log' | wc -l)" -eq "$splits" ] || fail "not $splits split logs"

# The same files, the same bytes, as the local run.
if [ "$(ls cluster_samples)" != "$(ls local)" ]; then
    fail "the run on Slurm made other files: $(diff <(ls cluster_samples) <(ls local) | head -5)"
else
    for name in $(ls local); do
        cmp -s "cluster_samples/$name" "local/$name" || fail "cluster_samples/$name differs from the local run's"
    done
    for name in $(ls whole | grep '\.vcf\.gz$'); do
        cmp -s <(gzip -dc "cluster_samples/$name") <(gzip -dc "whole/$name") || fail "cluster_samples/$name decompresses to other bytes"
    done
fi
[ "$(ls local | grep -c '\.vcf\.gz\.tbi$')" -eq 30 ] || fail "not 30 indexed files: $(ls local | head -5)"

# A split that fails on Slurm stops the workflow: Snakemake's error gives the
# job's Slurm state and names its Slurm log, which holds the command's
# message; no sample's file is left.
write_failing_split bad/ostrel-split "$ostrel_split" 21:1-40000
if USER=${USER:-$(id -un)} "$snakemake" -s "$workflow/Snakefile" --profile "$workflow/profiles/slurm" \
        --config input=cohort.vcf.gz outdir=failed "${settings[@]}" ostrel_split="$work/bad/ostrel-split" >failed.log 2>&1; then
    fail "the run on Slurm succeeded with a failing split"
fi
grep -q "Error in rule split" failed.log || fail "Snakemake's error for the split is not shown"
grep -q "SLURM status is: 'FAILED'" failed.log || fail "the split's Slurm state is not shown"
slurm_log=$(sed -n 's|.*log: .*, \(\.snakemake/slurm_logs/rule_split/[0-9]*\.log\) .*|\1|p' failed.log | head -n 1)
grep -q "broken disk under region 21" "${slurm_log:-no Slurm log named}" || fail "the Slurm log ${slurm_log:-(none named)} lacks the command's message"
[ -z "$(find failed -name '*.vcf.gz*' 2>/dev/null)" ] || fail "sample files left after a failure: $(ls failed)"

finish "workflow on Slurm: $splits splits and $joins joins as Slurm jobs in ${seconds} s, every file as a local run makes it"
