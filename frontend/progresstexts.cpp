/*
 * Words the status lines for the start of a run, its end and a plan, from counts alone.
 */
#include "splittexts.h"

QString startedText(int sampleCount, int fileCount)
{
    // A file per sample: the words the window has always had.
    if (sampleCount == fileCount)
        return QStringLiteral("Processing ") + QString::number(sampleCount) + QStringLiteral(" samples");
    // Only a count of 1 takes the singular: 3 samples and 1 file give "Processing 3 samples in 1
    // file", while 3 and 3 have already returned without naming files.
    const auto counted = [](int count, const char *one, const char *many) {
        return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
    };
    return QStringLiteral("Processing %1 in %2")
        .arg(counted(sampleCount, "sample", "samples"), counted(fileCount, "file", "files"));
}

QString linesDoneText(qint64 lines, int sampleCount)
{
    return QStringLiteral("Finished with ") + QString::number(lines) + QStringLiteral(" lines for ")
        + QString::number(sampleCount) + QStringLiteral(" samples");
}

QString plannedText(int fileCount, int passes)
{
    return QStringLiteral("Planned: %1 files in %2 %3")
        .arg(fileCount)
        .arg(passes)
        .arg(passes == 1 ? QStringLiteral("pass") : QStringLiteral("passes"));
}
