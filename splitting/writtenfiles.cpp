/*
 * Gathers what a run wrote into one record per file and renders the records as a tab-separated
 * table. The paths, the plan's column names and the tallies are parallel lists: one file number
 * picks the entry in each, so their order must agree. Genotype counts are optional in a record,
 * and the table prints zeros where they are absent.
 */
#include "writtenfiles.h"

#include "samplefiles.h"
#include "scatter.h"

namespace {

QByteArray nameInDirectory(const QByteArray &path)
{
    // Without a slash lastIndexOf() gives -1, so the whole path is kept.
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace

QList<WrittenFile> writtenFiles(const SampleFileSet &files, const SamplePlan &plan,
                                const std::vector<FileTally> &tallies, bool counted)
{
    // The indexes are all there or none is.
    const bool indexed = files.indexPaths().size() == files.count();
    QList<WrittenFile> written;
    written.reserve(files.count());
    for (int file = 0; file < files.count(); ++file) {
        WrittenFile facts;
        facts.name = nameInDirectory(files.paths().at(file));
        facts.samples = plan.columnNames.at(file).split('\t');
        facts.dataLines = tallies[size_t(file)].dataLines;
        if (indexed)
            facts.indexName = nameInDirectory(files.indexPaths().at(file));
        // Left unset when genotypes were not counted; only summaryTable() turns that into zeros,
        // so a record still tells "not counted" from a count of 0.
        if (counted)
            facts.genotypes = tallies[size_t(file)].genotypes;
        written.append(facts);
    }
    return written;
}

QByteArray summaryTable(const QList<WrittenFile> &files, bool stopped)
{
    // Readers that take '#' lines as comments see the same table either way.
    QByteArray table = stopped ? "# run stopped: the counts are of what the files hold\n" : "";
    table += "file\tsamples\tlines\talt_lines\thet\thom_alt\tmissing\n";
    for (const WrittenFile &file : files) {
        const GenotypeCounts counts = file.genotypes.value_or(GenotypeCounts());
        table += file.name + '\t' + file.samples.join(',') + '\t' + QByteArray::number(file.dataLines) + '\t'
            + QByteArray::number(counts.altLines) + '\t' + QByteArray::number(counts.het) + '\t'
            + QByteArray::number(counts.homAlt) + '\t' + QByteArray::number(counts.missing) + '\n';
    }
    return table;
}
