/*
 * Holds Markdown help text as constant strings for the options that count, filter and select
 * lines, and for threads, messages, JSON and planning. The texts lean on one another:
 * `--update-info` is told as a form of `--fill-tags`, region files and targets borrow the grammar
 * told under `-r`, and the plan repeats failures and exit statuses told for the filter. A rule
 * that changes therefore has to be changed in each text that tells it. Quotes and backslashes are
 * printed as typed, since only )md" ends a string. In UTF-8 characters such as … take several
 * bytes, so a string's size is not its width on screen.
 */
#include "optiondetails.h"

// The details of the options that choose or rewrite the files' lines, and of the run's, Markdown.

const char detailsUpdateInfo[] = R"md(`--update-info` gives each file's INFO the counts of its own genotypes
instead of the cohort's: AC and AN exactly as `bcftools view -s SAMPLE`
writes them (AC per ALT allele, none on a line without ALT; AN the called
alleles, so `./1` gives AC=1;AN=1), and AF (AC/AN, `.` when AN is 0) and NS
(samples with a called allele) where the header defines them, as
`bcftools +fill-tags -t AF,NS` writes them. A tag the line has keeps its
place; one it lacks goes at the end (AC, AN, NS, AF). Other INFO keys are
copied byte for byte, and lines without GT keep their INFO. The `##INFO`
lines of AC and AN are added at the end of the header when it lacks them,
with bcftools' text. A group file (`-G`, `-S`) counts all of its samples.
With `-k`, AF and NS are written only when kept, and nothing changes when
`-k` drops GT. Works with `--alt-only`, `-i/-e` and regions; without it the
files carry the cohort's INFO byte for byte:
`ostrel-split --update-info x.vcf.gz`. It is `--fill-tags AC,AN,AF,NS`
but for two rules: AC and AN as `view -s` counts them, and AF and NS only
where the header defines them.)md";

// Two ways of counting meet here. `0/0/1` is a het genotype, so +fill-tags counts 0 and 1 once
// each, AC=1;AN=2, where `view -s` counts three called alleles, AC=1;AN=3; naming AC or AN in LIST
// thus can change what the first step wrote. For `DP:1=int(sum(FORMAT/DP))`, samples with 10, `.`
// and 21 give DP=31, and a file with no number at all gives 0. The INFO keys and the `##INFO`
// lines come in different orders (AC, AN against AN, AC), both bcftools' own, so making them alike
// would break the match.
const char detailsFillTags[] = R"md(`--fill-tags LIST` gives each file's INFO what `bcftools view -s SAMPLES
FILE | bcftools +fill-tags -- -t LIST` (bcftools 1.16) writes, from the
file's own samples: AC and AN as `view -s` writes them (as with
`--update-info`), then each tag of LIST (comma-separated, any case):
- `AC`, `AN`, `AF`, `NS`, `AC_Het`, `AC_Hom`, `AC_Hemi` as +fill-tags
  counts genotypes: a het genotype counts each of its alleles once, a
  hom one its allele twice, a hemizygous one (one allele called, or some
  `.`: `1`, `./1`) its allele once, so `0/0/1` gives AC=1;AN=2 (where
  `view -s` counts 1 of 3);
- `MAF`, the frequency of the second most common allele, REF included;
- `HWE` and `ExcHet`, per ALT, the exact tests of bcftools (diploid
  counts; a sample of three distinct alleles, where bcftools stops, gives
  `.`);
- `F_MISSING`, the fraction of the file's samples whose GT has a `.`
  allele not after a `|` (so `./1` and `1/.`, but not `1|.`), 0 on a line
  without GT;
- `TAG[:N]=FUNC(FORMAT/TAG)` (also `FMT/TAG`, or a bare TAG the header
  defines only as FORMAT), FUNC `sum`, `mean` (`avg`), `min` or `max` of
  every number of the subfield over the file's samples, `.` and text left
  out, 0 when none is left; inside `int(...)` it is an Integer, cut
  towards 0. `:N` writes N values, the others `.`; without it the
  `##INFO` line says `Number=.`. `DP:1=int(sum(FORMAT/DP))` gives each
  file its own INFO/DP.
A tag the line has keeps its place; the others are added at the end in
bcftools' order: AC, AN, the expressions in LIST's order, then NS, AF,
MAF, AC_Het, AC_Hom, AC_Hemi, HWE, ExcHet. A line without GT keeps its
INFO but for the expressions; a line without ALT loses AC, AF, AC_Het,
AC_Hom, HWE and ExcHet, and keeps MAF and AC_Hemi as they are, as
bcftools leaves them. The `##INFO` lines are added at the end of the
header with bcftools' text (the expressions' first, then AN, AC, NS,
AC_Hom, AC_Het, AC_Hemi, AF, MAF, HWE, ExcHet) where the header lacks
them. A name +fill-tags does not have ("--fill-tags: bcftools +fill-tags
has no tag NAME"), one it has that is not written here (`all`, `END`,
`TYPE`, `VAF`, `VAF1`), another expression, a FORMAT tag the header does
not define, or a bare one it defines as INFO too, is a usage error before
anything is created, with `--plan` too. With `-G` or `-S` a file counts
all of its samples. The expressions read the input's FORMAT values, also
those `-k` drops; the tags are written whatever `-k` keeps of INFO, and
with `-O b` or `-O u` too. Nothing changes when `-k` drops GT:
`ostrel-split --fill-tags 'AC,AN,AF,DP:1=int(sum(FORMAT/DP))' x.vcf.gz`.)md";

// A genotype falls into at most one of `het`, `hom_alt` and `missing`, while `alt_lines` is asked
// once per line and apart from them. One line with samples `0/1`, `1/1` and `./1` adds 1 to
// `lines`, 1 to `alt_lines` and 1 to each genotype column; the `./1` is missing as a genotype,
// though its 1 is an ALT allele. `0/0` adds to no genotype column, so these need not add up to
// lines times samples. The `#` line of a stopped run stands before the header line, so a reader
// that does not skip it takes it for the column names.
const char detailsSummary[] = R"md(`--summary` writes `summary.tsv` beside the files, counted while they are
written: a header line `file samples lines alt_lines het hom_alt missing`
(tab-separated), then one line per file: its name, its samples as its
column line names them (comma-separated), and
- `lines`: its data lines;
- `alt_lines`: data lines on which one of its samples' GT holds an ALT
  allele (an allele index other than 0);
- `het`: called genotypes whose alleles differ (`0/1`, `1|2`);
- `hom_alt`: called genotypes whose alleles are all one ALT allele,
  haploid included (`1/1`, `2|2`, `1`);
- `missing`: genotypes with a `.` allele (`./.`, `.`, `./1`, `0|.`), or
  with no GT subfield on a line whose FORMAT has GT; as in `bcftools stats`,
  such a genotype counts as missing only, never as het or hom_alt.
Lines whose FORMAT has no GT count in `lines` only. With `-k` dropping GT,
the genotype columns are 0. Sample files end in `.vcf` or `.vcf.gz`, so
no sample (not even one named `summary.tsv`, whose file is
`summary.tsv.vcf`) can take its name. A stopped run writes it too, telling
what its files hold (the "Stopped" line says so), after a first line
`# run stopped: the counts are of what the files hold` (readers that skip
`#` lines, as R's `read.table` or pandas' `comment="#"`, see the same
table); a failed run leaves no files and no summary.)md";

// These counts describe the input's records and not the written lines, so they need not agree with
// `summary.tsv`: a line that `--alt-only` keeps out of a file still counts here. Names differ too:
// for NA001 renamed `father` through `-S`, `summary.tsv` says `father` and `stats.txt` says NA001.
// With 2 samples chosen of 100, `number of samples` is 100 while `PSC` covers 2. A stopped run
// writes the summary but not this file, since partial counts are true of the files and not of the
// input.
const char detailsStats[] = R"md(`--stats` writes `stats.txt` beside the files: the text `bcftools stats
-s SAMPLES` (bcftools 1.16) writes of the input's data lines in the regions
and targets (`-r`/`-R`/`-t`/`-T` as given), for the run's samples, by their
names in the input and in the order the files first hold them; counted in
the pass that writes the files, so the input is read once. Its sections:
`ID`, `SN` (records, no-ALTs, SNPs, MNPs, indels, others, multiallelic
sites; `number of samples` is the input's, as bcftools prints it), `TSTV`,
`ST` (substitution types), `PSC` (per sample: nRefHom, nNonRefHom, nHets,
nTransitions, nTransversions, nIndels, average depth, nSingletons,
nHapRef, nHapAlt, nMissing) and `PSI` (per-sample indels; the frame
columns are 0, as bcftools writes them without exons). They are
bcftools' numbers, line for line: htslib's variant types, the first ALT
base for transitions, a singleton as the one chosen diploid sample other
than `0/0` on a line. The sections bcftools draws from allele frequencies,
qualities and depth bins (`SiS`, `AF`, `QUAL`, `IDD`, `DP`, `HWE`) are
left out. `multiqc FOLDER` reads it and draws its per-sample plots
(sites, Ts/Tv, singletons, depth) for every sample. It describes the
input's records at the chosen samples: `-i`/`-e`, `--alt-only`, `-a`,
`-k` and `--update-info`, which choose or change each file's lines, leave
it as it is. Two places differ from bcftools 1.16 on purpose: each
sample's average depth is its own FORMAT/DP (or the sum of its AD where
FORMAT has no DP), where `bcftools stats -s` reads the column of the
sample's place in the list (the same only when the samples are the
input's first ones, in order); and a sample field that ends before its
GT (`DP:GT` with `5`) counts as missing, as in `--summary`, where
bcftools reads past the field. A run stopped before its last line writes
no `stats.txt` (its numbers would pass for the input's), and its
"Stopped: ..." line ends "; no stats.txt was written"; a failed run
leaves none. `--json` names it (`stats`):
`ostrel-split --stats -o out cohort.vcf.gz && multiqc out`.)md";

// The operators do not rank as in C++: `&` and `&&` share one rank above `|` and `||`, and equal
// ranks group from the right. `&` asks for one sample that meets both sides. In a file with a het
// sample of GQ 20 and a hom sample of GQ 50, `GT="het" & FMT/GQ>40` fails and `GT="het" &&
// FMT/GQ>40` holds. Missing values depend on the tag: `INFO/DP<5` is false for `DP=.` with
// `Number=1`, but `INFO/AC<5` is true for `AC=.` with `Number=A`, which reads as -2147483648.
const char detailsExclude[] = R"md(`-i, --include EXPR` and `-e, --exclude EXPR` write a data line to a file
only when EXPR holds for that file (`-i`), or does not (`-e`), exactly as
`bcftools +split -i/-e` applies them: a GT or FMT test holds for a file
when it holds for one of the file's samples (with `-S` or `-G`, a file of
several). They exclude each other. The subset of bcftools' expressions
taken:
- `QUAL` and `N_ALT` (the number of ALT alleles, 0 for `.`) compared with
  a number by `<`, `<=`, `=`, `==`, `!=`, `>=`, `>`: `QUAL>=30`;
  `QUAL="."`, `QUAL!="."`: QUAL missing, or not.
- `TYPE="snp"` (also `"mnp"`, `"indel"`, `"ref"`, `"other"`, `"bnd"`,
  `"overlap"`, any case, `"snps"` …): the ALT alleles are all of that type;
  `TYPE!=`: not exactly; `TYPE~"snp"`: one of them is; `TYPE!~`: none is.
  Each ALT allele is typed as `bcftools view -i TYPE=…` types it: `A>G,T`
  is `snp`, `AC>GT,A` is `mnp` and `indel` (so `~`, not `=`), `A>GT` is
  `other`, `A>.` is `ref`; one base against one compares case (`A>a` is
  `snp`), longer alleles do not (`AC>ac` is `ref`, `AC>aT` is `snp`).
  bcftools +split 1.16 itself tests the record it
  builds for each file, which carries no type: there every record is
  `TYPE="ref"`, and `TYPE="snp"` keeps nothing. Ostrel follows
  `bcftools view`.
- `FILTER="NAME[;NAME…]"`: exactly these filters (in any order);
  `FILTER!=`: not exactly these; `FILTER~"q10"`: holds them (among
  others); `FILTER!~`: does not; `FILTER="."`: no filter.
- `ID="TEXT"`, `ID!="TEXT"` (`ID="."` for no ID); `ID~"REGEX"`,
  `ID!~"REGEX"`: a POSIX basic regular expression, as bcftools reads it
  (`ID~"^rs"`; `"REGEX/i"` in any case).
- `INFO/TAG`, `FMT/TAG` (`FORMAT/TAG`), or a bare `TAG` the header
  declares as INFO or as FORMAT (a tag declared as both, such as `DP`
  often is, or as neither, stops the run: write `INFO/DP` or `FMT/DP`),
  compared with a number (true when one of the tag's values is:
  `FMT/AD>4`), or by `=`, `!=` with a quoted text; `INFO/TAG[N]` takes the
  N-th value, from 0, as bcftools reads it: a `Number=1` tag whole,
  whatever N (`INFO/DP[0]="."` holds for `DP=.`); of a tag of several, a
  lone number for every N, but not a lone text (`INFO/CSQ[1]!="c"` holds
  for `CSQ=c`); past the last value the value is missing (`!=` holds,
  `="."` too); `FMT/TAG[S:N]` takes the N-th value of the S-th of the
  file's samples, from 0, `*` or nothing for any: `FMT/AD[*:1]>=3` (also
  `[:1]`), `FMT/AD[0:1]>=3` (the file's first sample), `FMT/AD[0:*]`. S
  must be below the samples of every file (0 alone for a file per sample),
  as bcftools +split asks. A `Number=1` FORMAT tag without `[S:N]` is its
  first value, as bcftools reads it: `FMT/FT="b"` does not hold for
  `FT=a,b`. A bare `TAG[S:N]` is FORMAT's, `TAG[N]` INFO's.
  A Flag is 1 where present and 0 where absent: `INFO/DB=0` holds on the
  lines without DB.
- A quoted text with commas is each of its parts, as bcftools reads it:
  `INFO/CSQ="a,b"` holds where a value is `a` or `b`, `!=` where one is
  not one of them (so `INFO/CB!="BC,BI"` holds for `BC`).
- `TAG="."` holds where a value is missing (one element of a vector is
  enough, an absent tag too), `TAG!="."` where one is not.
- `GT="CLASS"`, `GT!="CLASS"`: `ref` (all alleles 0), `alt` (one is not),
  `mis` (one is missing, `./1` too, which is none of the others), `het`
  (two alleles differ), `hom` (two or more, all alike), `RR`, `RA` (or
  `AR`), `AA`, `Aa` (two or more alleles: all 0; a 0 and an ALT; one ALT
  alone; two different ALTs and no 0, so `0/0/1` is `RA` and `1/1/1` is
  `AA`, as bcftools tells them), `R` and `A` (haploid); in any case
  (`"Het"`, `"rr"`) but `Aa` (or `aA`), which `AA` and `aa` are not. On a line whose FORMAT
  has no GT no class holds and `GT!=` holds, as bcftools +split reads it.
  `GT~"CLASS"` and `GT!~"CLASS"` are `=` and `!=`, as in bcftools.
- `A & B`, `A | B`: both, either, in one sample; `A && B`, `A || B`: each
  in any of the file's samples. As in bcftools, `&` and `&&` bind before
  `|` and `||`, and operators that bind alike group from the right:
  `A | B && C` is `A | (B && C)`, `A & B && C` is `A & (B && C)`. Inside
  `&` or `|`, `&&` holds in the samples where either side does (when both
  do somewhere), `||` in every sample once either does somewhere, and `|`
  of a site test and a sample test in the sample test's samples alone
  (`GT="het" & (QUAL>10 | FMT/GQ>40)` needs a het sample with GQ above
  40), though such a `|` holds for the file where its site test does, and
  so does `&` of it with a site test (`(QUAL>10 | GT="RR") & INFO/DP>1`
  holds where QUAL and DP do, an RR sample or not), as bcftools +split
  evaluates them. Parentheses; `!(A)` where A has no GT or FMT test (a
  bare tag the header declares as INFO is a site test:
  `!(NS<=10)`; bcftools 1.16 has no `!`: write `!=` or `-e` instead).
- `QUAL`, `FILTER`, `ID`, `TYPE`, `N_ALT` and the `INFO/`, `FMT/`,
  `FORMAT/` prefixes are taken in any case (`qual>30`); tag names and
  `GT` are not.
- A missing value (`.`, an absent tag, a sample without the subfield)
  makes a comparison false, but `!=` true, as in bcftools. bcftools reads
  the missing values of an INFO Integer tag of several values
  (`Number=A`, `R`, `.`) as the number -2147483648: `INFO/AC<5` holds
  for `AC=.`, and `INFO/AC="."` only where AC is absent. Ostrel does the
  same.

Anything else is a usage error naming the part not taken:
"ostrel-split: -i takes part of bcftools' expressions (see --help), not
SUM(FMT/DP)>10". Not taken: functions (`SUM`, `MAX`, `binom` …),
arithmetic (`QUAL*2>10`), `~` on INFO, `~` on GT with a genotype
(`GT~"0/1"`), `@file` lists, `POS`,
`CHROM`, `REF`, `ALT`, `ILEN`, `MAF`, `N_MISSING` and the other counts,
a list of samples (`FMT/AD[0,1:1]`), `FMT/TAG[N]` (bcftools asks for
`[S:N]`), and `!` before a GT or FMT test.

Against the input's header, before anything is created (and by `--plan`
alike), with exit status 2, as bcftools refuses them: a tag no `##INFO`
or `##FORMAT` line defines ("The filter's tag INFO/DPP is not defined in
the header (nearest: INFO/DP, FMT/DP)"), a FILTER name no `##FILTER` line
defines (`PASS` always is: "The filter's FILTER pass is not defined in the
header (nearest: PASS)"), a String tag compared with a number ("The
filter compares a String tag with a number: INFO/CSQ>3"), a number or a
Flag compared with a text other than `"."` ("The filter compares a
number with a text: INFO/DP=\"10\""), `!( )` around a bare tag the
header declares as FORMAT ("The filter puts ! before a FORMAT tag:
GQ>20"); and once the files are planned, `FMT/TAG[S:N]` with S not below
the samples of every file ("The filter's sample index is too large:
FMT/DP[1:0]>5 (a file may hold only 1, counted from 0)"). Never a silent
true or false.

Where Ostrel and bcftools 1.16 part: `TYPE` as `bcftools view` types the
site (+split calls every record `ref`); `INFO/AC[2]` past the last of
several numbers is a missing value, where bcftools 1.16 reads on past
the values (`INFO/AC[2]>0` holds for `AC=1,2`); bcftools warns of a
comma in a quoted text, Ostrel reads it the same way and says so after the run ("Note: the filter reads a comma in a
text as "or", as bcftools does: INFO/CSQ="a,b""); `GT="hap"` is not
taken.

`--alt-only` is close to `-i 'GT="alt"'` but not the same: bcftools calls
`./1` and `.|1` missing (`mis`), not `alt`, where `--alt-only` keeps them,
and `--alt-only` keeps every line whose FORMAT does not start with GT,
where `GT="alt"` reads GT wherever FORMAT has it and drops lines without.
`ostrel-split -i 'FMT/DP>=10 & GT="alt"' x.vcf.gz`)md";

// A comma is read by what surrounds it. In `20:1,000-2,000` each stands between a digit and
// exactly three more, so it groups and the list is one region. In `20:1000,21` only two digits
// follow, so the list is a position on 20 and the whole contig 21. A contig named by three digits
// right after a position would be taken as a group, which `{CHR}` avoids. By default the whole
// record counts: a deletion at POS 95 with a REF of ten bases covers 95 to 104 and meets
// `20:100-200`, though its POS lies before it.
const char detailsRegions[] = R"md(`-r, --regions REGIONS`, REGIONS `CHR`, `CHR:POS`, `CHR:FROM-` or `CHR:FROM-TO[,…]`, writes only the
data lines that meet a region, as `bcftools view -r` chooses them:
`CHR:POS` is that one position, `CHR:FROM-` runs to the end of the
contig, `CHR` is the whole contig (1-based, both ends included):
`ostrel-split -r 20:1000000-2000000,X x.vcf.gz`. By default
(`--regions-overlap 1`, as bcftools) a line meets a region when its
record does: from POS over REF, or to INFO's `END=` where that is not
before POS, so a deletion that starts before a region but reaches into it
is in it. Each line is written once and in input order, however the
regions overlap or are ordered. A contig that
is not in the file selects nothing; the run still succeeds and says so
before "Done": "Note: no contig chr20 in the input (it has 20, 21, 22, X,
Y)", the contigs named by the header's `##contig` lines, the index read
through and the data lines (ten at most, then "and N more"; "(it
has none)" for an input without data lines). The list is read as htslib
reads a region: CHR ends at the last colon, unless the whole text is a
contig of the header (`HLA-A*01:01:01:01`), `{CHR}` or `{CHR}:FROM-TO`
takes a name with colons or commas as it stands, and a comma between a
digit of a position and exactly three more digits groups them
(`20:1,000-2,000` is `20:1000-2000`, as tabix reads it); every other
comma separates two regions. A malformed region is a usage error that
says what is wrong: "ostrel-split: malformed region 20:0-5: positions
start at 1" (also "FROM is greater than TO", "X is not a number", "a
position is missing", "no contig"; "malformed regions LIST: an empty
region").)md";

// The file's name decides how its numbers are read. In BED, `20 61999 62000` runs from START+1 to
// END, which is position 62000 alone; in any other file the same three columns mean the two
// positions 61999 and 62000. The index may change how much of FILE is read but not which lines are
// written. That is why it is checked before the first line is written: the run can still turn to
// reading all of FILE with nothing to take back. POS `010` is left out on both paths, as one would
// place it at 8 and the other at 10.
const char detailsRegionsFile[] = R"md(`-R, --regions-file FILE` reads the regions from FILE, plain or
gzip-compressed (`.gz`, BGZF too): tab-separated lines of CHR and POS, or
CHR, FROM and TO, 1-based and inclusive, further columns ignored (FROM and
TO may group digits as in `-r`: `1,000` is 1000, `100,` is not a number);
lines starting with `#`, `track` or `browser` and empty lines are skipped:
`ostrel-split -R targets.tsv x.vcf.gz`. A file named `*.bed` or
`*.bed.gz` is BED, as for bcftools: CHR, START, END, 0-based and
half-open (`20 61999 62000` is position 62000; a line whose END is its
START covers nothing). A line with fewer fields is a usage error:
"ostrel-split: malformed region LINE: not two or three tab-separated
fields (CHR, POS or CHR, FROM, TO)" ("not three tab-separated fields
(CHR, START, END)" for BED). With `-r` too, both sets count. An
unreadable `-S` or `-R` file is a usage error: "ostrel-split: unable to
read FILE: REASON".

With regions and a BGZF-compressed FILE that has an index beside it
(`FILE.csi` or `FILE.tbi`, not older than FILE), only the header and the
parts of FILE the regions need are read, through htslib's index; otherwise
all of FILE is read and filtered. The files are the same bytes either way.
A small region of a large file costs little
([measured](benchmark-history.md#a-small-region-through-the-index)).
A run that reads through the index shows no share done (as for a pipe),
and its "Finished with N lines" messages count the lines it read. Before
it writes a line it reads the regions' lines once through the index, and
checks the index against FILE in a few blocks: each contig's first record
must lie in FILE, at the start of a record of that contig, where the
contig before it ends, the first right after the header, and the last
record must end where FILE's data ends. An index that fails this, or
gives a line of another contig or data it cannot read, was made for
another file or before FILE was rewritten (shorter or longer, within the
same second as `bgzip -f` after `tabix` in a script can do): it is not
trusted, all of FILE is read, and a note says so ("Note: the index
x.vcf.gz.tbi does not fit x.vcf.gz; x.vcf.gz was read whole", in
`--json`'s `warnings` too). A
line whose POS has a leading zero lies in no region: tabix reads `010` as
octal 8, a plain reading as 10, and the files would differ with and
without the index.)md";

// A deletion `ACG>A` at 150 shows all three rules. Its POS is 150, its record covers 150 to 152,
// and without the shared A its variant covers 151 to 152. A region of 150 alone is met under 0 and
// 1 but not 2; a region of 152 alone under 1 and 2 but not 0. An insertion has no REF base left
// once the shared one is gone, so `A>ATT` at 150 meets `150-151` under rule 2, but neither 150 nor
// 151 alone.
const char detailsRegionsOverlap[] = R"md(`--regions-overlap 0|1|2` (also `pos`, `record`, `variant`): what of a
line has to meet a region. 0: POS alone; 1 (the default): the record, as
above; 2: the variant, the record without the leading bases REF shares
with every ALT (an insertion `A>ATT` at 150 lies between 150 and 151 and
meets only a region that holds both). **Changed:** regions used to keep a
line by POS alone; `--regions-overlap 0` keeps that rule.)md";

// The same list can choose other lines here than under `-r`, because targets start from rule 0 and
// regions from rule 1. A deletion at POS 95 whose REF reaches 104 meets `-r 20:100-200` but not
// `-t 20:100-200`, and `-t ^20:100-200` keeps it. With `^`, contigs that are not named stay, so
// `^X,Y` needs no list of the others. A short list of targets does not shorten the reading, since
// the whole input is passed through.
const char detailsTargetsFile[] = R"md(`-t, --targets [^]TARGETS` and
`-T, --targets-file [^]FILE` choose lines as bcftools' targets do: the
same grammar and files as `-r` and `-R`, but the whole input is read
(never through an index), by default by POS alone (`--targets-overlap
0|1|2`, as `--regions-overlap`), and `^` keeps the lines that meet none
of the targets: `ostrel-split -t ^X,Y x.vcf.gz`. With regions too, a line
is written when it meets both.)md";

// N may change speed and memory but not one byte of the files or indexes, so runs with `-@1` and
// `-@8` can be compared byte for byte after a change to the threading. The default follows the
// processors the process may use and not those of the machine: a job bound to 4 of 64 processors
// starts with 4 threads. Values such as 0 and 1025 lie just outside the range.
const char detailsThreads[] = R"md(`-@, --threads N` writes and compresses the files on N threads (1 to
1024, digits only, no blanks; `-@4` works too). The default is every processor the process may
run on (its CPU affinity, as `taskset` or a cluster's job sets it). The
files and indexes are byte for byte the same whatever N; memory grows by
a fixed amount per thread, not with N times the buffers.)md";

// Even with `-q` a successful run can print: a "Note" about a contig the input lacks still comes
// through. A script should go by the exit status and not by an empty stderr. The two leading
// spaces tell a detail line from the message it belongs to. The progress line is redrawn in place,
// so it has to be wiped before a message, or the two would run together on one terminal line; in a
// log the redraws would pile up, which is why only a terminal gets them.
const char detailsQuiet[] = R"md(Every status message goes to stderr, one line each; `-q` prints only a
failure message, a "Not indexed" or "Note" message, and the "Stopped" line.
A failure message is followed by one detail line, two spaces and the path
concerned with the system's reason (`  /data/ro/x.vcf_samples10: Permission
denied`; when all ten names beside FILE are taken,
`  x.vcf_samples to x.vcf_samples10: all 10 exist already`); when no folder beside FILE could be created, a line
`  choose a folder with -o DIR` follows it. After "Not indexed" for lines
out of order comes the command that makes an indexable input. A run
stopped by a signal ends with a "Stopped: ..." line that tells what the
files hold (see [Messages](messages.md)) instead of "Done", and leaves `STOPPED.txt` in
the sample folder. When stderr is a terminal
(and without `-q`), a progress line is drawn in place (share done, MB done
of the total, MB/s, time left) and wiped before each message and at the
end; logs and pipes see only the messages.)md";

// A program can hand the whole of stdout to a JSON parser only while nothing else is printed
// there, so even one stray line, the folder's path included, would break it. Notes are told twice,
// as lines on stderr and in the object's `warnings`, so a caller need not search the messages for
// them. With `--plan` the object tells the planned files in place of the tab-separated lines.
const char detailsJson[] = R"md(`--json` prints the outcome on stdout as one JSON object, for programs
to read, instead of the folder's path (so stdout holds the JSON alone; the
folder is its `folder`): see ["The outcome as JSON"](json.md). The messages
still go to stderr, and the exit status is the same.)md";

// The plan is worth having only while the run makes the same checks and names the files in the
// same way; a check added to one belongs in the other. It reads no data lines, so it cannot
// foretell what depends on them: with `-O b`, a header without `##contig` lines fails the plan,
// but a single line on an undeclared contig fails only the run. Where case is folded, `A.vcf` and
// `a.vcf` would be one file, hence `a_2.vcf`. The folder told is the first free one at that
// moment, and the plan does not create it, so it may be taken before the run.
const char detailsPlan[] = R"md(`--plan` reads only the header and tells what a run would do, creating
nothing: the folder (the first free one beside FILE, or `-o DIR`), then
each file a line, its name and its samples (as its column line names
them) tab-separated, on stdout, and "Planned: N files in P passes" on
stderr, after the notes the run would tell that the header alone gives
(`--force-samples`' names left out, `-k`'s tags the header does not
define, a filter's comma in a text). With `--json`, one JSON object
instead (see ["The outcome as JSON"](json.md)). What would fail
a run before it creates anything (an unknown sample, a name used twice, a
pipe too wide, a filter tag the header does not define once, a folder that
cannot be made, as under a missing or read-only folder, an `-o` folder that
is not empty or not writable, BCF for a header without `##contig` lines)
fails the plan the same way, with exit status 1 (2 for a filter or `-k` list
the header rules out, as for the run). The run checks this
before it creates anything too, and names the files as the plan does (on
a file system that folds case, `a.vcf` after `A.vcf` becomes `a_2.vcf`).)md";
