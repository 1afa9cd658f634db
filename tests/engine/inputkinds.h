#ifndef INPUTKINDS_H
#define INPUTKINDS_H

// Every kind of input ostrel-split reads, made from one VCF with bgzip,
// tabix and bcftools, and runs of ostrel-split over each. Header-only: the
// tools' paths come from each test's build definitions.

#include "splittesting.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QTest>

// One kind of input: its file, and whether it is read from standard input.
struct InputKind
{
    const char *name;
    const char *file;
    bool pipe;
};

inline const QList<InputKind> &inputKinds()
{
    static const QList<InputKind> kinds{
        {"plain", "cohort.vcf", false},
        {"gzip", "gzip.vcf.gz", false},
        {"BGZF", "bgzf.vcf.gz", false},
        {"BGZF + .tbi", "tbi.vcf.gz", false},
        {"BGZF + .csi", "csi.vcf.gz", false},
        {"BCF", "cohort.bcf", false},
        {"BCF + .csi", "indexed.bcf", false},
        {"pipe", "cohort.vcf", true},
    };
    return kinds;
}

// Writes vcf into directory as each kind's file; false when a tool failed.
inline bool writeInputKinds(const QString &directory, const QByteArray &vcf)
{
    const QDir dir(directory);
    const QString path = dir.filePath("cohort.vcf");
    writeFile(path, vcf);
    writeFile(dir.filePath("gzip.vcf.gz"), gzipped(vcf));
    const QString bgzf = dir.filePath("bgzf.vcf.gz");
    writeFile(bgzf, programOutput(BGZIP, {"-c", path}, directory));
    bool made = QFile::copy(bgzf, dir.filePath("tbi.vcf.gz")) && QFile::copy(bgzf, dir.filePath("csi.vcf.gz"))
        && programOutput(TABIX, {"-p", "vcf", "tbi.vcf.gz"}, directory).isEmpty()
        && programOutput(TABIX, {"-C", "-p", "vcf", "csi.vcf.gz"}, directory).isEmpty();
    for (const QString name : {"cohort.bcf", "indexed.bcf"}) {
        made = made
            && programOutput(BCFTOOLS, {"view", "--no-version", "-Ob", "-o", name, "cohort.vcf"}, directory).isEmpty();
    }
    return made && programOutput(BCFTOOLS, {"index", "indexed.bcf"}, directory).isEmpty()
        && QFile::exists(dir.filePath("indexed.bcf.csi"));
}

// ostrel-split's files from kind with options, written plain into
// directory/out, or {"failed": a failure's text}.
inline FileContents splitInputKind(const QString &directory, const InputKind &kind, const QStringList &options)
{
    QDir(directory + "/out").removeRecursively();
    const QStringList arguments = QStringList{"-q", "-Ov", "-o", "out"} + options
        + QStringList{kind.pipe ? QStringLiteral("-") : QString::fromLatin1(kind.file)};
    const QByteArray out =
        programOutput(OSTREL_SPLIT, arguments, directory, kind.pipe ? directory + '/' + kind.file : QString());
    if (out.startsWith("failed"))
        return {{"failed", kind.name + QByteArray(": ") + out}};
    return readDirectory(directory + "/out");
}

#endif // INPUTKINDS_H
