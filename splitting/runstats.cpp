/*
 * Sets up a run's counters and lays them out as the text of bcftools stats. planRunStats() comes
 * first and gives each chosen input column one place; counting() then hands out pointers to the
 * counters. After the last line countedSamples() adds the singletons, and only then is the text of
 * statsText() and writeStatsFile() complete. A place is a sample's index in both names and
 * samples, and the second number of its pair in owned.
 */
#include "runstats.h"

#include "samplefiles.h"
#include "sampleplan.h"
#include "split.h"

#include <QHash>

#include <cstdio>

namespace {

// printf's way, for bcftools' float columns.
QByteArray fixed(double value, int decimals)
{
    char text[64];
    // A ratio of two 64-bit counts has at most 19 digits before the point, so it fits in the
    // buffer with its decimals.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// bcftools divides as float.
double ratio(qint64 numerator, qint64 denominator)
{
    // A zero denominator gives 0 instead of infinity or NaN, so the text shows 0.00.
    return denominator ? double(float(numerator) / float(denominator)) : 0.0;
}

QByteArray row(std::initializer_list<QByteArray> columns)
{
    QByteArray line;
    // The tab depends on the line holding something already, so the first column must not be
    // empty, or the second would lose its tab. The callers pass a fixed tag there, such as SN.
    for (const QByteArray &column : columns)
        line += (line.isEmpty() ? "" : "\t") + column;
    return line + '\n';
}

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

const char summaryComment[] =
    "# SN, Summary numbers:\n"
    "#   number of records   .. number of data rows in the VCF\n"
    "#   number of no-ALTs   .. reference-only sites, ALT is either \".\" or identical to REF\n"
    "#   number of SNPs      .. number of rows with a SNP\n"
    "#   number of MNPs      .. number of rows with a MNP, such as CC>TT\n"
    "#   number of indels    .. number of rows with an indel\n"
    "#   number of others    .. number of rows with other type, for example a symbolic allele or\n"
    "#                          a complex substitution, such as ACT>TCGA\n"
    "#   number of multiallelic sites     .. number of rows with multiple alternate alleles\n"
    "#   number of multiallelic SNP sites .. number of rows with multiple alternate alleles, all SNPs\n"
    "# \n"
    "#   Note that rows containing multiple types will be counted multiple times, in each\n"
    "#   counter. For example, a row with a SNP and an indel increments both the SNP and\n"
    "#   the indel counter.\n"
    "# \n"
    "# SN\t[2]id\t[3]key\t[4]value\n";

QByteArray summarySection(const SiteStats &sites, int inputSamples)
{
    QByteArray text = summaryComment;
    // The rows come out in this order. The first figure is the input's number of samples, chosen
    // or not, not the size of stats.samples.
    const std::pair<const char *, qint64> numbers[] = {
        {"number of samples:", inputSamples},
        {"number of records:", sites.records},
        {"number of no-ALTs:", sites.noAlts},
        {"number of SNPs:", sites.snps},
        {"number of MNPs:", sites.mnps},
        {"number of indels:", sites.indels},
        {"number of others:", sites.others},
        {"number of multiallelic sites:", sites.multiallelic},
        {"number of multiallelic SNP sites:", sites.multiallelicSnps},
    };
    for (const auto &[key, value] : numbers)
        text += row({"SN", "0", key, number(value)});
    return text;
}

QByteArray transitionsSection(const SiteStats &sites)
{
    // With 200 transitions and 100 transversions the fifth column reads 2.00. The last three
    // columns repeat the sum for the first ALT alone.
    return "# TSTV, transitions/transversions:\n"
           "# TSTV\t[2]id\t[3]ts\t[4]tv\t[5]ts/tv\t[6]ts (1st ALT)\t[7]tv (1st ALT)\t[8]ts/tv (1st ALT)\n"
        + row({"TSTV", "0", number(sites.transitions), number(sites.transversions),
               fixed(ratio(sites.transitions, sites.transversions), 2), number(sites.firstTransitions),
               number(sites.firstTransversions), fixed(ratio(sites.firstTransitions, sites.firstTransversions), 2)});
}

QByteArray substitutionsSection(const SiteStats &sites)
{
    QByteArray text = "# ST, Substitution types:\n# ST\t[2]id\t[3]type\t[4]count\n";
    // type packs two indexes into "ACGT": the upper two bits give the base before the '>', the
    // lower two the one after it. 6 is 01 10 in bits, so C>G. Equal halves (0, 5, 10) are no
    // substitution and are skipped, and 15 would be T>T, so the loop can end at 14; twelve rows
    // remain.
    for (int type = 0; type < 15; ++type) {
        if (type >> 2 != (type & 3))
            text += row({"ST", "0", QByteArray(1, "ACGT"[type >> 2]) + '>' + "ACGT"[type & 3],
                         number(sites.substitutions[type])});
    }
    return text;
}

QByteArray sampleCountsSection(const RunStats &stats)
{
    QByteArray text =
        "# PSC, Per-sample counts. Note that the ref/het/hom counts include only SNPs, for indels see PSI. The rest "
        "include both SNPs and indels.\n"
        "# PSC\t[2]id\t[3]sample\t[4]nRefHom\t[5]nNonRefHom\t[6]nHets\t[7]nTransitions\t[8]nTransversions\t[9]nIndels"
        "\t[10]average depth\t[11]nSingletons\t[12]nHapRef\t[13]nHapAlt\t[14]nMissing\n";
    // names and samples have the same length and order, set by planRunStats(), so one index serves
    // both.
    for (size_t i = 0; i < stats.samples.size(); ++i) {
        const SampleStats &sample = stats.samples[i];
        // As bcftools: the unsigned sum over the count, in float.
        const float depth = sample.depthCount ? float(sample.depthSum) / float(sample.depthCount) : 0.0f;
        text += row({"PSC", "0", stats.names[int(i)], number(sample.homRef), number(sample.homAlt),
                     number(sample.het), number(sample.transitions), number(sample.transversions),
                     number(sample.indels), fixed(double(depth), 1), number(sample.singletons),
                     number(sample.hapRef), number(sample.hapAlt), number(sample.missing)});
    }
    return text;
}

// Without exons, the frame columns are bcftools' zeros.
QByteArray sampleIndelsSection(const RunStats &stats)
{
    QByteArray text = "# PSI, Per-Sample Indels. Note that alt-het genotypes with both ins and del allele are "
                      "counted twice, in both nInsHets and nDelHets.\n"
                      "# PSI\t[2]id\t[3]sample\t[4]in-frame\t[5]out-frame\t[6]not applicable\t[7]out/(in+out) "
                      "ratio\t[8]nInsHets\t[9]nDelHets\t[10]nInsAltHoms\t[11]nDelAltHoms\n";
    for (size_t i = 0; i < stats.samples.size(); ++i) {
        const SampleStats &sample = stats.samples[i];
        // The fixed values fill columns 4 to 7, which keeps nInsHets in the eighth, where the
        // heading puts it.
        text += row({"PSI", "0", stats.names[int(i)], "0", "0", "0", "0.00", number(sample.insHets),
                     number(sample.delHets), number(sample.insHoms), number(sample.delHoms)});
    }
    return text;
}

// The inputs as bcftools names them: standard input as <STDIN>.
QByteArray inputNames(const SplitRequest &request)
{
    QByteArray names;
    // The names are joined with tabs here, so statsText() can pass them to row() as a single
    // column.
    for (const QByteArray &path : QList<QByteArray>{request.inputPath} + request.moreInputPaths)
        names += (names.isEmpty() ? "" : "\t") + (path == "-" || path == "/dev/stdin" ? QByteArray("<STDIN>") : path);
    return names;
}

} // namespace

// The pointers lead into this very object, so it must stay where it is, and its vectors must keep
// their size, for as long as the counting goes on. Call this on the RunStats in its final place,
// not on one that is moved or copied afterwards.
StatsCounting RunStats::counting()
{
    return {&sites, samples.data(), &carriers, owned.data(), firstOwned.data()};
}

// Gives a column its place the first time a file holds it. With files of columns {2, 0} and {0,
// 3}, owned becomes (2, 0), (0, 1), (3, 2) and firstOwned 0, 2, 3: the second file owns column 3
// alone, so the sample both files share is counted once.
RunStats planRunStats(const SamplePlan &plan, const QList<QByteArray> &sampleNames)
{
    RunStats stats;
    std::vector<int> placeOfColumn(size_t(sampleNames.size()), -1);
    for (int file = 0; file < plan.count(); ++file) {
        // A file's columns run from its own entry in firstColumn up to, but not including, the
        // next one, so the plan needs one entry more than it has files.
        for (int at = plan.firstColumn[size_t(file)]; at < plan.firstColumn[size_t(file) + 1]; ++at) {
            const int column = plan.columns[size_t(at)];
            if (placeOfColumn[size_t(column)] >= 0)
                continue;
            placeOfColumn[size_t(column)] = int(stats.names.size());
            stats.owned.emplace_back(column, int(stats.names.size()));
            stats.names.append(sampleNames[column]);
        }
        // Pushed even when the file owns nothing new: its range is then empty, and the numbering
        // of the later files still holds.
        stats.firstOwned.push_back(int(stats.owned.size()));
    }
    stats.samples.resize(size_t(stats.names.size()));
    return stats;
}

// The first line is the one MultiQC knows the file by.
QByteArray statsText(const RunStats &stats, const QByteArray &inputName, int inputSamples)
{
    return "# This file was produced by bcftools stats rules, counted by ostrel-split --stats in the pass that "
           "wrote the sample files: the numbers of bcftools 1.16 stats -s for the run's samples and lines.\n"
           "#\n# Definition of sets:\n# ID\t[2]id\t[3]tab-separated file names\n"
        + row({"ID", "0", inputName}) + summarySection(stats.sites, inputSamples)
        + transitionsSection(stats.sites) + substitutionsSection(stats.sites) + sampleCountsSection(stats)
        + sampleIndelsSection(stats);
}

QList<CountedSample> countedSamples(RunStats &stats)
{
    // Comes before the loop so that the list includes the singletons. It works on stats itself, so
    // a later statsText() shows them too.
    stats.carriers.addSingletons(stats.samples);
    QList<CountedSample> counted;
    counted.reserve(stats.names.size());
    for (size_t i = 0; i < stats.samples.size(); ++i)
        counted.append({stats.names[int(i)], stats.samples[i]});
    return counted;
}

void placeCountedSamples(const RunStats &stats, const SamplePlan &plan, QList<WrittenFile> &files)
{
    // owned names a shared sample only under the first file that holds it, so a later file has to
    // look its place up by column. In the example at planRunStats(), the second file gets places 1
    // and 2.
    QHash<int, int> placeOfColumn;
    for (const auto &[column, place] : stats.owned)
        placeOfColumn.insert(column, place);
    // One number indexes both files and the plan, so files must be in the plan's order and no
    // longer than it. Places are appended: a second call on the same list would enter them twice.
    for (int file = 0; file < files.size(); ++file) {
        for (int at = plan.firstColumn[size_t(file)]; at < plan.firstColumn[size_t(file) + 1]; ++at)
            files[file].countedSamples.append(placeOfColumn.value(plan.columns[size_t(at)]));
    }
}

Failure writeStatsFile(SampleFileSet &files, const RunStats &stats, const SplitRequest &request, int inputSamples)
{
    // stats is const here, so the singletons are not added at this point; countedSamples() must
    // have run before. A failure to write is handed back as writeRunFile() reports it.
    return files.writeRunFile(statsFileName, statsText(stats, inputNames(request), inputSamples));
}
