/*
 * Works out what an ostrel-split run should keep for one filter case, runs it, and describes any
 * disagreement in text. compareWithOracle() drives it: oracleOutcome() picks a bcftools route that
 * avoids the known differences, ostrelSplit() runs the program under test, and both results end up
 * as a FilterOutcome whose records are header-free data lines by file name. Cases are rewritten
 * before bcftools sees them (a negation turned round, short INFO vectors filled up) and the
 * results are put back into the input's form, so that a plain comparison of the two maps decides.
 * The programs run inside the given directory, and the tag keeps one case's files apart from
 * another's there.
 */
#include "filtercompare.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

// Indexed by KnownFault, so the entries must stand in the order of that enum. OracleOutcome holds
// pointers into this array, and oracleOutcome() looks a difference up by its address.
const KnownDifference knownDifferences[KnownFaultCount] = {
    {"TYPE in +split",
     "+split tests each file's record as it builds it, before htslib has told its variant type: there every "
     "record is TYPE \"ref\"",
     "bcftools view -I -s SAMPLE for each sample's file, then bcftools view with the same option on it"},
    {"INFO index past the last value",
     "bcf_get_info_value() reads on past the last of several values: INFO/AC[2]>0 holds on AC=1,2",
     "bcftools +split on the input with those values filled up with \".\" to the index"},
    {"INFO index past the last value, tag read whole too",
     "as above; filling up with \".\" would change what the whole tag holds (bcftools reads a missing Integer "
     "of several as -2147483648)",
     "bcftools +split on the other lines"},
    {"!( )", "bcftools 1.16 parses no !( ): \"Could not parse the expression\"",
     "bcftools with the other of -i and -e on what !( ) holds"},
    {"FORMAT vectors of unequal width",
     "+split reads each file's sample as wide as the line's widest: a shorter vector ends in missing values, "
     "so FMT/AD!=5 holds on AD=5 beside another sample's AD=5,5",
     "bcftools view on each sample's file, as for TYPE"},
};

// Position 20 has two AC values and position 40 three, so AC[2] runs past the end on the first but
// not on the second. Position 10 has a single AC value, which does not count as past the last, and
// position 30 has no RC at all. Position 50 gives S1 one AD value and S2 two, for the unequal
// widths.
const FilterCohort knownDifferenceCohort{
    "##fileformat=VCFv4.2\n"
    "##contig=<ID=1,length=1000>\n"
    "##INFO=<ID=AC,Number=A,Type=Integer,Description=\"Allele count\">\n"
    "##INFO=<ID=RC,Number=R,Type=Integer,Description=\"Reads per allele\">\n"
    "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
    "##FORMAT=<ID=AD,Number=R,Type=Integer,Description=\"Allelic depths\">\n"
    "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
    "1\t10\t.\tA\tG\t50\tPASS\tAC=1;RC=5,1\tGT\t0/1\t0/0\n"
    "1\t20\t.\tA\tG,T\t20\tPASS\tAC=1,2;RC=1,2,3\tGT\t1/2\t0/0\n"
    "1\t30\t.\tAT\tA\t30\tPASS\tAC=4\tGT\t1/1\t0/1\n"
    "1\t40\t.\tA\tC,G,T\t9\tPASS\tAC=1,2,3;RC=1,2,3,4\tGT\t0/3\t0/0\n"
    "1\t50\t.\tA\tC\t30\tPASS\tAC=1\tGT:AD\t0/1:5\t0/1:5,5\n",
    {"S1", "S2"}};

FilterCase knownDifferenceCase(const QByteArray &option, const QByteArray &expression)
{
    FilterCase filterCase;
    filterCase.option = option;
    filterCase.expression = expression;
    filterCase.testsType = expression.contains("TYPE");
    // Only a negation around the whole expression is taken apart. The three characters dropped are
    // "!(" and ")": "!(QUAL>10)" has 10, and mid(2, 7) leaves "QUAL>10".
    if (expression.startsWith("!(") && expression.endsWith(')'))
        filterCase.negated = expression.mid(2, expression.size() - 3);
    // The index is an optional group. "INFO/AC[2]>0" captures AC and 2 and goes to infoIndexes;
    // "INFO/AC>0" has no third capture and counts as reading the whole tag. An expression with
    // both puts AC in both places, which is what readWhole() looks for.
    static const QRegularExpression tag(QStringLiteral("INFO/(\\w+)(\\[(\\d+)\\])?"));
    for (const QRegularExpressionMatch &match : tag.globalMatch(QString::fromLatin1(expression))) {
        const QByteArray name = match.captured(1).toLatin1();
        if (match.hasCaptured(3))
            filterCase.infoIndexes.append({name, match.captured(3).toInt()});
        else
            filterCase.wholeInfoTags.insert(name);
    }
    static const QRegularExpression format(QStringLiteral("FMT/(\\w+)"));
    for (const QRegularExpressionMatch &match : format.globalMatch(QString::fromLatin1(expression)))
        filterCase.formatTags.insert(match.captured(1).toLatin1());
    return filterCase;
}

namespace {

// A sample column with the subfields it leaves out written as ".", as
// bcftools writes them.
QByteArray withTrailingFields(const QByteArray &line)
{
    QByteArrayList fields = line.split('\t');
    // Column 8 is FORMAT and samples start at column 9. With GT:AD:DP there are 3 keys, so a
    // sample "0/1" without a colon gets 2 times ":." and becomes "0/1:.:.". A line without samples
    // has no column 9 and stays as it is.
    const qsizetype keys = fields.value(8).count(':') + 1;
    for (qsizetype i = 9; i < fields.size(); ++i)
        fields[i] += QByteArray(":.").repeated(std::max<qsizetype>(0, keys - 1 - fields[i].count(':')));
    return fields.join('\t');
}

// Reduces a VCF to what is compared: headers go, since the tools may write different ones, and
// sample columns get one spelling. Each record kept ends in a newline, which summary() relies on
// to count them.
QByteArray dataLines(const QByteArray &vcf)
{
    QByteArray lines;
    for (const QByteArray &line : vcf.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            lines += withTrailingFields(line) + '\n';
    }
    return lines;
}

FilterOutcome recordsIn(const QString &directory)
{
    FilterOutcome outcome;
    outcome.records = readDirectory(directory);
    for (QByteArray &file : outcome.records)
        file = dataLines(file);
    return outcome;
}

// The text is trimmed so that summary() does not show an empty first line when the message starts
// with a line break.
FilterOutcome refusal(const QByteArray &why)
{
    FilterOutcome outcome;
    outcome.refused = true;
    outcome.why = why.trimmed();
    return outcome;
}

QStringList filterArguments(const FilterCase &filterCase)
{
    return {QString::fromLatin1(filterCase.option), QString::fromUtf8(filterCase.expression)};
}

// -i/-e, and -S with the case's one file of several samples, its list
// written in directory under tag.
QStringList splitArguments(const QString &directory, const FilterCase &filterCase, const QString &tag)
{
    if (filterCase.samples.isEmpty())
        return filterArguments(filterCase);
    const QString list = "samples" + tag + ".txt";
    writeFile(directory + '/' + list, filterCase.samples.join(',') + '\n');
    return filterArguments(filterCase) + QStringList{"-S", list};
}

// The files +split makes of the case: one per sample, or one of the
// case's samples (a sample list each).
QList<QByteArray> fileSamples(const FilterCase &filterCase, const FilterCohort &cohort)
{
    return filterCase.samples.isEmpty() ? cohort.samples : QList<QByteArray>{filterCase.samples.join(',')};
}

// The tags whose indexes the fault reads past: numbers of several values.
bool readsPastVectors(const QByteArray &tag)
{
    return tag == "AC" || tag == "AF" || tag == "RC";
}

// The value of tag in an INFO column, or null.
QByteArray infoValue(const QByteArray &info, const QByteArray &tag)
{
    for (const QByteArray &entry : info.split(';')) {
        if (entry.startsWith(tag + '='))
            return entry.mid(tag.size() + 1);
    }
    return QByteArray();
}

// Lines where an INFO index runs past the last of several values, each
// ("CHROM\tPOS"), and the input with their INFO filled up with "." to the
// index.
struct PastLast
{
    QSet<QByteArray> lines;
    QByteArray padded;
    QHash<QByteArray, QByteArray> paddedInfo;  // CHROM, POS and INFO filled up: INFO as it was
};

// Finds the affected lines and builds the filled-up input in one pass, whether or not the caller
// goes on to use that input. Header lines are copied unchanged and the empty piece after the last
// newline is dropped.
PastLast pastLastValues(const QByteArray &vcf, const FilterCase &filterCase)
{
    PastLast past;
    for (const QByteArray &line : vcf.split('\n')) {
        QByteArrayList fields = line.split('\t');
        if (line.startsWith('#') || fields.size() < 8) {
            if (!line.isEmpty())
                past.padded += line + '\n';
            continue;
        }
        QByteArrayList entries = fields[7].split(';');
        for (const auto &[tag, index] : filterCase.infoIndexes) {
            const QByteArray value = infoValue(fields[7], tag);
            // Indexes count from 0, so AC=1,2 has count 2 and index 2 is the first one past the
            // end. A single value is left alone, as are tags outside readsPastVectors().
            const qsizetype count = value.count(',') + 1;
            if (!readsPastVectors(tag) || value.isNull() || count < 2 || index < count)
                continue;
            past.lines.insert(fields[0] + '\t' + fields[1]);
            for (QByteArray &entry : entries) {
                // Counts the commas in the entry as filled up so far, not in the original value,
                // so that several indexes on one tag add up correctly. For AC=1,2, index 2 gives
                // "1,2,." and a further index 4 adds two more to give "1,2,.,.,.", whose last
                // value has index 4.
                if (entry.startsWith(tag + '=') && entry.count(',') < index)
                    entry += QByteArray(",.").repeated(index - entry.count(','));
            }
        }
        const QByteArray info = entries.join(';');
        // The filled-up INFO is part of the key, because records at the same position can differ
        // in INFO. unpadded() uses it to find the original text again in the tools' output.
        if (info != fields[7])
            past.paddedInfo.insert(fields[0] + '\t' + fields[1] + '\t' + info, fields[7]);
        fields[7] = info;
        past.padded += fields.join('\t') + '\n';
    }
    return past;
}

// Whether a tag read through an index is read whole as well.
bool readWhole(const FilterCase &filterCase)
{
    for (const auto &[tag, index] : filterCase.infoIndexes) {
        if (filterCase.wholeInfoTags.contains(tag))
            return true;
    }
    return false;
}

QByteArray summary(const FilterOutcome &outcome)
{
    // Only the first line of the message is shown, to keep the report to one line for each tool.
    if (outcome.refused || outcome.failed)
        return (outcome.refused ? "refuses: " : "fails: ") + outcome.why.split('\n').first();
    qsizetype records = 0;
    for (const QByteArray &file : outcome.records)
        records += file.count('\n');
    return "writes " + QByteArray::number(records) + " records in " + QByteArray::number(outcome.records.size())
        + " files";
}

// Meant for two outcomes that both wrote files. The sets of file names are compared first, so the
// loop can look up each file on our side by the same key. Record numbers count from 1 within the
// file's data lines.
QByteArray firstDifference(const FilterOutcome &theirs, const FilterOutcome &ours)
{
    if (theirs.records.keys() != ours.records.keys())
        return "files: bcftools " + theirs.records.keys().join(' ') + ", ostrel-split " + ours.records.keys().join(' ');
    for (auto file = theirs.records.cbegin(); file != theirs.records.cend(); ++file) {
        const QByteArrayList expected = file.value().split('\n');
        const QByteArrayList actual = ours.records.value(file.key()).split('\n');
        // Runs to the longer of the two lists, so that extra records at the end of either side are
        // found too.
        for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
            if (expected.value(i) != actual.value(i))
                return file.key() + " record " + QByteArray::number(i + 1) + ": bcftools `"
                    + expected.value(i, "(none)") + "`, ostrel-split `" + actual.value(i, "(none)") + '`';
        }
    }
    return "none";
}

// Whether on some line the samples hold different numbers of values of one
// of tags (a subfield left out holds one).
bool unequalWidths(const QByteArray &vcf, const QSet<QByteArray> &tags)
{
    for (const QByteArray &line : vcf.split('\n')) {
        const QByteArrayList fields = line.split('\t');
        if (line.startsWith('#') || fields.size() < 10)
            continue;
        const QByteArrayList keys = fields[8].split(':');
        for (const QByteArray &tag : tags) {
            const qsizetype subfield = keys.indexOf(tag);
            QSet<qsizetype> widths;
            // A tag missing from FORMAT gives subfield -1 and no widths, so it cannot differ. At
            // position 50 of the known cohort AD is "5" and "5,5", which gives the widths 1 and 2.
            // A subfield left out reads as an empty value with no comma, hence width 1.
            for (qsizetype i = 9; subfield >= 0 && i < fields.size(); ++i)
                widths.insert(fields[i].split(':').value(subfield).count(',') + 1);
            if (widths.size() > 1)
                return true;
        }
    }
    return false;
}

// The records of a run on the filled-up input as they are in the input.
FilterOutcome unpadded(FilterOutcome outcome, const QHash<QByteArray, QByteArray> &paddedInfo)
{
    for (QByteArray &file : outcome.records) {
        QByteArrayList lines = file.split('\n');
        for (QByteArray &line : lines) {
            QByteArrayList fields = line.split('\t');
            // value() gives an empty field where a line is too short, as the piece after the last
            // newline is. Its key then matches nothing and the line passes unchanged.
            const QByteArray key = fields.value(0) + '\t' + fields.value(1) + '\t' + fields.value(7);
            if (paddedInfo.contains(key)) {
                fields[7] = paddedInfo.value(key);
                line = fields.join('\t');
            }
        }
        file = lines.join('\n');
    }
    return outcome;
}

} // namespace

FilterOutcome bcftoolsSplit(const QString &directory, const FilterCase &filterCase, const QString &input,
                            const QString &tag)
{
    const QString out = "bcftools" + tag;
    const ProgramRun run = programRun(
        BCFTOOLS, QStringList{"+split", "-o", out} + splitArguments(directory, filterCase, tag) + QStringList{input},
        directory);
    // Whatever makes bcftools end with a nonzero exit code counts as a refusal here; the outcome
    // is never marked failed on the bcftools side.
    if (run.exitCode != 0)
        return refusal(run.err);
    return recordsIn(directory + '/' + out);
}

FilterOutcome bcftoolsViewBySample(const QString &directory, const FilterCase &filterCase, const QString &input,
                                   const FilterCohort &cohort, const QString &tag)
{
    FilterOutcome outcome;
    for (const QByteArray &samples : fileSamples(filterCase, cohort)) {
        // The first sample names the file, also when the file holds several: "S1,S2" is stored as
        // S1.vcf. These keys have to equal the names of the files that ostrel-split writes, or the
        // comparison ends at the file names.
        const QByteArray name = samples.split(',').first();
        const QString file = "sample" + tag + '-' + QString::fromUtf8(name) + ".vcf";
        // -I keeps bcftools from recalculating INFO/AC and INFO/AN for the chosen samples. Without
        // it, a filter on AC would see other numbers than the input's, and unpadded() would no
        // longer recognise the INFO column.
        const ProgramRun subset = programRun(
            BCFTOOLS, {"view", "--no-version", "-I", "-s", QString::fromUtf8(samples), "-o", file, input}, directory);
        const ProgramRun run = programRun(
            BCFTOOLS, QStringList{"view", "--no-version"} + filterArguments(filterCase) + QStringList{file}, directory);
        // Both messages are joined because the second command runs even when the first has failed.
        // One refused sample makes the whole case refused, and the records gathered before it are
        // dropped.
        if (subset.exitCode != 0 || run.exitCode != 0)
            return refusal(subset.err + run.err);
        outcome.records.insert(name + ".vcf", dataLines(run.out));
    }
    return outcome;
}

// Chooses how bcftools is asked, step by step: a negation is turned round first, then the input is
// chosen, then the command. The steps combine, so a case can run on the filled-up input and sample
// by sample as well.
OracleOutcome oracleOutcome(const QString &directory, const FilterCase &filterCase, const FilterCohort &cohort,
                            const QString &tag)
{
    OracleOutcome oracle;
    if (!filterCase.negated.isEmpty()) {
        // Including what !(X) holds for is excluding what X holds for, so -i '!(QUAL>10)' is asked
        // as -e 'QUAL>10'. The tags and indexes are copied unchanged, since the inner expression
        // reads the same ones. Clearing negated ends the recursion after one step.
        FilterCase opposite = filterCase;
        opposite.option = filterCase.option == "-i" ? "-e" : "-i";
        opposite.expression = filterCase.negated;
        opposite.negated.clear();
        oracle = oracleOutcome(directory, opposite, cohort, tag);
        oracle.differences.append(&knownDifferences[NoNegation]);
        return oracle;
    }
    QString input = QStringLiteral("cohort.vcf");
    const PastLast past = pastLastValues(cohort.vcf, filterCase);
    // Reading the whole tag rules out the filled-up input, so this is tested first: bcftools gets
    // the plain input and the affected lines are skipped on both sides. Otherwise every line stays
    // in the comparison.
    if (!past.lines.isEmpty() && readWhole(filterCase)) {
        oracle.differences.append(&knownDifferences[InfoIndexPastLastReadWhole]);
        oracle.skippedLines = past.lines;
    } else if (!past.lines.isEmpty()) {
        oracle.differences.append(&knownDifferences[InfoIndexPastLast]);
        input = "padded" + tag + ".vcf";
        writeFile(directory + '/' + input, past.padded);
    }
    if (filterCase.testsType)
        oracle.differences.append(&knownDifferences[TypeIsRef]);
    if (unequalWidths(cohort.vcf, filterCase.formatTags))
        oracle.differences.append(&knownDifferences[UnequalFormatWidths]);
    // Both faults come from +split testing a record that shares something with the other samples
    // or is not finished, so both are avoided by filtering each sample's own file. The input may
    // be the filled-up one here too.
    if (filterCase.testsType || oracle.differences.contains(&knownDifferences[UnequalFormatWidths])) {
        oracle.outcome = bcftoolsViewBySample(directory, filterCase, input, cohort, tag);
    } else {
        oracle.outcome = bcftoolsSplit(directory, filterCase, input, tag);
    }
    // INFO is put back first, so that the records can be compared with those ostrel-split makes
    // from the plain input. A refusal passes through both calls unchanged, as it has no records.
    oracle.outcome = restricted(unpadded(oracle.outcome, past.paddedInfo), oracle.skippedLines);
    return oracle;
}

// Drops records by CHROM and POS alone, so every record at a skipped position goes, also one that
// was not affected itself. It must be applied to both sides with the same set. A file left without
// records keeps its key, so the file names are still compared.
FilterOutcome restricted(FilterOutcome outcome, const QSet<QByteArray> &skippedLines)
{
    if (skippedLines.isEmpty())
        return outcome;
    for (QByteArray &file : outcome.records) {
        QByteArray kept;
        for (const QByteArray &line : file.split('\n')) {
            const QByteArrayList fields = line.split('\t');
            if (!line.isEmpty() && !skippedLines.contains(fields.value(0) + '\t' + fields.value(1)))
                kept += line + '\n';
        }
        file = kept;
    }
    return outcome;
}

namespace {

// Refused: exit code 2 and no output directory made.
FilterOutcome ostrelSplit(const QString &directory, const FilterCase &filterCase, const InputKind &kind,
                          const QString &tag)
{
    const QString out = "ostrel" + tag;
    const ProgramRun run =
        splitRunOn(directory, kind, QStringList{"-q", "-Ov", "-o", out} + splitArguments(directory, filterCase, tag));
    // The output directory must not be there before the run. One left from an earlier case with
    // the same tag would turn a proper refusal into a failure, so cases that share a directory
    // need different tags.
    const bool created = QFileInfo::exists(directory + '/' + out);
    if (run.exitCode == 0)
        return recordsIn(directory + '/' + out);
    if (run.exitCode == 2 && !created)
        return refusal(run.err);
    FilterOutcome failed;
    failed.failed = true;
    failed.why = "exit code " + QByteArray::number(run.exitCode) + (created ? ", output made: " : ": ") + run.err;
    return failed;
}

} // namespace

QString compareWithOracle(const QString &directory, const FilterCase &filterCase, const FilterCohort &cohort,
                          const InputKind &kind, const QString &tag)
{
    // The oracle is the same for each kind of input, as bcftools reads cohort.vcf or a file made
    // from cohort.vcf. That file has to be in directory already.
    const OracleOutcome oracle = oracleOutcome(directory, filterCase, cohort, tag);
    const FilterOutcome ours = restricted(ostrelSplit(directory, filterCase, kind, tag), oracle.skippedLines);
    const FilterOutcome &theirs = oracle.outcome;
    // Beyond the grammar of -i/-e, a refusal is the run's answer.
    if (ours.refused && (theirs.refused || filterCase.beyondGrammar))
        return QString();
    // Two refusals agree whatever their messages say, which was settled above. Here both sides
    // must have written files, with the same names and the same lines in the same order.
    if (!ours.refused && !ours.failed && !theirs.refused && ours.records == theirs.records)
        return QString();
    QByteArray text = kind.name + QByteArray(": ") + filterCase.option + " '" + filterCase.expression + "'"
        + (filterCase.samples.isEmpty() ? QByteArray() : " -S " + filterCase.samples.join(',')) + '\n';
    // Names the detours taken, so that a reader of the report knows which bcftools command to
    // repeat by hand.
    for (const KnownDifference *difference : oracle.differences)
        text += "  known difference \"" + QByteArray(difference->name) + "\": against " + difference->oracle + '\n';
    text += "  bcftools " + summary(theirs) + "\n  ostrel-split " + summary(ours) + '\n';
    if (!ours.refused && !ours.failed && !theirs.refused)
        text += "  first difference: " + firstDifference(theirs, ours) + '\n';
    return QString::fromUtf8(text);
}
