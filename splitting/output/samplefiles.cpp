/*
 * Puts a run's output on disk in stages that build on each other: a directory, one header-only
 * file per sample, end-of-file blocks once data has been appended, then indexes. A sample is known
 * by its position, which is the same in the paths, the recorded file states and the index names,
 * so these lists must grow in step. No file stays open here between stages; each is reopened by
 * path and recorded state. Whatever is created is noted at once, so an uncommitted run can be
 * taken back from any stage.
 */
#include "samplefiles.h"

#include "bcfencoder.h"
#include "header.h"

#include <cerrno>

// BCF counts as compressed even at level 0, since its blocks are BGZF all the same; only plain VCF
// replaces the given level by plainText. level is worked out from compressedFiles, so that member
// must stay declared before it.
SampleFileSet::SampleFileSet(FileSystem &fileSystem, bool compressed, int compressionLevel, bool bcf)
    : fileSystem(fileSystem)
    , compressedFiles(compressed || bcf)
    , bcfFiles(bcf)
    , level(compressedFiles ? compressionLevel : OutputFile::plainText)
{
}

SampleFileSet::~SampleFileSet()
{
    if (!committed)
        removeAll();
}

Failure SampleFileSet::createDirectory(const DirectoryChoice &choice)
{
    int result = 0;
    int existing = 0;
    for (const QByteArray &candidate : choice.candidates) {
        result = fileSystem.makeDirectory(candidate);
        // Stays false for a given folder that already stood, which is how removeAll() knows to
        // leave it.
        madeDirectory = result == 0;
        // Counted apart from other errors: directoryFailure() reports a count only when every
        // candidate failed this way.
        existing += result == -EEXIST;
        // Anything in the folder could clash with a sample's file or be
        // taken for one: only an empty folder is used as it is.
        if (result == -EEXIST && choice.given)
            result = fileSystem.checkEmptyDirectory(candidate);
        if (result == 0) {
            sampleDirectory = candidate;
            return Failure();
        }
    }
    return directoryFailure(choice, result, existing);
}

Failure SampleFileSet::createFiles(const QList<QByteArray> &fileStems, const QList<QByteArray> &sampleNames,
                                   const QByteArray &headerBlock, bool foldsCase)
{
    SampleFileNames names(sampleFileExtension(bcfFiles, compressedFiles), foldsCase);
    for (int sample = 0; sample < fileStems.size(); ++sample) {
        const QByteArray &name = sampleNames.at(sample);
        const QByteArray header = bcfFiles ? bcfFileHeader(sampleHeader(headerBlock, name))
                                           : sampleHeader(headerBlock, name);
        // An empty header stands for a refused one; stopping here means no file is made for this
        // sample, while those made before it are left to the destructor.
        if (header.isEmpty())
            return pathFailure(Failure::Kind::BcfRefused, QByteArray(), BcfHeaderRefused);
        Failure failure = createFile(sample, fileStems.at(sample), header, names);
        if (failure) {
            // A failed write already carries the file's path; only a file that could not be
            // created is also reported under its sample's name.
            if (failure.kind == Failure::Kind::CreateSampleFile)
                failure.subject = name;
            return failure;
        }
    }
    return Failure();
}

Failure SampleFileSet::createFile(int sample, const QByteArray &stem, const QByteArray &header,
                                  SampleFileNames &names)
{
    const QByteArray directory = sampleDirectory + '/';
    OutputFile file(fileSystem, level);
    for (;;) {
        const QByteArray fileName = names.next(stem);
        // With no buffer the header goes straight into blocks of its own, so in a compressed file
        // the data appended later starts at a block boundary.
        if (file.create(directory + fileName, 0)) {
            // Noted before the header is written: writeFailure() below looks the path up by
            // sample, and a file with half a header must still be removed.
            samplePaths.append(directory + fileName);
            states.push_back(file.state());
            break;
        }
        // Taken by another sample's file where the folder folds case in a way
        // foldsCase did not foresee.
        if (file.errorCode() != EEXIST)
            return pathFailure(Failure::Kind::CreateSampleFile, directory + fileName, file.errorCode());
    }
    // close() rather than finish(), because the end-of-file block may only follow the data still
    // to be appended.
    if (!file.write(header.constData(), size_t(header.size())) || !file.close())
        return writeFailure(sample, file.errorCode());
    return Failure();
}

OutputFile SampleFileSet::reopen(int sample, size_t bufferSize)
{
    // The recorded state dates from when the file was still empty, so it tells which file this is,
    // not how long it should be. A failed opening stays in the returned object and makes its
    // writes fail too.
    OutputFile file(fileSystem, level);
    file.openForAppend(samplePaths.at(sample), states.at(size_t(sample)), bufferSize);
    return file;
}

// A file found replaced when reopened is told apart from a failed write.
Failure SampleFileSet::openFailure(int sample, int code) const
{
    if (code == ESTALE || code == ELOOP)
        return pathFailure(Failure::Kind::SampleFileReplaced, samplePaths.at(sample), code);
    return writeFailure(sample, code);
}

Failure SampleFileSet::writeFailure(int sample, int code) const
{
    return pathFailure(Failure::Kind::Write, samplePaths.at(sample), code);
}

Failure SampleFileSet::finishFrom(int first, InMemoryIndex *indexes)
{
    if (!compressedFiles)
        return Failure();
    for (int sample = first; sample < count(); ++sample) {
        // No text is added any more, so no buffer is needed: finish() only has to write the
        // end-of-file block.
        OutputFile file = reopen(sample, 0);
        if (file.errorCode() != 0)
            return openFailure(sample, file.errorCode());
        // Must come before finish(), which gives the index the current file length as its end and
        // only then appends the end-of-file block.
        if (indexes)
            file.indexInto(&indexes[sample]);
        if (!file.finish())
            return writeFailure(sample, file.errorCode());
    }
    return Failure();
}

IndexFailure SampleFileSet::indexByRereading(IndexFileWriter &writer, bool csi, int threads, const StopCheck &stop,
                                             const IndexStepTold &told)
{
    // The full list of names has to stand before any index is written, as removeIndexes() works
    // from it after a failure.
    nameIndexes(csi);
    IndexStepDone done{0, count(), 0, 0};
    const FilesDone reread = [&](qsizetype files) {
        done.reread = files;
        told(done);
    };
    const IndexFailure failed = rereadForIndexes(writer, samplePaths, indexes, csi, threads, stop, reread);
    if (failed)
        removeIndexes();
    return failed;
}

// The files read again go first, on every thread, while the memory of the
// indexes built is still held: their pace, measured first, is the one the
// rest of the step cannot foresee.
IndexFailure SampleFileSet::saveInMemoryIndexes(IndexFileWriter &writer, std::vector<InMemoryIndex> &built,
                                                const std::vector<std::string> &contigNames, IndexThreads threads,
                                                const StopCheck &stop, const IndexStepTold &told)
{
    // One format is assumed for the whole run, so the first index decides; BcfCsi takes the .csi
    // name as well.
    const bool csi = !built.empty() && built.front().format() != InMemoryIndex::Format::Tbi;
    nameIndexes(csi);
    QList<QByteArray> deferredPaths;
    QList<QByteArray> deferredIndexes;
    std::vector<qsizetype> kept;
    for (int sample = 0; sample < count(); ++sample) {
        // Splits the samples while remembering their positions: if sample 1 of 4 is deferred, kept
        // becomes 0, 2, 3, and saving job 1 handles sample 2.
        if (built[size_t(sample)].deferred()) {
            deferredPaths.append(samplePaths.at(sample));
            deferredIndexes.append(indexes.at(sample));
        } else {
            kept.push_back(sample);
        }
    }
    IndexStepDone done{0, deferredPaths.size(), 0, qsizetype(kept.size())};
    const FilesDone reread = [&](qsizetype files) {
        done.reread = files;
        told(done);
    };
    IndexFailure failed =
        rereadForIndexes(writer, deferredPaths, deferredIndexes, csi, threads.rereading, stop, reread);
    // The failure counts within the deferred files and is turned back into a sample's position:
    // with samples 2 and 5 deferred, file 1 becomes 5. Looking it up by path works because no two
    // samples share one.
    if (failed)
        failed.file = samplePaths.indexOf(deferredPaths.at(failed.file));
    // Each save waits on the disk far more than on the processor: several
    // at once. A stop ends the saving between two files: none is kept then
    // anyway.
    const FileJob save = [&](qsizetype file) {
        // Jobs may run at the same time without a lock because kept holds each sample once, so no
        // two touch the same element of built.
        const qsizetype sample = kept[size_t(file)];
        InMemoryIndex &index = built[size_t(sample)];
        const int result = writer.writeFromMemory(index, indexes.at(sample), contigNames);
        // Thousands of indexes are much of the run's memory: each goes once saved.
        index = InMemoryIndex(index.format(), 0);
        return result;
    };
    const FilesDone saved = [&](qsizetype files) {
        done.saved = files;
        told(done);
    };
    if (!failed) {
        failed = forEachFile(qsizetype(kept.size()), threads.saving, save, stop, saved);
        if (failed)
            failed.file = kept[size_t(failed.file)];
    }
    if (failed)
        removeIndexes();
    return failed;
}

void SampleFileSet::nameIndexes(bool csi)
{
    indexes.clear();
    for (const QByteArray &path : std::as_const(samplePaths))
        indexes.append(path + (csi ? ".csi" : ".tbi"));
}

void SampleFileSet::removeIndexes()
{
    // Results are ignored on purpose: the list may name indexes that were never written. Clearing
    // it afterwards makes a second call do nothing.
    for (const QByteArray &path : std::as_const(indexes))
        fileSystem.removeFile(path);
    indexes.clear();
}

Failure SampleFileSet::writeRunFile(const char *name, const QByteArray &text)
{
    const QByteArray path = sampleDirectory + '/' + name;
    OutputFile file(fileSystem);
    // Recorded only if this call made the file; one that already stood at the path is not the
    // run's to remove. A failed create() also makes write() fail, so the check below reports its
    // code.
    if (file.create(path, 0))
        runFiles.append(path);
    if (!file.write(text.constData(), size_t(text.size())) || !file.finish())
        return pathFailure(Failure::Kind::Write, path, file.errorCode());
    return Failure();
}

// The directory goes last, since it can only be removed once it is empty.
void SampleFileSet::removeAll()
{
    removeIndexes();
    for (const QByteArray &path : std::as_const(runFiles))
        fileSystem.removeFile(path);
    for (const QByteArray &path : std::as_const(samplePaths))
        fileSystem.removeFile(path);
    samplePaths.clear();
    if (madeDirectory)
        fileSystem.removeDirectory(sampleDirectory);
    sampleDirectory.clear();
}
