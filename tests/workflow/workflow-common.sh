# What the workflow tests share: their count of failures, and the cohort they
# run the workflow on. Sourced, in the test's scratch folder.

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# finish PASSED: exits 1 after any failure, else prints PASSED.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)" >&2
        exit 1
    fi
    echo "$1"
}

# write_cohort VCFGEN BGZIP TABIX SAMPLES SEED: cohort.vcf.gz and its .tbi,
# SAMPLES samples and 1200 lines: the first 400 on 20 (POS ~60000-100000),
# the next 400 renamed 21 and moved to ~10000-50000, the last 400 renamed 22
# and moved to ~10000-50000. The header gives 20 and 22 lengths past their
# last line (empty regions at both ends of 20) and says nothing of 21's
# length.
write_cohort() {
    local vcfgen=$1 bgzip=$2 tabix=$3 samples=$4 seed=$5
    "$vcfgen" --samples "$samples" --lines 1200 --format gt --seed "$seed" -o raw.vcf
    awk 'BEGIN { OFS = "\t" }
         /^##contig=<ID=21,/ { next }
         /^##contig=<ID=20,/ { print "##contig=<ID=20,assembly=b38,length=150000>"; next }
         /^##contig=<ID=22,/ { print "##contig=<ID=22,assembly=b38,length=65000>"; next }
         /^#/ { print; next }
         { n++; if (n > 800) { $1 = "22"; $2 -= 130000 } else if (n > 400) { $1 = "21"; $2 -= 90000 } print }' \
        raw.vcf | "$bgzip" -c > cohort.vcf.gz
    "$tabix" -p vcf cohort.vcf.gz
    [ "$("$tabix" -l cohort.vcf.gz | tr '\n' ' ')" = "20 21 22 " ] || fail "the cohort's contigs: $("$tabix" -l cohort.vcf.gz | tr '\n' ' ')"
}

# write_failing_split PATH OSTREL_SPLIT REGION: an ostrel-split at PATH that
# fails for the region with "broken disk under region CONTIG", else runs
# OSTREL_SPLIT.
write_failing_split() {
    local path=$1 ostrel_split=$2 region=$3
    mkdir -p "$(dirname "$path")"
    cat > "$path" <<EOS
#!/usr/bin/env bash
case "\$*" in *"-r $region "*) echo "broken disk under region ${region%%:*}" >&2; exit 1 ;; esac
exec "$ostrel_split" "\$@"
EOS
    chmod +x "$path"
}
