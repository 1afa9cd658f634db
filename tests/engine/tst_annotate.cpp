// Files that describe their own samples: --update-info against bcftools
// view -s and +fill-tags, --summary and the outcome's per-file facts against
// plain counts of the files written, on every kind of input.

#include "inputkinds.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

// Multi-allelic sites with Number=A and Number=R fields, partial genotypes,
// a site no sample carries, one without ALT, one without GT, haploid and
// mixed ploidy; no AC, AN, AF or NS in the header.
const QByteArray bareCohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##contig=<ID=X,length=1000>\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##INFO=<ID=XA,Number=A,Type=Integer,Description=\"Per ALT\">\n"
    "##INFO=<ID=XR,Number=R,Type=Integer,Description=\"Per allele\">\n"
    "##INFO=<ID=DB,Number=0,Type=Flag,Description=\"Known\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\n"
    "1\t10\tmulti\tA\tC,G,T\t.\t.\tDP=9;XA=1,2,3;XR=4,5,6,7\tGT:DP\t0/1:3\t1|2:4\t3/3:2\t./.:0\n"
    "1\t20\tpartial\tA\tC\t.\t.\tDB\tGT\t./1\t.|1\t0/.\t0/0\n"
    "1\t30\tnobody\tA\tG\t.\t.\tDP=4\tGT\t0/0\t0|0\t./.\t0/0\n"
    "1\t40\tnoalt\tA\t.\t.\t.\t.\tGT\t0/0\t0/0\t.\t0/0\n"
    "1\t50\tnogt\tA\tC\t.\t.\tXA=2\tDP\t3\t4\t5\t6\n"
    "1\t60\tdepth\tAC\tA,ACC\t.\t.\t.\tGT:DP\t0/1:1\t1/1:2\t.:.\t0|2:3\n"
    "X\t10\thaploid\tA\tC\t.\t.\t.\tGT\t1\t0\t.\t1/1\n"
    "X\t20\tmixed\tA\tC,G\t.\t.\tXR=1,2,3\tGT\t2\t0/2\t1/2/2\t./.\n";

// AC, AN, AF and NS defined, held by some lines and not others, in any order.
const QByteArray countedCohort =
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count\">\n"
    "##INFO=<ID=AN,Number=1,Type=Integer,Description=\"Allele number\">\n"
    "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n"
    "##INFO=<ID=NS,Number=1,Type=Integer,Description=\"Samples with data\">\n"
    "##INFO=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tA\tB\tC\tD\n"
    "1\t10\tall\tA\tC\t.\t.\tAC=3;AN=8;AF=0.375;NS=4;DP=9\tGT\t0/1\t1/1\t0/0\t0/0\n"
    "1\t20\tshuffled\tA\tC,G\t.\t.\tNS=3;DP=2;AC=1,1;AN=6;AF=0.1,0.1\tGT\t0/1\t./.\t0/2\t0/0\n"
    "1\t30\tnone\tA\tG\t.\t.\tDP=1\tGT\t0/0\t0|0\t./.\t0/0\n"
    "1\t40\tafonly\tA\tT\t.\t.\tAF=0.5\tGT\t1\t0/1\t./1\t1|1\n"
    "1\t50\tuncalled\tA\tC\t.\t.\t.\tGT\t./.\t./.\t.\t./.\n"
    "1\t60\tthirds\tA\tC\t.\t.\tAC=2;AN=7\tGT\t1\t0/0\t0/1\t0\n";

// Groups overlap: B is in pair and trio, C in solo and trio, so one sample's genotypes have to
// reach two files. D comes before B and C in trio, out of the input's column order.
const QByteArray groups = "A\t-\tpair\nB\t-\tpair\nC\t-\tsolo\nD\t-\ttrio\nB\t-\ttrio\nC\t-\ttrio\n";

// Besides the header this drops the empty piece that split leaves after the final newline, so
// callers can take each element as a record.
QByteArrayList dataLines(const QByteArray &vcf)
{
    QByteArrayList lines;
    for (const QByteArray &line : vcf.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            lines.append(line);
    }
    return lines;
}

// Sample names joined by commas, the form bcftools view -s takes, so oracle() can be given the
// result as it is.
QByteArray columnLineSamples(const QByteArray &vcf)
{
    // The search includes the newline before #CHROM, so the column line must not be the first line
    // of vcf. The name list starts at the tenth column, after the nine fixed ones up to FORMAT.
    const qsizetype at = vcf.indexOf("\n#CHROM");
    return vcf.mid(at + 1, vcf.indexOf('\n', at + 1) - at - 1).split('\t').mid(9).join(',');
}

// The header lines that define tag, in order.
QByteArrayList infoDefinitions(const QByteArray &vcf, const QByteArray &tag)
{
    QByteArrayList lines;
    for (const QByteArray &line : vcf.split('\n')) {
        // The comma after the tag keeps a longer ID with the same beginning from matching. ID has
        // to be the first key of the definition.
        if (line.startsWith("##INFO=<ID=" + tag + ','))
            lines.append(line);
    }
    return lines;
}

// "TAG=value" of each of tags the line's INFO holds, in the order of tags.
QByteArray infoOf(const QByteArray &line, const QByteArrayList &tags)
{
    const QByteArrayList entries = line.split('\t').value(7).split(';');
    QByteArrayList found;
    // Tags are the outer loop, so two lines that hold the same entries in different order give
    // equal results: NS=3;DP=2;AC=1,1;AN=6 asked for DP, AC, AN gives DP=2;AC=1,1;AN=6.
    for (const QByteArray &tag : tags) {
        for (const QByteArray &entry : entries) {
            // The bare comparison finds flags such as DB, which have no value; the '=' keeps a tag
            // from matching a longer one that begins with it.
            if (entry == tag || entry.startsWith(tag + '='))
                found.append(entry);
        }
    }
    return found.join(';');
}

// What summary.tsv counts, counted again from GT as bcftools query reads
// each written file: data lines, lines with an ALT allele, het, hom_alt and
// missing genotypes (of lines whose FORMAT has GT: query prints "." for
// the others too).
QByteArrayList plainCounts(const QString &file)
{
    // One line per record: the ID, then a tab and the genotype for each sample. The doubled
    // backslashes leave \t and \n for bcftools to expand.
    const QByteArray out = programOutput(BCFTOOLS, {"query", "-f", "%ID[\\t%GT]\\n", file});
    QByteArrayList idsWithGenotypes;
    // A second read is needed because the query output can't tell a missing genotype from a FORMAT
    // without GT. Records are matched by ID, so IDs must be unique within a cohort.
    for (const QByteArray &line : programOutput(BCFTOOLS, {"view", "-H", file}).split('\n')) {
        const QByteArrayList fields = line.split('\t');
        if (fields.value(8).split(':').contains("GT"))
            idsWithGenotypes.append(fields.value(2));
    }
    qint64 lines = 0, altLines = 0, het = 0, homAlt = 0, missing = 0;
    for (const QByteArray &line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        // Counted before the GT check, so a record without GT, like nogt, adds to lines and to no
        // other count.
        ++lines;
        if (!idsWithGenotypes.contains(line.split('\t').first()))
            continue;
        bool alt = false;
        for (const QByteArray &genotype : line.split('\t').mid(1)) {
            // Phase doesn't matter here, so both separators are made one. The genotype is const
            // and replace() works in place, hence the copy. A haploid call gives a list of one
            // allele.
            const QByteArrayList alleles = QByteArray(genotype).replace('|', '/').split('/');
            // One missing allele is enough: ./1 counts as missing, not as het or hom_alt. It still
            // makes the record an ALT line, since the test for that looks at each allele by
            // itself.
            const bool isMissing = alleles.contains(".");
            // True when some allele is not equal to the first, whatever the ploidy: 1/2/2 has one
            // allele equal to its first out of three, so it is het. A haploid 1 can't differ and
            // counts as hom_alt, a haploid 0 as none of the three.
            const bool differ = alleles.count(alleles.first()) != alleles.size();
            alt = alt || std::any_of(alleles.begin(), alleles.end(), [](const QByteArray &a) { return a != "." && a != "0"; });
            // The three conditions exclude each other, so a genotype adds to one count at most.
            // 0/1, 1|2, 3/3 and ./. together give het 2, hom_alt 1 and missing 1.
            missing += isMissing;
            het += !isMissing && differ;
            homAlt += !isMissing && !differ && alleles.first() != "0";
        }
        altLines += alt;
    }
    // The order is that of summary.tsv's columns from lines on; the tests compare these lists by
    // position.
    return {QByteArray::number(lines), QByteArray::number(altLines), QByteArray::number(het),
            QByteArray::number(homAlt), QByteArray::number(missing)};
}

} // namespace

// Each cohort is written once, in every input kind, and the data-driven tests then split those
// files again and again. Expected results come from bcftools, run on the plain input or on the
// files written.
class TestAnnotate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void updatesInfoAsBcftools_data();
    void updatesInfoAsBcftools();
    void summaryCountsTheFiles_data();
    void summaryCountsTheFiles();
    void summaryAgreesWithBcftoolsStats();
    void outcomeTellsEachFile_data();
    void outcomeTellsEachFile();

private:
    QByteArray oracle(const QString &cohort, const QByteArray &samples);

    QTemporaryDir dir;
    // Results of oracle() by "cohort/samples". The same sample sets come back for each input kind
    // and option set, so bcftools runs once per set; a failure text is kept as well.
    QMap<QString, QByteArray> oracles;
};

void TestAnnotate::initTestCase()
{
    QVERIFY(dir.isValid());
    // A directory for each cohort, because both use the same file names, such as cohort.vcf,
    // groups.tsv and the oracle's subset.vcf.
    for (const auto &[name, vcf] : {std::pair{"bare", bareCohort}, std::pair{"counted", countedCohort}}) {
        QVERIFY(QDir(dir.path()).mkpath(name));
        // An empty result means that every kind was written; otherwise the comparison shows the
        // failure text.
        QCOMPARE(writeInputKinds(dir.filePath(name), vcf), QByteArray());
        writeFile(dir.filePath(name) + "/groups.tsv", groups);
    }
}

// bcftools view -s SAMPLES, then +fill-tags -t AF,NS where the header
// defines them, over the plain input.
QByteArray TestAnnotate::oracle(const QString &cohort, const QByteArray &samples)
{
    const QString key = cohort + '/' + samples;
    if (oracles.contains(key))
        return oracles.value(key);
    const QString directory = dir.filePath(cohort);
    // Without -I, view -s counts AC and AN anew for the chosen samples. With -o the VCF goes to
    // subset.vcf, so the output is empty on success; any other text skips the second step and is
    // returned for the caller to report.
    QByteArray expected = programOutput(
        BCFTOOLS, {"view", "--no-version", "-s", samples, "-o", "subset.vcf", "cohort.vcf"}, directory);
    // Only the counted cohort's header defines AF and NS. For the bare one the subset is just read
    // back, as fill-tags would add definitions that the split files are not expected to have.
    if (expected.isEmpty() && cohort == "counted")
        expected = programOutput(BCFTOOLS, {"+fill-tags", "--no-version", "subset.vcf", "--", "-t", "AF,NS"}, directory);
    else if (expected.isEmpty())
        expected = programOutput(BCFTOOLS, {"view", "--no-version", "subset.vcf"}, directory);
    oracles.insert(key, expected);
    return expected;
}

void TestAnnotate::updatesInfoAsBcftools_data()
{
    QTest::addColumn<QString>("cohort");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArrayList>("compared");  // INFO tags; the whole line when empty
    QTest::addColumn<int>("kind");

    const struct
    {
        const char *name;
        QStringList options;
        QByteArrayList compared;
    } cases[] = {
        {"per sample", {}, {}},
        {"per group", {"-G", "groups.tsv"}, {}},
        {"alt only", {"--alt-only"}, {}},
        {"filtered", {"-i", "GT=\"het\" | GT=\"mis\""}, {}},
        {"in regions", {"-r", "1:15-45,X"}, {}},
        {"kept tags", {"-k", "INFO/DP,FMT/GT"}, {"DP", "AC", "AN"}},
    };
    // Rows are the full product of cohorts, option sets and input kinds; kind is passed as an
    // index into inputKinds().
    for (const char *cohort : {"bare", "counted"}) {
        for (const auto &row : cases) {
            for (int kind = 0; kind < inputKinds().size(); ++kind) {
                QTest::addRow("%s, %s, %s", cohort, row.name, inputKinds().at(kind).name)
                    << QString::fromLatin1(cohort) << row.options << row.compared << kind;
            }
        }
    }
}

// Each file's lines are bcftools' lines for its samples, INFO included,
// whichever lines it gets; its header defines AC and AN as bcftools does.
void TestAnnotate::updatesInfoAsBcftools()
{
    QFETCH(QString, cohort);
    QFETCH(QStringList, options);
    QFETCH(QByteArrayList, compared);
    QFETCH(int, kind);

    const FileContents files =
        splitInputKind(dir.filePath(cohort), inputKinds().at(kind), QStringList{"--update-info"} + options);
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    // The checks below are inside a loop over the files, so a run that wrote none would pass
    // without this.
    QVERIFY(!files.isEmpty());
    for (auto file = files.begin(); file != files.end(); ++file) {
        // The samples are taken from the file's own column line, so bcftools gets them in the
        // order the file has them, for groups too.
        const QByteArray expected = oracle(cohort, columnLineSamples(*file));
        QVERIFY2(!expected.startsWith("failed"), expected.constData());
        // Options such as --alt-only, -i and -r leave a file with fewer lines than the oracle, so
        // lines are paired by ID and not by position. A line unknown to the oracle is compared
        // with an empty one and fails.
        QMap<QByteArray, QByteArray> expectedById;
        for (const QByteArray &line : dataLines(expected))
            expectedById.insert(line.split('\t').value(2), line);
        // Tags that -k drops get bcftools' own definitions back.
        for (const QByteArray &tag : {QByteArray("AC"), QByteArray("AN")}) {
            // With -k INFO/DP the input's own AC and AN definitions are dropped, so their text may
            // differ from the oracle's; what must hold is that each tag is defined exactly once.
            if (compared.isEmpty())
                QCOMPARE(infoDefinitions(*file, tag), infoDefinitions(expected, tag));
            else
                QCOMPARE(infoDefinitions(*file, tag).size(), 1);
        }
        for (const QByteArray &line : dataLines(*file)) {
            const QByteArray wanted = expectedById.value(line.split('\t').value(2));
            // AF and NS are asked of the written line only. Since -k drops them, they must be
            // absent there, though the counted oracle has them: sample A at "all" must give
            // DP=9;AC=1;AN=2, and a leftover AF or NS would lengthen the left side.
            if (compared.isEmpty())
                QCOMPARE(line, wanted);
            else
                QCOMPARE(infoOf(line, compared + QByteArrayList{"AF", "NS"}), infoOf(wanted, compared));
        }
    }
}

void TestAnnotate::summaryCountsTheFiles_data()
{
    QTest::addColumn<QString>("cohort");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("kind");

    const struct
    {
        const char *name;
        QStringList options;
    } cases[] = {
        {"per sample", {}},
        {"per group", {"-G", "groups.tsv"}},
        {"alt only", {"--alt-only"}},
        {"filtered", {"-e", "GT=\"RR\""}},
        {"in regions, with INFO updated", {"-r", "1:15-45,X", "--update-info"}},
    };
    for (const char *cohort : {"bare", "counted"}) {
        for (const auto &row : cases) {
            for (int kind = 0; kind < inputKinds().size(); ++kind) {
                QTest::addRow("%s, %s, %s", cohort, row.name, inputKinds().at(kind).name)
                    << QString::fromLatin1(cohort) << row.options << kind;
            }
        }
    }
}

// summary.tsv has a line per file, no other, that counts what bcftools reads
// in the file.
void TestAnnotate::summaryCountsTheFiles()
{
    QFETCH(QString, cohort);
    QFETCH(QStringList, options);
    QFETCH(int, kind);

    const QString directory = dir.filePath(cohort);
    const FileContents files =
        splitInputKind(directory, inputKinds().at(kind), QStringList{"--summary"} + options);
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    QByteArrayList rows = files.value("summary.tsv").split('\n');
    // takeFirst() and takeLast() also remove what they check, the title and the empty piece after
    // the final newline, so only the rows for files remain.
    QCOMPARE(rows.takeFirst(), QByteArray("file\tsamples\tlines\talt_lines\thet\thom_alt\tmissing"));
    QCOMPARE(rows.takeLast(), QByteArray());
    // The directory's contents include summary.tsv itself, which has no row.
    QCOMPARE(rows.size(), files.size() - 1);
    for (const QByteArray &row : rows) {
        const QByteArrayList fields = row.split('\t');
        QVERIFY2(files.contains(fields.first()), row.constData());
        QCOMPARE(fields.value(1), columnLineSamples(files.value(fields.first())));
        // The counts are taken from the file on disk, in the run's out directory, because bcftools
        // has to open it by path.
        QCOMPARE(fields.mid(2), plainCounts(directory + "/out/" + fields.first()));
    }
}

// Per-sample het, hom-ALT and missing genotypes of diploid SNPs, as
// bcftools stats -s - counts them in the input.
void TestAnnotate::summaryAgreesWithBcftoolsStats()
{
    // The haploid calls and the lone "." become diploid genotypes, so that both programs count the
    // same kind of call.
    QByteArray snps = countedCohort;
    snps.replace("\tGT\t1\t0/1\t./1\t1|1\n", "\tGT\t0|1\t0/1\t./1\t1|1\n")
        .replace("\tGT\t1\t0/0\t0/1\t0\n", "\tGT\t1/1\t0/0\t0/1\t0/.\n")
        .replace("\tGT\t./.\t./.\t.\t./.\n", "\tGT\t./.\t./.\t./.\t./.\n");
    // replace() does nothing when its text isn't found, so an edit to countedCohort could leave
    // haploid calls behind unnoticed; this makes sure none is left.
    QVERIFY(!snps.contains("\t1\t") && !snps.contains("\t.\t./.\n"));
    const QString directory = dir.filePath("snps");
    QVERIFY(QDir(dir.path()).mkpath("snps"));
    writeFile(directory + "/snps.vcf", snps);
    const QByteArray stats = programOutput(BCFTOOLS, {"stats", "-s", "-", "snps.vcf"}, directory);
    const FileContents files = splitInputKind(directory, {"plain", "snps.vcf", false}, {"--summary"});
    QVERIFY2(!files.contains("failed"), files.value("failed").constData());
    int compared = 0;
    for (const QByteArray &line : stats.split('\n')) {
        const QByteArrayList fields = line.split('\t');
        if (!line.startsWith("PSC\t"))
            continue;
        // Without groups each sample's file is named after it. The tab in the test below keeps a
        // name from matching a longer one.
        const QByteArray name = fields.value(2) + ".vcf";
        for (const QByteArray &row : files.value("summary.tsv").split('\n')) {
            if (!row.startsWith(name + '\t'))
                continue;
            ++compared;
            // The two tables hold het and hom-ALT in opposite order, hence the crossed column
            // numbers.
            const QByteArrayList counts = row.split('\t');
            QCOMPARE(counts.value(4), fields.value(5));   // het: nHets
            QCOMPARE(counts.value(5), fields.value(4));   // hom_alt: nNonRefHom
            QCOMPARE(counts.value(6), fields.value(13));  // missing: nMissing
        }
    }
    // Both loops skip lines that don't match, so with no PSC line or no matching row nothing would
    // be compared. Four is one match for each of A to D.
    QCOMPARE(compared, 4);
}

void TestAnnotate::outcomeTellsEachFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<int>("stopAfter");  // stop requests answered no; never stopped when 0

    // The last input kind gets no row. Finished runs write compressed files and stopped runs plain
    // ones, which the index check in the test relies on.
    for (int kind = 0; kind < inputKinds().size() - 1; ++kind) {
        const char *name = inputKinds().at(kind).name;
        QTest::addRow("%s, done", name) << kind << true << 0;
        QTest::addRow("%s, stopped", name) << kind << false << 4;
    }
}

// Each file the outcome tells of holds what it says, also after a stop,
// and summary.tsv tells the same.
void TestAnnotate::outcomeTellsEachFile()
{
    QFETCH(int, kind);
    QFETCH(bool, compressed);
    QFETCH(int, stopAfter);

    const QString directory = dir.filePath("bare");
    const QByteArray out = QFile::encodeName(directory + "/outcome");
    // Every row writes to this same directory, and files left by an earlier row would be read as
    // this run's.
    QDir(directory + "/outcome").removeRecursively();
    SplitRequest request;
    request.output.format = compressed ? OutputFiles::Format::Compressed : OutputFiles::Format::Plain;
    request.lines.altOnly = true;
    request.report.writeSummary = true;
    RunObserver observer;
    int asked = 0;
    // With stopAfter 4 the first four questions are answered no and the fifth yes; with 0 the
    // counter isn't touched and the run goes to its end.
    observer.onStopRequest = [&] { return stopAfter > 0 && ++asked > stopAfter; };
    SplitLimits limits;
    limits.chunkSize = 1;  // one line at a time, so a stop falls between lines
    const SplitOutcome outcome = runSplit(QFile::encodeName(directory + '/' + inputKinds().at(kind).file), out,
                                          observer, request, limits);
    QCOMPARE(outcome.status, stopAfter > 0 ? SplitOutcome::Status::Stopped : SplitOutcome::Status::Done);
    const FileContents files = readDirectory(out);
    // A stopped run's summary says so in a comment line first.
    QByteArray summary = stopAfter > 0 ? "# run stopped: the counts are of what the files hold\n" : "";
    summary += "file\tsamples\tlines\talt_lines\thet\thom_alt\tmissing\n";
    // Holds for stopped runs as well: the outcome lists a file for each of the four samples.
    QCOMPARE(outcome.files.size(), 4);
    for (const WrittenFile &file : outcome.files) {
        // A failed QVERIFY returns from the test, so the optional is known to hold a value where
        // it is dereferenced below.
        QVERIFY(file.genotypes.has_value());
        const QString path = QFile::decodeName(out + '/' + file.name);
        QCOMPARE(file.samples.join(','), columnLineSamples(programOutput(BCFTOOLS, {"view", "-h", path})));
        const QByteArrayList counts = plainCounts(path);
        QCOMPARE(QByteArray::number(file.dataLines), counts.value(0));
        const GenotypeCounts &genotypes = *file.genotypes;
        // The extra parentheses keep the preprocessor from splitting the braced list at its commas
        // into macro arguments.
        QCOMPARE((QByteArrayList{QByteArray::number(genotypes.altLines), QByteArray::number(genotypes.het),
                                 QByteArray::number(genotypes.homAlt), QByteArray::number(genotypes.missing)}),
                 counts.mid(1));
        // An index name is expected exactly when the run finished, which here also means
        // compressed output.
        QCOMPARE(file.indexName.isEmpty(), stopAfter > 0);
        if (!file.indexName.isEmpty())
            QVERIFY(files.contains(file.indexName));
        // The expected row is built from the counts bcftools gave, so the comparison after the
        // loop checks summary.tsv byte for byte, with its rows in the order of outcome.files.
        summary += file.name + '\t' + file.samples.join(',') + '\t' + counts.join('\t') + '\n';
    }
    QCOMPARE(files.value("summary.tsv"), summary);
    QCOMPARE(outcome.summaryName, QByteArray("summary.tsv"));
}

// Makes a main() with a QCoreApplication, so no display is needed. The moc file has to be included
// after it because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestAnnotate)
#include "tst_annotate.moc"
