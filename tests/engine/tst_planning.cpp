// The planners: which samples get which file, which names are near a name
// not found, and how many passes a run takes.

#include "nearestnames.h"
#include "passplan.h"
#include "sampleplan.h"

#include <QTest>

// Feeds tables of small inputs to the planners and compares what they return, in memory and
// without touching a data file. Qt Test runs each _data function first, then the function of the
// same name once per row, which fetches the row's values by column name. Sample choices come from
// text as the options take it, go through a parser where there is one, and end in planSamples().
// Both the -G and the -S tables share one set of columns and one checker, which flattens a plan to
// short text. Refusals travel as int and are compared before any of the plan.
class TestPlanning : public QObject
{
    Q_OBJECT

private slots:
    void plansSamples_data();
    void plansSamples();
    void findsNearestNames_data();
    void findsNearestNames();
    void plansGroups_data();
    void plansGroups();
    void plansSampleSets_data();
    void plansSampleSets();
    void readsSamplesFileLines_data();
    void readsSamplesFileLines();
    void plansPasses_data();
    void plansPasses();
    void sizesBuffers_data();
    void sizesBuffers();
};

void TestPlanning::plansSamples_data()
{
    // QFETCH finds a column by its name and type, so both must match the fetches in
    // plansSamples(), and each row must stream its values in the order of these lines.
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArray>("list");  // as -s takes it; empty: no list
    QTest::addColumn<QByteArray>("file");  // as -S takes it; empty: no file
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QByteArray>("subject");
    // Zero-based positions in names, one for each planned file.
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<QByteArrayList>("stems");

    const QByteArrayList abc{"A", "B", "C"};
    const int none = int(SampleRefusal::None);
    QTest::newRow("all") << abc << QByteArray() << QByteArray() << none << QByteArray() << QList<int>{0, 1, 2}
                         << abc;
    // The list says which samples to take, not their order: "C,A" still gives column 0 before
    // column 2.
    QTest::newRow("chosen, in input order") << abc << QByteArray("C,A") << QByteArray() << none << QByteArray()
                                            << QList<int>{0, 2} << QByteArrayList{"A", "C"};
    QTest::newRow("excluded") << abc << QByteArray("^B") << QByteArray() << none << QByteArray()
                              << QList<int>{0, 2} << QByteArrayList{"A", "C"};
    QTest::newRow("a name picks every sample of it")
        << QByteArrayList{"A", "B", "A"} << QByteArray("A") << QByteArray() << none << QByteArray()
        << QList<int>{0, 2} << QByteArrayList{"A", "A"};
    // A stem becomes a file name, so a slash turns into "_", a leading dot gets "_" put before it,
    // and an empty name becomes "_".
    QTest::newRow("unsafe names made safe")
        << QByteArrayList{"a/b", ".hidden", ""} << QByteArray() << QByteArray() << none << QByteArray()
        << QList<int>{0, 1, 2} << QByteArrayList{"a_b", "_.hidden", "_"};
    // The "-" in the second column keeps the name A inside the file, while the third column names
    // the file "first". C gives neither and is used for both.
    QTest::newRow("file names given") << abc << QByteArray() << QByteArray("A\t-\tfirst\nC\n") << none << QByteArray()
                                      << QList<int>{0, 2} << QByteArrayList{"first", "C"};
    QTest::newRow("unknown name") << abc << QByteArray("A,D") << QByteArray() << int(SampleRefusal::NotFound)
                                  << QByteArray("D") << QList<int>() << QByteArrayList();
    // A name that matches nothing is refused in an exclusion too, though leaving out D would
    // change nothing.
    QTest::newRow("unknown name excluded") << abc << QByteArray("^D") << QByteArray()
                                           << int(SampleRefusal::NotFound) << QByteArray("D") << QList<int>()
                                           << QByteArrayList();
    // One ^ in front covers the whole list, so A, B and C all go. No single name is at fault,
    // hence the empty subject.
    QTest::newRow("every sample excluded") << abc << QByteArray("^A,B,C") << QByteArray()
                                           << int(SampleRefusal::NoneChosen) << QByteArray() << QList<int>()
                                           << QByteArrayList();
    // A is renamed to B and its file is named after that, which meets the file of the real B. A
    // given name clashing with a default one is enough for a refusal.
    QTest::newRow("given name is another sample's") << abc << QByteArray() << QByteArray("A\tB\nB\n")
                                                    << int(SampleRefusal::NameUsedTwice) << QByteArray("B")
                                                    << QList<int>() << QByteArrayList();
    QTest::newRow("given name used twice") << abc << QByteArray() << QByteArray("A\tx\nB\tx\n")
                                           << int(SampleRefusal::NameUsedTwice) << QByteArray("x") << QList<int>()
                                           << QByteArrayList();
    // Two samples of one name share a stem; files get _2 later, no refusal.
    QTest::newRow("same name twice, no name given")
        << QByteArrayList{"A", "A"} << QByteArray() << QByteArray() << none << QByteArray() << QList<int>{0, 1}
        << QByteArrayList{"A", "A"};
}

void TestPlanning::plansSamples()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, file);
    QFETCH(int, refusal);
    QFETCH(QByteArray, subject);
    QFETCH(QList<int>, columns);
    QFETCH(QByteArrayList, stems);

    // Left as constructed, the choice takes all samples, which is what the row "all" expects.
    SampleChoice choice;
    if (!list.isEmpty())
        choice = sampleListChoice(list);
    // The text is parsed for each row, but becomes the choice further down only when there is
    // some. Sets without a single line would be refused as NoneChosen, as the row "only comments"
    // of plansSampleSets_data() shows, not taken as all samples.
    SamplesFileProblem problem;
    SampleSets sets;
    QVERIFY(parseSamplesFile(file, sets.sets, problem));
    if (!file.isEmpty())
        choice = std::move(sets);
    SamplePlan plan;
    QByteArray named;
    QCOMPARE(int(planSamples(names, choice, plan, named)), refusal);
    // This runs for accepted rows too, so planSamples() must leave the subject empty when it
    // refuses nothing.
    QCOMPARE(named, subject);
    // What a plan holds after a refusal is left open; the empty columns and stems in those rows
    // are fillers.
    if (refusal != int(SampleRefusal::None))
        return;
    // Copied into a QList because QCOMPARE needs both sides to be of one type.
    QCOMPARE(QList<int>(plan.columns.begin(), plan.columns.end()), columns);
    QCOMPARE(plan.fileStems, stems);
    // A sample's file holds its one column under its own name.
    QCOMPARE(int(plan.firstColumn.size()), plan.count() + 1);
    // Inside this loop file is a number and hides the fetched text of the same name.
    for (int file = 0; file < plan.count(); ++file) {
        QCOMPARE(plan.firstColumn.at(size_t(file)), file);
        // Compared with the input name, not the stem: the file "first" still has A as its column.
        QCOMPARE(plan.columnNames.at(file), names.at(columns.at(file)));
    }
}

namespace {

// The columns of a table of planned files, read from text as the option
// named takes it.
void addPlannedFilesColumns(const char *text)
{
    QTest::addColumn<QByteArrayList>("names");
    // The one column whose name differs between the tables. It must be the name the calling test
    // fetches, "groups" or "samplesFile"; checkPlannedFiles() fetches the other five.
    QTest::addColumn<QByteArray>(text);
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QByteArray>("subject");
    // The file a refusal is about, empty where the refusal names none. In plansSamples_data() the
    // column of this name is input text instead.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("files");  // "stem=column:name,column:name"
}

} // namespace

void TestPlanning::plansGroups_data()
{
    addPlannedFilesColumns("groups");  // as -G takes it

    const QByteArrayList abcd{"A", "B", "C", "D"};
    const int none = int(SampleRefusal::None);
    // D's line names g2 before g1, so g2 is planned first. Within g2, B (column 1) comes before D
    // (column 3) although D is listed first, and A is called ay in g1.
    QTest::newRow("first named first, columns in input order")
        << abcd << QByteArray("# x\nD\t-\tg2,g1\nA\tay\tg1\n\nB - g2\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"g2=1:B,3:D", "g1=0:ay,3:D"};
    // A line with a tab is split at tabs alone, so "a b" stays one name. The second line has no
    // tab, and there a run of spaces counts as one separator.
    QTest::newRow("spaces only in a line without tabs: the name keeps its space")
        << abcd << QByteArray("A\ta b\tg\nB   -   g\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"g=0:a b,1:B"};
    // The carriage return must go before the fields are read, or the group would be called "g\r".
    QTest::newRow("CRLF lines, an empty new name keeps the name")
        << abcd << QByteArray("A\t\tg\r\nC\t-\tg\r\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"g=0:A,2:C"};
    QTest::newRow("a name picks every sample of it")
        << QByteArrayList{"A", "B", "A"} << QByteArray("A\t-\tg\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"g=0:A,2:A"};
    // The same cleaning as for sample names: the slash becomes "_" and the leading dot gets "_"
    // before it.
    QTest::newRow("file name cleaned") << abcd << QByteArray("A\t-\t.x/y\n") << none << QByteArray()
                                       << QByteArray() << QByteArrayList{"_.x_y=0:A"};
    QTest::newRow("unknown sample") << abcd << QByteArray("A\t-\tg\nE\t-\tg\n") << int(SampleRefusal::NotFound)
                                    << QByteArray("E") << QByteArray() << QByteArrayList();
    // The first line puts A in g and h, the second in h again under the same name. The refusal
    // names h, the file where the two lines meet.
    QTest::newRow("listed twice") << abcd << QByteArray("A\t-\tg,h\nA\t-\th\n")
                                  << int(SampleRefusal::SampleListedTwice) << QByteArray("A") << QByteArray("h")
                                  << QByteArrayList();
    // "-" stands for the name A itself, so g would get the one sample as x and as A. That is told
    // apart from a plain repeat.
    QTest::newRow("renamed twice") << abcd << QByteArray("A\tx\tg\nA\t-\tg\n")
                                   << int(SampleRefusal::SampleRenamedTwice) << QByteArray("A") << QByteArray("g")
                                   << QByteArrayList();
    // Renaming A to B is no fault alone; it is refused because g also holds the real B and would
    // have two columns of one name.
    QTest::newRow("a new name another member's") << abcd << QByteArray("A\tB\tg\nB\t-\tg\n")
                                                 << int(SampleRefusal::ColumnNameTwice) << QByteArray("B")
                                                 << QByteArray("g") << QByteArrayList();
    QTest::newRow("no sample lines") << abcd << QByteArray("# A\t-\tg\n\n") << int(SampleRefusal::NoneChosen)
                                     << QByteArray() << QByteArray() << QByteArrayList();
    // New names count per file: x in g and y in h do not conflict.
    QTest::newRow("same sample, other files, other names")
        << abcd << QByteArray("A\tx\tg\nA\ty\th\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"g=0:x", "h=0:y"};
    // The comma leaves an empty second file name. With no file to name, the refusal gives the
    // sample of the line.
    QTest::newRow("trailing comma") << abcd << QByteArray("A\t-\tg,\n") << int(SampleRefusal::EmptyGroupFileName)
                                    << QByteArray("A") << QByteArray() << QByteArrayList();
    // Clashes are judged after cleaning: x/y becomes x_y, which the second line also asks for.
    QTest::newRow("two files, one stem") << abcd << QByteArray("A\t-\tx/y\nB\t-\tx_y\n")
                                         << int(SampleRefusal::NameUsedTwice) << QByteArray("x_y") << QByteArray()
                                         << QByteArrayList();
}

namespace {

// The files planned for the choice, each as "stem=column:name,column:name".
void checkPlannedFiles(const SampleChoice &choice)
{
    // QFETCH reads the current row from a helper as well. A failed check returns from this
    // function alone, so callers should do nothing after it that relies on success.
    QFETCH(QByteArrayList, names);
    QFETCH(int, refusal);
    QFETCH(QByteArray, subject);
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, files);

    SamplePlan plan;
    QByteArray named;
    QByteArray namedFile;
    QCOMPARE(int(planSamples(names, choice, plan, named, &namedFile)), refusal);
    QCOMPARE(named, subject);
    QCOMPARE(namedFile, file);
    if (refusal != int(SampleRefusal::None))
        return;
    QByteArrayList planned;
    for (int group = 0; group < plan.count(); ++group) {
        // A file's column names are held as one string joined by tabs, ready to split into one
        // name per column.
        const QByteArrayList columnNames = plan.columnNames.at(group).split('\t');
        QByteArrayList members;
        // Example from the first row of plansGroups_data(): columns 1, 3, 0, 3 with firstColumn 0,
        // 2, 4. For group 1, i runs over 2 and 3, and taking off its start, 2, gives places 0 and
        // 1 in that group's own names, so "g1=0:ay,3:D".
        for (int i = plan.firstColumn.at(size_t(group)); i < plan.firstColumn.at(size_t(group) + 1); ++i)
            members.append(QByteArray::number(plan.columns.at(size_t(i))) + ':'
                           + columnNames.value(i - plan.firstColumn.at(size_t(group))));
        planned.append(plan.fileStems.at(group) + '=' + members.join(','));
    }
    QCOMPARE(planned, files);
}

} // namespace

void TestPlanning::plansGroups()
{
    QFETCH(QByteArray, groups);
    // This parser reports no fault of its own here; a bad line such as one with a trailing comma
    // shows up as a refusal by planSamples().
    const SampleChoice choice = SampleGroups{parseGroupsFile(groups)};
    checkPlannedFiles(choice);
}

void TestPlanning::plansSampleSets_data()
{
    addPlannedFilesColumns("samplesFile");  // as -S takes it

    const QByteArrayList abcd{"A", "B", "C", "D"};
    const int none = int(SampleRefusal::None);
    // Unlike -G and -s, the order in the line is kept: "D,B" gives column 3 before column 1, and
    // the file is named after D.
    QTest::newRow("a file a line, samples as listed, named after the first")
        << abcd << QByteArray("# x\nD,B\n\nA\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"D=3:D,1:B", "A=0:A"};
    // New names pair with samples by place, C with cee and A with ay, and the default file name
    // follows the first new name, not the first sample.
    QTest::newRow("renamed: named after the first new name")
        << abcd << QByteArray("C,A\tcee,ay\nB  bee\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"cee=2:cee,0:ay", "bee=1:bee"};
    // In the third column "-" means the default name, so C renamed to see goes to the file see,
    // and D with two dashes is the same as D alone.
    QTest::newRow("a file name, - keeps names, - the default name")
        << abcd << QByteArray("A,B\t-\tab\nC\tsee\t-\nD - -\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"ab=0:A,1:B", "see=2:see", "D=3:D"};
    QTest::newRow("a sample in two files") << abcd << QByteArray("A\nA,B\tx,y\n") << none << QByteArray()
                                           << QByteArray() << QByteArrayList{"A=0:A", "x=0:x,1:y"};
    // A line with a single name shared by two samples makes a file for each, where -G puts both in
    // one file.
    QTest::newRow("one name of twins: a file for each")
        << QByteArrayList{"A", "B", "A"} << QByteArray("A\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"A=0:A", "A=2:A"};
    // Neither name was given by the user, so two stems A are accepted. The row "a given name
    // twice" below shows the same clash refused when both were asked for.
    QTest::newRow("default names alike get numbered later")
        << abcd << QByteArray("A\nA,B\n") << none << QByteArray() << QByteArray()
        << QByteArrayList{"A=0:A", "A=0:A,1:B"};
    // The refusal names the file as it would have been called, after its first sample A.
    QTest::newRow("unknown sample") << abcd << QByteArray("A,E\n") << int(SampleRefusal::NotFound)
                                    << QByteArray("E") << QByteArray("A") << QByteArrayList();
    QTest::newRow("listed twice in a line") << abcd << QByteArray("A,B,A\t-\tf\n")
                                            << int(SampleRefusal::SampleListedTwice) << QByteArray("A")
                                            << QByteArray("f") << QByteArrayList();
    // The subject x is the column name used twice; the file is x as well because it is named after
    // its first new name.
    QTest::newRow("one new name for two") << abcd << QByteArray("A,B\tx,x\n")
                                          << int(SampleRefusal::ColumnNameTwice) << QByteArray("x")
                                          << QByteArray("x") << QByteArrayList();
    QTest::newRow("a given name twice") << abcd << QByteArray("A\t-\tf\nB\t-\tf\n")
                                        << int(SampleRefusal::NameUsedTwice) << QByteArray("f") << QByteArray()
                                        << QByteArrayList();
    // The text parses without a fault and yields nothing to plan, so the refusal is the planner's.
    QTest::newRow("only comments") << abcd << QByteArray("# A\n") << int(SampleRefusal::NoneChosen)
                                   << QByteArray() << QByteArray() << QByteArrayList();
}

void TestPlanning::plansSampleSets()
{
    QFETCH(QByteArray, samplesFile);
    SampleSets sets;
    SamplesFileProblem problem;
    // Each row here must parse; the refusals expected are the planner's. Faults in the lines
    // themselves are covered by readsSamplesFileLines().
    QVERIFY(parseSamplesFile(samplesFile, sets.sets, problem));
    checkPlannedFiles(sets);
}

void TestPlanning::readsSamplesFileLines_data()
{
    QTest::addColumn<QByteArray>("samplesFile");
    QTest::addColumn<int>("fault");
    // Counted from 1. The 0 in rows without a fault is not compared.
    QTest::addColumn<int>("line");

    const int none = int(SamplesFileFault::None);
    QTest::newRow("three columns, tabs") << QByteArray("A,B\tx,y\tf\n") << none << 0;
    QTest::newRow("runs of spaces, CRLF") << QByteArray("A  x   f\r\n") << none << 0;
    QTest::newRow("four columns") << QByteArray("A\nB - f g\n") << int(SamplesFileFault::ExtraColumns) << 2;
    QTest::newRow("an empty sample") << QByteArray("# c\n\nA,,B\n") << int(SamplesFileFault::EmptySample) << 3;
    QTest::newRow("a trailing comma") << QByteArray("A,\n") << int(SamplesFileFault::EmptySample) << 1;
    // There are two new names for two samples here, the second one empty, so the count is right
    // and the empty name is the fault.
    QTest::newRow("an empty new name") << QByteArray("A,B\tx,\n") << int(SamplesFileFault::EmptyNewName) << 1;
    QTest::newRow("fewer new names") << QByteArray("A,B\tx\n") << int(SamplesFileFault::NameCount) << 1;
    QTest::newRow("more new names") << QByteArray("A\tx,y\n") << int(SamplesFileFault::NameCount) << 1;
    // Alone, "-" keeps the names of all samples in the line; mixed with new names it is refused,
    // not read as keeping one of them.
    QTest::newRow("- among new names") << QByteArray("A,B\t-,y\n") << int(SamplesFileFault::DashAmongNames) << 1;
}

void TestPlanning::readsSamplesFileLines()
{
    QFETCH(QByteArray, samplesFile);
    QFETCH(int, fault);
    QFETCH(int, line);

    QList<SampleSet> sets;
    SamplesFileProblem problem;
    // The return value and problem.fault must agree: true goes with None, so a caller may test
    // either.
    QCOMPARE(parseSamplesFile(samplesFile, sets, problem), fault == int(SamplesFileFault::None));
    QCOMPARE(int(problem.fault), fault);
    if (fault != int(SamplesFileFault::None))
        QCOMPARE(problem.line, line);
}

void TestPlanning::findsNearestNames_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArray>("wanted");
    QTest::addColumn<QByteArrayList>("nearest");

    const QByteArrayList cohort{"NA12878", "HG00097", "HG00096", "HG00096", "NA12891"};
    // HG00096 is one added digit away and HG00097 one more change, so nearness beats the input
    // order, where HG00097 comes first. The second HG00096 is dropped.
    QTest::newRow("a digit left out: nearest first, each once")
        << cohort << QByteArray("HG0096") << QByteArrayList{"HG00096", "HG00097"};
    QTest::newRow("a space before") << cohort << QByteArray(" HG00096") << QByteArrayList{"HG00096", "HG00097"};
    QTest::newRow("two letters swapped") << cohort << QByteArray("NA21878") << QByteArrayList{"NA12878"};
    // All four are one digit off, so none is nearer. The first three in input order stay and S0001
    // falls to the limit.
    QTest::newRow("ties in input order, three at most")
        << QByteArrayList{"S0004", "S0003", "S0002", "S0001"} << QByteArray("S0000")
        << QByteArrayList{"S0004", "S0003", "S0002"};
    QTest::newRow("nothing near") << cohort << QByteArray("father") << QByteArrayList();
    // One letter off a name of two is a different name, not a typo.
    QTest::newRow("short names get none") << QByteArrayList{"A", "B", "AB"} << QByteArray("AC") << QByteArrayList();
    // STOPPED and Stopped differ in case alone and go ahead of stopper, which is one letter off
    // and first in the input.
    QTest::newRow("another case first, short names too")
        << QByteArrayList{"stopper", "STOPPED", "Stopped", "b"} << QByteArray("stopped")
        << QByteArrayList{"STOPPED", "Stopped", "stopper"};
    QTest::newRow("a letter in another case") << QByteArrayList{"A", "B"} << QByteArray("a") << QByteArrayList{"A"};
    // From "sample_0_x" the first name needs three added characters, which is within reach. The
    // second needs those and a changed digit, four in all, and is left out.
    QTest::newRow("reach grows with the length, to three")
        << QByteArrayList{"sample_0001_x", "sample_1111_x"} << QByteArray("sample_0_x")
        << QByteArrayList{"sample_0001_x"};
}

void TestPlanning::findsNearestNames()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArray, wanted);
    QFETCH(QByteArrayList, nearest);

    QCOMPARE(nearestNames(names, wanted), nearest);
}

void TestPlanning::plansPasses_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("freeDescriptors");
    QTest::addColumn<bool>("seekable");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("samplesPerPass");
    QTest::addColumn<int>("passes");

    QTest::newRow("one group") << 100 << 1000 << true << false << 100 << 1;
    // 100 free descriptors allow 84 files and 26 allow 10, so 16 are held back; 84 samples just
    // fit.
    QTest::newRow("exactly the budget") << 84 << 100 << true << false << 84 << 1;
    QTest::newRow("many small groups") << 100 << 26 << true << false << 10 << 10;
    // 25 samples at 10 a pass take 10, 10 and 5: the number of passes is rounded up.
    QTest::newRow("last group smaller") << 25 << 26 << true << false << 10 << 3;
    // With 5 free, holding back 16 would leave less than nothing, so the budget stops at one file.
    QTest::newRow("no descriptor to spare: one a pass") << 3 << 5 << true << false << 1 << 3;
    // -1 stands for an unknown limit, and the budget is then 16384. The other 3616 samples need a
    // second pass.
    QTest::newRow("no limit known") << 20000 << -1 << true << false << 16384 << 2;
    QTest::newRow("pipe within the budget") << 84 << 100 << false << false << 84 << 1;
    // A pipe can be read once, so its samples must all fit in one pass; 85 is one over the budget.
    QTest::newRow("pipe over the budget") << 85 << 100 << false << true << 0 << 0;
}

void TestPlanning::plansPasses()
{
    QFETCH(int, samples);
    QFETCH(int, freeDescriptors);
    QFETCH(bool, seekable);
    QFETCH(bool, refused);
    QFETCH(int, samplesPerPass);
    QFETCH(int, passes);

    PassPlan plan;
    const PassRefusal result = planPasses(samples, openFilesAllowed(freeDescriptors), seekable, plan);
    QCOMPARE(result == PassRefusal::PipeTooWide, refused);
    // Checked after a refusal too, where both numbers must be 0.
    QCOMPARE(plan.samplesPerPass, samplesPerPass);
    QCOMPARE(plan.passes, passes);
}

void TestPlanning::sizesBuffers_data()
{
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<qulonglong>("bufferSize");

    // An even share of 64 MiB would be 32 MiB each, cut to the limit of 1 MiB. The shift stands in
    // parentheses because << also adds values to the row.
    QTest::newRow("few files: the largest buffer") << 2 << false << (qulonglong(1) << 20);
    // 64 MiB over 256 files is 256 KiB each; compressed output shares twice as much and gets 512
    // KiB.
    QTest::newRow("a share of 64 MiB") << 256 << false << (qulonglong(256) << 10);
    QTest::newRow("a share of 128 MiB, compressed") << 256 << true << (qulonglong(512) << 10);
    // The share would be about 671 bytes, raised to the lower limit of 4 KiB.
    QTest::newRow("many files: the smallest buffer") << 100000 << false << (qulonglong(4) << 10);
}

void TestPlanning::sizesBuffers()
{
    QFETCH(int, groupSize);
    QFETCH(bool, compressed);
    QFETCH(qulonglong, bufferSize);

    QCOMPARE(qulonglong(sampleBufferSize(groupSize, compressed)), bufferSize);
}

// No application object is made, so code tested here must not need one.
QTEST_APPLESS_MAIN(TestPlanning)

#include "tst_planning.moc"
