/*
 * Turns the settings into VCF text. The constructor fixes what holds for the whole file: the mean
 * gap, the sample names and populations, and ready-made texts for homozygous reference samples.
 * The header is written first; then, for each data line, the drawing methods fill the members with
 * one record and the writing methods turn them into columns. All draws come from one random
 * stream, so adding, removing or reordering a draw changes the bytes that follow for the same
 * seed.
 */
#include "vcfgenerator.h"

#include "cohortshape.h"

#include <algorithm>
#include <cstdio>

namespace {

// Indexed by the population number stored per sample. Each name must have three letters, because
// writeInfo copies exactly three.
const char *const populations[5] = {"EAS", "AMR", "AFR", "EUR", "SAS"};
// writeFixedColumns picks one with below(3), so that bound must change with the list.
const char *const otherFilters[] = {"LowQual", "q10", "SnpCluster"};

constexpr size_t fixedColumnsRoom = 1024; // CHROM..FORMAT, INFO at most ~260 bytes
constexpr size_t sampleRoom = 128;        // widest rich sample: 3 alleles, 6 PL values

const char headerStart[] =
    "##fileformat=VCFv4.2\n"
    "##fileDate=20150218\n"
    "##reference=GRCh38_full_analysis_set_plus_decoy_hla.fa\n"
    "##phasing=full\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##FILTER=<ID=LowQual,Description=\"Low quality\">\n"
    "##FILTER=<ID=q10,Description=\"Quality below 10\">\n"
    "##FILTER=<ID=SnpCluster,Description=\"SNPs found in clusters\">\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count in genotypes\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Estimated allele frequency in the range (0,1)\">\n"
    "##INFO=<ID=AN,Number=1,Type=Integer,Description=\"Total number of alleles in called genotypes\">\n"
    "##INFO=<ID=NS,Number=1,Type=Integer,Description=\"Number of samples with data\">\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Total read depth; only low coverage data were counted\">\n"
    "##INFO=<ID=EAS_AF,Number=A,Type=Float,Description=\"Allele frequency in the EAS populations\">\n"
    "##INFO=<ID=AMR_AF,Number=A,Type=Float,Description=\"Allele frequency in the AMR populations\">\n"
    "##INFO=<ID=AFR_AF,Number=A,Type=Float,Description=\"Allele frequency in the AFR populations\">\n"
    "##INFO=<ID=EUR_AF,Number=A,Type=Float,Description=\"Allele frequency in the EUR populations\">\n"
    "##INFO=<ID=SAS_AF,Number=A,Type=Float,Description=\"Allele frequency in the SAS populations\">\n"
    "##INFO=<ID=AA,Number=1,Type=String,Description=\"Ancestral Allele|indel type|...\">\n"
    "##INFO=<ID=VT,Number=.,Type=String,Description=\"Type of variant: SNP or INDEL\">\n"
    "##INFO=<ID=MULTI_ALLELIC,Number=0,Type=Flag,Description=\"Multi-allelic site\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"dbSNP membership\">\n"
    "##INFO=<ID=EX_TARGET,Number=0,Type=Flag,Description=\"Position covered by exome data\">\n"
    "##INFO=<ID=MQ,Number=1,Type=Float,Description=\"RMS mapping quality\">\n"
    "##INFO=<ID=MQ0,Number=1,Type=Integer,Description=\"Number of reads with mapping quality zero\">\n"
    "##INFO=<ID=QD,Number=1,Type=Float,Description=\"Variant confidence by depth\">\n"
    "##INFO=<ID=FS,Number=1,Type=Float,Description=\"Phred-scaled strand bias (Fisher's exact test)\">\n"
    "##INFO=<ID=SOR,Number=1,Type=Float,Description=\"Symmetric odds ratio of strand bias\">\n"
    "##INFO=<ID=BaseQRankSum,Number=1,Type=Float,Description=\"Rank sum test of alt vs. ref base qualities\">\n"
    "##INFO=<ID=ReadPosRankSum,Number=1,Type=Float,Description=\"Rank sum test of alt vs. ref read positions\">\n"
    "##INFO=<ID=ExcessHet,Number=1,Type=Float,Description=\"Phred-scaled p-value for excess heterozygosity\">\n"
    "##INFO=<ID=InbreedingCoeff,Number=1,Type=Float,Description=\"Inbreeding coefficient\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n";

const char richFormatHeader[] =
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allelic depths for the ref and alt alleles\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Read depth\">\n"
    "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Genotype quality\">\n"
    "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Phred-scaled genotype likelihoods\">\n";

// Ends without a tab or newline, because writeHeader puts a tab before each sample name and the
// newline after the last.
const char columnHeader[] = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";

// PL of the genotype first/second given the call and the reads per allele:
// 0 for the call itself, rising with the call's alleles that it lacks.
int genotypeLikelihood(int first, int second, int callFirst, int callSecond, const int *readsFor, int depth)
{
    // Counts the call's alleles and uses each up once, so a repeated allele needs two copies to
    // match twice. For call 0|1 against 1/1, the first 1 matches and the second doesn't, so shared
    // is 1.
    int unmatched[3] = {0, 0, 0};
    ++unmatched[callFirst];
    ++unmatched[callSecond];
    int shared = 0;
    for (int allele : {first, second}) {
        if (unmatched[allele] > 0) {
            --unmatched[allele];
            ++shared;
        }
    }
    if (shared == 2)
        return 0;
    if (shared == 0)
        return 45 * depth;
    // A homozygous call that shares one allele is compared with a het genotype: at depth 20 the
    // result is 60, against 900 for a genotype that shares none.
    if (callFirst == callSecond)
        return 3 * depth;
    // A het call: the evidence against this genotype is the lacking allele's reads.
    const int lacking = unmatched[callFirst] > 0 ? callFirst : callSecond;
    // The floor of 1 keeps the result above 0, the value reserved for the call itself. With 8
    // reads of the lacking allele it is 80.
    return 10 * std::max(1, readsFor[lacking]);
}

} // namespace

VcfGenerator::VcfGenerator(const GeneratorSettings &settings, OutputBuffer &out)
    : settings(settings), out(out), random(settings.seed)
{
    uint64_t totalLength = 0;
    for (const Contig &c : contigs)
        totalLength += c.length;
    // Leave room so that the lines fit on the listed contigs.
    if (settings.span > 0 && settings.lines > 0)
        meanGap = std::max<uint64_t>(settings.span / settings.lines, 1);
    else if (settings.lines > 0)
        meanGap = std::clamp<uint64_t>(totalLength / (settings.lines + settings.lines / 4), 1, 100);
    // Sized once and refilled for every line. Sample i owns the haplotypes 2 * i and 2 * i + 1.
    haplotypes.resize(size_t(settings.samples) * 2);
    depths.resize(settings.samples);
    // Draws from the same random stream as the records, so moving this call behind other draws
    // would change the output.
    makeSampleNames();
    if (settings.richFormat)
        makeHomRefTexts();
}

// 1000 Genomes style names: HG00096 and NA06984 onwards, interleaved, each
// series rising so the names are unique.
void VcfGenerator::makeSampleNames()
{
    uint32_t nextHg = 96;
    uint32_t nextNa = 6984;
    sampleNames.reserve(settings.samples);
    samplePopulation.reserve(settings.samples);
    char name[32];
    for (uint32_t i = 0; i < settings.samples; ++i) {
        // About 60 in 100 names are from the HG series.
        const bool hg = random.below(100) < 60;
        uint32_t &number = hg ? nextHg : nextNa;
        std::snprintf(name, sizeof name, "%s%05u", hg ? "HG" : "NA", number);
        // A step of 1 to 3 leaves gaps but can't repeat a number: HG00096 is followed by HG00097,
        // HG00098 or HG00099.
        number += 1 + random.below(3);
        sampleNames.emplace_back(name);
        const uint8_t population = uint8_t(random.below(5));
        samplePopulation.push_back(population);
        // These sizes are the denominators of the per-population frequencies in writeInfo.
        ++populationSize[population];
    }
}

// Builds the text of a 0|0 sample for each depth and allele count in advance, so
// writeSampleColumns can copy it instead of formatting the most common genotype of rare sites each
// time. Row 0 is for one alt, row 1 for two. Entries below minDepth stay empty.
void VcfGenerator::makeHomRefTexts()
{
    for (int alleles = 2; alleles <= 3; ++alleles) {
        std::vector<std::string> &table = homRefTexts[alleles - 2];
        table.resize(maxDepth + 1);
        for (int depth = minDepth; depth <= maxDepth; ++depth) {
            // Must match the layout and rules of writeRichSample. Depth 10 with one alt gives
            // "0|0:10,0:10:30:0,30,450"; the quality is 3 * depth because the nearest other
            // genotype, 0/1, has that likelihood.
            std::string text = "0|0:" + std::to_string(depth) + (alleles == 3 ? ",0,0:" : ",0:")
                + std::to_string(depth) + ':' + std::to_string(std::min(99, 3 * depth)) + ":0";
            const int readsFor[3] = {depth, 0, 0};
            // PL order has the second allele in the outer loop: 0/0, 0/1, 1/1, 0/2, 1/2, 2/2. The
            // 0/0 value is already in the text, so second starts at 1.
            for (int second = 1; second < alleles; ++second)
                for (int first = 0; first <= second; ++first)
                    text += ',' + std::to_string(genotypeLikelihood(first, second, 0, 0, readsFor, depth));
            table[depth] = text;
        }
    }
}

void VcfGenerator::writeHeader()
{
    // One reservation covers everything up to the sample names; the extra 1024 bytes are for the
    // contig lines, the source line and the column names.
    out.reserve(sizeof headerStart + sizeof richFormatHeader + 1024);
    out.putLiteral(headerStart);
    if (settings.richFormat)
        out.putLiteral(richFormatHeader);
    for (const Contig &c : contigs) {
        out.putLiteral("##contig=<ID=");
        if (settings.chrPrefix)
            out.putLiteral("chr");
        out.put(c.name, std::char_traits<char>::length(c.name));
        out.putLiteral(",assembly=b38,length=");
        out.putUnsigned(c.length);
        out.putLiteral(">\n");
    }
    out.putLiteral("##source=vcfgen (seed ");
    out.putUnsigned(settings.seed);
    out.putLiteral(")\n");
    out.putLiteral(columnHeader);
    for (const std::string &name : sampleNames) {
        // The number of names is up to the user, so room is reserved name by name rather than for
        // the whole row.
        out.reserve(name.size() + 2);
        out.put('\t');
        out.put(name);
    }
    out.reserve(1);
    out.put('\n');
}

// The order matters: the alt count is needed for the frequencies, the frequencies for the
// genotypes, and the final genotypes for the counts. The text is written once the record is
// complete, as AC and AF come before the samples in the line.
void VcfGenerator::writeDataLines()
{
    // Starts at 60000 to 60999, and the first advancePosition adds a gap before anything is
    // written.
    position = firstPosition + random.below(1000);
    for (uint64_t line = 0; line < settings.lines; ++line) {
        advancePosition();
        chooseAlleles();
        chooseFrequencies();
        drawGenotypes();
        ensureEveryAltSeen();
        countAlleles();
        // Covers the fixed columns and INFO together. A flush between them would invalidate the
        // mark that writeInfo measures from.
        out.reserve(fixedColumnsRoom);
        writeFixedColumns();
        writeInfo();
        writeSampleColumns();
    }
}

void VcfGenerator::writeChrom()
{
    if (settings.chrPrefix)
        out.putLiteral("chr");
    out.put(contigs[contig].name, std::char_traits<char>::length(contigs[contig].name));
}

void VcfGenerator::writeFixedColumns()
{
    writeChrom();
    out.put('\t');
    out.putUnsigned(position);
    out.put('\t');
    // Kept in a member because writeInfoExtras offers the DB flag just for records with an ID.
    hasId = random.below(100) < 85;
    if (hasId) {
        out.putLiteral("rs");
        out.putUnsigned(1 + random.below(1200000000));
    } else {
        out.put('.');
    }
    out.put('\t');
    out.put(ref.bases, size_t(ref.length));
    out.put('\t');
    out.put(alt[0].bases, size_t(alt[0].length));
    if (altCount == 2) {
        out.put(',');
        out.put(alt[1].bases, size_t(alt[1].length));
    }
    out.put('\t');
    // Half of the records get 100, 47 in 100 a value from 30 to 5000, and the rest a missing
    // value.
    const uint32_t quality = random.below(100);
    if (quality < 50)
        out.putLiteral("100");
    else if (quality < 97)
        out.putDecimal(30 + random.unit() * 4970, 2);
    else
        out.put('.');
    out.put('\t');
    if (random.below(100) < 93)
        out.putLiteral("PASS");
    else {
        const char *filter = otherFilters[random.below(3)];
        out.put(filter, std::char_traits<char>::length(filter));
    }
    out.put('\t');
}

void VcfGenerator::writeInfo()
{
    // Marks where INFO starts so that writeInfoExtras can measure its length. Nothing from here to
    // that call may reserve room.
    char *infoStart = out.mark();
    // Every genotype is called, so AN is simply two alleles per sample.
    const uint64_t alleleNumber = uint64_t(settings.samples) * 2;
    out.putLiteral("AC=");
    for (int a = 0; a < altCount; ++a) {
        if (a)
            out.put(',');
        out.putUnsigned(altTotal[a]);
    }
    out.putLiteral(";AF=");
    for (int a = 0; a < altCount; ++a) {
        if (a)
            out.put(',');
        out.putDecimal(double(altTotal[a]) / double(alleleNumber), 6);
    }
    out.putLiteral(";AN=");
    out.putUnsigned(alleleNumber);
    out.putLiteral(";NS=");
    out.putUnsigned(settings.samples);
    out.putLiteral(";DP=");
    out.putUnsigned(depthTotal);
    for (int p = 0; p < 5; ++p) {
        out.put(';');
        out.put(populations[p], 3);
        out.putLiteral("_AF=");
        for (int a = 0; a < altCount; ++a) {
            if (a)
                out.put(',');
            // In a small cohort a population may have no samples. Its frequency is then written as
            // 0 instead of dividing by zero.
            const uint32_t size = populationSize[p];
            out.putDecimal(size ? double(altInPopulation[p][a]) / (2.0 * size) : 0.0, 4);
        }
    }
    out.putLiteral(";AA=");
    out.put(snv ? ref.bases[0] : '-');
    out.putLiteral("|||;VT=");
    // The lengths are given by hand and must match the strings: 9 for "SNP,INDEL", 5 for "INDEL"
    // and 3 for "SNP".
    if (altCount == 2)
        out.put(indel ? "SNP,INDEL" : "SNP", indel ? 9 : 3);
    else
        out.put(indel ? "INDEL" : "SNP", indel ? 5 : 3);
    if (altCount == 2)
        out.putLiteral(";MULTI_ALLELIC");
    // Called before the tab is added, so the measured length is that of INFO alone.
    writeInfoExtras(infoStart);
    out.put('\t');
    if (settings.richFormat)
        out.putLiteral("GT:AD:DP:GQ:PL");
    else
        out.putLiteral("GT");
}

// Call-quality annotations fill the INFO field up to a length drawn from
// 150-250 bytes; one that would overshoot is taken back.
void VcfGenerator::writeInfoExtras(const char *infoStart)
{
    // The keys already written aren't cut: if they alone exceed the target, every extra is taken
    // back.
    const size_t target = size_t(random.between(175, 250));
    // Writes the key first and measures afterwards, since the length of a number isn't known
    // before. With a target of 205 and 190 bytes written, ";ReadPosRankSum=-1.234" would reach 212
    // and is dropped, but the shorter ";ExcessHet=5.5" then fits at 204. A dropped key has still
    // used its random draw, so the target doesn't shift the stream.
    auto tryAdd = [&](auto writeKey) {
        char *before = out.mark();
        writeKey();
        if (out.sinceMark(infoStart) > target)
            out.rewind(before);
    };
    auto signedDecimal = [&](double low, double high, int decimals) {
        out.putDecimal(low + random.unit() * (high - low), decimals);
    };
    if (hasId)
        tryAdd([&] { out.putLiteral(";DB"); });
    if (random.below(100) < 10)
        tryAdd([&] { out.putLiteral(";EX_TARGET"); });
    tryAdd([&] { out.putLiteral(";MQ="); signedDecimal(55, 60, 2); });
    tryAdd([&] { out.putLiteral(";MQ0="); out.putUnsigned(random.below(4)); });
    tryAdd([&] { out.putLiteral(";QD="); signedDecimal(0.5, 35, 2); });
    tryAdd([&] { out.putLiteral(";FS="); signedDecimal(0, 60, 3); });
    tryAdd([&] { out.putLiteral(";SOR="); signedDecimal(0.1, 4, 3); });
    tryAdd([&] { out.putLiteral(";BaseQRankSum="); signedDecimal(-4, 4, 3); });
    tryAdd([&] { out.putLiteral(";ReadPosRankSum="); signedDecimal(-4, 4, 3); });
    tryAdd([&] { out.putLiteral(";ExcessHet="); signedDecimal(0, 10, 4); });
    tryAdd([&] { out.putLiteral(";InbreedingCoeff="); signedDecimal(-0.2, 0.3, 4); });
}

void VcfGenerator::writeSampleColumns()
{
    const uint8_t *h = haplotypes.data();
    for (uint32_t i = 0; i < settings.samples; ++i) {
        // Reserved per sample because a whole line can be larger than the buffer. writeRichSample
        // relies on this room and doesn't reserve any itself.
        out.reserve(sampleRoom);
        out.put('\t');
        const uint8_t first = h[2 * i];
        const uint8_t second = h[2 * i + 1];
        if (!settings.richFormat) {
            out.put(char('0' + first));
            out.put('|');
            out.put(char('0' + second));
        } else if ((first | second) == 0) {
            // The row index is altCount - 1, and the depth drawn for the line has an entry in the
            // table.
            out.put(homRefTexts[altCount - 1][depths[i]]);
        } else {
            writeRichSample(i);
        }
    }
    out.reserve(1);
    out.put('\n');
}

// For call 0|1 at depth 20 with reads split 12 and 8, the text is "0|1:12,8:20:80:80,0,120": 0/0
// lacks the 8 alt reads, 1/1 lacks the 12 reference reads, and the quality is the smaller result.
void VcfGenerator::writeRichSample(uint32_t sample)
{
    const int first = haplotypes[2 * sample];
    const int second = haplotypes[2 * sample + 1];
    const int depth = depths[sample];
    const int alleles = altCount + 1;
    out.put(char('0' + first));
    out.put('|');
    out.put(char('0' + second));
    out.put(':');
    // Allelic depths: a het call splits the reads roughly in half.
    int readsFor[3] = {0, 0, 0};
    if (first == second) {
        readsFor[first] = depth;
    } else {
        // Moves up to a quarter of the depth either way: depth 20 gives the first allele 5 to 15
        // reads. The second takes the remainder, so AD adds up to DP.
        const int firstReads = depth / 2 + random.between(-depth / 4, depth / 4);
        readsFor[first] += firstReads;
        readsFor[second] += depth - firstReads;
    }
    for (int a = 0; a < alleles; ++a) {
        if (a)
            out.put(',');
        out.putUnsigned(uint64_t(readsFor[a]));
    }
    out.put(':');
    out.putUnsigned(uint64_t(depth));
    out.put(':');
    // GQ is the gap to the next best genotype, capped at 99.
    int likelihoods[6];
    int count = 0;
    // Larger than any likelihood here, which is at most 45 * 40 = 1800, so the first non-zero one
    // replaces it.
    int nextBest = 1 << 30;
    // Same genotype order as in makeHomRefTexts. Three alleles give 6 pairs, which is the size of
    // likelihoods.
    for (int b = 0; b < alleles; ++b) {
        for (int a = 0; a <= b; ++a) {
            const int pl = genotypeLikelihood(a, b, first, second, readsFor, depth);
            likelihoods[count++] = pl;
            // Skips the call itself, whose likelihood is 0 and would otherwise make every quality
            // 0.
            if (pl > 0)
                nextBest = std::min(nextBest, pl);
        }
    }
    out.putUnsigned(uint64_t(std::min(99, nextBest)));
    out.put(':');
    for (int g = 0; g < count; ++g) {
        if (g)
            out.put(',');
        out.putUnsigned(uint64_t(likelihoods[g]));
    }
}
