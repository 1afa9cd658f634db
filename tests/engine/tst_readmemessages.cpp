// The table of messages in docs/messages.md against the program: each row's
// message is produced by a case of its own and must be printed exactly as the
// table shows it. A row without a case fails, and so does a case without a row.
//
// A new row needs a case in messageCases(): a shell line run beside the
// fixtures of writeFixtures() ("$SPLIT" is ostrel-split), or, for a fault the
// command line cannot make, a run through the engine in memory.

#include "memoryfilesystem.h"
#include "splittesting.h"
#include "splittexts.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <pthread.h>

namespace {

// Exactly one member is filled in: the cli helper of messageCases() leaves engine empty, and the
// engine helper leaves command empty. printsAsReadmeShows() tests engine first and falls back to
// command, so a case with both would never run its shell line.
struct MessageCase
{
    // Run by /bin/sh in a folder holding the fixtures. Only what reaches stderr is compared, so a
    // message found elsewhere has to be sent there, as the STOPPED.txt case does with cat.
    QString command;                      // a shell line, or
    std::function<QStringList()> engine;  // the messages of a run in memory
};

// runCommand() calls this for a new folder at each command, so a case may write beside the
// fixtures without disturbing the next one. Most faulty inputs are the three-sample cohort with
// one piece of text replaced.
void writeFixtures(const QDir &dir)
{
    const QStringList cohort{"NA12878", "HG00096", "HG00097"};
    const QByteArray vcf = makeVcf(cohort, 3);
    const auto write = [&dir](const QString &name, const QByteArray &bytes) { writeFile(dir.filePath(name), bytes); };
    // Works on a copy, so vcf stays whole for the fixtures that follow. A text that is not found
    // changes nothing and raises no error: if makeVcf() ever writes its lines differently, the
    // fixture silently becomes a plain cohort and its case fails for want of the message.
    const auto changed = [&vcf](const QByteArray &from, const QByteArray &to) { return QByteArray(vcf).replace(from, to); };
    write("cohort.vcf", vcf);
    write("one.vcf", makeVcf({"NA12878"}, 3));
    // The third line's position goes from 30 to 10, behind the 20 of the line before it. The
    // leading line feed ties the match to the start of a line.
    write("unsorted.vcf", changed("\n20\t30\t", "\n20\t10\t"));
    // The middle line moves to contig 21, so contig 20 comes back after it has ended. The
    // positions still rise, which leaves the split contig as the only thing wrong with the order.
    write("contigs.vcf", changed("\n20\t20\t", "\n21\t20\t"));
    // 030 is still 30 as a number, so the lines stay in order and neither of the two sorting
    // messages applies; the leading zero alone has to bring out the refusal to index.
    write("zero.vcf", changed("\n20\t30\t", "\n20\t030\t"));
    // Lines whose last sample field is 0|0:2 lose that field and its tab, which leaves them one
    // field short of the header's samples.
    write("ragged.vcf", changed("\t0|0:2\n", "\n"));
    // Takes off the final line feed and some of the text before it, so the input stops in the
    // middle of its last data line.
    write("cut.vcf", vcf.chopped(8));
    // Three samples for two files: two share family and the third goes to parents, so the N and
    // the M of "Processing N samples in M files" differ.
    write("groups.tsv", "NA12878\t-\tfamily\nHG00096\t-\tfamily\nHG00097\t-\tparents\n");
    write("twice.tsv", "NA12878\tchild\nHG00097\tchild\n");
    // The same sample, name and file twice. renamed.tsv differs from it in giving that sample two
    // names, and samename.tsv gives two samples one name: NA12878 is renamed to HG00096, which the
    // second row keeps as its own.
    write("doubled.tsv", "NA12878\t-\tfamily\nHG00096\t-\tfamily\nNA12878\t-\tfamily\n");
    write("renamed.tsv", "NA12878\tchild\tfamily\nNA12878\tkid\tfamily\n");
    write("unnamed.tsv", "NA12878\t-\tfamily,,parents\n");
    write("samename.tsv", "NA12878\tHG00096\tfamily\nHG00096\t-\tfamily\n");
    // Also the input that outgrows "ulimit -f 16": the shell counts in blocks of 512 bytes, so a
    // file may reach 8192 bytes, far less than 5001 lines take.
    write("long.vcf", makeVcf({"A", "B"}, 5001));
    // With "ulimit -n 40" a hundred output files cannot be open together. A regular file is then
    // planned in several passes, while a pipe, which cannot be read a second time, has to be
    // refused.
    write("wide.vcf", makeVcf(sampleNames(100), 3));
    const QByteArray compressed = gzipped(makeVcf(cohort, 3000));
    QByteArray corrupt = compressed;
    // A gzip member ends with four bytes of CRC and four of length, so the eighth byte from the
    // end is the first of the CRC. XOR with a value other than zero changes the byte whatever it
    // holds, and the compressed data before it still unpacks.
    corrupt[corrupt.size() - 8] = char(corrupt.at(corrupt.size() - 8) ^ 0x55);  // the CRC
    write("corrupt.vcf.gz", corrupt);
    // Five bytes less removes the length and one byte of the CRC. The compressed data itself is
    // complete, so the fault shows only to a reader that insists on the whole trailer.
    write("truncated.vcf.gz", compressed.chopped(5));
    write("trailing.vcf.gz", compressed + "garbage\n");
    write("taken.vcf", vcf);
    // DP is declared as both INFO and FORMAT, which the ambiguous-tag case of --fill-tags needs;
    // GQ is FORMAT only and CSQ is a String. The misspelt names in the cases, such as GQQ and DPP,
    // are one letter away from these, so renaming a tag here changes which "nearest" message is
    // printed.
    write("tags.vcf", changed("##source=test\n", "##FILTER=<ID=q10,Description=\"Q\">\n"
                                                 "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"D\">\n"
                                                 "##INFO=<ID=CSQ,Number=.,Type=String,Description=\"C\">\n"
                                                 "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"G\">\n"
                                                 "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"D\">\n"
                                                 "##FORMAT=<ID=GQ,Number=1,Type=Integer,Description=\"Q\">\n"));
    write("declared.vcf", changed("##source=test\n", "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"D\">\n"
                                                     "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"D\">\n"));
    // Numbers BCF cannot hold, in a header it can write.
    const QByteArray bcfHeader = "##contig=<ID=20>\n##INFO=<ID=DP,Number=1,Type=Integer,Description=\"D\">\n"
                                 "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"G\">\n"
                                 "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"D\">\n";
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, a position that looks valid, so
    // the message appears only if the range is checked on the full number.
    write("bigpos.vcf", changed("##source=test\n", bcfHeader).replace("\n20\t30\t", "\n20\t4294967297\t"));
    // 2147483648 is one more than the largest Integer the message allows. The tab in the searched
    // text makes sure that a whole value is replaced, not the first digit of a longer one.
    write("bigint.vcf", changed("##source=test\n", bcfHeader).replace("DP=2\t", "DP=2147483648\t"));
    // The empty suffix makes taken.vcf_samples itself, the others its numbered variants from 2 to
    // 10. With these names gone the program has to ask for -o DIR; if it tried further numbers,
    // this list would have to grow with it.
    for (const QString suffix : {"", "2", "3", "4", "5", "6", "7", "8", "9", "10"})
        dir.mkdir("taken.vcf_samples" + suffix);
    dir.mkdir("full");
    // The file inside is what matters: the case with "-o full" expects a folder that already holds
    // something to be refused.
    write("full/mine.txt", "mine");
}

// A run in memory of a cohort of three samples, its file system set up by
// `fault`; `observer` may step in while it runs.
QStringList runWithFault(const std::function<void(MemoryFileSystem &, SplitLimits &)> &fault,
                         const std::function<void(MemoryFileSystem &, RunObserver &)> &observe = {})
{
    MemoryFileSystem fileSystem;
    SplitLimits limits;
    // Small chunks spread the 300 lines over many reads, so a fault set for a certain read, such
    // as 3 or 8, strikes while the run is under way.
    limits.chunkSize = 1024;
    // Called before the run and after the chunk size is set, so a fault may override that too.
    // When an observer is used, the file system and index writer it puts in limits are replaced
    // below.
    fault(fileSystem, limits);
    // Without an observer runInMemory() does the whole job. Otherwise the run is put together by
    // hand on the same input, because the callbacks have to be in place before runSplit() starts.
    if (!observe)
        return messagesOf(runInMemory(fileSystem, makeVcf({"A", "B", "C"}, 300), limits));
    static NoIndexFileWriter noIndex;
    limits.fileSystem = &fileSystem;
    limits.indexFileWriter = &noIndex;
    fileSystem.files.insert("/mem/in.vcf", makeVcf({"A", "B", "C"}, 300));
    RunObserver observer;
    // The callbacks set here may keep references to fileSystem: it and the observer both live
    // until this function returns, and runSplit() has ended by then.
    observe(fileSystem, observer);
    runSplit("/mem/in.vcf", QByteArray(), observer, SplitRequest(), limits);
    return messagesOf(observer.record);
}

// No address space holds a stack this large, so no thread can start.
QStringList runWithoutThreads()
{
    pthread_attr_t defaults;
    // The defaults belong to the whole process, so they are saved before the change and put back
    // after the run. Left in place, the huge stack would also make later rows that start threads
    // fail.
    pthread_getattr_default_np(&defaults);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    // 2^44 bytes, or 16 TiB. The cast comes before the shift because an int cannot be shifted that
    // far.
    pthread_attr_setstacksize(&huge, size_t(1) << 44);
    // Reaches threads created without attributes of their own, which is how the engine can be made
    // to fail without a hook in it. The values are copied, so huge can be destroyed before the
    // run.
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
    const QStringList messages = runWithFault([](MemoryFileSystem &, SplitLimits &) {});
    pthread_setattr_default_np(&defaults);
    pthread_attr_destroy(&defaults);
    return messages;
}

// Between two passes, something else takes the place of a sample's file.
QStringList runWithFileReplaced()
{
    // One open sample at a time forces three samples into more than one pass, which gives the
    // replacement a moment between passes.
    return runWithFault([](MemoryFileSystem &, SplitLimits &limits) { limits.maxOpenSamples = 1; },
                        [](MemoryFileSystem &fileSystem, RunObserver &observer) {
                            // The stop question serves as a hook into the running engine. The flag
                            // lives inside the stored callable, hence mutable, and limits the
                            // replacement to one time however often the engine asks.
                            observer.onStopRequest = [&fileSystem, replaced = false]() mutable {
                                const QByteArray path = "/mem/in.vcf_samples/C.vcf";
                                if (!replaced && fileSystem.files.contains(path)) {
                                    replaced = true;
                                    // Removing the file first is what makes it another file under
                                    // the same name; writing into the existing one would leave it
                                    // the same file. The new one is closed at once, so no handle
                                    // stays open.
                                    fileSystem.removeFile(path);
                                    fileSystem.close(fileSystem.createFile(path));
                                }
                                // The run must go on to find the replaced file by itself; a stop
                                // here would end it with a different message.
                                return false;
                            };
                        });
}

enum class StopAt { InSecondPass, InRegions, AltOnly, AfterLastLine, WhileIndexing, AfterIndexing };

// A run in memory of six samples, two a pass (all in one when it selects
// lines), that a stop request ends where `stopAt` says; a stopped run ends
// with the line the command line prints.
QStringList runStopped(StopAt stopAt)
{
    MemoryFileSystem fileSystem;
    fileSystem.files.insert("/mem/in.vcf", makeVcf(sampleNames(6), 6000));
    // The one flag that ends the run: callbacks and the index writer set it, and onStopRequest
    // hands it to the engine. It is atomic so that they need not be on the same thread.
    std::atomic<bool> stop{false};
    std::atomic<bool> indexesStop{false};
    // For WhileIndexing nothing else in this function sets stop, so the writer has to. For
    // AfterIndexing it gets a flag that nobody reads, so that the indexes are finished and the
    // stop comes later.
    StoppingIndexFileWriter indexFileWriter(fileSystem, stopAt == StopAt::AfterIndexing ? indexesStop : stop);
    SplitLimits limits;
    limits.fileSystem = &fileSystem;
    limits.indexFileWriter = &indexFileWriter;
    SplitRequest request;
    // The first 3000 of the 6000 lines.
    request.lines.selectRegions = stopAt == StopAt::InRegions;
    request.lines.regions = {{"20", 1, 30000}};
    request.lines.altOnly = stopAt == StopAt::AltOnly;
    // Two samples at a time make three passes of the six. A stop in the second leaves two files
    // complete, two partly written and two without data lines, so the C, P and E of that message
    // are all 2.
    limits.maxOpenSamples = request.lines.selectRegions || request.lines.altOnly ? 0 : 2;
    if (stopAt == StopAt::WhileIndexing || stopAt == StopAt::AfterIndexing) {
        // Only these two cases ask for indexes: six samples give six, the number that the
        // AfterIndexing test below waits for.
        request.output.format = OutputFiles::Format::Compressed;
        request.output.index = OutputFiles::Index::Tbi;
    }
    int fiveThousands = 0;
    RunObserver observer;
    observer.onLinesDone = [&](qint64 lines, int) {
        const bool inPass = stopAt == StopAt::InSecondPass || stopAt == StopAt::InRegions || stopAt == StopAt::AltOnly;
        const int stopPass = stopAt == StopAt::InSecondPass ? 2 : 1;
        // The counter rises once a pass, so InSecondPass lets the first 5000 go by and stops at
        // the second. InRegions keeps only 3000 lines yet also waits for 5000, so it relies on
        // lines counting those read, not those kept.
        if (inPass && lines == 5000 && ++fiveThousands == stopPass)
            stop = true;
    };
    observer.onProgress = [&](qint64 done, qint64 total) {
        // The expected message calls the files complete, so this relies on done reaching total
        // only at the end of the third pass, not at the end of each.
        if (stopAt == StopAt::AfterLastLine && done == total)
            stop = true;
    };
    // After indexing: at the run's last look, the second after the index
    // step's last write.
    int asksAfterIndexes = 0;
    observer.onStopRequest = [&] {
        // The order of the conditions matters: questions asked before the sixth index is written
        // are not counted. The 2 follows the engine's own order of questions, so one more or one
        // fewer stop check after indexing moves the stop and can change the message.
        if (stopAt == StopAt::AfterIndexing && indexFileWriter.written() == 6 && ++asksAfterIndexes == 2)
            stop = true;
        return stop.load();
    };
    const SplitOutcome outcome = runSplit("/mem/in.vcf", QByteArray(), observer, request, limits);
    QStringList messages = messagesOf(observer.record);
    // A run that finished before the stop took hold adds no such line, and its case then fails.
    if (outcome.status == SplitOutcome::Status::Stopped)
        messages.append(stoppedText(request, outcome));
    return messages;
}

// A documented message -> the case that produces it.
QMap<QString, MessageCase> messageCases()
{
    // The message is the map's key, so it must be spelled exactly as in the table, and a message
    // entered twice would keep only one of its cases.
    const auto cli = [](const QString &command) { return MessageCase{command, {}}; };
    const auto engine = [](const std::function<QStringList()> &run) { return MessageCase{QString(), run}; };
    // In the stopping cases the sleep holds the pipe open, so the run waits for more input. The
    // loop waits for the output folder before the signal is sent, $! is the splitter as the last
    // command of the pipeline, and the final wait lets it print its last lines. The fifo case
    // gives only the first header line and keeps the fifo open through descriptor 3, so no samples
    // are known and no files exist yet.
    return {
        {"Processing N samples", cli("\"$SPLIT\" cohort.vcf")},
        {"Processing N samples in M files", cli("\"$SPLIT\" -G groups.tsv cohort.vcf")},
        {"Finished with K lines for N samples", cli("\"$SPLIT\" long.vcf")},
        {"Done", cli("\"$SPLIT\" cohort.vcf")},
        {"Planned: N files in P passes", cli("ulimit -n 40; \"$SPLIT\" --plan wide.vcf")},
        {"Stopped: the files hold the first K data lines",
         cli("{ cat cohort.vcf; sleep 5; } 2>/dev/null | \"$SPLIT\" -o out - & "
             "until [ -d out ]; do sleep 0.1; done; kill -TERM $!; wait $!")},
        {"Stopped: the files hold the first K data lines; no indexes were made",
         cli("{ cat cohort.vcf; sleep 5; } 2>/dev/null | \"$SPLIT\" -Oz -o out - & "
             "until [ -d out ]; do sleep 0.1; done; kill -TERM $!; wait $!")},
        {"The run that wrote this folder was stopped at TIME.",
         cli("{ cat cohort.vcf; sleep 5; } 2>/dev/null | \"$SPLIT\" -o out - & "
             "until [ -d out ]; do sleep 0.1; done; kill -TERM $!; wait $!; cat out/STOPPED.txt >&2")},
        {"Stopped: the files hold the first K data lines; summary.tsv counts what they hold",
         cli("{ cat cohort.vcf; sleep 5; } 2>/dev/null | \"$SPLIT\" --summary -o out - & "
             "until [ -d out ]; do sleep 0.1; done; kill -TERM $!; wait $!")},
        {"Stopped: the files hold the first K data lines; no stats.txt was written",
         cli("{ cat cohort.vcf; sleep 5; } 2>/dev/null | \"$SPLIT\" --stats -o out - & "
             "until [ -d out ]; do sleep 0.1; done; kill -TERM $!; wait $!")},
        {"Stopped: C files are complete, P hold the first K data lines, E hold none",
         engine([] { return runStopped(StopAt::InSecondPass); })},
        {"Stopped: the files hold the first K data lines in the regions",
         engine([] { return runStopped(StopAt::InRegions); })},
        {"Stopped: the files hold what --alt-only keeps of the first K data lines",
         engine([] { return runStopped(StopAt::AltOnly); })},
        {"Stopped: no files were made",
         cli("mkfifo in.fifo; \"$SPLIT\" -o out in.fifo & exec 3>in.fifo; printf '##fileformat=VCFv4.2\\n' >&3; "
             "kill -TERM $!; wait $!")},
        {"Stopped: the files are complete", engine([] { return runStopped(StopAt::AfterLastLine); })},
        {"Stopped: the files are complete; no indexes were kept",
         engine([] { return runStopped(StopAt::WhileIndexing); })},
        {"Stopped: the files and their indexes are complete",
         engine([] { return runStopped(StopAt::AfterIndexing); })},
        {"Not indexed: REASON", cli("\"$SPLIT\" -Oz zero.vcf")},
        {"Not indexed: positions not sorted at CHROM:POS", cli("\"$SPLIT\" -Oz unsorted.vcf")},
        {"Not indexed: contig lines not contiguous at CHROM:POS", cli("\"$SPLIT\" -Oz contigs.vcf")},
        {"To index, sort the input first: bcftools sort -Oz -o sorted.vcf.gz FILE",
         cli("\"$SPLIT\" -Oz -o out contigs.vcf")},
        {"Note: no contig NAME in the input (it has A, B, C)", cli("\"$SPLIT\" -r 22 contigs.vcf")},
        {"Note: no sample NAME in the input; left out", cli("\"$SPLIT\" --force-samples -s NA12878,nobody cohort.vcf")},
        {"Note: K data lines do not have one field per sample; the first is line L", cli("\"$SPLIT\" ragged.vcf")},
        // The file rewritten shorter in the second its index was made.
        {"Note: the index INDEX does not fit FILE; FILE was read whole",
         cli("'" BGZIP "' -c long.vcf > stale.vcf.gz && '" TABIX "' -p vcf stale.vcf.gz && '" BGZIP
             "' -c cohort.vcf > stale.vcf.gz && touch -r stale.vcf.gz stale.vcf.gz.tbi && \"$SPLIT\" -r 20 stale.vcf.gz")},
        {"Multi-sample VCF not found", cli("\"$SPLIT\" one.vcf")},
        {"Sample not found: NAME", cli("\"$SPLIT\" -s NA12878,nobody cohort.vcf")},
        {"Sample not found: NAME (nearest: NAME, NAME)", cli("\"$SPLIT\" -s HG0096 cohort.vcf")},
        {"No samples chosen", cli("\"$SPLIT\" -s ^NA12878,HG00096,HG00097 cohort.vcf")},
        {"Output name used twice: NAME", cli("\"$SPLIT\" -S twice.tsv cohort.vcf")},
        {"Sample listed twice for one file: SAMPLE for FILE", cli("\"$SPLIT\" -G doubled.tsv cohort.vcf")},
        {"Two names for one sample in one file: SAMPLE for FILE", cli("\"$SPLIT\" -G renamed.tsv cohort.vcf")},
        {"One name for two samples in one file: NAME for FILE", cli("\"$SPLIT\" -G samename.tsv cohort.vcf")},
        {"Empty file name in the groups file, for sample SAMPLE", cli("\"$SPLIT\" -G unnamed.tsv cohort.vcf")},
        {"The filter's tag NAME is both INFO and FORMAT in the header: write INFO/NAME or FMT/NAME",
         cli("\"$SPLIT\" -i 'DP>5' declared.vcf")},
        {"The filter's tag NAME is declared in the header neither as INFO nor as FORMAT",
         cli("\"$SPLIT\" -e 'GQ<20' cohort.vcf")},
        {"The filter's tag NAME is declared in the header neither as INFO nor as FORMAT (nearest: NAME)",
         cli("\"$SPLIT\" -e 'GQQ<20' tags.vcf")},
        {"The filter's tag INFO/NAME is not defined in the header", cli("\"$SPLIT\" -i 'INFO/XYZW>1' tags.vcf")},
        {"The filter's tag INFO/NAME is not defined in the header (nearest: INFO/NAME, FMT/NAME)",
         cli("\"$SPLIT\" -i 'INFO/DPP>1' tags.vcf")},
        {"The filter's FILTER NAME is not defined in the header", cli("\"$SPLIT\" -i 'FILTER=\"zzzzzz\"' tags.vcf")},
        {"The filter's FILTER NAME is not defined in the header (nearest: NAME)",
         cli("\"$SPLIT\" -i 'FILTER=\"pass\"' tags.vcf")},
        {"The filter compares a String tag with a number: COMPARISON", cli("\"$SPLIT\" -i 'INFO/CSQ>3' tags.vcf")},
        {"The filter compares a number with a text: COMPARISON", cli("\"$SPLIT\" -e 'INFO/DP=\"10\"' tags.vcf")},
        {"The filter puts ! before a FORMAT tag: COMPARISON", cli("\"$SPLIT\" -e '!(GQ>20)' tags.vcf")},
        {"The filter's sample index is too large: COMPARISON (a file may hold only N, counted from 0)",
         cli("\"$SPLIT\" -i 'FMT/DP[1:0]>1' tags.vcf")},
        {"-k LIST keeps no FORMAT tag the header defines", cli("\"$SPLIT\" -k FMT/XYZW tags.vcf")},
        {"--fill-tags reads FORMAT/NAME, which the header does not define as FORMAT",
         cli("\"$SPLIT\" --fill-tags 'X=sum(FORMAT/XYZW)' tags.vcf")},
        {"--fill-tags reads FORMAT/NAME, which the header does not define as FORMAT (nearest: FORMAT/NAME)",
         cli("\"$SPLIT\" --fill-tags 'X=sum(FORMAT/DPP)' tags.vcf")},
        {"--fill-tags reads NAME, which is both INFO and FORMAT in the header: write FORMAT/NAME",
         cli("\"$SPLIT\" --fill-tags 'X=sum(DP)' tags.vcf")},
        {"-k LIST keeps no FORMAT tag the header defines (nearest: FMT/NAME)", cli("\"$SPLIT\" -k FMT/GQQ tags.vcf")},
        {"Note: the filter reads a comma in a text as \"or\", as bcftools does: COMPARISON",
         cli("\"$SPLIT\" -o comma -i 'INFO/CSQ=\"a,b\"' tags.vcf")},
        {"Note: -k names tags the header does not define: INFO/NAME, FMT/NAME",
         cli("\"$SPLIT\" -o noted -k INFO/NOPE,FMT/GT,NOPE2 tags.vcf")},
        {"Unable to open file", cli("\"$SPLIT\" missing.vcf")},
        {"Unable to create directory", cli("\"$SPLIT\" -o full cohort.vcf")},
        {"choose a folder with -o DIR", cli("\"$SPLIT\" taken.vcf")},
        {"Unable to write BCF: the header has no ##contig lines; add them, or write VCF (-O z)",
         cli("\"$SPLIT\" -O b cohort.vcf")},
        {"Unable to write BCF: the line at CHROM:POS has a position past 2147483647, which BCF cannot hold: write VCF "
         "(-O z)",
         cli("\"$SPLIT\" -O b bigpos.vcf")},
        {"Unable to write BCF: the line at CHROM:POS has an Integer outside -2147483640 to 2147483647, which BCF "
         "cannot hold: write VCF (-O z)",
         cli("\"$SPLIT\" -O b bigint.vcf")},
        {"Unable to create file for sample NAME", engine([] {
             return runWithFault([](MemoryFileSystem &fileSystem, SplitLimits &) {
                 fileSystem.failingCreate = 2;
                 fileSystem.createError = EACCES;
             });
         })},
        {"Write error: REASON", cli("ulimit -f 16; \"$SPLIT\" long.vcf")},
        {"Write error: FILE was replaced during the run", engine(runWithFileReplaced)},
        {"Read error: REASON", cli("\"$SPLIT\" truncated.vcf.gz")},
        {"Read error: the input changed during the run", engine([] {
             return runWithFault([](MemoryFileSystem &fileSystem, SplitLimits &) {
                 fileSystem.changingRead = 3;
                 // The input loses its last 100 bytes after the run has begun, so what is left no
                 // longer agrees with what was there at the start.
                 fileSystem.change = [](QByteArray &file) { file.chop(100); };
             });
         })},
        {"Read error: the compressed data is corrupt", cli("\"$SPLIT\" corrupt.vcf.gz")},
        {"Read error: the compressed data ends too early (the file is truncated)",
         cli("\"$SPLIT\" truncated.vcf.gz")},
        {"Read error: unexpected data after the compressed data", cli("\"$SPLIT\" trailing.vcf.gz")},
        {"Read error: the input ends inside a line (the file is truncated)", cli("\"$SPLIT\" cut.vcf")},
        {"Too many samples to read a pipe in one pass: N files needed, M allowed; give a regular file or raise the "
         "open-file limit",
         cli("ulimit -n 40; cat wide.vcf | \"$SPLIT\" -o out -")},
        {"Out of memory", engine([] {
             return runWithFault([](MemoryFileSystem &fileSystem, SplitLimits &) { fileSystem.throwingRead = 8; });
         })},
        {"Unable to start a thread: REASON", engine(runWithoutThreads)},
    };
}

// The table's words in capitals stand for what a run fills in; "A, B, C"
// for a list of names, C alone for a count.
QRegularExpression messagePattern(const QString &message)
{
    // A word that is missing here is taken literally, so a new placeholder in the table needs an
    // entry. CHROM stops at a colon, which leaves the digits after it to POS.
    static const QList<QPair<QString, QString>> placeholders{
        {"A, B, C", ".+"},      {"N", "[0-9]+"},   {"K", "[0-9]+"},    {"L", "[0-9]+"},     {"M", "[0-9]+"},
        {"C", "[0-9]+"},        {"P", "[0-9]+"},   {"E", "[0-9]+"},    {"NAME", ".+"},      {"SAMPLE", ".+"},
        {"FILE", ".+"},         {"INDEX", ".+"},   {"REASON", ".+"},   {"CHROM", "[^:]+"},  {"POS", "[0-9]+"},
        {"TIME", "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z"},
        {"COMPARISON", ".+"},   {"LIST", ".+"},
    };
    QStringList words;
    for (const auto &[word, stands] : placeholders)
        words.append(QRegularExpression::escape(word));
    // The word boundaries keep N from matching inside NAME, or P inside Planned, so the order of
    // the words does not matter.
    const QRegularExpression placeholder("\\b(" + words.join('|') + ")\\b");
    QString pattern;
    qsizetype from = 0;
    for (auto matches = placeholder.globalMatch(message); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        // Always finds an entry, since the captured text is one of these words; the result can be
        // used without comparing it with the end.
        const auto stood = std::find_if(placeholders.cbegin(), placeholders.cend(),
                                        [&match](const auto &entry) { return entry.first == match.captured(1); });
        // Literal text is escaped and placeholders are not. "Finished with K lines for N samples"
        // adds "Finished with " and [0-9]+, then " lines for " and [0-9]+; the closing " samples"
        // is left for after the loop.
        pattern += QRegularExpression::escape(message.mid(from, match.capturedStart() - from)) + stood->second;
        from = match.capturedEnd();
    }
    // The text after the last placeholder, or the whole message when it has none, as with "Done".
    pattern += QRegularExpression::escape(message.mid(from));
    // Anchored at both ends, so a line with extra words before or after the message does not pass.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// The first column of the table under "| Message | Meaning |".
QStringList tableMessages()
{
    QFile table(QStringLiteral(OSTREL_MESSAGES_DOC));
    // An unreadable table gives an empty list, which everyCaseHasARow() turns into a failure by
    // its check on the size.
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(table.readAll()).split('\n');
    const qsizetype heading = lines.indexOf(QStringLiteral("| Message | Meaning |"));
    QStringList messages;
    // Two lines on from the heading, past the row of dashes, up to the first line that does not
    // start with a bar. "| Done | text |" is cut at the first " | " to "| Done", and dropping two
    // characters leaves "Done"; a message can therefore not contain " | " itself. A missing
    // heading gives -1 and ends the loop at once.
    for (qsizetype i = heading + 2; heading >= 0 && i < lines.size() && lines.at(i).startsWith('|'); ++i)
        messages.append(lines.at(i).section(QStringLiteral(" | "), 0, 0).mid(2));
    return messages;
}

// What ostrel-split printed on stderr, a line each; detail lines without
// their indent.
QStringList runCommand(const QString &command)
{
    QTemporaryDir dir;
    writeFixtures(QDir(dir.path()));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // The variables of the test's own environment are kept, so that the shell finds cat, mkfifo
    // and the like through PATH.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SPLIT", QStringLiteral(OSTREL_SPLIT));
    process.setProcessEnvironment(environment);
    process.start("/bin/sh", {"-c", command});
    // After a minute the test goes on with whatever was printed so far, so a hanging command shows
    // up as a missing message with its output beside it.
    if (!process.waitForFinished(60000))
        qWarning("the command did not finish");
    QStringList lines;
    for (QString line : QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts)) {
        // The patterns are anchored, so an indented detail line could not match with its two
        // spaces. Deeper indents keep the rest of theirs.
        if (line.startsWith(QStringLiteral("  ")))
            line.remove(0, 2);
        lines.append(line);
    }
    return lines;
}

} // namespace

// The two tests check opposite directions: everyCaseHasARow() goes from the cases to the table,
// printsAsReadmeShows() from each row of the table to its case and then runs it.
class TestReadmeMessages : public QObject
{
    Q_OBJECT

private slots:
    void everyCaseHasARow();
    void printsAsReadmeShows_data();
    void printsAsReadmeShows();
};

// A case whose row went away would check nothing.
void TestReadmeMessages::everyCaseHasARow()
{
    const QStringList messages = tableMessages();
    // Catches a file that was not found or a heading that was reworded, which would otherwise look
    // like a missing row for the first case.
    QVERIFY2(messages.size() >= 20, "the table of docs/messages.md is missing or cut short");
    for (const QString &message : messageCases().keys())
        QVERIFY2(messages.contains(message), qPrintable("no docs/messages.md row for the case \"" + message + '"'));
}

void TestReadmeMessages::printsAsReadmeShows_data()
{
    QTest::addColumn<QString>("message");

    // The message is also the row's tag, so a failure names it and a single row can be picked on
    // the command line of the test.
    for (const QString &message : tableMessages())
        QTest::newRow(qPrintable(message)) << message;
}

void TestReadmeMessages::printsAsReadmeShows()
{
    QFETCH(QString, message);

    // Building the map runs nothing: it holds only shell lines and callables, so making it anew
    // for each row costs little.
    const QMap<QString, MessageCase> cases = messageCases();
    // Must come before value(), which would return an empty case for an unknown message and run an
    // empty shell line.
    QVERIFY2(cases.contains(message), "this docs/messages.md row has no case in messageCases()");
    const MessageCase &produce = cases.value(message);
    const QStringList lines = produce.engine ? produce.engine() : runCommand(produce.command);

    const QRegularExpression pattern = messagePattern(message);
    const auto shown = [&pattern](const QString &line) { return pattern.match(line).hasMatch(); };
    // One matching line is enough, because a run prints others around it, such as the count of
    // samples. The failure text lists what was printed instead.
    QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), shown),
             qPrintable("expected \"" + message + "\", got:\n" + lines.join('\n')));
}

QTEST_GUILESS_MAIN(TestReadmeMessages)
#include "tst_readmemessages.moc"
