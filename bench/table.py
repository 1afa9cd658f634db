"""What bench/run.py times: the shapes, the runs and the targets they are held to.

Commands are bash command lines; {ostrel}, {input}, {out}, {groups},
{region}, {level}, {filter}, {kept} and {filltags} are filled in (quoted)
for each shape. A run's input is the shape's file as "vcf", "gz" (bgzipped, with .tbi) or "bcf" (with .csi),
"text" (ostrel-split's plain output of the shape, concatenated, for the
deflate floor), or "output:LABEL" (the output folder of the run LABEL in the
same round).
"""

# samples, lines, FORMAT, open file limit for ostrel-split (None: the
# machine's), and the option that adds it (None: always there). A shape is
# named SAMPLESxLINES-FORMAT; --scale takes a fraction of the lines.
SHAPES = {
    "full": [
        (100, 100000, "rich", None, None),
        (2504, 5000, "gt", None, None),
        (2504, 2000, "rich", None, None),
        # Memory must not grow with the lines.
        (100, 1000000, "rich", None, "long"),
        # bcftools cannot keep 20,000 files open; ostrel-split writes in passes.
        (20000, 2000, "gt", 1024, "wide"),
    ],
    "quick": [
        (20, 2000, "rich", None, None),
        (20, 2000, "gt", None, None),
        (200, 500, "rich", None, None),
        (20, 20000, "rich", None, "long"),
        # Twice as many samples as the limit allows open files.
        (2000, 200, "gt", 1024, "wide"),
    ],
}

# The compression levels of the compressed runs, given explicitly so nothing
# depends on ostrel-split's default; the first is the default today (docs/options.md, -O).
LEVELS = (5, 6)

INDEXED = '{{ %s; }} && find {out} -name "*.vcf.gz" -print0 | xargs -0 -r -n 1 -P 2 tabix -p vcf'
BCF_INDEXED = '{{ %s; }} && find {out} -name "*.bcf" -print0 | xargs -0 -r -n 1 -P 2 bcftools index'
# A typical per-file filter, by the shape's FORMAT: a called ALT with depth
# (GT alone has no depth). The kept form adds a test every line passes once
# the filter has been evaluated: its files are the unfiltered ones, so its
# user time beyond the plain run's is the filter's.
FILTERS = {"rich": 'FMT/DP>=10 & GT="alt"', "gt": 'GT="alt"'}
KEPT = "({filter}) | N_ALT>=0"
# --fill-tags' counts, and with FORMAT/DP a sum of it per file.
FILL_TAGS = {"rich": "AC,AN,AF,DP:1=int(sum(FORMAT/DP))", "gt": "AC,AN,AF"}

# label, input, command, whose run: "ours" runs under the shape's open file
# limit; "peer" runs are left out of shapes with a limit (bcftools keeps every
# file open at once); "floor" runs are the floors. A condition on the shape
# may follow.
RUNS = [
    ("ostrel-split", "vcf", "{ostrel} -q -o {out} {input}", "ours"),
    ("floor (cp -r)", "output:ostrel-split", "cp -r {input} {out}", "floor"),
    ("bcftools +split", "vcf", "bcftools +split -Ov -o {out} {input}", "peer"),
    ("ostrel-split -O z{level} .gz", "gz", "{ostrel} -q -O z{level} -o {out} {input}", "ours"),
    ("bgzip -@2 -l{level}", "text", "bgzip -@2 -l {level} -c {input} > {out}", "floor"),
    ("bcftools +split -Oz + tabix", "gz", INDEXED % "bcftools +split -Oz -o {out} {input}", "peer"),
    # Level 1, for speed: ISA-L's deflate where the build has it, against
    # libdeflate's level 1 in bgzip.
    ("ostrel-split -O z1 .gz", "gz", "{ostrel} -q -O z1 -o {out} {input}", "ours"),
    ("bgzip -@2 -l1", "text", "bgzip -@2 -l 1 -c {input} > {out}", "floor"),
    ("ostrel-split -O v .gz", "gz", "{ostrel} -q -O v -o {out} {input}", "ours"),
    ("ostrel-split -G .gz", "gz", "{ostrel} -q -G {groups} -o {out} {input}", "ours"),
    ("bcftools +split -G -Oz + tabix", "gz", INDEXED % "bcftools +split -G {groups} -Oz -o {out} {input}", "peer"),
    ("ostrel-split -k FMT/GT .gz", "gz", "{ostrel} -q -k FMT/GT -o {out} {input}", "ours"),
    ("bcftools +split -k FMT/GT -Oz + tabix", "gz", INDEXED % "bcftools +split -k FMT/GT -Oz -o {out} {input}",
     "peer"),
    ("ostrel-split .bcf", "bcf", "{ostrel} -q -o {out} {input}", "ours"),
    ("bcftools +split -Oz + tabix .bcf", "bcf", INDEXED % "bcftools +split -Oz -o {out} {input}", "peer"),
    ("ostrel-split -r .gz", "gz", "{ostrel} -q -r {region} -o {out} {input}", "ours"),
    ("bcftools +split -r -Oz + tabix", "gz", INDEXED % "bcftools +split -r {region} -Oz -o {out} {input}", "peer"),
    ("ostrel-split -i .gz", "gz", "{ostrel} -q -i {filter} -o {out} {input}", "ours"),
    ("bcftools +split -i -Oz + tabix", "gz", INDEXED % "bcftools +split -i {filter} -Oz -o {out} {input}", "peer"),
    ("ostrel-split -i, every line kept", "vcf", "{ostrel} -q -i {kept} -o {out} {input}", "ours"),
    ("ostrel-split -O b .gz", "gz", "{ostrel} -q -O b -o {out} {input}", "ours"),
    ("ostrel-split -O b -@ 1 .gz", "gz", "{ostrel} -q -O b -@ 1 -o {out} {input}", "ours"),
    # The deflate floor of BCF output: its records uncompressed, then bgzip.
    ("ostrel-split -O u .gz", "gz", "{ostrel} -q -O u -o {out} {input}", "ours"),
    ("bgzip -@2 -l{level} of -O u", "output:ostrel-split -O u .gz",
     "cat {input}/*.bcf | bgzip -@2 -l {level} -c > {out}", "floor"),
    ("bcftools +split -Ob + index", "gz", BCF_INDEXED % "bcftools +split -Ob -o {out} {input}", "peer"),
    ("ostrel-split --update-info .gz", "gz", "{ostrel} -q --update-info -O z%d -o {out} {input}" % LEVELS[0], "ours"),
    ("ostrel-split --fill-tags .gz", "gz",
     "{ostrel} -q --fill-tags {filltags} -O z%d -o {out} {input}" % LEVELS[0], "ours"),
    ("ostrel-split --summary .gz", "gz", "{ostrel} -q --summary -O z%d -o {out} {input}" % LEVELS[0], "ours"),
    ("ostrel-split --stats", "vcf", "{ostrel} -q --stats -o {out} {input}", "ours"),
    ("ostrel-split --stats .gz", "gz", "{ostrel} -q --stats -O z%d -o {out} {input}" % LEVELS[0], "ours"),
    ("ostrel-split -a .gz", "gz", "{ostrel} -q -a -O z%d -o {out} {input}" % LEVELS[0], "ours"),
    # How one sample is taken out without a splitter: a bcftools run each.
    ("bcftools view -s S -r loop + tabix", "gz",
     "mkdir {out} && bcftools query -l {input} | while read -r s; do"
     ' bcftools view -Oz -s "$s" -r {region} -o {out}/"$s".vcf.gz {input}'
     ' && tabix -p vcf {out}/"$s".vcf.gz || exit 1; done', "peer", "samples <= 100"),
]

# ours, against, targets ("metric<=limit", metric wall or cpu (ratio of the
# medians), size or rss (ratio), rssmb (ours, MB)), condition on the shape.
# {level} stands for each of LEVELS, {first} for the first.
COMPARISONS = [
    ("ostrel-split", "floor (cp -r)", "wall<=1.2", None),
    ("ostrel-split", "bcftools +split", "wall<=0.333 cpu<=0.2 rssmb<=100", None),
    ("ostrel-split -O z{first} .gz", "bcftools +split -Oz + tabix", "wall<=0.167 size<=1.05 rssmb<=160",
     "samples >= 2504"),
    ("ostrel-split -O z{first} .gz", "bcftools +split -Oz + tabix", "wall<=0.333 size<=1.05", "samples < 2504"),
    ("ostrel-split -O z{level} .gz", "bgzip -@2 -l{level}", "wall<=1.1 cpu<=1.1", None),
    ("ostrel-split -O z1 .gz", "bgzip -@2 -l1", "cpu<=0.6 size<=1.06", None),
    ("ostrel-split -O v .gz", "ostrel-split", "wall<=1.15", None),
    ("ostrel-split -G .gz", "bcftools +split -G -Oz + tabix", "wall<=0.25", None),
    ("ostrel-split -k FMT/GT .gz", "bcftools +split -k FMT/GT -Oz + tabix", "wall<=0.25", None),
    ("ostrel-split .bcf", "bcftools +split -Oz + tabix .bcf", "wall<=0.333", None),
    ("ostrel-split .bcf", "ostrel-split -O z{first} .gz", "wall<=1.3", None),
    ("ostrel-split -i .gz", "bcftools +split -i -Oz + tabix", "wall<=0.25", None),
    ("ostrel-split -O b .gz", "bcftools +split -Ob + index", "cpu<=0.333", None),
    ("ostrel-split -O b -@ 1 .gz", "bcftools +split -Ob + index", "cpu<=0.333", None),
    ("ostrel-split -O b .gz", "ostrel-split -O z{first} .gz", "rss<=1.05", None),
    ("ostrel-split -O b -@ 1 .gz", "bgzip -@2 -l{first} of -O u", "cpu<=1.1", None),
    ("bcftools +split -Ob + index", "bgzip -@2 -l{level} of -O u", "", None),
    ("ostrel-split --update-info .gz", "ostrel-split -O z{first} .gz", "cpu<=1.15", None),
    ("ostrel-split --fill-tags .gz", "ostrel-split -O z{first} .gz", "cpu<=1.15", None),
    ("ostrel-split --summary .gz", "ostrel-split -O z{first} .gz", "cpu<=1.15", None),
    # bcftools stats' numbers in the same pass: against plain output, where
    # nothing hides their cost, and compressed.
    ("ostrel-split --stats", "ostrel-split", "cpu<=1.15", None),
    ("ostrel-split --stats .gz", "ostrel-split -O z{first} .gz", "cpu<=1.15", None),
    ("ostrel-split -a .gz", "ostrel-split -O z{first} .gz", "cpu<=1.3", None),
    ("ostrel-split -r .gz", "bcftools +split -r -Oz + tabix", "", None),
    ("ostrel-split -r .gz", "bcftools view -s S -r loop + tabix", "", "samples <= 100"),
]

# User time per data line and per sample line of a run beyond another's, the
# same files written: what its option costs.
PER_LINE = [("ostrel-split -i, every line kept", "ostrel-split")]

# The soak: the cohort sizes of real work, once each, from a bgzipped input.
# label, samples, lines, span of positions (None: vcfgen's), open file limit,
# the checks (see bench/outputcheck.py). Lines shrink with --scale.
SOAK = [
    ("2504 x {lines} GT", 2504, 1800000, 64000000, None, "regions"),
    ("2504 x {lines} GT, ulimit -n 1024", 2504, 1800000, 64000000, 1024, "regions"),
    ("100000 x {lines} GT", 100000, 2000, None, None, "samples"),
]
# --carried: the chromosome as it is split in practice, each file holding
# the lines where its sample carries an ALT.
CARRIED = [("2504 x {lines} GT, --alt-only -k FMT/GT", 2504, 1800000, 64000000, None, "regions samples")]
CARRIED_OPTIONS = ["--alt-only", "-k", "FMT/GT"]
CARRIED_RSS_MB = 400
SOAK_QUERIES = 20
SOAK_CHECKED_SAMPLES = 50
