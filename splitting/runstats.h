#ifndef RUNSTATS_H
#define RUNSTATS_H

#include "passparts.h"
#include "variantstats.h"

#include <QByteArray>
#include <QList>

#include <utility>
#include <vector>

class SampleFileSet;
struct CountedSample;
struct Failure;
struct SamplePlan;
struct SplitRequest;
struct WrittenFile;

constexpr char statsFileName[] = "stats.txt";

// What --stats counts in a run: the lines' numbers and each chosen sample's
// (the samples of the plan's files, each once, in the order the files first
// hold them), and which file counts each sample.
struct RunStats
{
    QList<QByteArray> names;  // as the input's column line names them
    std::vector<std::pair<int, int>> owned;  // (column, place), file after file
    std::vector<int> firstOwned{0};
    SiteStats sites;
    std::vector<SampleStats> samples;
    LineCarriers carriers;

    StatsCounting counting();
};

// sampleNames: the input's column line.
RunStats planRunStats(const SamplePlan &plan, const QList<QByteArray> &sampleNames);

// stats.txt: bcftools stats' text for the chosen samples of an input of
// inputSamples samples named inputName, once the singletons are counted.
QByteArray statsText(const RunStats &stats, const QByteArray &inputName, int inputSamples);

// Counts the singletons, at the end of the lines; then the samples' numbers.
QList<CountedSample> countedSamples(RunStats &stats);
// Gives each of the plan's files its samples' places among those numbers.
void placeCountedSamples(const RunStats &stats, const SamplePlan &plan, QList<WrittenFile> &files);

// Writes statsFileName beside the files, once the singletons are counted.
Failure writeStatsFile(SampleFileSet &files, const RunStats &stats, const SplitRequest &request, int inputSamples);

#endif // RUNSTATS_H
