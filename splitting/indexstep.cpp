/*
 * Prepares one in-memory index per output file, and at the end of a run gets the index files
 * written. indexFiles() saves the indexes built along the way when their format still fits, and
 * otherwise has the finished files read again. What kept the files from being indexed comes back
 * as a NotIndexed, whose kind stays at its default on success.
 */
#include "indexstep.h"

#include "bcfencoder.h"

#include <algorithm>

std::vector<InMemoryIndex> inMemoryIndexesFor(int fileCount, const QByteArray &header, OutputFiles::Index asked,
                                              bool bcf, IndexBudget &budget)
{
    // BCF decides before the asked format does, so a BCF file gets a .csi whatever was asked.
    const auto format = bcf                                ? InMemoryIndex::Format::BcfCsi
        : asked == OutputFiles::Index::Csi                  ? InMemoryIndex::Format::Csi
                                                           : InMemoryIndex::Format::Tbi;
    const BcfIndexShape bcfShape = bcf ? bcfIndexShape(header) : BcfIndexShape();
    const int csiLevels = bcf ? bcfShape.levels : tabixCsiLevels(header.constData(), size_t(header.size()));
    std::vector<InMemoryIndex> indexes;
    indexes.reserve(size_t(fileCount));
    // Every index is handed the same budget, so they draw on it together.
    for (int file = 0; file < fileCount; ++file)
        indexes.emplace_back(format, csiLevels, &budget, bcfShape.contigs);
    return indexes;
}

SplitOutcome::NotIndexed indexFiles(SampleFileSet &files, const TabixCheck &tabix, std::vector<InMemoryIndex> &built,
                                    const TabixIntervals &intervals, OutputFiles::Index asked, IndexFileWriter &writer,
                                    IndexThreads threads, const StopCheck &stop, const IndexStepTold &told)
{
    using Kind = SplitOutcome::NotIndexed::Kind;
    SplitOutcome::NotIndexed notIndexed;
    if (!tabix.indexable()) {
        notIndexed.kind = Kind::LinesNotIndexable;
        notIndexed.problem = tabix.reason();
        return notIndexed;
    }
    // A BCF file's index is always the .csi it was built as.
    const bool bcf = built.front().format() == InMemoryIndex::Format::BcfCsi;
    // built must not be empty here, as its first entry stands for the format of all.
    const bool csi = asked == OutputFiles::Index::Csi || tabix.needsCsi() || bcf;
    // A .tbi was built but the lines turned out to need .csi: false == true gives false, and the
    // files are reread.
    const bool builtAsNeeded = bcf || (built.front().format() == InMemoryIndex::Format::Csi) == csi;
    const auto refused =
        std::find_if(built.begin(), built.end(), [](const InMemoryIndex &index) { return index.failed(); });
    IndexFailure failed;
    // Asked before any work, so that a stop already made starts no indexing.
    if (stop())
        failed = IndexFailure();
    else if (!builtAsNeeded)
        failed = files.indexByRereading(writer, csi, threads.rereading, stop, told);
    else if (refused != built.end())
        failed = {qsizetype(refused - built.begin()), refused->errorCode()};
    else
        failed = files.saveInMemoryIndexes(writer, built, intervals.contigNames(), threads, stop, told);
    // Asked again afterwards and ahead of the failure: a stop during indexing removes all the
    // indexes, even finished ones, and is reported instead of any error.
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
