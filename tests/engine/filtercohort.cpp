// Small cohorts whose every line holds something a filter trips on.

#include "filtercases.h"

#include "filterdraw.h"

#include <QByteArrayList>

namespace {

// The tags here must match what drawInfo() and drawSubfield() write, in name and in Number. XX and
// YY, which the expressions also name, have to stay out, or those tests would no longer meet an
// undefined tag. DP is in both INFO and FORMAT, so a bare DP is ambiguous.
const QByteArray header =
    "##fileformat=VCFv4.2\n"
    "##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
    "##FILTER=<ID=q10,Description=\"Quality below 10\">\n"
    "##FILTER=<ID=s50,Description=\"Fewer than 50% of samples\">\n"
    "##FILTER=<ID=lowQ,Description=\"Low quality\">\n"
    "##contig=<ID=1,length=1000000>\n"
    "##contig=<ID=2,length=1000000>\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=NS,Number=1,Type=Integer,Description=\"Samples with data\">\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n"
    "##INFO=<ID=RC,Number=R,Type=Integer,Description=\"Reads per allele\">\n"
    "##INFO=<ID=MQ,Number=1,Type=Float,Description=\"Mapping quality\">\n"
    "##INFO=<ID=SRC,Number=1,Type=String,Description=\"Source\">\n"
    "##INFO=<ID=CSQ,Number=.,Type=String,Description=\"Consequences\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"Known\">\n"
    "##INFO=<ID=SOM,Number=0,Type=Flag,Description=\"Somatic\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Genotype quality\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allelic depths\">\n"
    "##FORMAT=<ID=PL,Number=G,Type=Integer,Description=\"Likelihoods\">\n"
    "##FORMAT=<ID=AB,Number=A,Type=Float,Description=\"Allele balance\">\n"
    "##FORMAT=<ID=FT,Number=1,Type=String,Description=\"Sample filter\">\n";

QByteArray number(Random &random, int high)
{
    // Both ends can be drawn, here and in the other uses of between().
    return QByteArray::number(random.between(0, high));
}

QByteArray decimal(Random &random)
{
    static const char *const values[] = {"0", "0.1", "0.25", "0.5", "0.75", "1", "12.5", "30"};
    return pick(random, values);
}

// count values from draw, each missing now and then; now and then one too
// many or too few, as writers get Number=A/R/G wrong.
template <typename Draw>
QByteArray vector(Random &random, int count, Draw draw)
{
    // The count never falls below 1: a count of 1 becomes 2 or stays 1, while 3 becomes 2 or 4.
    if (random.chance(0.1))
        count = std::max(1, count + (random.chance(0.5) ? 1 : -1));
    QByteArrayList values;
    for (int i = 0; i < count; ++i)
        values.append(random.chance(0.15) ? QByteArray(".") : draw());
    return values.join(',');
}

QByteArray bases(Random &random, int length)
{
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += "ACGT"[random.below(4)];
    return text;
}

struct Site
{
    // One to three bases, never symbolic, so drawSite() can cut and extend it to build the ALT
    // alleles.
    QByteArray ref;
    QByteArrayList alts;  // empty: ALT "."
};

// SNPs, MNPs, indels, symbolic and overlapping alleles, mixed at one site.
Site drawSite(Random &random)
{
    Site site{bases(random, random.between(1, 3)), {}};
    // One entry in seven is 0, a site without an ALT allele.
    const int altCount = int(pick(random, {0, 1, 1, 1, 2, 2, 3}));
    // Runs until enough different alleles are found, not a fixed number of times, because a draw
    // may be refused below.
    while (site.alts.size() < altCount) {
        QByteArray alt;
        // For REF ACG: case 0 gives any three bases, case 1 adds one to three bases after ACG,
        // case 2 leaves A, and the default, two draws in six, changes only the first base, as in
        // TCG.
        switch (random.below(6)) {
        case 0: alt = bases(random, int(site.ref.size())); break;
        case 1: alt = site.ref + bases(random, random.between(1, 3)); break;
        case 2: alt = site.ref.left(1); break;
        case 3: alt = pick(random, {"<DEL>", "*", "<DUP>"}); break;
        default: alt = bases(random, 1) + site.ref.mid(1); break;
        }
        // Refuses an allele equal to REF or already listed. Case 2 on a REF of one base gives REF
        // itself, so it always ends here and is drawn again.
        if (alt != site.ref && !site.alts.contains(alt))
            site.alts.append(alt);
    }
    return site;
}

QByteArray drawInfo(Random &random, int altCount)
{
    QByteArrayList entries;
    // The entry is an argument, so its value is drawn before the chance is taken: the draws for a
    // value are used up even when the entry is left out.
    auto maybe = [&](double chance, const QByteArray &entry) {
        if (random.chance(chance))
            entries.append(entry);
    };
    maybe(0.7, "DP=" + (random.chance(0.1) ? QByteArray(".") : number(random, 60)));
    maybe(0.3, "NS=" + number(random, 5));
    // At least one value even at a site without ALT alleles, where AC and AF would otherwise be
    // empty after the equals sign. RC counts REF too, so altCount + 1 is never 0.
    maybe(0.6, "AC=" + vector(random, std::max(1, altCount), [&] { return number(random, 4); }));
    maybe(0.5, "AF=" + vector(random, std::max(1, altCount), [&] { return decimal(random); }));
    maybe(0.4, "RC=" + vector(random, altCount + 1, [&] { return number(random, 20); }));
    maybe(0.3, "MQ=" + decimal(random));
    // Declared as Number=1, yet some values hold commas, so a reader may take them as one string
    // or as a list.
    maybe(0.4, "SRC=" + QByteArray(pick(random, {"x", "a,b", "b", "a", "x,y,z", "PASS"})));
    maybe(0.3, "CSQ=" + QByteArray(pick(random, {"a|b", "a|b,c|d", "c", "a,b"})));
    maybe(0.4, "DB");
    maybe(0.2, "SOM");
    return entries.isEmpty() ? QByteArray(".") : entries.join(';');
}

// A call of one to three alleles, "." among them, phased or not; or "." alone.
QByteArray drawGenotype(Random &random, int altCount)
{
    if (random.chance(0.08))
        return ".";
    // The number of alleles is drawn anew for each call, so haploid, diploid and triploid calls
    // can meet on one line.
    const int ploidy = int(pick(random, {1, 2, 2, 2, 2, 3}));
    QByteArray call;
    for (int i = 0; i < ploidy; ++i) {
        // The separator is drawn for each gap, so a call of three alleles can mix them, as in
        // 0/1|2.
        if (i > 0)
            call += random.chance(0.3) ? '|' : '/';
        // Allele numbers run from 0 to altCount, so a call never names an allele the site lacks.
        call += random.chance(0.12) ? QByteArray(".") : QByteArray::number(random.between(0, altCount));
    }
    return call;
}

QByteArray drawSubfield(Random &random, const QByteArray &key, int altCount, int ploidy)
{
    // Holds for GT too, on top of the chance of a lone "." in drawGenotype().
    if (random.chance(0.1))
        return ".";
    if (key == "GT")
        return drawGenotype(random, altCount);
    if (key == "DP" || key == "GQ")
        return number(random, 50);
    if (key == "AD")
        return vector(random, altCount + 1, [&] { return number(random, 20); });
    if (key == "PL") {
        // One value per possible genotype: with two ALT alleles a haploid sample has 3 and a
        // diploid one 3 * 4 / 2 = 6.
        const int genotypes = ploidy == 1 ? altCount + 1 : (altCount + 1) * (altCount + 2) / 2;
        return vector(random, genotypes, [&] { return number(random, 99); });
    }
    if (key == "AB")
        return vector(random, std::max(1, altCount), [&] { return decimal(random); });
    // Reached by FT, the one key of drawFormat() left; a new key without a branch above would get
    // these texts as well.
    return pick(random, {"PASS", "lowGQ", "a,b", "x"});
}

// GT first or no GT (htslib writes a GT elsewhere left out as -65); other
// keys in any order.
QByteArrayList drawFormat(Random &random)
{
    QByteArrayList keys;
    for (const char *key : {"DP", "GQ", "AD", "PL", "AB", "FT"}) {
        if (random.chance(0.45))
            keys.append(key);
    }
    // Shuffles the keys by swapping each, from the last down, with one at or before it. GT must be
    // added after this, or it could land anywhere.
    for (int i = int(keys.size()) - 1; i > 0; --i)
        keys.swapItemsAt(i, random.between(0, i));
    if (random.chance(0.8))
        keys.prepend("GT");
    // Without GT and with no other key drawn the FORMAT column would be empty, so DP stands in.
    if (keys.isEmpty())
        keys.append("DP");
    return keys;
}

QByteArray drawSample(Random &random, const QByteArrayList &keys, int altCount)
{
    // Sizes PL only; drawGenotype() draws its own number of alleles.
    const int ploidy = int(pick(random, {1, 2, 2, 2}));
    QByteArrayList values;
    for (const QByteArray &key : keys)
        values.append(drawSubfield(random, key, altCount, ploidy));
    // Trailing fields left out, as VCF allows.
    if (values.size() > 1 && random.chance(0.08))
        values = values.mid(0, random.between(1, int(values.size()) - 1));
    // The cut above keeps at least the first value, so a sample is never empty and a GT field is
    // never dropped: of four values, one to three stay.
    return values.join(':');
}

QByteArray drawLine(Random &random, const QByteArray &chrom, int position, int sampleCount)
{
    const Site site = drawSite(random);
    const int altCount = int(site.alts.size());
    // Drawn once for the line and used for its FORMAT column and its samples alike, so the values
    // of a sample line up with the keys. altCount is shared in the same way.
    const QByteArrayList keys = drawFormat(random);
    // The nine fixed columns in the order of the column line in generateCohort(); the samples must
    // follow them.
    QByteArrayList fields{chrom, QByteArray::number(position),
                          QByteArray(pick(random, {".", "rs1", "rs2", "rs12", "rs1;rs2", "id,x"})),
                          site.ref, site.alts.isEmpty() ? QByteArray(".") : site.alts.join(','),
                          random.chance(0.15) ? QByteArray(".") : QByteArray(pick(random, {"5", "9.5", "10", "20", "30", "45.5", "60"})),
                          QByteArray(pick(random, {".", "PASS", "PASS", "q10", "q10;s50", "s50;lowQ", "lowQ"})),
                          drawInfo(random, altCount), keys.join(':')};
    for (int sample = 0; sample < sampleCount; ++sample)
        fields.append(drawSample(random, keys, altCount));
    return fields.join('\t') + '\n';
}

} // namespace

FilterCohort generateCohort(uint64_t seed)
{
    Random random(seed);
    FilterCohort cohort;
    // At least two, because generateCases() names S1 and S2 without seeing the cohort.
    const int sampleCount = random.between(2, 5);
    QByteArray columns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
    for (int sample = 0; sample < sampleCount; ++sample) {
        cohort.samples.append("S" + QByteArray::number(sample + 1));
        columns += '\t' + cohort.samples.last();
    }
    cohort.vcf = header + columns + '\n';
    const int lineCount = random.between(4, 12);
    int position = 0;
    for (int line = 0; line < lineCount; ++line) {
        // The step is at least 1, so positions rise strictly and no two lines share one. They do
        // not start again on the second contig, and at most 12 * 50 = 600 stays well within the
        // contig lengths of the header.
        position += random.between(1, 50);
        cohort.vcf += drawLine(random, line < lineCount * 3 / 4 ? "1" : "2", position, sampleCount);
    }
    return cohort;
}
