#include "indexstep.h"

#include "bcfencoder.h"

#include <algorithm>

std::vector<IndexWriter> indexWritersFor(int fileCount, const QByteArray &header, OutputSpec::Index asked, bool bcf,
                                         IndexBudget &budget)
{
    const auto format = bcf                                ? IndexWriter::Format::BcfCsi
        : asked == OutputSpec::Index::Csi                  ? IndexWriter::Format::Csi
                                                           : IndexWriter::Format::Tbi;
    const BcfIndexShape bcfShape = bcf ? bcfIndexShape(header) : BcfIndexShape();
    const int csiLevels = bcf ? bcfShape.levels : tabixCsiLevels(header.constData(), size_t(header.size()));
    std::vector<IndexWriter> indexes;
    indexes.reserve(size_t(fileCount));
    for (int file = 0; file < fileCount; ++file)
        indexes.emplace_back(format, csiLevels, &budget, bcfShape.contigs);
    return indexes;
}

SplitOutcome::NotIndexed indexFiles(SampleFileSet &files, const TabixCheck &tabix, std::vector<IndexWriter> &built,
                                    const TabixIntervals &intervals, OutputSpec::Index asked, IndexFileMaker &maker,
                                    const StopCheck &stop, const std::function<void(int file)> &saved)
{
    using Kind = SplitOutcome::NotIndexed::Kind;
    SplitOutcome::NotIndexed notIndexed;
    if (!tabix.indexable()) {
        notIndexed.kind = Kind::LinesNotIndexable;
        notIndexed.problem = tabix.reason();
        return notIndexed;
    }
    // A BCF file's index is always the .csi it was built as.
    const bool bcf = built.front().format() == IndexWriter::Format::BcfCsi;
    const bool csi = asked == OutputSpec::Index::Csi || tabix.needsCsi() || bcf;
    const bool builtAsNeeded = bcf || (built.front().format() == IndexWriter::Format::Csi) == csi;
    const auto refused = std::find_if(built.begin(), built.end(), [](const IndexWriter &index) { return index.failed(); });
    IndexFailure failed;
    if (stop())
        failed = IndexFailure();
    else if (!builtAsNeeded)
        failed = files.index(maker, csi, stop);
    else if (refused != built.end())
        failed = {qsizetype(refused - built.begin()), refused->errorCode()};
    else
        failed = files.saveIndexes(maker, built, intervals.contigNames(), stop, saved);
    if (stop()) {
        files.removeIndexes();
        notIndexed.kind = Kind::Stopped;
        return notIndexed;
    }
    if (failed) {
        notIndexed.kind = Kind::IndexFailed;
        notIndexed.file = files.paths().at(failed.file);
        notIndexed.code = failed.code;
    }
    return notIndexed;
}
