#ifndef RANDOMCOHORTS_H
#define RANDOMCOHORTS_H

// Seeded random multi-allelic cohorts, for the tests that compare trimmed
// ALT alleles with bcftools.

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>

// What a random cohort's header says of AF: "A", or "." (as some callers write it).
struct CohortShape
{
    quint32 seed = 1;
    int lines = 120;
    QByteArray afNumber = "A";
};

// The header of a random cohort: per-ALT, per-allele and per-genotype
// tags of each type in INFO and FORMAT, and the samples A to D.
inline QByteArray randomCohortHeader(const QByteArray &afNumber)
{
    QByteArray header = "##fileformat=VCFv4.2\n##FILTER=<ID=PASS,Description=\"All filters passed\">\n"
                        "##contig=<ID=1,length=100000>\n";
    const QByteArrayList info{"AC,Number=A,Type=Integer", "AN,Number=1,Type=Integer",
                              "AF,Number=" + afNumber + ",Type=Float", "NS,Number=1,Type=Integer",
                              "RC,Number=R,Type=Integer", "RF,Number=R,Type=Float", "GL,Number=G,Type=Integer",
                              "TA,Number=A,Type=String", "TR,Number=R,Type=String"};
    for (const QByteArray &tag : info)
        header += "##INFO=<ID=" + tag + ",Description=\"x\">\n";
    const char *const format[] = {"GT,Number=1,Type=String",  "AD,Number=R,Type=Integer", "FA,Number=A,Type=Float",
                                  "CA,Number=A,Type=Integer", "PL,Number=G,Type=Integer", "GP,Number=G,Type=Float",
                                  "TA,Number=A,Type=String",  "TR,Number=R,Type=String",  "TG,Number=G,Type=String",
                                  "DP,Number=1,Type=Integer"};
    for (const QByteArray tag : format)
        header += "##FORMAT=<ID=" + tag + ",Description=\"x\">\n";
    return header + "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\n";
}

// One random value of a type: I(nteger), F(loat, as bcftools writes it) or S(tring).
inline QByteArray randomValue(QRandomGenerator &random, char type)
{
    if (type == 'I')
        return QByteArray::number(random.bounded(100));
    if (type == 'F')
        return QByteArrayList{"0", "0.5", "0.25", "1.5", "0.125", "2"}.at(random.bounded(6));
    return QByteArray(1 + random.bounded(2), char('a' + random.bounded(26)));
}

// count values, one of them "." now and then; or, one time in `missing`,
// the whole list "." (always when `missing` is 1).
inline QByteArray randomValues(QRandomGenerator &random, char type, int count, int missing)
{
    if (random.bounded(missing) == 0)
        return ".";
    QByteArrayList values;
    for (int i = 0; i < count; ++i)
        values.append(random.bounded(9) == 0 ? QByteArray(".") : randomValue(random, type));
    return values.join(',');
}

// A cohort of lines of one to three ALT alleles (now and then "*"), with
// random tags of each Number, haploid and diploid genotypes of any phase,
// missing alleles, values and tags, each list of the length its Number
// asks.
inline QByteArray randomCohort(const CohortShape &shape)
{
    QRandomGenerator random(shape.seed);
    QByteArray vcf = randomCohortHeader(shape.afNumber);
    const QByteArrayList bases{"A", "C", "G", "T"};
    struct Tag
    {
        const char *name;
        char number;
        char type;
    };
    const Tag infoTags[] = {{"AC", 'A', 'I'}, {"AF", 'A', 'F'}, {"RC", 'R', 'I'}, {"RF", 'R', 'F'},
                            {"GL", 'G', 'I'}, {"TA", 'A', 'S'}, {"TR", 'R', 'S'}};
    const Tag formatTags[] = {{"AD", 'R', 'I'}, {"FA", 'A', 'F'}, {"CA", 'A', 'I'}, {"PL", 'G', 'I'},
                              {"GP", 'G', 'F'}, {"TA", 'A', 'S'}, {"TR", 'R', 'S'}, {"TG", 'G', 'S'}};
    for (int line = 0; line < shape.lines; ++line) {
        const int ref = random.bounded(4);
        QByteArrayList alts;
        for (int base = 0; base < 4; ++base) {
            if (base != ref && random.bounded(3) > 0)
                alts.append(bases.at(base));
        }
        if (alts.isEmpty() || random.bounded(10) == 0)
            alts.append("*");
        const int alleles = int(alts.size()) + 1;
        const int missing = QList<int>{1, 2, 7, 1000}.at(random.bounded(4));  // on this line
        const auto countOf = [&](char number, int ploidy) {
            return number == 'A' ? alleles - 1 : number == 'R' || ploidy == 1 ? alleles : alleles * (alleles + 1) / 2;
        };
        QByteArrayList info;
        for (const Tag &tag : infoTags) {
            if (random.bounded(2) == 0)
                info.append(tag.name + QByteArray("=") + randomValues(random, tag.type, countOf(tag.number, 2), missing));
        }
        QList<const Tag *> keys;
        for (const Tag &tag : formatTags) {
            if (random.bounded(2) == 0)
                keys.append(&tag);
        }
        QByteArrayList format{"GT"};
        for (const Tag *tag : keys)
            format.append(tag->name);
        QByteArray record = "1\t" + QByteArray::number(10 * (line + 1)) + "\tr" + QByteArray::number(line) + '\t'
            + bases.at(ref) + '\t' + alts.join(',') + "\t.\t.\t" + (info.isEmpty() ? "." : info.join(';')) + '\t'
            + format.join(':');
        for (int sample = 0; sample < 4; ++sample) {
            const int ploidy = random.bounded(4) == 0 ? 1 : 2;
            QByteArrayList genotype;
            for (int i = 0; i < ploidy; ++i) {
                const int allele = random.bounded(alleles + 3) - 1;  // REF twice as often, "." as often
                genotype.append(allele < 0 ? QByteArray(".") : QByteArray::number(allele < alleles ? allele : 0));
            }
            QByteArrayList field{genotype.join(random.bounded(2) ? '|' : '/')};
            for (const Tag *tag : keys)
                field.append(randomValues(random, tag->type, countOf(tag->number, ploidy), missing));
            record += '\t' + field.join(':');
        }
        vcf += record + '\n';
    }
    return vcf;
}

#endif // RANDOMCOHORTS_H
