/*
 * Runs one of the engine's four parsers for regions and samples over arbitrary text and checks
 * what it made of it. The first byte of a case picks the parser and the rest is the text. A single
 * plain region is compared with htslib's own parser, and accepted regions, from a list or a file,
 * are then tried out through the region filter. Files are checked against their lines, and a
 * sample list by joining its names again. A refusal is no difference as long as it gives a reason
 * or names a line of the text; an empty string means that nothing differed.
 */
#include "regioncomparison.h"

#include "regions.h"
#include "sampleplan.h"
#include "vcfline.h"

#include <QRegularExpression>

#include <htslib/hts.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 largestLinePosition = 999999999999999999; // 18 digits: the most a data line's POS may have

QString shown(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(200).toPercentEncoding());
}

QString regionText(const Region &region)
{
    return QStringLiteral("%1:%2-%3").arg(shown(region.contig)).arg(region.from).arg(region.to);
}

// Contig names without ':', ',', braces or blanks, and positions of 1 or
// more in plain digits: the part where the engine's grammar is htslib's.
bool inSharedGrammar(const QByteArray &region)
{
    static const QRegularExpression shared(QStringLiteral("^[^:,{}\\s\\x00]+(:(0*[1-9][0-9]{0,17})(-(0*[1-9][0-9]{0,17}))?)?$"));
    const QRegularExpressionMatch match = shared.match(QString::fromLatin1(region));
    // The pattern lets any number of zeros lead a position, so the length is checked again with
    // the zeros counted: 18 digits in all is the most. An absent position is captured as empty and
    // passes.
    return match.hasMatch() && match.captured(2).size() <= 18 && match.captured(4).size() <= 18;
}

bool wellFormed(const Region &region)
{
    return !region.contig.isEmpty() && region.from >= 1 && region.from <= region.to && region.to <= Region::contigEnd;
}

// Lines at the edges of every region, and on a contig none names, must be
// in the filter exactly when a plain search finds a region holding them.
QString filterDifference(const QList<Region> &regions)
{
    // The first probe is judged by the same search as the others, so it also holds when the list
    // is empty.
    QList<QPair<QByteArray, qint64>> probes{{"no such contig", 1}};
    for (const Region &region : regions) {
        // A tab ends the first field of a data line, so no line could carry such a contig name.
        if (region.contig.contains('\t'))
            continue;
        // For 5-10 the probes are 4, 5, 10 and 11, the places where a bound that is off by one
        // shows. A FROM of 1 would give position 0, which is left out.
        for (const qint64 pos : {region.from - 1, region.from, region.to, region.to + 1}) {
            if (pos >= 1 && pos <= largestLinePosition)
                probes.append({region.contig, pos});
        }
    }
    // One filter answers all the probes, which are in no sorted order and may return to an earlier
    // contig.
    RegionFilter filter(regions);
    for (const auto &[contig, pos] : probes) {
        const QByteArray line = contig + '\t' + QByteArray::number(pos) + "\tid\tA\tC";
        bool expected = false;
        // The search goes through every region, so a probe just outside one region is still
        // expected when another one holds it.
        for (const Region &region : regions)
            expected = expected || (region.contig == contig && region.from <= pos && pos <= region.to);
        if (filter.contains(line.constData(), line.constData() + line.size()) != expected)
            return QStringLiteral("the filter says %1 for %2:%3").arg(expected ? "no" : "yes", shown(contig)).arg(pos);
    }
    return QString();
}

// Lists with commas or braces are read as htslib reads them (digit groups,
// names in braces), so only a single plain region is compared part by part.
QString regionListDifference(const QByteArray &text)
{
    QList<Region> regions;
    RegionProblem problem;
    if (!parseRegions(text, regions, problem)) {
        // Refusing a text is allowed, but the problem must then say what kind it is.
        return problem.kind != RegionProblem::Kind::None ? QString()
                                                          : QStringLiteral("refused \"%1\" without a reason").arg(shown(text));
    }
    for (const Region &region : std::as_const(regions)) {
        if (!wellFormed(region))
            return QStringLiteral("\"%1\" read as %2").arg(shown(text), regionText(region));
    }
    if (!text.contains(',') && !text.contains('{')) {
        // Without commas and braces there is one region, and its contig must be the start of the
        // text as written.
        if (regions.size() != 1 || !text.startsWith(regions.first().contig))
            return QStringLiteral("\"%1\" read as %2 regions").arg(shown(text)).arg(regions.size());
        if (const QString difference = htslibRegionDifference(text); !difference.isEmpty())
            return difference;
    }
    return filterDifference(regions);
}

// A regions file's FROM or TO, digit groups' commas dropped ("1,000").
qint64 filePosition(const QByteArray &field)
{
    static const QRegularExpression grouped(QStringLiteral("^\\d+(,\\d{3})+$"));
    // Commas are dropped only from proper groups: "1,000" is 1000, but "1,00" fails to convert and
    // gives 0. No well-formed region starts at 0, so a line taken with such a number is reported.
    return grouped.match(QString::fromLatin1(field)).hasMatch() ? QByteArray(field).replace(',', QByteArray()).toLongLong()
                                                                 : field.toLongLong();
}

QString regionsFileDifference(const QByteArray &text)
{
    QList<Region> regions;
    RegionProblem problem;
    QList<QByteArray> lines = listFileLines(text);
    // Comments and the "track" and "browser" lines give no region. Only the whole first word
    // counts: "track name=x" goes, "tracks" stays. What is left must match the regions one to one
    // and in order.
    lines.removeIf([](const QByteArray &line) {
        const QByteArray word = line.split('\t').first().split(' ').first();
        return line.startsWith('#') || word == "track" || word == "browser";
    });
    if (!parseRegionsFile(text, false, regions, problem)) {
        return lines.contains(problem.region) ? QString()
                                              : QStringLiteral("refused \"%1\", which is no line of the file").arg(shown(problem.region));
    }
    if (regions.size() != lines.size())
        return QStringLiteral("%1 regions from %2 lines").arg(regions.size()).arg(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Region &region = regions.at(i);
        const QList<QByteArray> fields = lines.at(i).split('\t');
        // CHR and POS, or CHR, FROM and TO.
        const QByteArray &to = fields.value(2, fields.value(1));
        // The field count is tested before at(1), which needs a second field. A line with two
        // fields uses POS for both ends, so "1", tab, "500" must be read as 500-500.
        if (!wellFormed(region) || fields.size() < 2 || region.contig != fields.at(0)
            || filePosition(fields.at(1)) != region.from || filePosition(to) != region.to)
            return QStringLiteral("\"%1\" read as %2").arg(shown(lines.at(i)), regionText(region));
    }
    return filterDifference(regions);
}

QString sampleListDifference(const QByteArray &text)
{
    bool exclude = false;
    const QList<QByteArray> names = parseSampleList(text, exclude);
    if (exclude != text.startsWith('^'))
        return QStringLiteral("exclusion read wrong");
    // "^a,b" must give the names a and b with exclusion on; joined again they must equal the text
    // after the "^", so no name may be lost, changed or moved.
    if (names.join(',') != text.mid(exclude ? 1 : 0))
        return QStringLiteral("names do not make up the list");
    return QString();
}

// A file read has a set for each line but comments, each with a name for
// every sample or none; one not read names one of its lines.
QString samplesFileDifference(const QByteArray &text)
{
    QList<SampleSet> sets;
    SamplesFileProblem problem;
    const QList<QByteArray> lines = listFileLines(text);
    if (!parseSamplesFile(text, sets, problem)) {
        // Lines are numbered from 1, and a text with n LFs has at most n + 1 of them.
        if (problem.line < 1 || problem.line > text.count('\n') + 1 || !lines.contains(problem.text))
            return QStringLiteral("a problem at line %1, \"%2\"").arg(problem.line).arg(shown(problem.text));
        return QString();
    }
    // Only lines that start with "#" are left out of the count; any other line must have made a
    // set.
    const qsizetype comments = std::count_if(lines.cbegin(), lines.cend(),
                                             [](const QByteArray &line) { return line.startsWith('#'); });
    if (sets.size() != lines.size() - comments)
        return QStringLiteral("%1 sets from %2 lines").arg(sets.size()).arg(lines.size() - comments);
    for (const SampleSet &set : std::as_const(sets)) {
        const QByteArray samples = set.samples.join(',');
        // An empty name or one holding a tab means that the line was cut in the wrong place. New
        // names are either absent or as many as the samples.
        if (set.samples.contains(QByteArray()) || samples.contains('\t')
            || (!set.newNames.isEmpty() && set.newNames.size() != set.samples.size()))
            return QStringLiteral("samples \"%1\" read with %2 new names").arg(shown(samples)).arg(set.newNames.size());
    }
    return QString();
}

} // namespace

SelectionCase selectionCaseFromBytes(const QByteArray &bytes)
{
    SelectionCase selectionCase;
    // The cast keeps the remainder from being negative where char is signed; an empty input counts
    // as byte 0.
    selectionCase.parser = SelectionCase::Parser(bytes.isEmpty() ? 0 : static_cast<unsigned char>(bytes.at(0)) % 4);
    selectionCase.text = bytes.mid(1);
    return selectionCase;
}

QString htslibRegionDifference(const QByteArray &region)
{
    // Outside the shared part of the two grammars there is nothing to compare, so the answer is no
    // difference.
    if (!inSharedGrammar(region))
        return QString();
    QList<Region> engine;
    RegionProblem problem;
    const bool engineTook = parseRegions(region, engine, problem);
    hts_pos_t beg = 0;
    hts_pos_t end = 0;
    int tid = 0;
    const QByteArray terminated = region; // a copy: htslib wants its own NUL-terminated text
    // bcftools' reading: CHR:POS is that position alone. Every name is a
    // contig; none holds a colon here.
    const hts_name2id_f anyContig = [](void *, const char *name) { return std::strchr(name, ':') ? -1 : 0; };
    // The lookup refuses names with a colon, so htslib cannot take the whole of "1:5" for a
    // contig. The flag makes that text mean 5-5, not 5 to the end.
    const char *nameEnd = hts_parse_region(terminated.constData(), &tid, &beg, &end, anyContig, nullptr,
                                           HTS_PARSE_ONE_COORD);
    // htslib returns the end of the whole region, not of the name, so the pointer is moved back to
    // the colon. Null, its refusal, stays null.
    if (nameEnd)
        nameEnd = terminated.constData() + (region.contains(':') ? region.lastIndexOf(':') : region.size());
    const bool htslibTook = nameEnd && nameEnd != terminated.constData();
    // beg counts from 0 and end is exclusive, so beg + 1 and end are the bounds counted from 1:
    // "1:5-10" gives beg 4 and end 10.
    const QString htslibText = htslibTook
        ? QStringLiteral("%1:%2-%3").arg(shown(region.left(nameEnd - terminated.constData()))).arg(beg + 1).arg(end)
        : QStringLiteral("a refusal");
    // The list has a first region only when the engine took the text, so engineTook is tested
    // before first().
    const QString engineText = engineTook ? regionText(engine.first()) : QStringLiteral("a refusal");
    if (engineTook != htslibTook)
        return QStringLiteral("\"%1\": engine %2, htslib %3").arg(shown(region), engineText, htslibText);
    if (!engineTook)
        return QString();
    const Region &taken = engine.first();
    // Each side has its own value for an open end, so htslib's is turned into the engine's before
    // the two are compared.
    const qint64 htslibTo = end == HTS_POS_MAX ? Region::contigEnd : end;
    if (taken.contig != region.left(nameEnd - terminated.constData()) || taken.from != beg + 1 || taken.to != htslibTo)
        return QStringLiteral("\"%1\": engine %2, htslib %3").arg(shown(region), engineText, htslibText);
    return QString();
}

QString selectionDifference(const SelectionCase &selectionCase)
{
    switch (selectionCase.parser) {
    case SelectionCase::Parser::RegionList:
        return regionListDifference(selectionCase.text);
    case SelectionCase::Parser::RegionsFile:
        return regionsFileDifference(selectionCase.text);
    case SelectionCase::Parser::SampleList:
        return sampleListDifference(selectionCase.text);
    case SelectionCase::Parser::SamplesFile:
        return samplesFileDifference(selectionCase.text);
    }
    return QString();
}

QString selectionDifference(const QByteArray &bytes)
{
    return selectionDifference(selectionCaseFromBytes(bytes));
}
