/*
 * Holds Markdown help text as constant strings for the options on output folder and form,
 * indexing, sample choice, and trimming of tags and alleles. Nothing runs here, so an edit changes
 * what the help says and not what an option does. Each string is a raw literal that only )md" can
 * end, so quotes and backslashes stand as typed and that one sequence must stay out of the prose.
 * The strings neither start nor end with a line break, so breaks between them have to come from
 * their user. The include comes first because a C++ const array has internal linkage unless an
 * extern declaration is already visible.
 */
#include "optiondetails.h"

// The details of the options that choose the files and their samples, Markdown.

const char detailsOutput[] = R"md(Without `-o`, the sample directory is created beside FILE, exactly as the
window does it (see [Output layout](output.md)).

`-o, --output DIR` writes the per-sample files into DIR: a new folder, which it
creates (one level), or an existing empty one. A DIR ending in `.vcf`,
`.bcf` or `.gz` (`.vcf.gz` too, in any case) names a file, not a folder, and is a usage
error: "ostrel-split: -o names a folder, not a file: out.vcf.gz". A folder that holds
anything is refused ("Unable to create directory", detail
`  DIR: Directory not empty`). A failed run removes the files it made, and
DIR only when it created it: an empty folder you gave stays.)md";

// The lower Integer bound follows from the reserved values: 32-bit integers start at -2147483648,
// the eight values up to -2147483641 are taken, and -2147483640 is the first one left for data.
// One quoted message ends in a parenthesis followed by a quote, which would close a raw string
// that had no md delimiter. The index rules depend on the letter: `-O b` gets a `.csi` unless
// `--no-index` is given, `-O u` only with `-W`. Wording changed here has to stay in step with
// detailsIndex and detailsWriteIndex.
const char detailsFormat[] = R"md(`-O v` (or `--output-type v`) writes plain `.vcf` files, `-O z` BGZF-compressed `.vcf.gz` files
(bcftools' letters). `-O z0` … `-O z9` set the compression level (0 stores
the text uncompressed in BGZF blocks; the default is 5, [cheaper than 6
for slightly larger files](benchmark-history.md#the-default-compression-level);
level 1 goes through ISA-L's deflate where the build found it: about half
the CPU time of libdeflate's level 1 for files 4–7 % larger, see
[benchmarks](benchmark-history.md#level-1-through-isa-l); `--version` says
which); `-Oz` works too. Without `-O` the files are compressed when FILE is, plain
when it is not; the window always does that.

`-O b` writes BCF files (`.bcf`, BGZF-compressed, each with the `.csi`
index `bcftools index` makes of it, whatever `--index` says; `--no-index`
writes none), as `bcftools +split -Ob` or `bcftools view -s SAMPLE -Ob` do:
`bcftools view` reads each one back to the same VCF as the `-O v` file of
the same run. `-O b0` … `-O b9` set the level (5 by default), `-O u` writes
uncompressed BCF (stored BGZF blocks, as bcftools' `-Ou`) without index
(with `-W`, with its `.csi`, as `bcftools view -W -Ou`).
A header without `##contig` lines is refused before anything is created
("Unable to write BCF: the header has no ##contig lines; add them, or write
VCF (-O z)").
htslib encodes the records; a line it would not write as BCF fails the run
and removes its files: a CHROM without a `##contig` line ("Unable to write
BCF: the line at 3:5 names a contig without a ##contig header line"), or a
FILTER, INFO or FORMAT tag without a header line ("... has a FILTER, INFO or
FORMAT tag without a header line"), a POS past 2147483647 ("... has a position
past 2147483647, which BCF cannot hold: write VCF (-O z)", as bcftools
refuses it) or an INFO or FORMAT Integer (END= too) outside -2147483640 to
2147483647 ("... has an Integer outside -2147483640 to 2147483647, which
BCF cannot hold: write VCF (-O z)"; bcftools writes such a value as missing:
BCF keeps the eight lowest 32-bit values for "missing" and "end of vector"),
in a line that a file gets; `-O v` and `-O z` write such lines as they are; with several FILEs the message names
the one the line is in ("the line at 3:5 in chr3.vcf ..."). bcftools +split
writes such files unreadable.
Lines rewritten per file (`-a`, `-A`, `--update-info`, `--fill-tags`) are
encoded as each file has them, as bcftools writes the same records to BCF.)md";

// The choice matters only where the output is compressed: a plain FILE without `-O` gives plain
// files, so `--index csi` then writes no index. It is also overruled in two cases told in the
// neighbouring texts: BCF files get a `.csi` even with `--index tbi`, and so do files with a
// position beyond what `.tbi` holds. A script should therefore not build the index name from the
// option alone.
const char detailsIndex[] = R"md(`--index tbi` (the default) or `--index csi` chooses the index written
beside each compressed file; `--no-index` writes none. Plain files get no
index.)md";

// An optional value has to be joined, since in `-W tbi x.vcf` a parser cannot tell a value from a
// file name; there `tbi` becomes an input and the index is the default `.csi`. That default
// differs from `--index`, which starts from `tbi`, so the two options are not synonyms. `-W` also
// changes the output form: a plain `x.vcf` without `-O` gives `.vcf.gz` files, where detailsFormat
// alone would give `.vcf`.
const char detailsWriteIndex[] = R"md(`-W, --write-index[=tbi|csi]` indexes each file as `bcftools view -W`
(bcftools 1.18 and later) does: `-W` alone writes a `.csi`, `-W=tbi`
(also `-Wtbi`, `--write-index=tbi`) a `.tbi`, `-W=csi` a `.csi`; BCF
files get a `.csi` whatever is asked (those of `-O u` too, which are
otherwise not indexed), and a `.csi` is written anyway
where a position is beyond `.tbi`, as with `--index`. As bcftools' getopt
takes an optional value, the value is only taken joined to the option:
`-W tbi` reads `tbi` as a FILE. Without `-O` the files are compressed
(`.vcf.gz`), whatever FILE is, since only those are indexed. With `-O v`
it is a usage error, as bcftools refuses to index plain VCF
("ostrel-split: -W indexes compressed files, not those of -O v: write -O
z"); `-W` excludes `--index` and `--no-index`.)md";

// LIST works as a set and not as a sequence: `-s NA003,NA001` still handles NA001 first when the
// input has it first. An order of one's own needs `-S`. Two input columns named A and `-s A` count
// as two samples and give `A.vcf` and `A_2.vcf`. A `^LIST` that names every sample of the input
// leaves none and ends in "No samples chosen". These failures come before the folder is made, so
// there is nothing to remove afterwards.
const char detailsSamples[] = R"md(`-s, --samples LIST` gives a file only to the samples named in LIST
(comma-separated); `^LIST` to all samples but these:
`ostrel-split -s NA001,NA003 x.vcf`, `ostrel-split -s ^NA002 x.vcf`.

Samples are always worked on in input order. A name that the input gives
to several samples chooses them all (each its own file, `A.vcf`,
`A_2.vcf`). "Processing N samples" counts the chosen samples. A name not in
the input ("Sample not found: NAME", with the input's nearest names when
some are close: "Sample not found: HG0096 (nearest: HG00096, HG00097)"), a
chosen file name used twice, or taken by another chosen sample ("Output
name used twice: NAME"), and a choice of no sample at all ("No samples
chosen") fail the run with exit status 1 before anything is created.)md";

// The `\t` and `\n` of the example stay a backslash and a letter, as raw strings have no escapes;
// the shell's printf makes tabs and line ends of them. Traced: line one splits at its tab, has no
// third column, and so takes the new name `father` for its file. Line two has one column and takes
// its first sample, NA003. Line three has no tab, splits at spaces, keeps the column name NA004
// through `-`, and goes to `d4.vcf`. One tab in a line is enough to make its spaces part of the
// names.
const char detailsSamplesFile[] = R"md(`-S, --samples-file FILE` reads FILE as `bcftools +split -S` does: one
output file per line, with up to three columns, split at tabs, or at runs
of spaces in a line without a tab (as `-G`'s); lines starting with `#` and
empty lines are skipped. (1) `SAMPLE[,SAMPLE…]`: the file's samples, in
the order the file holds them (not the input's). (2) Optionally
`NEW_NAME[,NEW_NAME…]`, one per sample: the names on the file's column
line; `-` keeps the samples' names. (3) Optionally the file's name
without the suffix, cleaned as sample names are (see [Output layout](output.md)); `-` or none:
the first new name, else the first sample's. The files come in the
order of the lines; a sample may be in several. A line of one name that
several samples share makes a file for each, as `-s` does.
`printf 'NA001\tfather\nNA003,NA002\nNA004 - d4\n' > s.tsv; ostrel-split -S s.tsv x.vcf`
writes `father.vcf` (column `father`), `NA003.vcf` (columns `NA003`,
`NA002`) and `d4.vcf`. **Changed:** a second column used to name the
sample's file and keep its name on the column line; it now renames the
sample, as bcftools does, and the file is named after the new name (so
`NA001<TAB>father` still writes `father.vcf`, but its column is now
`father`); `NA001 - father` keeps the old result. A line that cannot be
read is a usage error that names it: "ostrel-split: s.tsv line 2: not one
new name per sample: NA003,NA002 x" (also "an empty sample name", "an
empty new name", "- among new names", "more than three columns"). An
unknown sample, a sample twice in a line ("Sample listed twice for one
file"), two samples of a line under one name ("One name for two samples
in one file") and a file name given twice fail the run before anything is
created (but see `--force-samples`). `-s` and `-S` exclude each other, and each is given once (`-s`
and `--samples` are one option). A UTF-8 byte-order mark at the start of
a `-S`, `-G` or `-R` file is dropped. An empty name (`-s NA001,`) is a
usage error.)md";

// The lines run the other way from those of `-S`: each starts from a sample and lists files, so a
// file's columns are gathered over all lines. Traced with an input that holds A, B, C: A goes to
// g1 and g2 under its own name, C to g1 as `cee`, B to g2. That gives "Processing 3 samples in 2
// files", with A counted once though it is written twice. Columns follow the input and files
// follow their first mention, so reordering the lines can reorder the files but not the columns.
const char detailsGroupsFile[] = R"md(`-G, --groups-file FILE` writes one file per group instead of one per
sample (bcftools +split's groups file). Each line of FILE is `SAMPLE
NEW_NAME FILE[,FILE…]`: columns split at tabs, or at runs of spaces in a
line without a tab; lines starting with `#` and empty lines are skipped,
columns after the third ignored. `NEW_NAME` `-` (or empty) keeps the
sample's name. Each distinct FILE name makes one file, named like a sample
(cleaned as sample names are, `.vcf` or `.vcf.gz` appended), in the order
FILE first names them; it holds the samples that list it, in the input's
column order, each under its NEW_NAME where one is given, and its column
line names them so. A sample listed for several files goes to each, with
a name of its own in each. Refused with exit status 1 before anything is
created: a SAMPLE the input does not have ("Sample not found: NAME"), a
sample listed twice for one file ("Sample listed twice for one file:
SAMPLE for FILE"), two names for one sample in one file ("Two names for
one sample in one file: SAMPLE for FILE"), one name for two samples in
one file, as a NEW_NAME that another sample of the file has ("One name
for two samples in one file: NAME for FILE"; bcftools reads no file that
names a sample twice), a groups file without a sample line ("No samples
chosen"), an empty file name (a line
without a third column, `a,,b`, a trailing comma: "Empty file name in the
groups file, for sample SAMPLE"), and two FILE names that clean to one
("Output name used twice: NAME"). `-G` excludes `-s` and `-S` (a usage
error). Everything else works per file: `--alt-only` keeps a line in a
file when any of its samples carries an allele other than 0, regions,
`-k`, compressed output and its index, passes under a low open-file limit
(which counts files, not samples), stops and failures. A line without a
field for each of a file's samples does not go to that file. With more
samples than files, the run starts with "Processing N samples in M files"
(N counts each sample once, however many files hold it).
`printf 'A\t-\tg1,g2\nC\tcee\tg1\nB - g2\n' > groups.txt; ostrel-split -G groups.txt x.vcf`
writes `g1.vcf` (columns `A`, `cee`) and `g2.vcf` (`A`, `B`).)md";

// The effect depends on the sign of the list. With `-s ^X` and X unknown, nothing is excluded and
// each sample keeps its file; with `-s X` no sample is left and the run fails after the note. A
// file can also change its name: an `-S` line `X,NA002` with X unknown gives `NA002.vcf`, while a
// line with a file name in its third column does not take its name from a sample. Twelve unknown
// names are told as ten names "and 2 more".
const char detailsForceSamples[] = R"md(`--force-samples`, as `bcftools view --force-samples`: a name in `-s`
(also after `^`), `-S` or `-G` that no sample of the input has is left
out instead of failing the run, and the run says so at its end ("Note: no
sample NA0001 in the input; left out", "Note: no samples X, Y in the
input; left out", ten names at most, then "and N more"; in `--json`'s
`warnings` too). A `-S` line or `-G` file left without a known sample
makes no file; a `-S` line's file named after its first sample is named
after its first known one, as `bcftools +split` names it. With no sample
left, the note comes before "No samples chosen", and the run fails as
without the option. Without `--force-samples` an unknown name fails the
run ("Sample not found: NAME"), as `bcftools view` without it does.)md";

// A bare tag takes the kind of the item before it, so order counts: `INFO/DP,FMT/GT,AD` keeps
// FORMAT's AD, but `FMT/GT,INFO/DP,AD` keeps INFO's. Checks come in two stages, first the list by
// itself, then the list against the header. With a header that has GT and GQ, `FMT/GQQ` alone is
// refused, while `FMT/GT,GQQ` runs on with GT and a note. An emptied column becomes `.` and is not
// removed, since VCF columns are told apart by their place.
const char detailsKeepTags[] = R"md(`-k, --keep-tags LIST` keeps only the INFO and FORMAT tags LIST names
(bcftools +split's `-k`). Items, comma-separated: `INFO` or `FORMAT`
(`FMT`) for all tags of the kind, `INFO/TAG` or `FORMAT/TAG` (`FMT/TAG`)
for one, and a bare `TAG` of the kind of the item before it:
`-k INFO/DP,FMT/GT,AD` keeps INFO's DP and FORMAT's GT and AD. A dropped
INFO key goes with its value (an INFO left empty becomes `.`); a dropped
FORMAT key goes from FORMAT and its subfield from each sample's field (a
field left empty becomes `.`); the `##INFO` and `##FORMAT` lines of
dropped tags go from the header. Kept values are copied byte for byte.
Usage errors: a bare tag first ("ostrel-split: -k GT,PL: GT needs INFO/ or
FORMAT/ before it"), an empty item ("ostrel-split: -k has an empty item in
FMT/GT,,AD"), another kind ("ostrel-split: -k keeps INFO and FORMAT tags
only, not FILTER/PASS"), a list that keeps no FORMAT tag ("ostrel-split:
-k INFO/DP keeps no FORMAT tag"), `-k` given twice. Against the input's
header, before anything is created (and by `--plan`): a list whose
FORMAT tags the header all lacks is refused with exit status 2, as it
would write no genotypes ("-k FMT/GQQ keeps no FORMAT tag the header
defines (nearest: FMT/GQ)"); tags the header lacks beside tags it has
keep what the rest names, and the run says which were not there ("Note:
-k names tags the header does not define: INFO/NOPE", also among
`--json`'s warnings). A header without `##FORMAT` (or `##INFO`) lines is
not checked for tags of that kind. `--alt-only` reads GT
as the input has it, also when `-k` drops it:
`ostrel-split -k FMT/GT,AD --alt-only x.vcf.gz`.)md";

// Looking for a digit 1–9 replaces reading the numbers: an allele index above 0 has at least one
// such digit, while `0`, `.`, `/` and `|` have none. So `0/10` is kept through its 1. The search
// must end at the first `:`, or in `0/0:12` the digits of the next subfield would count as an
// allele. Keeping lines without a leading GT is one of the differences from `GT="alt"` that
// detailsExclude tells.
const char detailsAltOnly[] = R"md(`--alt-only` keeps a data line out of a sample's file when the line's
FORMAT starts with GT (GT alone or `GT:…`) and the sample's GT subfield
holds no allele index other than 0. Exactly: the line goes to the file
when the GT subfield (up to the first `:`) holds a digit 1–9, so `0/1`,
`1|1`, `./2`, `1` and `0/10` are kept and `0/0`, `0|0`, `./.`, `.` and `0`
are not. A line whose FORMAT does not start with GT (`.`, `DP:GT`, `GTX`)
goes to every file. Nothing else is read: `ostrel-split --alt-only x.vcf`.)md";

// In a diploid `Number=G` list, genotype j/k has place k(k+1)/2+j, counted from 0. NA12878 has
// `0/2`, so alleles 0 and 2 stay and PL keeps places 0, 3 and 5: 40,0,55. AD keeps places 0 and 2,
// 6,5, and AC its second value, 1; allele 2 becomes 1, hence `0/1`. NA12891 carries no ALT, so AC
// has no value left and INFO becomes `.`. The #CHROM row lies inside a raw string, so the
// preprocessor does not read it as a directive.
const char detailsTrimAltAlleles[] = R"md(`-a, --trim-alt-alleles` leaves out of each file's lines the ALT alleles
that none of the file's samples carries in GT, exactly as `bcftools view
-s SAMPLES -a` writes the record when told not to recount INFO (its
no-update option), so `AC` keeps the cohort's counts of the alleles left;
with `--update-info` too, exactly as `bcftools view -s SAMPLES -a` writes
it, AC and AN counted in the file, and AF and NS as `bcftools +fill-tags`
then writes them (AF a value per ALT left, none on a site left with no
ALT, whatever `Number` the header gives AF). GT is renumbered (`0/2`
becomes `0/1`; `.` alleles and phasing stay), and every INFO and FORMAT
value the header defines as `Number=A`, `R` or `G` follows the alleles:
`G` in VCF's genotype order, or per allele for a sample holding one value
per allele (haploid). A sample of more than two alleles in GT (`0/0/2`)
gets its `G` values in VCF's order for its ploidy (`000`, `001`, `011`,
`111`, `002`, …), where bcftools refuses the record; a count of values
that is not that ploidy's leaves the file's line as it is. A site left
with no ALT gets ALT `.`; a `Number=A`
tag left without values goes from INFO and FORMAT; an INFO left empty is
`.`. As in bcftools, a lone missing value (`AC=.`) stays; a text per
genotype goes from FORMAT when all of the file's samples miss it, and so
does one per ALT when they all miss it and the first ALT goes (bcftools
reads the `.` as the first value: `GT:TXT 1|1:.` stays so, and a text per
allele keeps its `.`); a site without GT or without ALT is left as it
is, and `*` and
`<NON_REF>` are ALT alleles like the others. The values kept are copied
as the input writes them (bcftools rewrites floats: `0.250` as `0.25`).
Where bcftools refuses a record (values that do not fit the number of
alleles, such as two values of a `Number=A` INFO tag for three ALTs) the
values there are are kept or left out by their places; a GT naming an
allele the line lacks leaves the line as it is. With `-S` or `-G`, an
allele stays when one of the file's samples carries it. It works on what
the other options leave: `-i`/`-e` and `--alt-only` choose the lines
first, `-k` the tags (without GT kept, nothing is trimmed). For
```
#CHROM POS   ID REF ALT QUAL FILTER INFO   FORMAT   NA12878                     NA12891                    NA12892
20     62752 .  C   T,G 41   PASS   AC=2,1 GT:AD:PL 0/2:6,0,5:40,50,90,0,60,55 0/0:9,0,0:0,30,200,30,200,200 1/1:0,8,1:300,40,0,310,45,320
```
(tab-separated, with `AC` `Number=A`, `AD` `Number=R` and `PL` `Number=G`
in the header) `ostrel-split -a x.vcf` writes, as `bcftools view -s
SAMPLE -a` does without recounting INFO:
```
NA12878.vcf: 20 62752 . C G 41 PASS AC=1 GT:AD:PL 0/1:6,5:40,0,55
NA12891.vcf: 20 62752 . C . 41 PASS .    GT:AD:PL 0/0:9:0
NA12892.vcf: 20 62752 . C T 41 PASS AC=2 GT:AD:PL 1/1:0,8:300,40,0
```)md";

// Unlike `-a`, this can remove an allele that a sample carries, which is why `0/2` turns into
// `0/.` and not into another call. In the example the alleles are A, C and `<*>`; the third goes,
// so AD 3,2,0 loses its last value and `0/1` keeps its numbers. With both options `-a` comes
// first, so whether another ALT stays is judged on what it left. A line whose only ALT is `<*>`
// has no other ALT, so a single `-A` leaves it and `-AA` does not.
const char detailsTrimUnseenAllele[] = R"md(`-A, --trim-unseen-allele` leaves out of each file's lines the ALT that
stands for any allele not seen, as `bcftools view -s SAMPLES -A`
(bcftools 1.19) writes the record: the first ALT `<*>`, `<NON_REF>` or
`<X>`, whether a sample carries it or not, at a variant line (one where
another ALT stays; with `-a`, after `-a`'s trimming), or at every line
with `-AA` (or `-A` given twice), a reference block's `<*>` too. GT is
renumbered, an allele of the one left out becoming `.` (`0/2` is `0/.`),
and the `Number=A`, `R` and `G` values follow as with `-a` (the same
rewriting); a site left with no ALT gets ALT `.`. It needs no GT (after
`-k`), and works with `-O b` and `-O u` too. For `20 100 . A
C,<*> … GT:AD 0/1:3,2,0` it writes `A C … GT:AD 0/1:3,2`, as `-a` does
where no sample of the file carries `<*>`.)md";
