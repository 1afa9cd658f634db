#!/usr/bin/env bash
# Benchmarks ostrel-split against bcftools +split and against the floors, on
# generated VCF files, and checks that both tools write the same genotypes.
# Plain output: ostrel-split against `bcftools +split -Ov` and the copy floor
# (`cp -r` of ostrel's output). Compressed output, from the bgzipped input:
# ostrel-split (default settings: BGZF files with .tbi indexes) against
# `bcftools +split -Oz` followed by `tabix -p vcf` on each file (two at a
# time), and the deflate floor (`bgzip -@2` of ostrel's decompressed output,
# concatenated, from the page cache); also `ostrel-split -O v` on the
# compressed input. Then, also from the bgzipped input and against bcftools
# +split -Oz + tabix doing the same: -G (the samples in groups of four), -k
# FMT/GT, -i 'FMT/DP>=10 & GT="alt"', and BCF input (the input converted
# once with bcftools view -Ob, indexed .csi; ostrel-split from it also
# against itself from the .vcf.gz); and -O b (BCF files with .csi) against
# bcftools +split -Ob and bcftools index on each file.
# Prints two Markdown tables: runs and comparisons.
#
#   bench/run.sh [--quick] [--long] [--wide] [--rounds N]
#   bench/run.sh --soak [--carried] [--scale F]
#
#   --quick      small shapes that run in seconds (same as BENCH_SCALE=small)
#   --long       also the 10x longer variant of the first shape (memory must
#                not grow with the number of lines)
#   --wide       also 20,000 samples x 2,000 lines (GT), ostrel run under
#                `ulimit -n 1024`, its output (plain and compressed, the latter
#                decompressed) compared with a run without that limit
#   --rounds N   rounds per shape (default 3, or BENCH_ROUNDS)
#   --only NAME  only the shapes whose name contains NAME (may be repeated)
#   --soak       instead of the above, the cohort sizes of real work, once each
#                with default settings (compressed output and .tbi), checked
#                file by file against the input: one chromosome as 1000 Genomes
#                phase 3 chr20 holds it (2,504 samples, GT, 1,800,000 lines
#                over 64 Mb), also under `ulimit -n 1024` (several passes); and
#                a biobank's width (100,000 samples x 2,000 lines, GT) with the
#                machine's open file limit. Hours and hundreds of GB at full
#                size: see docs/benchmarks.md, "Soak".
#   --carried    with --soak: only the chromosome, split as it is in practice
#                with --alt-only -k FMT/GT (each sample's file holds the lines
#                where it carries an ALT: a few GB out), checked the same way
#                against bcftools view -i 'GT="alt"' of each sample alone, and peak RSS at most
#                400 MB
#   --scale F    with --soak: a fraction F (0 < F <= 1) of the lines, for a
#                quick look (samples and the span of positions stay)
#
# Environment: BENCH_CACHE (generated inputs, default bench/.cache),
# BENCH_WORK (output folders, default $BENCH_CACHE/run), BENCH_BUILD (default
# build-bench), BENCH_DROP_CACHES=1 (as root: drop the page cache before each
# run, then read the input back in; off by default because it slows down
# every other program on the machine).
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scale=${BENCH_SCALE:-full}
rounds=${BENCH_ROUNDS:-3}
with_long=0
with_wide=0
soak=0
soak_carried=0
soak_scale=1
only=()
invocation="$*"
seed=1
wide_fd_limit=1024

usage() {
    sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed -e '$d' -e 's/^# \{0,1\}//'
}

while [ $# -gt 0 ]; do
    case $1 in
        --quick) scale=small ;;
        --long) with_long=1 ;;
        --wide) with_wide=1 ;;
        --rounds) shift; rounds=${1:-} ;;
        --rounds=*) rounds=${1#--rounds=} ;;
        --only) shift; only+=("${1:-}") ;;
        --soak) soak=1 ;;
        --carried) soak=1; soak_carried=1 ;;
        --scale) shift; soak_scale=${1:-} ;;
        --scale=*) soak_scale=${1#--scale=} ;;
        -h|--help) usage; exit 0 ;;
        *) echo "bench/run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
    shift
done
case $rounds in ''|*[!0-9]*|0) echo "bench/run.sh: --rounds needs a whole number from 1 up" >&2; exit 2 ;; esac
case $scale in small|full) ;; *) echo "bench/run.sh: BENCH_SCALE is small or full, not $scale" >&2; exit 2 ;; esac
awk -v f="$soak_scale" 'BEGIN { exit !(f ~ /^([0-9]+\.?[0-9]*|\.[0-9]+)$/ && f > 0 && f <= 1) }' ||
    { echo "bench/run.sh: --scale needs a fraction above 0, at most 1, not $soak_scale" >&2; exit 2; }

cache=${BENCH_CACHE:-$top/bench/.cache}
work=${BENCH_WORK:-$cache/run}
build=${BENCH_BUILD:-$top/build-bench}

# Shapes: name samples lines format fd-limit-for-ostrel ("-" for none).
shapes=()
if [ "$scale" = full ]; then
    shapes+=("100x100000-rich 100 100000 rich -"
             "2504x5000-gt 2504 5000 gt -"
             "2504x2000-rich 2504 2000 rich -")
    [ $with_long = 1 ] && shapes+=("100x1000000-rich 100 1000000 rich -")
    [ $with_wide = 1 ] && shapes+=("20000x2000-gt 20000 2000 gt $wide_fd_limit")
else
    shapes+=("20x2000-rich 20 2000 rich -"
             "20x2000-gt 20 2000 gt -"
             "200x500-rich 200 500 rich -")
    [ $with_long = 1 ] && shapes+=("20x20000-rich 20 20000 rich -")
    # Twice as many samples as the limit allows open files: ostrel needs passes.
    [ $with_wide = 1 ] && shapes+=("2000x200-gt 2000 200 gt $wide_fd_limit")
fi

failures=0
fail() {
    echo "" >&2
    echo "!!! $*" >&2
    echo "" >&2
    failures=$((failures + 1))
}

die() {
    echo "bench/run.sh: $*" >&2
    exit 1
}

install_missing_tools() {
    local missing=()
    command -v bcftools >/dev/null || missing+=(bcftools)
    { command -v bgzip >/dev/null && command -v tabix >/dev/null; } || missing+=(tabix)
    [ -x /usr/bin/time ] || missing+=(time)
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        [ -x /usr/bin/time ] || die "/usr/bin/time is missing; install it as root: apt-get install time"
        command -v bgzip >/dev/null && command -v tabix >/dev/null ||
            die "bgzip and tabix are missing; install them as root: apt-get install tabix"
        echo "bcftools is missing (apt-get install bcftools as root); timing ostrel-split and the floor only" >&2
    fi
}

build_release() {
    echo "Building Release in $build ..." >&2
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j"$(nproc)" --target ostrel-split vcfgen >/dev/null
}

# Generates each input once; the name carries the generator's version and
# the seed, so a changed generator never reuses a stale file.
input_for() {
    local name=$1 samples=$2 lines=$3 format=$4
    local file="$cache/$name-seed$seed-$generator_version.vcf"
    if [ ! -s "$file" ]; then
        echo "Generating $file ..." >&2
        "$vcfgen" --samples "$samples" --lines "$lines" --format "$format" --seed "$seed" -o "$file.part"
        mv "$file.part" "$file"
    fi
    echo "$file"
}

# The input bgzipped and indexed, once.
compressed_input_for() {
    local plain=$1
    local file="${plain%.vcf}.vcf.gz"
    if [ ! -s "$file" ] || [ ! -s "$file.tbi" ]; then
        echo "Compressing $plain ..." >&2
        bgzip -@"$(nproc)" -c "$plain" > "$file.part"
        mv "$file.part" "$file"
        tabix -f -p vcf "$file"
    fi
    echo "$file"
}

drop_caches_if_asked() {
    if [ "${BENCH_DROP_CACHES:-0}" = 1 ] && [ -w /proc/sys/vm/drop_caches ]; then
        echo 1 > /proc/sys/vm/drop_caches
    fi
}

# Leaves nothing of the previous run behind: folders removed, their deletion
# written out, the input back in the page cache.
prepare_run() {
    local input=$1
    rm -rf "$work/ostrel" "$work/bcftools" "$work/floor" "$work/ostrel-z" "$work/ostrel-z6" \
        "$work/bcftools-z" "$work/ostrel-v" "$work/deflate.gz" "$work"/ostrel-[gkb] "$work"/bcftools-[gkb]
    sync
    drop_caches_if_asked
    cat "$input" > /dev/null
}

# Runs a command, then sync, under /usr/bin/time, optionally with the open
# file limit (soft and hard) lowered in the subshell that runs it. Prints
# "wall user sys maxrss_kb status".
timed() {
    local fd_limit=$1
    shift
    local report="$work/time.txt"
    /usr/bin/time -f '%e %U %S %M %x' -o "$report" \
        bash -c 'limit=$1; shift
                 if [ "$limit" != - ]; then ulimit -n "$limit" || exit 125; fi
                 "$@"; status=$?
                 sync
                 exit $status' timed "$fd_limit" "$@" >"$work/command.log" 2>&1 || true
    tail -n 1 "$report"
}

# Appends one timed run to the results: shape tool round wall cpu rss_mb status.
record() {
    local shape=$1 tool=$2 round=$3
    shift 3
    local wall user sys rss status
    read -r wall user sys rss status <<<"$(timed "$@")"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$shape" "$tool" "$round" "$wall" \
        "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')" \
        "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')" "$status" >> "$results"
    if [ "$status" != 0 ]; then
        echo "$tool on $shape (round $round) exited with status $status:" >&2
        sed 's/^/    /' "$work/command.log" | tail -n 5 >&2
    fi
    return 0
}

folder_bytes() {
    find "$1" -type f -printf '%s\n' | awk '{ n += $1 } END { printf "%.0f", n }'
}

# CHROM, POS and the sample column of every data line, per sample file, in
# file-name order: what both tools must agree on whatever their formatting.
# Compressed files are read decompressed.
genotype_columns() {
    (cd "$1" && find . -maxdepth 1 -type f -name '*.vcf' -print0 | LC_ALL=C sort -z |
        xargs -0 -r awk -F'\t' -v OFS='\t' '!/^#/ { print FILENAME, $1, $2, $10 }'
     find . -maxdepth 1 -type f -name '*.vcf.gz' -print0 | LC_ALL=C sort -z |
        while IFS= read -r -d '' file; do
            bgzip -dc "$file" | awk -F'\t' -v OFS='\t' -v name="$file" '!/^#/ { print name, $1, $2, $10 }'
        done)
}

# Every compressed sample file of a folder decompressed, one after the other
# in file-name order.
decompressed_text() {
    (cd "$1" && find . -maxdepth 1 -type f -name '*.vcf.gz' -print0 | LC_ALL=C sort -z |
        while IFS= read -r -d '' file; do bgzip -dc "$file"; done)
}

# One checksum per decompressed file, with its name.
decompressed_checksums() {
    (cd "$1" && find . -maxdepth 1 -type f -name '*.vcf.gz' -print0 | LC_ALL=C sort -z |
        while IFS= read -r -d '' file; do printf '%s %s\n' "$(bgzip -dc "$file" | sha256sum | cut -d' ' -f1)" "$file"; done |
        sha256sum | cut -d' ' -f1)
}

# A fifth argument, "filtered", takes any number of records both agree on.
check_genotypes() {
    local shape=$1 input=$2 ours="$work/${3:-ostrel}" theirs="$work/${4:-bcftools}" filtered=${5:-}
    local file_list_diff
    file_list_diff=$(diff <(cd "$ours" && LC_ALL=C ls) <(cd "$theirs" && LC_ALL=C ls) | head -n 6 || true)
    if [ -n "$file_list_diff" ]; then
        fail "$shape: ostrel-split and bcftools wrote different sets of files:"$'\n'"$file_list_diff"
        return
    fi
    local count_file="$work/checked-lines" verdict
    set +o pipefail
    verdict=$(genotype_columns "$ours" | awk -v count="$count_file" '{ print } END { print NR > count }' |
        cmp - <(genotype_columns "$theirs") 2>&1 || true)
    set -o pipefail
    if [ -n "$verdict" ]; then
        local line ours_line theirs_line
        line=$(sed -n 's/.* line \([0-9]*\).*/\1/p' <<<"$verdict")
        line=${line:-1}
        # cmp names the last common line when one side ends early.
        case $verdict in *EOF*) line=$((line + 1)) ;; esac
        ours_line=$(genotype_columns "$ours" | sed -n "${line}p")
        theirs_line=$(genotype_columns "$theirs" | sed -n "${line}p")
        fail "$shape: genotype columns differ from bcftools at sample record $line (file, CHROM, POS, sample column):"$'\n'"  ostrel-split:    ${ours_line:-(missing)}"$'\n'"  bcftools +split: ${theirs_line:-(missing)}"
        return
    fi
    if [ "$filtered" = filtered ]; then
        echo "$shape: genotype columns of $(basename "$ours") match $(basename "$theirs") ($(cat "$count_file") sample records kept)" >&2
        return
    fi
    local samples lines expected
    samples=$(awk -F'\t' '/^#C/ { print NF - 9; exit }' "$input")
    lines=$(grep -vc '^#' "$input" || true)
    expected=$((samples * lines))
    if [ "$(cat "$count_file")" != "$expected" ]; then
        fail "$shape: both tools wrote $(cat "$count_file") sample records, expected $samples x $lines = $expected"
        return
    fi
    echo "$shape: genotype columns of $(basename "$ours") match $(basename "$theirs") ($expected sample records)" >&2
}

# Records what a comparison must show: shape, ours, theirs and the targets,
# each "metric<=limit" with metric wall, cpu, size or rss (ours / theirs) or
# rssmb (ours, MB).
compare() {
    printf '%s\t%s\t%s\t%s\n' "$@" >> "$comparisons"
}

last_status() {
    tail -n 1 "$results" | cut -f7
}

# The output under the lowered limit (written in groups of samples) must be
# what a run with every file open at once (or as many as the machine's hard
# limit allows) writes: byte for byte, or decompressed file by file.
# check_limited_identical SHAPE INPUT FOLDER CHECKSUM-FUNCTION
check_limited_identical() {
    local shape=$1 input=$2 folder=$3 checksum=$4
    local limited unlimited
    limited=$("$checksum" "$folder")
    rm -rf "$folder"
    sync
    if ! "$ostrel" -q -o "$folder" "$input" >/dev/null; then
        fail "$shape: ostrel-split failed without the open file limit ($(basename "$folder"))"
        return
    fi
    unlimited=$("$checksum" "$folder")
    if [ "$limited" != "$unlimited" ]; then
        fail "$shape: the output under ulimit -n $wide_fd_limit differs from the output without it ($(basename "$folder"))"
        return
    fi
    echo "$shape: $(basename "$folder") under ulimit -n $wide_fd_limit is identical to the unlimited run (hard limit $(ulimit -Hn))" >&2
}

folder_checksum() {
    (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum | sha256sum | cut -d' ' -f1)
}

bench_shape() {
    local name=$1 samples=$2 lines=$3 format=$4 fd_limit=$5
    local input gz bcf ostrel_label="ostrel-split" limit_note=""
    input=$(input_for "$name" "$samples" "$lines" "$format")
    gz=$(compressed_input_for "$input")
    bcf=""
    [ "$have_bcftools" = 1 ] && bcf=$(bcf_input_for "$input")
    [ "$fd_limit" != - ] && limit_note=" (ulimit -n $fd_limit)"
    ostrel_label="ostrel-split$limit_note"
    oz_label="ostrel-split .gz$limit_note"
    oz6_label="ostrel-split -O z6 .gz$limit_note"
    ov_label="ostrel-split -O v .gz$limit_note"
    bz_label="bcftools +split -Oz + tabix"
    og_label="ostrel-split -G .gz$limit_note"
    bg_label="bcftools +split -G -Oz + tabix"
    ok_label="ostrel-split -k FMT/GT .gz$limit_note"
    bk_label="bcftools +split -k FMT/GT -Oz + tabix"
    oi_label="ostrel-split -i EXPR .gz$limit_note"
    bi_label="bcftools +split -i EXPR -Oz + tabix"
    ob_label="ostrel-split .bcf$limit_note"
    bb_label="bcftools +split -Oz + tabix .bcf"
    obo_label="ostrel-split -O b .gz$limit_note"
    bbo_label="bcftools +split -Ob + index"
    echo "== $name: $(($(stat -c %s "$input") / 1000000)) MB input, $rounds rounds" >&2
    local round
    for ((round = 1; round <= rounds; round++)); do
        prepare_run "$input"
        record "$name" "$ostrel_label" "$round" "$fd_limit" "$ostrel" -q -o "$work/ostrel" "$input"
        if [ "$(tail -n 1 "$results" | cut -f7)" != 0 ]; then
            fail "$name: ostrel-split failed in round $round"
            return
        fi
        [ "$round" = 1 ] && printf '%s\t%s\t%s\n' "$name" "$ostrel_label" "$(folder_bytes "$work/ostrel")" >> "$sizes"
        record "$name" "floor" "$round" - cp -r "$work/ostrel" "$work/floor"
        [ "$round" = 1 ] && printf '%s\t%s\t%s\n' "$name" "floor" "$(folder_bytes "$work/floor")" >> "$sizes"
        rm -rf "$work/floor"
        [ "$round" = 1 ] || rm -rf "$work/ostrel"
        sync
        if [ "$have_bcftools" = 1 ]; then
            record "$name" "bcftools +split" "$round" - bcftools +split -Ov -o "$work/bcftools" "$input"
            if [ "$round" = 1 ]; then
                if [ "$(tail -n 1 "$results" | cut -f7)" = 0 ]; then
                    printf '%s\t%s\t%s\n' "$name" "bcftools +split" "$(folder_bytes "$work/bcftools")" >> "$sizes"
                    check_genotypes "$name" "$input"
                else
                    echo "$name: bcftools +split failed; its genotype columns are not compared" >&2
                fi
            fi
        fi
        if [ "$round" = 1 ] && [ "$fd_limit" != - ]; then
            rm -rf "$work/bcftools"
            check_limited_identical "$name" "$input" "$work/ostrel" folder_checksum
        fi
        compressed_round "$name" "$input" "$gz" "$fd_limit" "$round"
        feature_round "$name" "$input" "$gz" "$bcf" "$fd_limit" "$round"
    done
    rm -rf "$work/ostrel" "$work/bcftools" "$work/floor" "$work/text.vcf"
    compare "$name" "$ostrel_label" "floor" "wall<=1.2"
    if [ "$have_bcftools" = 1 ]; then
        compare "$name" "$ostrel_label" "bcftools +split" "wall<=0.333 cpu<=0.2 rssmb<100"
        if [ "$fd_limit" = - ]; then
            if [ "$samples" -ge 2504 ]; then
                compare "$name" "$oz_label" "$bz_label" "wall<=0.167 size<=1.05 rssmb<=160"
            else
                compare "$name" "$oz_label" "$bz_label" "wall<=0.333 size<=1.05"
            fi
        fi
    fi
    if [ "$default_level" != 6 ]; then
        compare "$name" "$oz_label" "bgzip -@2 -l$default_level" "wall<=1.1 cpu<=1.1"
        compare "$name" "$oz6_label" "bgzip -@2 -l6" "wall<=1.1 cpu<=1.1"
    else
        compare "$name" "$oz_label" "bgzip -@2 -l6" "wall<=1.1 cpu<=1.1"
    fi
    compare "$name" "$ov_label" "$ostrel_label" "wall<=1.15"
    if [ "$have_bcftools" = 1 ] && [ "$fd_limit" = - ]; then
        compare "$name" "$og_label" "$bg_label" "wall<=0.25"
        compare "$name" "$ok_label" "$bk_label" "wall<=0.25"
        compare "$name" "$oi_label" "$bi_label" "wall<=0.25"
        compare "$name" "$ob_label" "$bb_label" "wall<=0.333"
        compare "$name" "$obo_label" "$bbo_label" "wall<=0.333 cpu<=0.333"
    fi
    compare "$name" "$obo_label" "$oz_label" "rss<=1.05"
    [ -z "$bcf" ] || compare "$name" "$ob_label" "$oz_label" "wall<=1.3"
}

# One round of the compressed runs, from the bgzipped input.
compressed_round() {
    local name=$1 input=$2 gz=$3 fd_limit=$4 round=$5
    # The plain output of the first round stays for the -O v check below.
    [ "$round" = 1 ] || rm -rf "$work/ostrel"
    rm -rf "$work/bcftools" "$work/ostrel-z" "$work/ostrel-z6" "$work/bcftools-z" "$work/ostrel-v" "$work/deflate.gz"
    sync
    cat "$gz" > /dev/null
    record "$name" "$oz_label" "$round" "$fd_limit" "$ostrel" -q -o "$work/ostrel-z" "$gz"
    if [ "$(last_status)" != 0 ]; then
        fail "$name: ostrel-split (compressed) failed in round $round"
        return
    fi
    if [ "$round" = 1 ]; then
        printf '%s\t%s\t%s\n' "$name" "$oz_label" "$(folder_bytes "$work/ostrel-z")" >> "$sizes"
        local files indexes
        files=$(find "$work/ostrel-z" -name '*.vcf.gz' | wc -l)
        indexes=$(find "$work/ostrel-z" -name '*.vcf.gz.tbi' | wc -l)
        [ "$files" = "$indexes" ] || fail "$name: ostrel-split wrote $files compressed files but $indexes .tbi indexes"
        # The deflate floor compresses the same text.
        decompressed_text "$work/ostrel-z" > "$work/text.vcf"
    fi
    if [ "$default_level" != 6 ]; then
        record "$name" "$oz6_label" "$round" "$fd_limit" "$ostrel" -q -O z6 -o "$work/ostrel-z6" "$gz"
        [ "$round" = 1 ] && printf '%s\t%s\t%s\n' "$name" "$oz6_label" "$(folder_bytes "$work/ostrel-z6")" >> "$sizes"
        rm -rf "$work/ostrel-z6"
    fi
    # bcftools keeps every file open at once: the --wide shape is beyond it.
    if [ "$have_bcftools" = 1 ] && [ "$fd_limit" = - ]; then
        sync
        record "$name" "$bz_label" "$round" - bash -c "$bcftools_split_indexed" split "$work/bcftools-z" "$gz"
        if [ "$round" = 1 ]; then
            if [ "$(last_status)" = 0 ]; then
                printf '%s\t%s\t%s\n' "$name" "$bz_label" "$(folder_bytes "$work/bcftools-z")" >> "$sizes"
                check_genotypes "$name" "$input" ostrel-z bcftools-z
            else
                echo "$name: bcftools +split -Oz failed; its genotype columns are not compared" >&2
            fi
        fi
        rm -rf "$work/bcftools-z"
    fi
    local level
    for level in $(printf '%s\n' "$default_level" 6 | awk '!seen[$0]++'); do
        sync
        cat "$work/text.vcf" > /dev/null
        record "$name" "bgzip -@2 -l$level" "$round" - bash -c 'bgzip -@2 -l "$1" -c "$2" > "$3"' \
            floor "$level" "$work/text.vcf" "$work/deflate.gz"
        [ "$round" = 1 ] && printf '%s\t%s\t%s\n' "$name" "bgzip -@2 -l$level" "$(stat -c %s "$work/deflate.gz")" >> "$sizes"
        rm -f "$work/deflate.gz"
    done
    if [ "$round" = 1 ] && [ "$fd_limit" != - ]; then
        check_limited_identical "$name" "$gz" "$work/ostrel-z" decompressed_checksums
    fi
    rm -rf "$work/ostrel-z"
    sync
    cat "$gz" > /dev/null
    record "$name" "$ov_label" "$round" "$fd_limit" "$ostrel" -q -O v -o "$work/ostrel-v" "$gz"
    if [ "$round" = 1 ] && [ "$(last_status)" = 0 ]; then
        printf '%s\t%s\t%s\n' "$name" "$ov_label" "$(folder_bytes "$work/ostrel-v")" >> "$sizes"
        if [ "$(folder_checksum "$work/ostrel-v")" = "$(folder_checksum "$work/ostrel")" ]; then
            echo "$name: ostrel-split -O v on the compressed input wrote the same bytes as on the plain input" >&2
        else
            fail "$name: ostrel-split -O v on the compressed input wrote other bytes than on the plain input"
        fi
    fi
    rm -rf "$work/ostrel-v" "$work/ostrel"
    sync
}

# bcftools +split -Oz OPTIONS... -o OUT IN, then tabix on each file (two at a
# time): as `bash -c "$bcftools_split_indexed" split OUT IN [OPTIONS...]`.
bcftools_split_indexed='out=$1; in=$2; shift 2
    bcftools +split -Oz "$@" -o "$out" "$in" &&
    find "$out" -name "*.vcf.gz" -print0 | xargs -0 -r -n 1 -P 2 tabix -p vcf'

# bcftools +split -Ob OPTIONS... -o OUT IN, then bcftools index on each file
# (two at a time): as `bash -c "$bcftools_split_bcf_indexed" split OUT IN`.
bcftools_split_bcf_indexed='out=$1; in=$2; shift 2
    bcftools +split -Ob "$@" -o "$out" "$in" &&
    find "$out" -name "*.bcf" -print0 | xargs -0 -r -n 1 -P 2 bcftools index'

# The input as BCF with its .csi, once.
bcf_input_for() {
    local plain=$1
    local file="${plain%.vcf}.bcf"
    if [ ! -s "$file" ] || [ ! -s "$file.csi" ]; then
        echo "Converting $plain to BCF ..." >&2
        bcftools view -Ob -o "$file.part" "$plain"
        mv "$file.part" "$file"
        bcftools index -f "$file"
    fi
    echo "$file"
}

# The samples in groups of four, in input order: SAMPLE - groupN.
write_groups_file() {
    awk -F'\t' '/^#CHROM/ { for (i = 10; i <= NF; i++) printf "%s\t-\tgroup%d\n", $i, int((i - 10) / 4) + 1; exit }' "$1" > "$2"
}

# CHROM, POS and the sample columns (the #CHROM line's names too) of one
# compressed file.
sample_columns() {
    bgzip -dc "$1" | awk -F'\t' -v OFS='\t' '/^##/ { next }
        { line = $1 OFS $2; for (i = 10; i <= NF; i++) line = line OFS $i; print line }'
}

# A light check of the group files: as many as groups, and the first group's
# sample columns as bcftools writes them.
check_groups() {
    local shape=$1 groups=$2 ours="$work/$3" theirs="$work/$4" expected ours_files theirs_files
    expected=$(awk '{ print $3 }' "$groups" | sort -u | wc -l)
    ours_files=$(find "$ours" -maxdepth 1 -name '*.vcf.gz' | wc -l)
    theirs_files=$(find "$theirs" -maxdepth 1 -name '*.vcf.gz' | wc -l)
    if [ "$ours_files" != "$expected" ] || [ "$theirs_files" != "$expected" ]; then
        fail "$shape: -G wrote $ours_files group files (ostrel-split) and $theirs_files (bcftools) for $expected groups"
        return
    fi
    if ! cmp -s <(sample_columns "$ours/group1.vcf.gz") <(sample_columns "$theirs/group1.vcf.gz"); then
        fail "$shape: the sample columns of group1.vcf.gz differ between ostrel-split -G and bcftools +split -G"
        return
    fi
    echo "$shape: -G wrote $expected group files with both tools; group1's sample columns match bcftools'" >&2
}

# Records one run's output size (first round only).
record_size() {
    local shape=$1 tool=$2 round=$3 folder=$4
    [ "$round" = 1 ] && [ "$(last_status)" = 0 ] &&
        printf '%s\t%s\t%s\n' "$shape" "$tool" "$(folder_bytes "$folder")" >> "$sizes"
    return 0
}

# One round of ostrel-split -G, -k FMT/GT and BCF input against bcftools
# +split doing the same, each with compressed, indexed output.
feature_round() {
    local name=$1 input=$2 gz=$3 bcf=$4 fd_limit=$5 round=$6 groups="$work/groups.txt"
    local with_bcftools=0
    # bcftools keeps every file open at once: the --wide shape is beyond it.
    [ "$have_bcftools" = 1 ] && [ "$fd_limit" = - ] && with_bcftools=1
    [ "$round" = 1 ] && write_groups_file "$input" "$groups"
    rm -rf "$work"/ostrel-[gkb] "$work"/bcftools-[gkb]
    sync
    cat "$gz" > /dev/null
    record "$name" "$og_label" "$round" "$fd_limit" "$ostrel" -q -G "$groups" -o "$work/ostrel-g" "$gz"
    record_size "$name" "$og_label" "$round" "$work/ostrel-g"
    if [ "$with_bcftools" = 1 ]; then
        sync
        record "$name" "$bg_label" "$round" - bash -c "$bcftools_split_indexed" split "$work/bcftools-g" "$gz" -G "$groups"
        record_size "$name" "$bg_label" "$round" "$work/bcftools-g"
        [ "$round" = 1 ] && [ "$(last_status)" = 0 ] && check_groups "$name" "$groups" ostrel-g bcftools-g
    fi
    rm -rf "$work/ostrel-g" "$work/bcftools-g"
    sync
    cat "$gz" > /dev/null
    record "$name" "$ok_label" "$round" "$fd_limit" "$ostrel" -q -k FMT/GT -o "$work/ostrel-k" "$gz"
    record_size "$name" "$ok_label" "$round" "$work/ostrel-k"
    if [ "$with_bcftools" = 1 ]; then
        sync
        record "$name" "$bk_label" "$round" - bash -c "$bcftools_split_indexed" split "$work/bcftools-k" "$gz" -k FMT/GT
        record_size "$name" "$bk_label" "$round" "$work/bcftools-k"
    fi
    rm -rf "$work/ostrel-k" "$work/bcftools-k"
    filter_round "$name" "$input" "$gz" "$fd_limit" "$round" "$with_bcftools"
    bcf_output_round "$name" "$input" "$gz" "$fd_limit" "$round" "$with_bcftools"
    [ -n "$bcf" ] || return 0
    sync
    cat "$bcf" > /dev/null
    record "$name" "$ob_label" "$round" "$fd_limit" "$ostrel" -q -o "$work/ostrel-b" "$bcf"
    record_size "$name" "$ob_label" "$round" "$work/ostrel-b"
    if [ "$with_bcftools" = 1 ]; then
        sync
        record "$name" "$bb_label" "$round" - bash -c "$bcftools_split_indexed" split "$work/bcftools-b" "$bcf"
        record_size "$name" "$bb_label" "$round" "$work/bcftools-b"
        [ "$round" = 1 ] && [ "$(last_status)" = 0 ] && check_genotypes "$name" "$input" ostrel-b bcftools-b
    fi
    rm -rf "$work"/ostrel-[gkb] "$work"/bcftools-[gkb]
    sync
    return 0
}

# One round of a typical -i (a call with depth: the gt shapes, without DP,
# keep nothing, which times the test alone) against bcftools +split -i,
# compressed and indexed; in round 1 the files must hold the same genotypes.
filter_expression='FMT/DP>=10 & GT="alt"'
filter_round() {
    local name=$1 input=$2 gz=$3 fd_limit=$4 round=$5 with_bcftools=$6
    sync
    cat "$gz" > /dev/null
    record "$name" "$oi_label" "$round" "$fd_limit" "$ostrel" -q -i "$filter_expression" -o "$work/ostrel-i" "$gz"
    record_size "$name" "$oi_label" "$round" "$work/ostrel-i"
    if [ "$with_bcftools" = 1 ]; then
        sync
        record "$name" "$bi_label" "$round" - bash -c "$bcftools_split_indexed" split "$work/bcftools-i" "$gz" \
            -i "$filter_expression"
        record_size "$name" "$bi_label" "$round" "$work/bcftools-i"
        [ "$round" = 1 ] && [ "$(last_status)" = 0 ] && check_genotypes "$name" "$input" ostrel-i bcftools-i filtered
    fi
    rm -rf "$work/ostrel-i" "$work/bcftools-i"
}

# One round of -O b from the bgzipped input against bcftools +split -Ob and
# bcftools index on each file; the first round's files must read back as
# bcftools' do.
bcf_output_round() {
    local name=$1 input=$2 gz=$3 fd_limit=$4 round=$5 with_bcftools=$6
    rm -rf "$work/ostrel-bo" "$work/bcftools-bo"
    sync
    cat "$gz" > /dev/null
    record "$name" "$obo_label" "$round" "$fd_limit" "$ostrel" -q -O b -o "$work/ostrel-bo" "$gz"
    record_size "$name" "$obo_label" "$round" "$work/ostrel-bo"
    if [ "$with_bcftools" = 1 ]; then
        sync
        record "$name" "$bbo_label" "$round" - bash -c "$bcftools_split_bcf_indexed" split "$work/bcftools-bo" "$gz"
        record_size "$name" "$bbo_label" "$round" "$work/bcftools-bo"
        [ "$round" = 1 ] && [ "$(last_status)" = 0 ] && check_bcf_files "$name" ostrel-bo bcftools-bo
    fi
    rm -rf "$work/ostrel-bo" "$work/bcftools-bo"
    sync
}

# Every BCF file of ours reads back (bcftools view) as bcftools' own does,
# and has its .csi.
check_bcf_files() {
    local shape=$1 ours="$work/$2" theirs="$work/$3" file count=0
    for file in "$ours"/*.bcf; do
        [ -s "$file.csi" ] || { fail "$shape: $(basename "$file") has no .csi"; return; }
        if ! cmp -s <(bcftools view --no-version "$file" | grep -v '^##') \
                    <(bcftools view --no-version "$theirs/$(basename "$file")" | grep -v '^##'); then
            fail "$shape: $(basename "$file") reads back other than bcftools +split -Ob's"
            return
        fi
        count=$((count + 1))
    done
    echo "$shape: $count BCF files read back as bcftools +split -Ob's" >&2
}

# Medians per shape and tool; then each comparison: ours / theirs for wall
# and CPU time (medians), output size and peak RSS, against its targets.
print_table() {
    awk -F'\t' -v sizes="$sizes" -v comparisons="$comparisons" '
        function median(list,    values, n, i, j, t) {
            n = split(list, values, " ")
            for (i = 2; i <= n; i++)
                for (j = i; j > 1 && values[j - 1] + 0 > values[j] + 0; j--) {
                    t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
                }
            return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
        }
        function ratio(a, b) { return (a > 0 && b > 0) ? a / b : "" }
        function show(r) { return r == "" ? "" : sprintf("%.2f", r) }
        BEGIN {
            while ((getline line < sizes) > 0) {
                split(line, f, "\t")
                bytes[f[1] SUBSEP f[2]] = f[3]
            }
        }
        {
            key = $1 SUBSEP $2
            if (!(key in seen)) { seen[key] = 1; order[++count] = key; shape[key] = $1; tool[key] = $2 }
            if ($7 != 0) { failed[key] = failed[key] " " $7; next }
            wall[key] = wall[key] " " $4
            cpu[key] = cpu[key] " " $5
            if ($6 + 0 > rss[key] + 0) rss[key] = $6
        }
        END {
            print "| shape | run | wall s | CPU s | peak RSS MB | output MB |"
            print "|---|---|---:|---:|---:|---:|"
            for (i = 1; i <= count; i++) {
                key = order[i]
                if (wall[key] == "") {
                    printf "| %s | %s | failed (exit%s) | | | |\n", shape[key], tool[key], failed[key]
                    continue
                }
                medianWall[key] = median(wall[key]); medianCpu[key] = median(cpu[key])
                note = (key in failed) ? sprintf(" (failed rounds: exit%s)", failed[key]) : ""
                size = (key in bytes) ? sprintf("%.1f", bytes[key] / 1e6) : ""
                printf "| %s | %s%s | %.2f | %.2f | %.0f | %s |\n", shape[key], tool[key], note,
                    medianWall[key], medianCpu[key], rss[key], size
            }
            print ""
            print "| shape | run | against | wall | CPU | size | peak RSS | target | met |"
            print "|---|---|---|---:|---:|---:|---:|---|---|"
            while ((getline line < comparisons) > 0) {
                split(line, f, "\t")
                ours = f[1] SUBSEP f[2]; theirs = f[1] SUBSEP f[3]
                if (!(medianWall[ours] > 0) || !(medianWall[theirs] > 0)) {
                    printf "| %s | %s | %s | | | | | %s | no figures |\n", f[1], f[2], f[3], f[4]
                    continue
                }
                r["wall"] = ratio(medianWall[ours], medianWall[theirs])
                r["cpu"] = ratio(medianCpu[ours], medianCpu[theirs])
                r["size"] = ratio(bytes[ours], bytes[theirs])
                r["rss"] = ratio(rss[ours], rss[theirs])
                r["rssmb"] = rss[ours] + 0
                verdict = ""; target = ""
                n = split(f[4], goals, " ")
                for (g = 1; g <= n; g++) {
                    if (goals[g] == "-") continue
                    split(goals[g], parts, "<=|<")
                    metric = parts[1]; limit = parts[2] + 0
                    ok = r[metric] != "" && (goals[g] ~ /<=/ ? r[metric] <= limit : r[metric] < limit)
                    target = target (target == "" ? "" : ", ") goals[g]
                    verdict = verdict (verdict == "" ? "" : ", ") (ok ? "yes" : "**no**")
                }
                printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", f[1], f[2], f[3], show(r["wall"]),
                    show(r["cpu"]), show(r["size"]), show(r["rss"]), target, verdict
            }
        }' "$results"
}

print_conditions() {
    echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores; $(uname -sr); $(awk '/MemTotal/ { printf "%.0f GiB memory", $2 / 1048576 }' /proc/meminfo)"
    echo "Output on: $(df -hT "$work" | awk 'NR == 2 { print $2 " (" $1 "), " $5 " used" }'); open file limit $(ulimit -n) (hard $(ulimit -Hn)); load average $(cut -d' ' -f1-3 /proc/loadavg)"
    echo "Tools: $("$ostrel" --version 2>&1 | head -n 1); $([ "$have_bcftools" = 1 ] && bcftools --version | head -n 1 || echo "no bcftools"); inputs by $generator_version, seed $seed"
    echo "Command: bench/run.sh $invocation ($rounds rounds, scale $scale); wall time includes a trailing sync; medians of the rounds, peak RSS the largest; ratios are ours / theirs"
    echo "ostrel-split's default compression level: $default_level; .gz runs read the bgzipped input"
}

# --- Soak: real cohort sizes, once each, checked file by file ---------------

soak_seed=1
# With --carried: the options of the run, and the most memory it may take.
soak_options=()
soak_carried_rss_mb=400
soak_queries=20
soak_checked_samples=50
soak_span=64000000

# The bgzipped, indexed input of a soak shape, generated once (never as plain
# text: the chromosome shape is about 18 GB of it at full size).
soak_input() {
    local name=$1 samples=$2 lines=$3 span=$4
    local file="$cache/soak-$name-seed$soak_seed-$generator_version.vcf.gz" span_option=()
    [ "$span" = - ] || span_option=(--span "$span")
    if [ ! -s "$file" ] || [ ! -s "$file.tbi" ]; then
        echo "Generating $file ..." >&2
        "$vcfgen" --samples "$samples" --lines "$lines" --format gt --seed "$soak_seed" "${span_option[@]}" |
            bgzip -@"$(nproc)" -c > "$file.part"
        mv "$file.part" "$file"
        tabix -f -p vcf "$file"
    fi
    echo "$file"
}

# Every .vcf.gz of a folder decompressed: "lines bytes name" per file, on
# every core (one process for all: 100,000 files would spend longer starting
# programs than decompressing).
soak_file_counts() {
    python3 - "$1" "$(nproc)" <<'PY'
import gzip, multiprocessing, os, sys

def count(path):
    lines = size = 0
    with gzip.open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            lines += chunk.count(b"\n")
            size += len(chunk)
    return f"{lines} {size} {os.path.basename(path)}"

folder, workers = sys.argv[1], int(sys.argv[2])
paths = sorted(os.path.join(folder, e) for e in os.listdir(folder) if e.endswith(".vcf.gz"))
with multiprocessing.Pool(workers) as pool:
    for result in pool.imap_unordered(count, paths, chunksize=16):
        print(result)
PY
}

# Checks that every sample has its file and index and that every file holds
# the input's lines; sets soak_text_bytes to the per-sample text in all.
soak_check_files() {
    local label=$1 out=$2 samples=$3 expected_lines=$4 counts files indexes wrong
    counts="$work/soak-counts.txt"
    soak_text_bytes=0
    files=$(find "$out" -maxdepth 1 -name '*.vcf.gz' | wc -l)
    indexes=$(find "$out" -maxdepth 1 -name '*.vcf.gz.tbi' | wc -l)
    if [ "$files" != "$samples" ] || [ "$indexes" != "$samples" ]; then
        fail "$label: $files files and $indexes .tbi indexes for $samples samples"
    fi
    soak_file_counts "$out" > "$counts"
    soak_text_bytes=$(awk '{ n += $2 } END { printf "%.0f", n }' "$counts")
    # Carried lines differ from sample to sample: the record checks tell.
    if [ "$soak_carried" = 1 ]; then
        echo "$label: $files files, $(awk '{ n += $1 } END { print n }' "$counts") lines in all; $((soak_text_bytes / 1000000)) MB of text" >&2
        return
    fi
    wrong=$(awk -v n="$expected_lines" '$1 != n' "$counts" | head -n 3)
    [ -z "$wrong" ] || fail "$label: files without the input's $expected_lines lines (lines bytes file):"$'\n'"$wrong"
    echo "$label: $files files, each $expected_lines lines; $((soak_text_bytes / 1000000)) MB of text" >&2
}

# COUNT distinct random picks from standard input's lines, the same for a seed.
soak_pick() {
    awk -v k="$1" -v seed="$2" 'BEGIN { srand(seed) } { line[NR] = $0 }
        END { for (i = NR; i > 1 && NR - i < k; i--) { j = 1 + int(rand() * i); t = line[i]; line[i] = line[j]; line[j] = t }
              for (i = NR; i > 0 && NR - i < k; i--) print line[i] }'
}

# The records as the checks compare them: CHROM, POS, REF, ALT, the sample.
soak_records() {
    awk -F'\t' -v OFS='\t' '!/^#/ { print $1, $2, $4, $5, $10 }'
}

# A sample's records in a region, as bcftools view -s gives them; with
# --carried, those where the sample carries an ALT (filtered once the sample
# is alone: a filter in the same view would look at every sample).
soak_sample_region() {
    if [ "$soak_carried" = 1 ]; then
        bcftools view -Ou -I -s "$1" -r "$2" "$3" | bcftools view -H -i 'GT="alt"'
    else
        bcftools view -H -I -s "$1" -r "$2" "$3"
    fi
}

# Random regions of random samples' files through their .tbi, against
# bcftools view -s SAMPLE -r REGION of the input.
soak_check_regions() {
    local label=$1 out=$2 gz=$3 contig sample region ours theirs
    contig=$(tabix -l "$gz" | head -n 1)
    : > "$work/soak-region-records.txt"
    paste <(bcftools query -l "$gz" | soak_pick "$soak_queries" 7) \
          <(awk -v n="$soak_queries" -v last="$soak_span" 'BEGIN { srand(11)
                for (i = 0; i < n; i++) { from = 1 + int(rand() * last); print from "-" from + 1000 + int(rand() * 999000) } }') |
    while IFS=$'\t' read -r sample region; do
        region="$contig:$region"
        ours=$(tabix "$out/$sample.vcf.gz" "$region" | soak_records | sha256sum)
        theirs=$(soak_sample_region "$sample" "$region" "$gz" | soak_records | sha256sum)
        [ "$ours" = "$theirs" ] || echo "$sample $region"
        tabix "$out/$sample.vcf.gz" "$region" | wc -l >> "$work/soak-region-records.txt"
    done > "$work/soak-region-mismatches.txt"
    if [ -s "$work/soak-region-mismatches.txt" ]; then
        fail "$label: tabix answers other records than bcftools view -s SAMPLE -r REGION for:"$'\n'"$(head -n 3 "$work/soak-region-mismatches.txt")"
    else
        echo "$label: $soak_queries region queries on $soak_queries samples answer as bcftools view -s -r ($(awk '{ n += $1 } END { print n }' "$work/soak-region-records.txt") records)" >&2
    fi
}

# Random samples' whole files against their columns of the input, from one
# bcftools pass.
soak_check_samples() {
    local label=$1 out=$2 gz=$3 list columns="$work/soak-columns" bad=0 sample
    list=$(bcftools query -l "$gz" | soak_pick "$soak_checked_samples" 13 | paste -sd,)
    rm -rf "$columns"
    mkdir -p "$columns"
    bcftools view -I -s "$list" "$gz" | awk -F'\t' -v OFS='\t' -v dir="$columns" -v carried="$soak_carried" '
        /^##/ { next }
        /^#CHROM/ { for (i = 10; i <= NF; i++) name[i] = $i; next }
        { for (i = 10; i <= NF; i++) if (!carried || $i ~ /[1-9]/) print $1, $2, $4, $5, $i > (dir "/" name[i]) }'
    for sample in ${list//,/ }; do
        cmp -s <(bgzip -dc "$out/$sample.vcf.gz" | soak_records) "$columns/$sample" || { bad=$((bad + 1)); echo "$sample"; }
    done > "$work/soak-sample-mismatches.txt"
    rm -rf "$columns"
    if [ -s "$work/soak-sample-mismatches.txt" ]; then
        fail "$label: files that differ from their input columns: $(head -n 3 "$work/soak-sample-mismatches.txt" | paste -sd' ')"
    else
        echo "$label: $soak_checked_samples random samples' files hold their input columns record for record" >&2
    fi
}

# Files one pass keeps open under an open file limit, as ostrel-split works
# it out (the limit, less the descriptors in use and 16 kept free), and the
# passes that makes.
soak_passes() {
    local samples=$1 limit=$2
    awk -v s="$samples" -v l="$limit" 'BEGIN { open = l - 3 - 16; if (open > 16384) open = 16384
        printf "%d (%d files open at once)", int((s + open - 1) / open), open }'
}

# One timed default run: wall, CPU, RSS, output size, text rate, checks.
soak_run() {
    local label=$1 gz=$2 samples=$3 fd_limit=$4 checks=$5 out="$work/soak-out"
    local wall user sys rss status lines limit
    rm -rf "$out"
    sync
    read -r wall user sys rss status <<<"$(timed "$fd_limit" "$ostrel" -q "${soak_options[@]}" -o "$out" "$gz")"
    if [ "$status" != 0 ]; then
        fail "$label: ostrel-split exited with status $status: $(tail -n 3 "$work/command.log")"
        return
    fi
    limit=$fd_limit
    [ "$limit" != - ] || limit=$(ulimit -Hn)
    lines=$(bgzip -dc "$gz" | wc -l)
    soak_check_files "$label" "$out" "$samples" "$lines"
    "$checks" "$label" "$out" "$gz"
    if [ "$soak_carried" = 1 ] && [ "$((rss / 1024))" -gt "$soak_carried_rss_mb" ]; then
        fail "$label: peak RSS $((rss / 1024)) MB, more than $soak_carried_rss_mb MB"
    fi
    printf '| %s | %s | %s | %.1f | %.1f | %.0f | %.1f | %.1f | %.1f |\n' "$label" "$limit" "$(soak_passes "$samples" "$limit")" \
        "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" \
        "$(awk -v b="$(folder_bytes "$out")" 'BEGIN { print b / 1e6 }')" "$(awk -v b="$soak_text_bytes" 'BEGIN { print b / 1e6 }')" \
        "$(awk -v b="$soak_text_bytes" -v w="$wall" 'BEGIN { print (w > 0 ? b / 1e6 / w : 0) }')" >> "$work/soak-rows.md"
    rm -rf "$out"
    sync
}

run_soak() {
    local chr_lines wide_lines chr_gz wide_gz
    chr_lines=$(awk -v f="$soak_scale" 'BEGIN { printf "%d", 1800000 * f + 0.5 }')
    wide_lines=$(awk -v f="$soak_scale" 'BEGIN { n = int(2000 * f + 0.5); printf "%d", n < 1 ? 1 : n }')
    : > "$work/soak-rows.md"
    chr_gz=$(soak_input "2504x$chr_lines-gt-64Mb" 2504 "$chr_lines" "$soak_span")
    echo "== 2,504 samples x $chr_lines lines (GT, 64 Mb): $(stat -c %s "$chr_gz" | awk '{ printf "%.1f", $1 / 1e6 }') MB bgzipped" >&2
    if [ "$soak_carried" = 1 ]; then
        run_carried_soak "$chr_gz" "$chr_lines"
        return
    fi
    soak_run "2504 x $chr_lines GT" "$chr_gz" 2504 - soak_check_regions
    soak_run "2504 x $chr_lines GT, ulimit -n 1024" "$chr_gz" 2504 1024 soak_check_regions
    wide_gz=$(soak_input "100000x$wide_lines-gt" 100000 "$wide_lines" -)
    echo "== 100,000 samples x $wide_lines lines (GT): $(stat -c %s "$wide_gz" | awk '{ printf "%.1f", $1 / 1e6 }') MB bgzipped" >&2
    soak_run "100000 x $wide_lines GT" "$wide_gz" 100000 - soak_check_samples
    print_soak_rows "default settings (BGZF + .tbi)"
}

# The lines each sample carries, genotypes only: the regions and 50 whole
# files checked.
run_carried_soak() {
    local gz=$1 lines=$2
    soak_options=(--alt-only -k FMT/GT)
    soak_run "2504 x $lines GT, --alt-only -k FMT/GT" "$gz" 2504 - soak_check_carried
    print_soak_rows "--alt-only -k FMT/GT (BGZF + .tbi)"
}

soak_check_carried() {
    soak_check_regions "$@"
    soak_check_samples "$@"
}

print_soak_rows() {
    {
        print_conditions | sed -e '/Command:/d' -e '/default compression level/d'
        echo "Command: bench/run.sh $invocation (scale $soak_scale of the lines); ostrel-split with $1 on the bgzipped input; wall includes a trailing sync"
        echo
        echo "| run | open file limit | passes | wall s | CPU s | peak RSS MB | output MB | per-sample text MB | text MB/s |"
        echo "|---|---:|---|---:|---:|---:|---:|---:|---:|"
        cat "$work/soak-rows.md"
    } | tee "$cache/last-soak.md"
    echo "(also written to $cache/last-soak.md)" >&2
}

install_missing_tools
have_bcftools=0
command -v bcftools >/dev/null && have_bcftools=1
build_release
ostrel="$build/bin/ostrel-split"
vcfgen="$build/bin/vcfgen"
generator_version=$("$vcfgen" --version | tr ' ' '-')
default_level=$("$ostrel" --help | sed -n 's/.*level N, 0 to 9, \([0-9]\) by default.*/\1/p')
[ -n "$default_level" ] || die "cannot read the default compression level from ostrel-split --help"

# bcftools keeps one file per sample open; let both tools have what the system allows.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

mkdir -p "$cache"
rm -rf "$work"
mkdir -p "$work"
results="$work/results.tsv"
sizes="$work/sizes.tsv"
comparisons="$work/comparisons.tsv"
: > "$results"
: > "$sizes"
: > "$comparisons"

if [ "$soak" = 1 ]; then
    run_soak
    shapes=()
fi

for shape in "${shapes[@]}"; do
    if [ ${#only[@]} -gt 0 ]; then
        wanted=0
        for part in "${only[@]}"; do
            case ${shape%% *} in *"$part"*) wanted=1 ;; esac
        done
        [ $wanted = 1 ] || continue
    fi
    # shellcheck disable=SC2086
    bench_shape $shape
done

if [ "$soak" = 0 ]; then
    table="$cache/last-run.md"
    {
        print_conditions
        echo
        print_table
    } | tee "$table"
    echo "(also written to $table)" >&2
fi

if [ "$failures" -gt 0 ]; then
    echo "" >&2
    echo "!!! $failures check(s) failed; see the messages above" >&2
    exit 1
fi
