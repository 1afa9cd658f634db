#ifndef STATSCOHORT_H
#define STATSCOHORT_H

// Seeded cohorts for --stats against bcftools stats: every kind of allele
// htslib tells apart (SNP in either case, MNP, insertion, deletion, complex,
// '*', symbolic, breakend, ALT ".", X, one equal to REF, N), genotypes
// diploid, haploid, triploid, phased, missing or half missing, and FORMATs
// with and without DP and AD, GT not first, fields cut short and "." fields.

#include <QByteArray>
#include <QByteArrayList>
#include <QRandomGenerator>

class StatsCohort
{
public:
    explicit StatsCohort(quint32 seed) : random(seed) {}

    // samples names s0, s1, ...; lines data lines over contigs 1 and 2.
    QByteArray vcf(int samples, int lines)
    {
        QByteArray text = "##fileformat=VCFv4.2\n##contig=<ID=1,length=100000>\n##contig=<ID=2,length=100000>\n"
                          "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                          "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
                          "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allele depths\">\n"
                          "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT";
        for (int s = 0; s < samples; ++s)
            text += "\ts" + QByteArray::number(s);
        text += '\n';
        int position = 0;
        for (int line = 0; line < lines; ++line) {
            const QByteArray contig = line < lines / 2 ? "1" : "2";
            position = line == lines / 2 ? 1 + pick(50) : position + 1 + pick(300);
            text += dataLine(contig, position, samples);
        }
        return text;
    }

private:
    int pick(int below) { return int(random.bounded(below)); }
    bool chance(int percent) { return pick(100) < percent; }
    char base() { return "ACGTACGTACGTN"[pick(13)]; }

    QByteArray bases(int count)
    {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += "ACGT"[pick(4)];
        return text;
    }

    QByteArray allele(const QByteArray &ref)
    {
        switch (pick(16)) {
        case 0: return ref + bases(1 + pick(3));                       // insertion
        case 1: return ref.size() > 1 ? ref.left(1) : ref + "T";       // deletion
        case 2: return bases(int(ref.size()));                          // MNP or SNP
        case 3: return bases(int(ref.size()) + 1 + pick(2));            // complex
        case 4: return "*";
        case 5: return QByteArrayList{"<DEL>", "<*>", "<NON_REF>", "<X>", "<INS>"}[pick(5)];
        case 6: return QByteArrayList{"A[2:500[", "]1:300]C", "X"}[pick(3)];
        case 7: return ref;
        case 8: return QByteArray(1, char(base() | 0x20));             // lower case
        default: return QByteArray(1, base()) + (ref.size() > 1 ? ref.mid(1) : QByteArray());
        }
    }

    QByteArray genotype(int alts)
    {
        const auto index = [&] { return alts == 0 || chance(55) ? 0 : 1 + pick(alts); };
        switch (pick(12)) {
        case 0: return chance(50) ? "./." : ".";
        case 1: return QByteArray::number(index());
        case 2: return "./" + QByteArray::number(index());
        case 3: return QByteArray::number(index()) + "|.";
        case 4: return QByteArray::number(index()) + '/' + QByteArray::number(index()) + '/' + QByteArray::number(index());
        default: return QByteArray::number(index()) + (chance(30) ? '|' : '/') + QByteArray::number(index());
        }
    }

    QByteArray depths(int alleles)
    {
        QByteArrayList values;
        for (int i = 0; i < alleles; ++i)
            values.append(chance(10) ? "." : QByteArray::number(pick(40)));
        return values.join(',');
    }

    // bcftools 1.16 reads past a field whose GT is cut off (GT not first):
    // only fields that keep GT are cut.
    QByteArray sample(const QByteArrayList &keys, int alts)
    {
        const bool cuttable = keys.first() == "GT" || !keys.contains("GT");
        if (cuttable && chance(4))
            return ".";
        QByteArrayList values;
        for (const QByteArray &key : keys) {
            values.append(key == "GT" ? genotype(alts)
                          : key == "DP" ? (chance(15) ? QByteArray(".") : QByteArray::number(pick(90)))
                                        : depths(alts + 1));
        }
        // Fields cut short after their first subfield.
        if (cuttable && values.size() > 1 && chance(6))
            values = values.mid(0, 1);
        return values.join(':');
    }

    QByteArray dataLine(const QByteArray &contig, int position, int samples)
    {
        const QByteArray ref = chance(8) ? "n" : QByteArray(1, base()) + bases(chance(25) ? 1 + pick(3) : 0);
        QByteArrayList alts;
        for (int count = chance(12) ? 0 : 1 + (chance(30) ? 1 + pick(2) : 0); alts.size() < count;)
            alts.append(allele(ref));
        const QByteArray alt = alts.isEmpty() ? "." : alts.join(',');
        const QByteArray fixed = contig + '\t' + QByteArray::number(position) + "\t.\t" + ref + '\t' + alt + '\t'
            + QByteArray::number(pick(100)) + "\tPASS\t.";
        static const QList<QByteArrayList> formats{{"GT"}, {"GT", "DP"}, {"DP", "GT"}, {"GT", "AD"},
                                                    {"GT", "DP", "AD"}, {"DP"}, {"GT", "AD", "DP"}};
        const QByteArrayList keys = formats[pick(int(formats.size()))];
        QByteArray line = fixed + '\t' + keys.join(':');
        for (int s = 0; s < samples; ++s)
            line += '\t' + sample(keys, int(alts.size()));
        return line + '\n';
    }

    QRandomGenerator random;
};

#endif // STATSCOHORT_H
