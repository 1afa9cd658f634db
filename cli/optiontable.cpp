/*
 * Holds the command's options as constant data, which the lookup functions and document generators
 * read in row order. Absent texts are "" and never null, as readers test their first character. A
 * row with empty help borrows the text of the next row that has one, so -i must stay directly
 * before -e, and the last row needs help. Exclusions are read from each row alone: a mutual one
 * has to stand in every row concerned, and a row naming itself may be given once only. Help
 * carries no final full stop, because the Markdown page adds it.
 */
#include "optiontable.h"

#include "optiondetails.h"

// An option's help is one paragraph, wrapped when printed; its man text is
// roff, kept as the page has it.
const OptionEntry optionTable[] = {
    {OptionId::Output, "-o", "--output", "DIR", Joins::Apart, "",
     "write the files into DIR instead: a new folder or an empty one; a name ending .vcf, .bcf or .gz is "
     "refused",
     "Write the files into \\fIDIR\\fR: a new folder (one level), or an existing\n"
     "empty one. A name ending in \\fB.vcf\\fR, \\fB.bcf\\fR or \\fB.gz\\fR (in any case) is a\n"
     "usage error (\"ostrel-split: \\-o names a folder, not a file: out.vcf.gz\"), as\n"
     "it names a file, which bcftools +split does not write either. A folder that holds anything is refused (\"Directory not empty\");\n"
     "a failed run removes its files, and \\fIDIR\\fR only when it created it.",
     Complete::Folder, "", Usage::Own, detailsOutput},
    {OptionId::Format, "-O", "--output-type", "v|z|z0..z9|b|b0..b9|u", Joins::OrApart, "",
     "plain .vcf files (v) or BGZF-compressed .vcf.gz files (z; zN: compression level N, 0 to 9, 5 "
     "by default); BCF files (b, bN), each with its .csi, or uncompressed BCF without index (u; with -W, its .csi); without "
     "-O, compressed VCF when FILE is compressed",
     "Write plain \\fB.vcf\\fR files (\\fBv\\fR) or BGZF-compressed \\fB.vcf.gz\\fR files\n"
     "(\\fBz\\fR, with an optional compression level, 5 by default). Without it the\n"
     "files are compressed when \\fIFILE\\fR is.\n"
     "\\fBb\\fR writes BCF files (\\fB.bcf\\fR, compressed, level 5 by default or\n"
     "\\fBb0\\fR..\\fBb9\\fR), each with the \\fB.csi\\fR that \\fBbcftools index\\fR makes of it\n"
     "(unless \\fB\\-\\-no\\-index\\fR); \\fBu\\fR writes uncompressed BCF without index\n"
     "(with \\fB\\-W\\fR, with its \\fB.csi\\fR).\n"
     "\\fBbcftools view\\fR reads each back as the \\fBv\\fR file of the same run. A line\n"
     "htslib will not write as BCF (a contig without a \\fB##contig\\fR line, a FILTER, INFO or\n"
     "FORMAT tag without a header line) fails the run (\"Unable to write BCF: ...\", naming the\n"
     "\\fIFILE\\fR the line is in when there are several).",
     Complete::Words, "v z z0 z1 z2 z3 z4 z5 z6 z7 z8 z9 b b0 b1 b2 b3 b4 b5 b6 b7 b8 b9 u", Usage::Own, detailsFormat},
    {OptionId::Index, "", "--index", "tbi|csi", Joins::Apart, "-W --no-index",
     "the index beside each compressed file: .tbi (default) or .csi; .csi anyway where a position is "
     "beyond .tbi",
     "The index written beside each compressed file (\\fBtbi\\fR by default; \\fBcsi\\fR is\n"
     "used anyway where a position is beyond what \\fBtbi\\fR holds).",
     Complete::Words, "tbi csi", Usage::Own, detailsIndex},
    {OptionId::WriteIndex, "-W", "--write-index", "tbi|csi", Joins::Only, "--index --no-index -W",
     "index each file as bcftools view -W does: .csi (-W alone) or .tbi (-W=tbi, -Wtbi, --write-index=tbi; "
     "BCF files get .csi, -O u's too); the value only joined to the option; without -O the files are "
     "compressed, and -O v is refused; excludes --index and --no-index",
     "Index each file, as \\fBbcftools view \\-W\\fR does: \\fB\\-W\\fR alone writes a \\fB.csi\\fR,\n"
     "\\fB\\-W=tbi\\fR (\\fB\\-Wtbi\\fR, \\fB\\-\\-write\\-index=tbi\\fR) a \\fB.tbi\\fR (\\fB.csi\\fR anyway for BCF\n"
     "files, uncompressed ones (\\fB\\-O u\\fR) too, and where a position is beyond \\fBtbi\\fR),\n"
     "\\fB\\-W=csi\\fR a \\fB.csi\\fR. The value\n"
     "is taken only joined to the option, as bcftools' getopt takes it: \\fB\\-W tbi\\fR\n"
     "reads \\fBtbi\\fR as a \\fIFILE\\fR. Without \\fB\\-O\\fR the files are compressed, whatever\n"
     "\\fIFILE\\fR is; with \\fB\\-O v\\fR, as plain VCF is not indexed, it is a usage error,\n"
     "and so it is with \\fB\\-\\-index\\fR or \\fB\\-\\-no\\-index\\fR.",
     Complete::Nothing, "", Usage::OrPrevious, detailsWriteIndex},
    {OptionId::NoIndex, "", "--no-index", "", Joins::Apart, "--index -W",
     "write no index files",
     "Write no index.",
     Complete::Nothing, "", Usage::OrPrevious, ""},
    {OptionId::Samples, "-s", "--samples", "[^]LIST", Joins::Apart, "-s -S -G",
     "only these samples (comma-separated) get a file; with ^, all samples but these",
     "Only the samples named in \\fILIST\\fR (comma-separated) get a file; with a\n"
     "leading \\fB^\\fR, all samples but these. A name given to several samples\n"
     "chooses them all. A name not in \\fIFILE\\fR fails the run (\"Sample not found\",\n"
     "with the nearest names of \\fIFILE\\fR),\n"
     "and so does a choice of no sample (\"No samples chosen\"); nothing is created.\n"
     "An empty name in \\fILIST\\fR (\\fB\\-s A,\\fR) is a usage error\n"
     "(\"ostrel-split: \\-s A, has an empty sample name\").",
     Complete::Nothing, "", Usage::Own, detailsSamples},
    {OptionId::SamplesFile, "-S", "--samples-file", "FILE", Joins::Apart, "-s -S -G",
     "one file a line: SAMPLE[,SAMPLE...] in the order the file holds them, then optionally NEW_NAME[,...]"
     " (- keeps the names) and the file's name (- or none: the first new name, else the first sample); "
     "columns split as -G's, # lines skipped (bcftools +split -S)",
     "One file per line, as bcftools +split reads \\fB\\-S\\fR: \\fISAMPLE\\fR[,\\fISAMPLE\\fR...],\n"
     "the file's samples in the order it holds them; optionally\n"
     "\\fINEW_NAME\\fR[,\\fINEW_NAME\\fR...], one per sample, the names of the column\n"
     "line (\\fB\\-\\fR keeps the samples' names); optionally the file's name without\n"
     "its suffix (\\fB\\-\\fR or none: the first new name, else the first sample's),\n"
     "cleaned as sample names are. Columns split at tabs, or at runs of spaces in a\n"
     "line without a tab; lines starting with \\fB#\\fR, empty lines and a leading\n"
     "UTF-8 byte-order mark are skipped. A line of one name that several samples\n"
     "share makes a file for each. A sample may be in several lines. An unknown\n"
     "sample, a sample twice in a line, one new name for two samples of a line and\n"
     "a given name used twice fail the run before anything is created. A line that\n"
     "cannot be read (an empty sample or new name, not one new name per sample,\n"
     "\\fB\\-\\fR among new names, more than three columns) is a usage error that\n"
     "names it (\"ostrel-split: s.txt line 2: not one new name per sample: A,B x\").",
     Complete::File, "", Usage::OrPrevious, detailsSamplesFile},
    {OptionId::GroupsFile, "-G", "--groups-file", "FILE", Joins::Apart, "-s -S -G",
     "one file per group instead: lines of SAMPLE, NEW_NAME (- keeps the name) and FILE[,FILE...], tab-"
     "separated (or by spaces); each FILE gets the samples that list it, in input order, renamed where "
     "NEW_NAME is given",
     "One file per group instead of one per sample. Each line of \\fIFILE\\fR holds\n"
     "\\fISAMPLE\\fR, \\fINEW_NAME\\fR (\\fB\\-\\fR keeps the name) and\n"
     "\\fIFILE\\fR[,\\fIFILE\\fR...], split at tabs, or at spaces in a line without a\n"
     "tab; lines starting with \\fB#\\fR are skipped. Each distinct file name makes\n"
     "one file (cleaned as sample names are), holding the samples that list it in\n"
     "input order, renamed where \\fINEW_NAME\\fR is given. An unknown sample, a\n"
     "sample listed twice for one file, two names for a sample in one file, one\n"
     "name for two samples in one file, an empty file name and a file without a\n"
     "sample line fail the run before anything is created. Excludes \\fB\\-s\\fR\n"
     "and \\fB\\-S\\fR; given twice (also as \\fB\\-G\\fR and \\fB\\-\\-groups\\-file\\fR) is\n"
     "a usage error.",
     Complete::File, "", Usage::OrPrevious, detailsGroupsFile},
    {OptionId::ForceSamples, "", "--force-samples", "", Joins::Apart, "",
     "with -s, -S or -G, a name no sample of FILE has is left out, with a note naming it, instead of failing "
     "the run (bcftools view --force-samples); with no sample left, \"No samples chosen\"",
     "With \\fB\\-s\\fR, \\fB\\-S\\fR or \\fB\\-G\\fR, a name that no sample of \\fIFILE\\fR has is left out\n"
     "instead of failing the run, as \\fBbcftools view \\-\\-force\\-samples\\fR leaves it out\n"
     "(also from \\fB^\\fR\\fILIST\\fR), and the run says so (\"Note: no sample NA0001 in the input;\n"
     "left out\"). A \\fB\\-S\\fR line or \\fB\\-G\\fR file left without a sample makes no file; one\n"
     "named after its first sample is named after its first known one, as \\fBbcftools +split\\fR\n"
     "names it. With no sample left, the run fails (\"No samples chosen\").",
     Complete::Nothing, "", Usage::Own, detailsForceSamples},
    {OptionId::KeepTags, "-k", "--keep-tags", "LIST", Joins::Apart, "-k",
     "keep only these tags: INFO, FORMAT (FMT), INFO/TAG, FORMAT/TAG, or a bare TAG of the kind before it "
     "(FMT/GT,AD); the rest, and their ##INFO/##FORMAT lines, are dropped; at least one FORMAT tag the "
     "header defines (exit status 2 otherwise); tags it does not define are named in a note",
     "Keep only these INFO and FORMAT tags: \\fBINFO\\fR, \\fBFORMAT\\fR (\\fBFMT\\fR),\n"
     "\\fBINFO/\\fITAG\\fR, \\fBFORMAT/\\fITAG\\fR, or a bare \\fITAG\\fR of the kind of the\n"
     "item before it (\\fBFMT/GT,AD\\fR). Dropped keys go from INFO (an empty INFO\n"
     "becomes \\fB.\\fR), from FORMAT with their sample subfields, and their\n"
     "\\fB##INFO\\fR/\\fB##FORMAT\\fR lines from the header; kept values are copied as\n"
     "they are. A bare tag first, an empty item, another kind, or no FORMAT tag\n"
     "kept is a usage error; so is a list that keeps no FORMAT tag the header\n"
     "defines (before any file is made, with \\fB\\-\\-plan\\fR too). Tags the header\n"
     "does not define beside ones it does are named in a note on stderr and in\n"
     "\\fB\\-\\-json\\fR's warnings.",
     Complete::Nothing, "", Usage::Own, detailsKeepTags},
    {OptionId::AltOnly, "", "--alt-only", "", Joins::Apart, "",
     "a line whose FORMAT starts with GT goes to a file only when a sample's GT in it holds an allele "
     "other than 0 (the GT of the input, even when -k drops it)",
     "A data line whose FORMAT starts with GT goes to a file only when a sample's\n"
     "GT in it (as in the input, also when \\fB\\-k\\fR drops GT) holds an allele\n"
     "index other than 0 (0/1, 1|1, ./2, 1, 0/10; not\n"
     "0/0, ./., . or 0). Lines whose FORMAT does not start with GT go to every file.",
     Complete::Nothing, "", Usage::Own, detailsAltOnly},
    {OptionId::TrimAltAlleles, "-a", "--trim-alt-alleles", "", Joins::Apart, "",
     "leave out of each file's line the ALT alleles none of its samples carries in GT, renumbering GT and "
     "the Number=A, R and G values of INFO and FORMAT with them, as bcftools view -s SAMPLES -a (ALT "
     "\".\" when none is left); after -k: without GT kept, nothing is trimmed",
     "Each file's line leaves out the ALT alleles that none of the file's samples\n"
     "carries in GT, as \\fBbcftools view \\-s\\fR \\fISAMPLES\\fR \\fB\\-a\\fR writes\n"
     "the record: GT is renumbered, the \\fBNumber=A\\fR, \\fBR\\fR and \\fBG\\fR\n"
     "values of INFO and FORMAT (as the header defines them) follow the alleles, a\n"
     "tag left without a value goes, and ALT is \\fB.\\fR when no ALT is left.\n"
     "Values are copied as the input writes them. It applies after \\fB\\-k\\fR: a\n"
     "file whose FORMAT keeps no GT is not trimmed.",
     Complete::Nothing, "", Usage::Own, detailsTrimAltAlleles},
    {OptionId::TrimUnseenAllele, "-A", "--trim-unseen-allele", "", Joins::Apart, "",
     "leave out of each file's line its first ALT <*>, <NON_REF> or <X> where another ALT stays (-A) or on "
     "every line (-AA, or -A twice), with its Number=A, R and G values, as bcftools view -A (1.19); a GT "
     "allele of it becomes \".\"; after -a and -k",
     "Each file's line leaves out its first ALT allele \\fB<*>\\fR, \\fB<NON_REF>\\fR or\n"
     "\\fB<X>\\fR, as \\fBbcftools view \\-A\\fR (1.19) writes the record: at a variant line,\n"
     "where another ALT stays (with \\fB\\-a\\fR, after its trimming), or with \\fB\\-AA\\fR\n"
     "(\\fB\\-A\\fR given twice) at every line. GT is renumbered, an allele of it\n"
     "becoming \\fB.\\fR, and the \\fBNumber=A\\fR, \\fBR\\fR and \\fBG\\fR values of INFO and FORMAT\n"
     "follow, as with \\fB\\-a\\fR; GT need not be kept by \\fB\\-k\\fR.",
     Complete::Nothing, "", Usage::Own, detailsTrimUnseenAllele},
    {OptionId::UpdateInfo, "", "--update-info", "", Joins::Apart, "--update-info --fill-tags",
     "each file's INFO/AC and AN from its own genotypes, as bcftools view -s writes them, and AF and NS "
     "where the header defines them, as bcftools +fill-tags; other INFO is kept as it stands; ##INFO lines "
     "for AC and AN are added when missing",
     "Each file's INFO/AC and INFO/AN are computed from the file's own genotypes,\n"
     "exactly as \\fBbcftools view \\-s\\fR writes them, and INFO/AF (AC/AN) and\n"
     "INFO/NS (samples with a called allele) where the header defines them, as\n"
     "\\fBbcftools +fill\\-tags \\-t AF,NS\\fR writes them. A tag the line has keeps its\n"
     "place, one it lacks is added at the end; lines without GT and all other INFO\n"
     "keys stay as they are. The \\fB##INFO\\fR lines of AC and AN are added when the\n"
     "header lacks them. Per sample and per group file; with \\fB\\-k\\fR, AF and NS\n"
     "only when kept, and nothing when GT is dropped.",
     Complete::Nothing, "", Usage::Own, detailsUpdateInfo},
    {OptionId::FillTags, "", "--fill-tags", "LIST", Joins::Apart, "--update-info --fill-tags",
     "give each file's INFO the tags bcftools +fill-tags -t LIST (1.16) writes after bcftools view -s, from "
     "the file's own samples: AC, AN, AF, MAF, NS, AC_Het, AC_Hom, AC_Hemi, HWE, ExcHet, F_MISSING and "
     "TAG[:N]=FUNC(FORMAT/TAG) with FUNC sum, mean, min or max, in int(...) for an Integer "
     "(DP:1=int(sum(FORMAT/DP))); their ##INFO lines are added when missing; --update-info is "
     "--fill-tags AC,AN,AF,NS with AF and NS only where the header defines them",
     "Each file's INFO gets what \\fBbcftools view \\-s\\fR \\fISAMPLES\\fR \\fIFILE\\fR \\fB|\n"
     "bcftools +fill\\-tags \\-\\- \\-t\\fR \\fILIST\\fR (bcftools 1.16) writes, from the file's own\n"
     "samples: AC and AN as \\fBview \\-s\\fR counts them, then the tags of \\fILIST\\fR:\n"
     "\\fBAC\\fR, \\fBAN\\fR, \\fBAF\\fR, \\fBMAF\\fR, \\fBNS\\fR, \\fBAC_Het\\fR, \\fBAC_Hom\\fR, \\fBAC_Hemi\\fR, \\fBHWE\\fR,\n"
     "\\fBExcHet\\fR, \\fBF_MISSING\\fR, and \\fITAG\\fR[\\fB:\\fR\\fIN\\fR]\\fB=\\fR\\fIFUNC\\fR\\fB(FORMAT/\\fR\\fITAG\\fR\\fB)\\fR with \\fIFUNC\\fR\n"
     "\\fBsum\\fR, \\fBmean\\fR, \\fBmin\\fR or \\fBmax\\fR (missing values left out; 0 when none),\n"
     "inside \\fBint(...)\\fR for an Integer: \\fBDP:1=int(sum(FORMAT/DP))\\fR. Names are\n"
     "taken in any case. The \\fB##INFO\\fR lines bcftools adds are added when the\n"
     "header lacks them. A name +fill\\-tags does not have, one it has that is not\n"
     "computed here (\\fBall\\fR, \\fBEND\\fR, \\fBTYPE\\fR, \\fBVAF\\fR, \\fBVAF1\\fR), another\n"
     "expression, or a FORMAT tag the header does not define is a usage error,\n"
     "before any file is made (with \\fB\\-\\-plan\\fR too). Nothing changes when \\fB\\-k\\fR\n"
     "drops GT.",
     Complete::Nothing, "", Usage::Own, detailsFillTags},
    {OptionId::Summary, "", "--summary", "", Joins::Apart, "",
     "write summary.tsv beside the files: per file its samples, data lines, alt_lines, het, hom_alt and "
     "missing genotypes (docs/options.md defines them); a stopped run's tells what its files hold",
     "Writes \\fBsummary.tsv\\fR beside the files: a header line, then per file its\n"
     "name, its samples (comma-separated), its data lines, alt_lines (lines where\n"
     "one of its samples' GT holds an ALT allele), het (called genotypes whose\n"
     "alleles differ), hom_alt (called genotypes whose alleles are all one ALT\n"
     "allele, haploid included) and missing (genotypes with a \\fB.\\fR allele,\n"
     "counted only there, as bcftools stats does). Counted while the\n"
     "files are written; a stopped run's summary tells what its files hold, a\n"
     "failed run leaves none. No sample's file can be called summary.tsv: theirs\n"
     "end in .vcf or .vcf.gz.",
     Complete::Nothing, "", Usage::Own, detailsSummary},
    {OptionId::Stats, "", "--stats", "", Joins::Apart, "",
     "write stats.txt beside the files: the text bcftools stats -s SAMPLES writes of the input's lines in "
     "the regions and targets, for the run's samples (SN, TSTV, ST, PSC and PSI), which MultiQC reads; "
     "counted in the same pass, whatever lines -i/-e and --alt-only give the files; none after a stop",
     "Writes \\fBstats.txt\\fR beside the files: the text \\fBbcftools stats \\-s\\fR\n"
     "\\fISAMPLES\\fR writes (bcftools 1.16) of the input's data lines in the regions\n"
     "and targets, for the run's samples by their names in the input: its SN,\n"
     "TSTV, ST, PSC and PSI sections, which \\fBmultiqc\\fR reads. Counted in the\n"
     "pass that writes the files. It describes the input's records at those\n"
     "samples: \\fB\\-i\\fR, \\fB\\-e\\fR and \\fB\\-\\-alt\\-only\\fR, which choose each file's\n"
     "lines, do not change it. Each sample's average depth is its own FORMAT/DP\n"
     "(or the sum of AD). A run stopped before its last line writes none; a\n"
     "failed run leaves none.",
     Complete::Nothing, "", Usage::Own, detailsStats},
    {OptionId::Include, "-i", "--include", "EXPR", Joins::Apart, "-i -e",
     "",
     "",
     Complete::Nothing, "", Usage::Own, ""},
    {OptionId::Exclude, "-e", "--exclude", "EXPR", Joins::Apart, "-i -e",
     "a line goes to a file only when EXPR holds (-i) or does not (-e) for it, as bcftools +split -i/-e; a "
     "GT or FMT test holds when it does for one of the file's samples. EXPR: QUAL or N_ALT < <= = == != >= "
     "> NUMBER, QUAL = != \".\"; TYPE = != ~ !~ \"snp\" \"mnp\" \"indel\" \"ref\" "
     "\"other\" \"bnd\" \"overlap\" (as bcftools view); FILTER = != ~ !~ \"NAME[;NAME]\" "
     "(\".\": none); ID = != \"TEXT\", ~ !~ \"REGEX[/i]\"; INFO/TAG, INFO/TAG[N], FMT/TAG, "
     "FMT/TAG[S:N] (S of the file's samples, below every file's count; * or nothing: any) or a bare TAG "
     "the header declares once, "
     "compared with a NUMBER (any value; a Flag is 0 or 1), = != \"TEXT[,TEXT]\" (any part), or = != \".\" "
     "(missing or not); GT = != \"ref\" \"alt\" \"mis\" \"het\" \"hom\" \"RR\" \"RA\" \"AR\" "
     "\"AA\" \"Aa\" \"R\" \"A\" (any case but Aa; ~ !~ as = !=); & | (one sample), && || (any samples), & && before "
     "| ||; ( ), !( ) without GT or FMT in it. Names of columns and INFO/ FMT/ in any case. Missing values "
     "compare false, but != true. A tag, FILTER name or comparison the header rules out is a usage error. "
     "Not taken: functions (SUM, binom ...), arithmetic, regex on INFO, @file, POS, ILEN, MAF, "
     "N_MISSING",
     "A data line goes to a file only when \\fIEXPR\\fR holds for it (\\fB\\-i\\fR), or\n"
     "does not (\\fB\\-e\\fR), as bcftools +split applies them: a GT or FMT test holds\n"
     "for a file when it holds for one of its samples. The subset taken:\n"
     "\\fBQUAL\\fR and \\fBN_ALT\\fR (the ALT alleles) compared with a number by\n"
     "\\fB<\\fR, \\fB<=\\fR, \\fB=\\fR, \\fB==\\fR, \\fB!=\\fR, \\fB>=\\fR, \\fB>\\fR, and\n"
     "\\fBQUAL=\".\"\\fR, \\fBQUAL!=\".\"\\fR;\n"
     "\\fBTYPE\\fR \\fB=\\fR, \\fB!=\\fR (exactly these types, or not), \\fB~\\fR,\n"
     "\\fB!~\\fR (among them, or not) \\fB\"snp\"\\fR, \\fB\"mnp\"\\fR, \\fB\"indel\"\\fR,\n"
     "\\fB\"ref\"\\fR, \\fB\"other\"\\fR, \\fB\"bnd\"\\fR, \\fB\"overlap\"\\fR, as\n"
     "\\fBbcftools view\\fR types each ALT allele (bcftools +split 1.16 itself sees\n"
     "every record as \\fB\"ref\"\\fR);\n"
     "\\fBFILTER\\fR \\fB=\\fR, \\fB!=\\fR (the same names), \\fB~\\fR, \\fB!~\\fR (holds the\n"
     "names, or not) \\fB\"\\fR\\fINAME\\fR[;\\fINAME\\fR]\\fB\"\\fR, \\fB\".\"\\fR for none;\n"
     "\\fBID\\fR \\fB=\\fR, \\fB!=\\fR \\fB\"\\fR\\fITEXT\\fR\\fB\"\\fR, \\fB~\\fR, \\fB!~\\fR a POSIX basic\n"
     "regular expression (\\fB\"\\fR\\fIREGEX\\fR\\fB/i\"\\fR in any case); \\fBINFO/\\fR\\fITAG\\fR,\n"
     "\\fBINFO/\\fR\\fITAG\\fR\\fB[\\fR\\fIN\\fR\\fB]\\fR,\n"
     "\\fBFMT/\\fR\\fITAG\\fR (\\fBFORMAT/\\fR), \\fBFMT/\\fR\\fITAG\\fR\\fB[\\fR\\fIS\\fR\\fB:\\fR\\fIN\\fR\\fB]\\fR\n"
     "(the \\fIN\\fRth value, from 0, of the \\fIS\\fRth of the file's samples, below every\n"
     "file's count; \\fB*\\fR or\n"
     "nothing for any) and a bare \\fITAG\\fR the header declares as\n"
     "INFO or as FORMAT (not both), compared with a number (true when one of the\n"
     "values is; a Flag is 1 where present, 0 where absent), by \\fB=\\fR, \\fB!=\\fR\n"
     "with a quoted text (\\fB\"a,b\"\\fR: \\fBa\\fR or \\fBb\\fR), or with \\fB\".\"\\fR\n"
     "(a value missing, or one present); \\fBGT\\fR \\fB=\\fR,\n"
     "\\fB!=\\fR \\fB\"ref\"\\fR, \\fB\"alt\"\\fR, \\fB\"mis\"\\fR (an allele missing),\n"
     "\\fB\"het\"\\fR, \\fB\"hom\"\\fR, \\fB\"RR\"\\fR, \\fB\"RA\"\\fR,\n"
     "\\fB\"AR\"\\fR, \\fB\"AA\"\\fR, \\fB\"Aa\"\\fR (two ALT alleles), \\fB\"R\"\\fR, \\fB\"A\"\\fR, in any\n"
     "case but \\fBAa\\fR (on a line without GT none holds, \\fB!=\\fR does;\n"
     "\\fB~\\fR and \\fB!~\\fR are \\fB=\\fR and \\fB!=\\fR);\n"
     "\\fB&\\fR and \\fB|\\fR (both or either\n"
     "in one sample), \\fB&&\\fR and \\fB||\\fR (each in any sample), \\fB&\\fR and\n"
     "\\fB&&\\fR binding before \\fB|\\fR and \\fB||\\fR, each from the right as in bcftools;\n"
     "parentheses, and\n"
     "\\fB!(\\fR...\\fB)\\fR around tests without GT or FMT. \\fBQUAL\\fR, \\fBFILTER\\fR,\n"
     "\\fBID\\fR, \\fBTYPE\\fR, \\fBN_ALT\\fR and the \\fBINFO/\\fR and \\fBFMT/\\fR prefixes are\n"
     "taken in any case. A missing value\n"
     "(\\fB.\\fR or an absent tag) compares false, but \\fB!=\\fR true; as bcftools reads\n"
     "them, the missing values of an INFO Integer tag of several values are the\n"
     "number \\-2147483648. Anything else is a usage error naming the part:\n"
     "functions (\\fBSUM\\fR, \\fBbinom\\fR ...), arithmetic, \\fB~\\fR on INFO,\n"
     "\\fB@\\fR\\fIfile\\fR, \\fBPOS\\fR, \\fBILEN\\fR, \\fBMAF\\fR, \\fBN_MISSING\\fR,\n"
     "a list of samples in \\fB[\\fR\\fIS\\fR\\fB:\\fR\\fIN\\fR\\fB]\\fR, \\fB!\\fR before a GT or FMT test.\n"
     "Before any file is made, the run (and \\fB\\-\\-plan\\fR) stops with exit status 2\n"
     "on what bcftools refuses against the header: a tag no \\fB##INFO\\fR or\n"
     "\\fB##FORMAT\\fR line defines (a bare one: defines once), a FILTER name no\n"
     "\\fB##FILTER\\fR line defines (\\fBPASS\\fR always is), a String tag compared with\n"
     "a number, a number or Flag with a text; the message names the nearest names.\n"
     "\\fB\\-i\\fR and \\fB\\-e\\fR exclude each other.",
     Complete::Nothing, "", Usage::OrPrevious, detailsExclude},
    {OptionId::Regions, "-r", "--regions", "REGIONS", Joins::Apart, "",
     "REGIONS: CHR|CHR:POS|CHR:FROM-|CHR:FROM-TO[,...]; only the data lines that meet a region (1-based, "
     "inclusive; CHR:POS is one position, CHR:FROM- runs to the contig's end), as bcftools view -r; each "
     "line once; {CHR} takes a name with colons as it stands, and 20:1,000-2,000 is 20:1000-2000 (as tabix"
     " reads it)",
     "Write only the data lines that meet a region, as \\fBbcftools view \\-r\\fR\n"
     "chooses them (1-based, inclusive; \\fICHR\\fR:\\fIPOS\\fR is that position,\n"
     "\\fICHR\\fR:\\fIFROM\\fR\\- runs to the end of the contig, \\fICHR\\fR alone is the\n"
     "whole contig). By default a line meets a region when its record does: from\n"
     "POS over REF, or to INFO's END where that is not before POS (see\n"
     "\\fB\\-\\-regions\\-overlap\\fR). Each line is written once, in input\n"
     "order, however the regions overlap. A contig not in the file selects nothing,\n"
     "and the run says so (\"Note: no contig chr20 in the input (it has 20, 21, X)\").\n"
     "\\fICHR\\fR ends at the last colon, unless the whole text is a contig of the\n"
     "header; \\fB{\\fR\\fICHR\\fR\\fB}\\fR takes a name with colons or\n"
     "commas as it stands; a comma between digits of a position followed by exactly\n"
     "three digits groups them (20:1,000\\-2,000 is 20:1000\\-2000, as tabix reads\n"
     "it); any other comma separates regions.\n"
     "A malformed region is a usage error that says what is wrong\n"
     "(\"ostrel-split: malformed region 20:0\\-5: positions start at 1\").",
     Complete::Nothing, "", Usage::Own, detailsRegions},
    {OptionId::RegionsFile, "-R", "--regions-file", "FILE", Joins::Apart, "",
     "the same from a file (gzip too) of tab-separated CHR, POS or CHR, FROM, TO lines ('#', track and "
     "browser lines skipped); *.bed and *.bed.gz are BED: 0-based, half-open; read through the index of a "
     "compressed FILE (.tbi or .csi; .csi for BCF) when one is beside it",
     "The same, from a file (plain or gzip-compressed) of tab-separated \\fICHR\\fR\n"
     "and \\fIPOS\\fR, or \\fICHR\\fR, \\fIFROM\\fR and \\fITO\\fR lines, further columns\n"
     "ignored (\\fIFROM\\fR and \\fITO\\fR group digits as above: 1,000 is 1000, 100, is not a\n"
     "number); lines starting with \\fB#\\fR, \\fBtrack\\fR or \\fBbrowser\\fR are\n"
     "skipped. A file named \\fB*.bed\\fR or \\fB*.bed.gz\\fR is BED: \\fICHR\\fR,\n"
     "\\fISTART\\fR, \\fIEND\\fR, 0-based and half-open. With \\fB\\-r\\fR too, both sets count.\n"
     "With regions and a BGZF-compressed \\fIFILE\\fR that has an index beside it\n"
     "(\\fIFILE\\fR\\fB.csi\\fR or \\fIFILE\\fR\\fB.tbi\\fR; \\fB.csi\\fR for BCF), only the parts the regions need are\n"
     "read; the files are the same as after reading all of \\fIFILE\\fR. An index that\n"
     "disagrees with the lines it gives (another contig, or data it cannot read, as\n"
     "the index of another file gives) is not trusted, and all of \\fIFILE\\fR is read.\n"
     "A line whose POS has a leading zero lies in no region, since tabix reads 010\n"
     "as octal 8: the files would otherwise differ with and without the index.",
     Complete::File, "", Usage::Own, detailsRegionsFile},
    {OptionId::RegionsOverlap, "", "--regions-overlap", "0|1|2", Joins::Apart, "",
     "what meets a region: 0 or pos, POS alone; 1 or record (default), POS over REF or to INFO/END; 2 or "
     "variant, the record less the bases REF shares with every ALT",
     "What of a line has to meet a region: \\fB0\\fR (or \\fBpos\\fR) POS alone;\n"
     "\\fB1\\fR (or \\fBrecord\\fR, the default) the record; \\fB2\\fR (or\n"
     "\\fBvariant\\fR) the record without the leading bases REF shares with every ALT.\n"
     "Regions used to keep a line by POS alone: \\fB\\-\\-regions\\-overlap 0\\fR keeps\n"
     "that rule.",
     Complete::Words, "0 1 2 pos record variant", Usage::Own, detailsRegionsOverlap},
    {OptionId::Targets, "-t", "--targets", "[^]TARGETS", Joins::Apart, "",
     "",
     "",
     Complete::Nothing, "", Usage::Own, ""},
    {OptionId::TargetsFile, "-T", "--targets-file", "[^]FILE", Joins::Apart, "",
     "as -r and -R, but the whole FILE is read, POS alone decides by default, and ^ keeps the lines that "
     "meet none; with regions too, a line must meet both",
     "As \\fB\\-r\\fR and \\fB\\-R\\fR, as bcftools' targets: the whole \\fIFILE\\fR is\n"
     "read, never through an index, POS alone decides by default, and \\fB^\\fR keeps\n"
     "the lines that meet none of the targets. With regions too, a line must meet both.",
     Complete::File, "", Usage::Own, detailsTargetsFile},
    {OptionId::TargetsOverlap, "", "--targets-overlap", "0|1|2", Joins::Apart, "",
     "as --regions-overlap, for the targets (default 0)",
     "As \\fB\\-\\-regions\\-overlap\\fR, for the targets; \\fB0\\fR by default.",
     Complete::Words, "0 1 2 pos record variant", Usage::Own, ""},
    {OptionId::Threads, "-@", "--threads", "N", Joins::OrApart, "",
     "write and compress the files on N threads (default: the processors this process may run on); the "
     "files are the same whatever N",
     "Write and compress the files on \\fIN\\fR threads, 1 to 1024 in plain digits (default: the\n"
     "processors this process may run on). The files and indexes are the same\n"
     "whatever \\fIN\\fR.",
     Complete::Nothing, "", Usage::Own, detailsThreads},
    {OptionId::Quiet, "-q", "", "", Joins::Apart, "",
     "print only a failure, a warning (\"Not indexed: ...\", \"Note: ...\") or the \"Stopped: ...\" line",
     "Print only a failure, a warning (\"Not indexed\", \"Note\") and a stop.",
     Complete::Nothing, "", Usage::Own, detailsQuiet},
    {OptionId::Json, "", "--json", "", Joins::Apart, "",
     "print the run's outcome on stdout as one JSON object (docs/json.md) instead of "
     "the folder's path; the messages still go to stderr",
     "Print the outcome on standard output as one JSON object instead of the\n"
     "sample directory's path: the status, the folder, each file with its samples,\n"
     "data lines and index, the warnings, a failure's kind and facts, a stop's\n"
     "facts (docs/json.md describes every field). Status messages still go to\n"
     "standard error; the exit status is the same.",
     Complete::Nothing, "", Usage::Own, detailsJson},
    {OptionId::Plan, "", "--plan", "", Joins::Apart, "",
     "read only the header and tell the folder, the files a run would write, their samples and its passes "
     "(JSON with --json); nothing is created",
     "Read only the header of \\fIFILE\\fR and print the folder a run would make,\n"
     "each file it would write with its samples, and the passes it would take\n"
     "(as JSON with \\fB\\-\\-json\\fR); nothing is created.",
     Complete::Nothing, "", Usage::Own, detailsPlan},
    {OptionId::Help, "-h", "--help", "", Joins::Apart, "",
     "show this help",
     "Show a short help and exit.",
     Complete::Nothing, "", Usage::Hidden, ""},
    {OptionId::Version, "", "--version", "", Joins::Apart, "",
     "show the version",
     "Show the version, and the deflate libraries of the compression levels, and exit.",
     Complete::Nothing, "", Usage::Hidden, ""},
};

// Taken from the array itself, so a new row needs no change here. It has to stand after the table
// in the same file, since sizeof needs the array's full size, which the initializer sets. The
// conversion to int matches the index of the loops that run over the table. Those loops pick up a
// new row at once, so its texts have to suit every output: man text as finished roff, completion
// words without single quotes, and help whose first clause, up to a semicolon outside parentheses,
// can stand alone as the zsh description.
const int optionCount = int(sizeof optionTable / sizeof optionTable[0]);
