#ifndef INPUTKINDS_H
#define INPUTKINDS_H

// Every kind of input ostrel-split reads, made from one VCF with bgzip,
// tabix and bcftools, and runs of ostrel-split over each. Header-only: the
// tools' paths come from each test's build definitions.

#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QTest>

// One kind of input: its file, whether it is read from standard input, and
// whether an index lies beside it (regions are then read through it).
struct InputKind
{
    const char *name;
    const char *file;
    bool pipe;
    bool indexed = false;
};
Q_DECLARE_METATYPE(InputKind)

inline const QList<InputKind> &inputKinds()
{
    static const QList<InputKind> kinds{
        {"plain", "cohort.vcf", false},
        {"gzip", "gzip.vcf.gz", false},
        {"BGZF", "bgzf.vcf.gz", false},
        {"BGZF + .tbi", "tbi.vcf.gz", false, true},
        {"BGZF + .csi", "csi.vcf.gz", false, true},
        {"BCF", "cohort.bcf", false},
        {"BCF + .csi", "indexed.bcf", false, true},
        {"pipe", "cohort.vcf", true},
    };
    return kinds;
}

// One row of a table for each kind of input that `runsOn` admits, named
// "ROW, KIND", its first column the kind: what is streamed in goes into each.
class KindRows
{
public:
    explicit KindRows(const char *row, bool (*runsOn)(const InputKind &) = nullptr)
    {
        for (const InputKind &kind : inputKinds()) {
            if (!runsOn || runsOn(kind))
                rows.append(&(QTest::addRow("%s, %s", row, kind.name) << kind));
        }
    }

    template <typename T>
    KindRows &operator<<(const T &value)
    {
        for (QTestData *each : rows)
            *each << value;
        return *this;
    }

private:
    QList<QTestData *> rows;
};

// Writes the file of each kind that holds VCF text (all but BCF, which
// htslib cannot write of every VCF) into directory, over any there; what
// failed, or nothing.
inline QByteArray writeTextInputKinds(const QString &directory, const QByteArray &vcf)
{
    const QDir dir(directory);
    writeFile(dir.filePath("cohort.vcf"), vcf);
    writeFile(dir.filePath("gzip.vcf.gz"), gzipped(vcf));
    const QByteArray bgzf = programOutput(BGZIP, {"-c", "cohort.vcf"}, directory);
    writeFile(dir.filePath("bgzf.vcf.gz"), bgzf);
    writeFile(dir.filePath("tbi.vcf.gz"), bgzf);
    writeFile(dir.filePath("csi.vcf.gz"), bgzf);
    return programOutput(TABIX, {"-f", "-p", "vcf", "tbi.vcf.gz"}, directory)
        + programOutput(TABIX, {"-f", "-C", "-p", "vcf", "csi.vcf.gz"}, directory);
}

// Writes each kind's file of vcf into directory, over any there; what
// failed, or nothing.
inline QByteArray writeInputKinds(const QString &directory, const QByteArray &vcf)
{
    const QDir dir(directory);
    QByteArray failed = writeTextInputKinds(directory, vcf);
    for (const QString name : {"cohort.bcf", "indexed.bcf"})
        failed += programOutput(BCFTOOLS, {"view", "--no-version", "-Ob", "-o", name, "cohort.vcf"}, directory);
    failed += programOutput(BCFTOOLS, {"index", "-f", "indexed.bcf"}, directory);
    if (!QFile::exists(dir.filePath("indexed.bcf.csi")))
        failed += "no indexed.bcf.csi";
    return failed;
}

// ostrel-split run in directory with arguments and then kind's input: its
// file, or "-" fed from it through a pipe (programRun()); what it prints, as
// programOutput() tells it.
inline ProgramRun splitRunOn(const QString &directory, const InputKind &kind, const QStringList &arguments)
{
    const QString input = kind.pipe ? QStringLiteral("-") : QString::fromLatin1(kind.file);
    return programRun(OSTREL_SPLIT, arguments + QStringList{input}, directory,
                      kind.pipe ? directory + '/' + kind.file : QString());
}

inline QByteArray splitOutputOn(const QString &directory, const InputKind &kind, const QStringList &arguments)
{
    return outputOrFailure(splitRunOn(directory, kind, arguments));
}

// How ostrel-split ended on kind's input.
struct SplitEnd
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline SplitEnd splitEndOn(const QString &directory, const InputKind &kind, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    QProcess feeder;
    feeder.setWorkingDirectory(directory);
    if (kind.pipe) {
        feeder.setStandardOutputProcess(&process);
        feeder.start(QStringLiteral("cat"), {QString::fromLatin1(kind.file)});
    }
    process.start(OSTREL_SPLIT, arguments + QStringList{kind.pipe ? QStringLiteral("-") : QString::fromLatin1(kind.file)});
    process.waitForFinished(60000);
    if (kind.pipe)
        feeder.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// ostrel-split's files from kind with options, written plain into
// directory/out, or {"failed": a failure's text}.
inline FileContents splitInputKind(const QString &directory, const InputKind &kind, const QStringList &options)
{
    QDir(directory + "/out").removeRecursively();
    const QByteArray out = splitOutputOn(directory, kind, QStringList{"-q", "-Ov", "-o", "out"} + options);
    if (out.startsWith("failed"))
        return {{"failed", kind.name + QByteArray(": ") + out}};
    return readDirectory(directory + "/out");
}

// The same, each file as bcftools reads it back (asBcftoolsReads()).
inline FileContents splitAsBcftoolsReads(const QString &directory, const InputKind &kind, const QStringList &options)
{
    FileContents files = splitInputKind(directory, kind, options);
    if (files.contains("failed"))
        return files;
    for (auto file = files.begin(); file != files.end(); ++file)
        *file = asBcftoolsReads(directory, *file);
    return files;
}

#endif // INPUTKINDS_H
