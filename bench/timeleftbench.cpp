// timeleftbench: runs the engine on one input as the window does and sets
// the window's time-left estimate, at 20, 50 and 80 % of the progress it
// shows, against the time the run then actually took. One tab-separated
// line per point: percent, elapsed ms, predicted ms left, actual ms left,
// error (predicted over actual, minus 1), and the same at the pace since
// the start of the run (file creation included) for comparison. With
// --reports, every report follows: elapsed ms, done and total.
//
// timeleftbench INPUT OUTPUT-FOLDER [plain|compressed] [--reports]
#include "split.h"
#include "timeleft.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTextStream>

#include <cstdio>

namespace {

struct Sample
{
    qint64 elapsed;
    qint64 done;
    qint64 total;
};

class Recorder final : public SplitObserver
{
public:
    Recorder() { clock.start(); }

    bool stopRequested() override { return false; }
    void progressed(qint64 done, qint64 total) override { samples.append({clock.elapsed(), done, total}); }

    QElapsedTimer clock;
    QList<Sample> samples;
};

QString errorText(qint64 predicted, qint64 actual)
{
    return QString::number(actual > 0 ? double(predicted) / double(actual) - 1 : 0, 'f', 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fputs("usage: timeleftbench INPUT OUTPUT-FOLDER [plain|compressed] [--reports]\n", stderr);
        return 2;
    }
    SplitRequest request;
    request.inputPath = argv[1];
    request.outputDirectory = argv[2];
    if (argc > 3 && QByteArray(argv[3]) == "compressed")
        request.output.format = OutputFiles::Format::Compressed;
    Recorder recorder;
    const SplitOutcome outcome = splitVcf(request, recorder);
    const qint64 end = recorder.clock.elapsed();
    if (outcome.status != SplitOutcome::Status::Done) {
        std::fputs("timeleftbench: the run did not complete\n", stderr);
        return 1;
    }
    QTextStream out(stdout);
    out << "percent\telapsed_ms\tpredicted_ms\tactual_ms\terror\tfrom_start_ms\tfrom_start_error\ttotal_ms\n";
    for (const int percent : {20, 50, 80}) {
        TimeLeft timeLeft;
        for (const Sample &sample : recorder.samples) {
            timeLeft.progressed(sample.elapsed, sample.done, sample.total);
            if (sample.done * 100 < qint64(percent) * sample.total)
                continue;
            const qint64 predicted = timeLeft.millisecondsLeft();
            const qint64 fromStart = sample.elapsed * (sample.total - sample.done) / sample.done;
            const qint64 actual = end - sample.elapsed;
            out << percent << '\t' << sample.elapsed << '\t' << predicted << '\t' << actual << '\t'
                << errorText(predicted, actual) << '\t' << fromStart << '\t' << errorText(fromStart, actual) << '\t'
                << end << '\n';
            break;
        }
    }
    if (argc > 4 && QByteArray(argv[4]) == "--reports") {
        out << "elapsed_ms\tdone\ttotal\n";
        for (const Sample &sample : recorder.samples)
            out << sample.elapsed << '\t' << sample.done << '\t' << sample.total << '\n';
    }
    return 0;
}
