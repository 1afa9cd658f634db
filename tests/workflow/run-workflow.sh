#!/usr/bin/env bash
# Runs workflow/Snakefile with 2 cores on a generated cohort (three contigs,
# each cut in several regions, one of them without a length in the header)
# and compares every sample's file with one ostrel-split -O z run on the whole
# input: the same names, the same bytes once decompressed, the same answers to
# tabix queries, and the number of jobs a dry run plans: regions x groups
# splits, one join per group and a few small ones. Then with sample groups,
# with a samples file that renames samples, with a failing split and with a
# failing join.
#   run-workflow.sh OSTREL_SPLIT VCFGEN WORKFLOW_DIR SNAKEMAKE TABIX BGZIP
set -euo pipefail
ostrel_split=$1 vcfgen=$2 workflow=$3 snakemake=$4 tabix=$5 bgzip=$6

source "$(dirname "$0")/workflow-common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 200 samples, as write_cohort lays them out on three contigs.
write_cohort "$vcfgen" "$bgzip" "$tabix" 200 11

"$ostrel_split" -q -O z -o whole cohort.vcf.gz >/dev/null

# Regions to query: inside one region, across region boundaries, a whole
# contig, and two that hold no line of the input.
queries=(20:65000-70000 20:75000-95000 21 22:15000-45000 21:30000-30999 20:1-50000 22:60000-65000)
empty_queries=(20:1-50000 22:60000-65000)

# compare OUTDIR REFERENCE_DIR: every file alike, each index answering alike.
compare() {
    local out=$1 reference=$2 name region got expected
    # ostrel-split -O z indexes its files: the reference has a .tbi beside each.
    if [ "$(ls "$out")" != "$(ls "$reference")" ]; then
        fail "$out holds other files than $reference: $(diff <(ls "$out") <(ls "$reference") | head -5)"
        return
    fi
    for name in $(cd "$reference" && ls); do
        [ "${name%.vcf.gz}" != "$name" ] || continue
        cmp -s <(gzip -dc "$out/$name") <(gzip -dc "$reference/$name") || fail "$out/$name decompresses to other bytes"
        "$bgzip" -t "$out/$name" || fail "$out/$name is not valid BGZF"
    done
    for name in $(cd "$reference" && ls | grep '\.vcf\.gz$' | sed -n '1p;77p;$p'); do
        for region in "${queries[@]}"; do
            got=$("$tabix" "$out/$name" "$region" | md5sum)
            expected=$(gzip -dc "$reference/$name" | awk -v r="$region" '
                BEGIN { c = r; from = 1; to = 1e18
                        if (split(r, p, ":") == 2) { c = p[1]; split(p[2], q, "-"); from = q[1]; to = q[2] } }
                !/^#/ && $1 == c && $2 >= from && $2 <= to' | md5sum)
            [ "$got" = "$expected" ] || fail "tabix $out/$name $region differs from the reference's lines"
            [ "$("$tabix" "$out/$name" "$region" | md5sum)" = "$("$tabix" "$reference/$name" "$region" | md5sum)" ] \
                || fail "tabix $region answers differently on $out/$name and $reference/$name"
        done
        for region in "${empty_queries[@]}"; do
            [ -z "$("$tabix" "$out/$name" "$region")" ] || fail "tabix $out/$name $region is not empty"
        done
        [ -n "$("$tabix" "$out/$name" 20:75000-95000)" ] || fail "tabix $out/$name 20:75000-95000 is empty"
    done
}

run_workflow() {
    PATH="$(dirname "$ostrel_split"):$PATH" "$snakemake" -s "$workflow/Snakefile" --cores 2 --scheduler greedy -q \
        --config input=cohort.vcf.gz chunk_length=20000 "$@"
}

# check_planned_jobs EXPECTED CONFIG...: the jobs a dry run plans.
check_planned_jobs() {
    local expected=$1 planned
    shift
    planned=$(PATH="$(dirname "$ostrel_split"):$PATH" "$snakemake" -s "$workflow/Snakefile" --cores 2 -n \
                  --config input=cohort.vcf.gz chunk_length=20000 "$@" 2>&1 | awk '$1 == "total" && !seen++ { print $2 }')
    [ "$planned" = "$expected" ] || fail "a dry run with $* plans ${planned:-no} jobs, not $expected"
}

# Every sample in one group (the default group size is larger than 200):
# 20 cut in 8 regions, 21 in 3, 22 in 4; 15 splits, one join, the names and
# the end.
check_planned_jobs 18 outdir=out
run_workflow outdir=out >log 2>&1 || { cat log >&2; fail "the workflow failed"; }
compare out whole
[ "$(ls out.work/logs/split/g000 | wc -l)" -eq 15 ] || fail "not 15 regions: $(ls out.work/logs/split/g000 | wc -l)"
[ "$(ls out.work/logs/join | tr '\n' ' ')" = "g000.log " ] || fail "not one join job: $(ls out.work/logs/join)"
# The names come from ostrel-split's plan, which makes no files.
[ "$(ls out.work/names | tr '\n' ' ')" = "g000.txt " ] || fail "the names job left: $(ls out.work/names)"
[ ! -e out.work/pieces ] || [ -z "$(find out.work/pieces -type f)" ] || fail "pieces left in out.work/pieces"

# The regions are the same from a .csi index: 21's length comes from its last
# line, found through either index.
mkdir csi
cp cohort.vcf.gz csi/
"$tabix" -C -p vcf csi/cohort.vcf.gz
regions_of() {
    python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import cohort; print(cohort.regions(sys.argv[2], 20000))' \
        "$workflow/scripts" "$1"
}
[ "$(regions_of csi/cohort.vcf.gz)" = "$(regions_of cohort.vcf.gz)" ] || fail "the regions differ with a .csi index"
last21=$(gzip -dc cohort.vcf.gz | awk '$1 == "21" { p = $2 } END { print p }')
regions_of csi/cohort.vcf.gz | grep -q "('21', 40001, None)" || fail "21's regions: $(regions_of csi/cohort.vcf.gz)"
[ "$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import cohort; print(dict(cohort.contigs(sys.argv[2]))["21"])' \
      "$workflow/scripts" csi/cohort.vcf.gz)" = "$last21" ] || fail "21's length is not its last POS, $last21"

# Groups of at most 70 samples: three (67, 67, 66), each region x group a
# split, each group a join; 45 + 3 jobs and the groups' samples files, the
# names and the end.
check_planned_jobs 51 outdir=grouped group_size=70
run_workflow outdir=grouped group_size=70 >log 2>&1 || { cat log >&2; fail "the workflow with sample groups failed"; }
compare grouped whole
[ "$(ls grouped.work/logs/split | tr '\n' ' ')" = "g000 g001 g002 " ] || fail "not three groups"
[ "$(ls grouped.work/logs/join | tr '\n' ' ')" = "g000.log g001.log g002.log " ] || fail "not three join jobs"
[ "$(cat grouped.work/joined/g00*.txt | wc -l)" -eq 200 ] || fail "the groups' joins list $(cat grouped.work/joined/g00*.txt | wc -l) files, not 200"

# A samples file, some samples renamed, in two groups: as ostrel-split -S.
names=$("$tabix" -H cohort.vcf.gz | tail -n 1 | cut -f10-)
printf '%s\tfirst\n%s\n%s\tthird.one\n%s\n%s\n' $(echo "$names" | cut -f3,50,7,199,1) > chosen.txt
"$ostrel_split" -q -O z -S chosen.txt -o chosen_whole cohort.vcf.gz >/dev/null
check_planned_jobs 35 outdir=chosen samples="$work/chosen.txt" group_size=3
run_workflow outdir=chosen samples="$work/chosen.txt" group_size=3 >log 2>&1 \
    || { cat log >&2; fail "the workflow with a samples file failed"; }
compare chosen chosen_whole
[ -e chosen/first.vcf.gz ] && [ -e chosen/third.one.vcf.gz ] || fail "the samples file's names were not used"

# A split that fails stops the workflow with the command's message, and no
# sample's file is left behind.
write_failing_split bad/ostrel-split "$ostrel_split" 21:20001-40000
if "$snakemake" -s "$workflow/Snakefile" --cores 2 --scheduler greedy \
        --config input=cohort.vcf.gz outdir=failed chunk_length=20000 ostrel_split="$work/bad/ostrel-split" >log 2>&1; then
    fail "the workflow succeeded with a failing split"
fi
grep -q "broken disk under region 21" log || fail "the failing command's message is not shown"
grep -q "Error in rule split" log || fail "Snakemake's error for the split is not shown"
[ -z "$(find failed -name '*.vcf.gz*' 2>/dev/null)" ] || fail "sample files left after a failure: $(ls failed)"

# A join that fails for one sample leaves none of its group's files (each
# group is all or nothing) and no partial file; the other group's files are
# whole.
failing=$(echo "$names" | cut -f150)
cat > bad/bcftools <<EOS
#!/usr/bin/env bash
case "\$*" in *"/$failing.vcf.gz"*) echo "no space left for $failing" >&2; exit 1 ;; esac
exec "$(command -v bcftools)" "\$@"
EOS
chmod +x bad/bcftools
if PATH="$work/bad:$PATH" run_workflow outdir=failed_join group_size=100 chunk_length=200000 >log 2>&1; then
    fail "the workflow succeeded with a failing join"
fi
grep -q "no space left for $failing" log || fail "the failing join's message is not shown"
grep -q "Error in rule join" log || fail "Snakemake's error for the join is not shown"
[ -z "$(find failed_join -name '*.joining*')" ] || fail "partial files left: $(find failed_join -name '*.joining*')"
[ ! -e "failed_join/$failing.vcf.gz" ] && [ ! -e "failed_join/$(echo "$names" | cut -f101).vcf.gz" ] \
    || fail "files of the failing group left behind"
for name in $(echo "$names" | cut -f1-100 | tr '\t' ' '); do
    [ ! -e "failed_join/$name.vcf.gz" ] && continue
    cmp -s <(gzip -dc "failed_join/$name.vcf.gz") <(gzip -dc "whole/$name.vcf.gz") || fail "failed_join/$name.vcf.gz is not whole"
done

finish "workflow: every sample's file as ostrel-split makes it"
