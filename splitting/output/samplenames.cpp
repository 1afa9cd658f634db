/*
 * Decides what a run's folder and files are called, and can check that plan without creating
 * anything. planFolder() picks the directory as SampleFileSet::createDirectory() does, but by
 * asking instead of making, and draws the file names from SampleFileNames, the same source
 * createFiles() uses. Both paths must keep the same rules, or the plan would promise names the run
 * does not use. Error codes arrive as negative results and are stored in a Failure as positive
 * ones.
 */
#include "samplenames.h"

#include <cerrno>

namespace {

// "S.vcf" at the first attempt, then "S_2.vcf", ...
QByteArray attemptName(const QByteArray &stem, int attempt, const char *extension)
{
    if (attempt <= 1)
        return stem + extension;
    return stem + '_' + QByteArray::number(attempt) + extension;
}

// The first candidate that could be made, or an empty folder given, which
// stands already; otherwise why the last could not.
Failure chooseDirectory(FileSystem &fileSystem, const DirectoryChoice &choice, PlannedFolder &planned, bool &stands)
{
    int result = 0;
    int existing = 0;
    for (const QByteArray &candidate : choice.candidates) {
        result = fileSystem.checkCanCreate(candidate);
        existing += result == -EEXIST;
        // Set anew for each candidate, so it describes the chosen one. Without a given folder an
        // existing candidate is passed over, even if empty.
        stands = result == -EEXIST && choice.given;
        if (stands)
            result = fileSystem.checkEmptyDirectory(candidate);
        if (result == 0) {
            planned.directory = candidate;
            return Failure();
        }
    }
    return directoryFailure(choice, result, existing);
}

} // namespace

Failure pathFailure(Failure::Kind kind, const QByteArray &path, int code)
{
    Failure failure;
    failure.kind = kind;
    failure.path = path;
    failure.code = code;
    return failure;
}

const char *sampleFileExtension(bool bcf, bool compressed)
{
    // bcf is tested first, so it wins whatever compressed says.
    return bcf ? ".bcf" : compressed ? ".vcf.gz" : ".vcf";
}

DirectoryChoice directoryChoice(const QByteArray &inputPath, const QByteArray &outputDirectory)
{
    DirectoryChoice choice;
    choice.given = !outputDirectory.isEmpty();
    if (choice.given) {
        choice.candidates.append(outputDirectory);
        return choice;
    }
    const QByteArray stem = inputPath + "_samples";
    choice.candidates.append(stem);
    // Ten candidates in all: for "in.vcf" they run from "in.vcf_samples" through "in.vcf_samples2"
    // to "in.vcf_samples10".
    for (int number = 2; number <= 10; ++number)
        choice.candidates.append(stem + QByteArray::number(number));
    return choice;
}

Failure directoryFailure(const DirectoryChoice &choice, int lastResult, int existing)
{
    // Needs at least one candidate, which directoryChoice() ensures; the path and code are those
    // of the last one tried.
    Failure failure = pathFailure(Failure::Kind::CreateDirectory, choice.candidates.last(), -lastResult);
    if (!choice.given && existing == choice.candidates.size())
        failure.count = existing;
    return failure;
}

QByteArray SampleFileNames::next(const QByteArray &stem)
{
    for (int attempt = 1;; ++attempt) {
        const QByteArray name = attemptName(stem, attempt, extension);
        // Only the comparison ignores case, the name keeps its own: after "S", a stem "s" gives
        // "s_2.vcf" where case is folded. Names handed out stay in the set, so asking again with
        // the same stem moves on to the next number.
        const QByteArray key = foldsCase ? name.toLower() : name;
        if (!given.contains(key)) {
            given.insert(key);
            return name;
        }
    }
}

Failure planFolder(FileSystem &fileSystem, const DirectoryChoice &choice, const QList<QByteArray> &fileStems,
                   const QList<QByteArray> &sampleNames, const char *extension, PlannedFolder &planned)
{
    planned.choice = choice;
    bool stands = false;
    if (Failure failure = chooseDirectory(fileSystem, choice, planned, stands))
        return failure;
    planned.foldsCase = fileSystem.foldsCase(planned.directory);
    SampleFileNames names(extension, planned.foldsCase);
    // Names depend on the order of the stems: "S", "S_2", "S" give "S.vcf", "S_2.vcf" and
    // "S_3.vcf".
    for (const QByteArray &stem : fileStems)
        planned.fileNames.append(names.next(stem));
    // A folder the run makes is its own to write in; one that stands may not be.
    if (!stands || planned.fileNames.isEmpty())
        return Failure();
    // One file stands for all, as they share the folder. The return above also guards first()
    // against an empty list.
    const QByteArray first = planned.directory + '/' + planned.fileNames.first();
    if (const int result = fileSystem.checkCanCreate(first)) {
        Failure failure = pathFailure(Failure::Kind::CreateSampleFile, first, -result);
        failure.subject = sampleNames.first();
        return failure;
    }
    return Failure();
}
