#ifndef SPLITJOB_H
#define SPLITJOB_H

#include <QString>

#include <functional>

// How a split run talks to whoever drives it: status messages out, the stop
// flag in (asked once per data line).
struct SplitReport
{
    std::function<void(const QString &)> message;
    std::function<bool()> stopRequested;
};

// Splits the multi-sample VCF at inputPath into one VCF per sample. The files
// go into a new directory beside the input (name_samples, name_samples2 ...
// name_samples10), or into outputDirectory when it is given, which the run
// creates. Every outcome is reported as a message; a run that fails removes
// what it created.
void splitVcf(const QString &inputPath, const QString &outputDirectory, const SplitReport &report);

#endif // SPLITJOB_H
