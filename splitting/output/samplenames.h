#ifndef SAMPLENAMES_H
#define SAMPLENAMES_H

// What a run's folder and files are called, for the run and for --plan
// alike, and whether they can be made, found before anything is.

#include "failure.h"
#include "filesystem.h"

#include <QByteArray>
#include <QList>
#include <QSet>

// A failure of kind at path, with its errno.
Failure pathFailure(Failure::Kind kind, const QByteArray &path, int code);

// ".bcf", ".vcf.gz" or ".vcf".
const char *sampleFileExtension(bool bcf, bool compressed);

// The folders a run may write into, in the order tried: the one given, or
// name_samples, name_samples2 ... name_samples10 beside the input.
struct DirectoryChoice
{
    QList<QByteArray> candidates;
    bool given = false;  // -o: an empty folder there is taken as it is
};
DirectoryChoice directoryChoice(const QByteArray &inputPath, const QByteArray &outputDirectory);
// Why no candidate could be made: the last one's result, and how many of
// them existed already (all of them: each name beside the input is taken).
Failure directoryFailure(const DirectoryChoice &choice, int lastResult, int existing);

// The names of one folder's files: a stem's first "S.vcf", then "S_2.vcf",
// ... for a name already given. Where the folder folds case, names that
// differ only in case are one.
class SampleFileNames
{
public:
    SampleFileNames(const char *extension, bool foldsCase) : extension(extension), foldsCase(foldsCase) {}
    // The first name of stem not given yet, given from now on.
    QByteArray next(const QByteArray &stem);

private:
    const char *extension;
    bool foldsCase;
    QSet<QByteArray> given;  // lowercase where the folder folds case
};

// The folder a run would write into and its files' names, as it would find
// them now.
struct PlannedFolder
{
    DirectoryChoice choice;
    QByteArray directory;
    bool foldsCase = false;
    QList<QByteArray> fileNames;
};

// What making the folder and the files would meet: a CreateDirectory failure
// naming the last candidate, as SampleFileSet::createDirectory() fails, or
// a CreateSampleFile failure for the first file of a folder that exists
// (subject: its samples, as sampleNames has them).
Failure planFolder(FileSystem &fileSystem, const DirectoryChoice &choice, const QList<QByteArray> &fileStems,
                   const QList<QByteArray> &sampleNames, const char *extension, PlannedFolder &planned);

#endif // SAMPLENAMES_H
