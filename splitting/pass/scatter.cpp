#include "scatter.h"

#include "genotype.h"
#include "vcfline.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

using Field = ScatterScratch::Field;

// A column list of one entry, with which writeSampleLine passes a single field on to writeFileLine
// as fields[0].
constexpr int zeroColumn = 0;

// Where the line's sample fields start and end, from column `first` (at
// field, null when the line has no such column) up to the wanted count;
// fewer on a line that has fewer.
size_t findFields(const char *field, const char *end, size_t first, size_t wanted, std::vector<Field> &fields)
{
    size_t found = first;
    for (; field && found < wanted; ++found) {
        const char *fieldEnd = findTab(field, end);
        fields[found] = {field, fieldEnd};
        field = fieldEnd == end ? nullptr : fieldEnd + 1;
    }
    return found;
}

// One sample with such an allele is enough. The columns must all have been found on this line,
// which the caller checks first.
bool keepsLine(const Field *fields, const int *columns, const int *columnsEnd)
{
    for (const int *column = columns; column != columnsEnd; ++column) {
        if (holdsAltAllele(fields[*column].begin, fields[*column].end))
            return true;
    }
    return false;
}

// The fixed columns, then a tab and each of the file's fields, rewritten to
// the kept tags when there is a rewriter, and a line end.
bool writeFileLine(OutputFile &file, const char *prefix, size_t prefixSize, const Field *fields, const int *columns,
                   const int *columnsEnd, const TabixInterval *interval, ScatterScratch &scratch)
{
    // Starting an index flushes the buffer: before any room is reserved in it.
    if (interval && !file.readyToIndex())
        return false;
    // An upper limit: the line end, then a tab and the largest possible text for each field.
    // Fields copied unchanged count on maxSampleSize being no less than the size it is given.
    size_t size = prefixSize + 1;
    for (const int *column = columns; column != columnsEnd; ++column)
        size += 1 + TagRewriter::maxSampleSize(size_t(fields[*column].end - fields[*column].begin));
    char *const start = file.reserve(size);
    // Null with an error code is a failed file; null without one only means no room, and the line
    // is put together in spill instead.
    if (!start && file.errorCode() != 0)
        return false;
    if (!start && scratch.spill.size() < size)
        scratch.spill.resize(size);
    char *out = start ? start : scratch.spill.data();
    std::memcpy(out, prefix, prefixSize);
    out += prefixSize;
    for (const int *column = columns; column != columnsEnd; ++column) {
        const Field &field = fields[*column];
        *out++ = '\t';
        if (scratch.rewriter) {
            out = scratch.rewriter->writeSample(field.begin, field.end, out);
        } else {
            std::memcpy(out, field.begin, size_t(field.end - field.begin));
            out += field.end - field.begin;
        }
    }
    *out++ = '\n';
    // May be less than was reserved, since the rewriter can shorten fields; the index and the file
    // both get this true length.
    const size_t written = size_t(out - (start ? start : scratch.spill.data()));
    if (interval)
        file.noteIndexedLine(written, *interval);
    if (!start)
        return file.write(scratch.spill.data(), written);
    file.commit(out);
    return true;
}

// A sample's line as the input has it, with no tags to drop and no index to
// feed: most lines of most runs, so kept to two copies.
inline bool writeSampleLine(OutputFile &file, const char *prefix, size_t prefixSize, const Field &field,
                     ScatterScratch &scratch)
{
    const size_t fieldSize = size_t(field.end - field.begin);
    char *out = file.reserve(prefixSize + fieldSize + 2);
    if (!out)
        return writeFileLine(file, prefix, prefixSize, &field, &zeroColumn, &zeroColumn + 1, nullptr, scratch);
    std::memcpy(out, prefix, prefixSize);
    out += prefixSize;
    *out++ = '\t';
    std::memcpy(out, field.begin, fieldSize);
    out += fieldSize;
    *out++ = '\n';
    file.commit(out);
    return true;
}

// Each file's line when every file holds one sample, the columns rising
// with the files, and its field goes as it stands (nothing dropped,
// filtered, counted into the file or indexed): most lines of most runs, so
// each field is written (and its stats counted) as it is found. field: the
// first file's, null when the line has none; carrier: the line's among the
// samples counted.
bool writeSampleLines(const char *line, size_t prefixSize, const char *field, const char *end, bool checkGenotype,
                      SampleGroup &group, int from, ScatterScratch &scratch, std::int32_t *carrier)
{
    // Held here: what the copies write might, for all the compiler knows, be the group.
    const int *const columns = scratch.copiedColumns.data();
    const size_t count = scratch.copiedColumns.size();
    OutputFile *const files = group.files.data() + (from - group.first);
    FileTally *const tallies = group.count.tallies + from;
    // The stats count each file's sample as its field is found.
    SampleStatsCounter *const stats =
        scratch.sampleStats && scratch.sampleStats->startLine(line, line + prefixSize) ? scratch.sampleStats.get() : nullptr;
    int at = columns[0];  // field's column
    for (size_t i = 0; field && i < count; ++i) {
        if (columns[i] > at && !(field = skipTabs(field, end, columns[i] - at)))
            return true;
        const char *const fieldEnd = findTab(field, end);
        if (stats && stats->countSample(i, {field, fieldEnd}))
            *carrier = LineCarriers::merged(*carrier, stats->ownedSample(i));
        if (!checkGenotype || holdsAltAllele(field, fieldEnd)) {
            if (!writeSampleLine(files[i], line, prefixSize, {field, fieldEnd}, scratch))
                return false;
            ++tallies[i].dataLines;
        }
        if (fieldEnd == end)
            return true;
        field = fieldEnd + 1;
        at = columns[i] + 1;
    }
    return true;
}

// The fixed columns a file gets: with its own genotypes in INFO when
// they are to be.
Field fileColumns(const char *prefix, size_t prefixSize, const Field *fields, const int *columns,
                  const int *columnsEnd, bool trimsUncarried, ScatterScratch &scratch)
{
    if (!scratch.genotypes)
        return {prefix, prefix + prefixSize};
    scratch.genotypes->count(fields, columns, columnsEnd);
    if (!scratch.info)
        return {prefix, prefix + prefixSize};
    const bool altsKept = !trimsUncarried || scratch.genotypes->carriesAlt();
    scratch.info->rewrite(prefix, prefixSize, *scratch.genotypes, fields, columns, columnsEnd, altsKept);
    return {scratch.info->columns(), scratch.info->columns() + scratch.info->columnsSize()};
}

// A file's line as BCF: with its own fixed columns encoded for it when it
// has them (INFO rewritten, ALT alleles trimmed), a trimmed record's
// sample fields as the trimmer wrote them.
bool writeBcfLine(OutputFile &file, const Field &own, bool trimmed, const Field *fields, const int *columns,
                  const int *columnsEnd, bool indexed, ScatterScratch &scratch)
{
    BcfEncoder &bcf = *scratch.bcf;
    if (!trimmed) {
        if (scratch.info || scratch.trimmer)
            bcf.startLine(own.begin, size_t(own.end - own.begin));
        return bcf.write(file, fields, columns, columnsEnd, indexed);
    }
    const char *const record = scratch.trimmer->record();
    const char *const end = record + scratch.trimmer->recordSize();
    const char *const format = skipTabs(record, end, 8);
    const char *const formatEnd = format ? findTab(format, end) : end;
    bcf.startLine(record, size_t(formatEnd - record));
    const size_t samples = size_t(columnsEnd - columns);
    if (scratch.recordFields.size() < samples) {
        scratch.recordFields.resize(samples);
        for (size_t column = scratch.recordColumns.size(); column < samples; ++column)
            scratch.recordColumns.push_back(int(column));
    }
    const size_t found = findFields(formatEnd == end ? nullptr : formatEnd + 1, end, 0, samples, scratch.recordFields);
    const int *const recordColumns = scratch.recordColumns.data();
    return bcf.write(file, scratch.recordFields.data(), recordColumns, recordColumns + found, indexed, true);
}

// Each file's column where every file holds one sample and the columns rise
// with the files; none otherwise.
std::vector<int> risingSampleColumns(const SampleGroup &group, int from, int to)
{
    std::vector<int> columns;
    for (int file = from; file < to; ++file) {
        if (group.plan.firstColumn[file + 1] - group.plan.firstColumn[file] != 1)
            return {};
        const int column = group.plan.columns[group.plan.firstColumn[file]];
        if (!columns.empty() && column <= columns.back())
            return {};
        columns.push_back(column);
    }
    return columns;
}

// The (column, place) of each sample the files [from, to) count the stats of.
std::vector<std::pair<int, int>> ownedSamples(const SampleGroup &group, int from, int to)
{
    const StatsCounting &stats = group.stats;
    return {stats.owned + stats.firstOwned[from], stats.owned + stats.firstOwned[to]};
}

} // namespace

ScatterScratch::ScatterScratch(const SampleGroup &group, int from, int to)
{
    // From the lowest column of the files to the highest.
    int columns = 0;
    lowestColumn = INT_MAX;
    for (int file = from; file < to; ++file) {
        for (int column = group.plan.firstColumn[file]; column < group.plan.firstColumn[file + 1]; ++column)
            lowestColumn = std::min(lowestColumn, group.plan.columns[column]);
        if (group.plan.firstColumn[file + 1] > group.plan.firstColumn[file])
            columns = std::max(columns, group.plan.highestColumn[file] + 1);
    }
    lowestColumn = std::min(lowestColumn, columns);
    fields.resize(size_t(columns));
    if (group.rewrite.keptTags)
        rewriter = std::make_unique<TagRewriter>(*group.rewrite.keptTags);
    if (group.keep.filter)
        filter = std::make_unique<FilterEvaluator>(*group.keep.filter);
    if (group.rewrite.infoUpdate || group.count.countGenotypes)
        genotypes = std::make_unique<GenotypeTally>(group.rewrite.infoUpdate
                                                    && group.rewrite.infoUpdate->tags.countsGenotypes());
    if (group.rewrite.infoUpdate)
        info = std::make_unique<InfoRewriter>(*group.rewrite.infoUpdate);
    if (group.rewrite.trimAlleles)
        trimmer = std::make_unique<AltTrimmer>(*group.rewrite.trimAlleles, group.rewrite.infoUpdate);
    if (group.rewrite.bcfHeader)
        bcf = std::make_unique<BcfEncoder>(*group.rewrite.bcfHeader, rewriter.get());
    if (group.stats.sites)
        sampleStats = std::make_unique<SampleStatsCounter>(ownedSamples(group, from, to), group.stats.samples);
    if (!rewriter && !filter && !genotypes && !trimmer && !bcf)
        copiedColumns = risingSampleColumns(group, from, to);
    if (sampleStats && !sampleStats->countsEach(copiedColumns))
        copiedColumns.clear();
}

bool finishFiles(SampleGroup &group, int from, int to)
{
    bool finished = true;
    for (int file = from; file < to; ++file)
        finished = group.files[size_t(file - group.first)].finish() && finished;
    return finished;
}

void LineMarks::setShares(const std::vector<int> &lowestColumns)
{
    shares = lowestColumns.size();
    byColumn.clear();
    for (size_t share = 0; share < shares; ++share)
        byColumn.emplace_back(lowestColumns[share], int(share));
    std::sort(byColumn.begin(), byColumn.end());
}

void LineMarks::find(const char *lines, size_t size)
{
    marked.clear();
    starts.clear();
    forEachLine(lines, size, [&](const char *line, const char *end, const char *) {
        const char *const format = skipTabs(line, end, fixedColumns - 1);
        const char *const formatEnd = format ? findTab(format, end) : end;
        marked.push_back({line, format, formatEnd, end});
        const size_t first = starts.size();
        starts.resize(first + shares);
        const char *field = formatEnd == end ? nullptr : formatEnd + 1;
        int at = 0;  // field's column
        for (const auto &[column, share] : byColumn) {
            if (field && column > at)
                field = skipTabs(field, end, column - at);
            at = column;
            starts[first + size_t(share)] = field;
        }
        return true;
    });
}

// A file gets a line only when the line has a field for each of its samples.
bool scatterLines(const LineMarks &marks, int share, const TabixInterval *intervals, SampleGroup &group, int from,
                  int to, ScatterScratch &scratch)
{
    bool written = true;
    if (scratch.sampleStats)
        scratch.carriers.assign(marks.lineCount(), LineCarriers::none);
    for (size_t i = 0; written && i < marks.lineCount(); ++i) {
        const TabixInterval *const interval = intervals && intervals[i].contig >= 0 ? &intervals[i] : nullptr;
        const auto &[line, format, formatEnd, end] = marks.line(i);
        if (formatEnd == end)
            continue;
        const bool checkGenotype = group.keep.altOnly && startsWithGenotype(format, formatEnd);
        if (!scratch.copiedColumns.empty() && !interval) {
            written = writeSampleLines(line, size_t(formatEnd - line), marks.shareStart(i, share), end, checkGenotype,
                                       group, from, scratch, scratch.carriers.empty() ? nullptr : &scratch.carriers[i]);
            continue;
        }
        const size_t found = findFields(marks.shareStart(i, share), end, size_t(scratch.lowestColumn),
                                        scratch.fields.size(), scratch.fields);
        const char *prefix = line;
        size_t prefixSize = size_t(formatEnd - line);
        if (scratch.rewriter) {
            scratch.rewriter->startLine(line, formatEnd);
            prefix = scratch.rewriter->fixedColumns();
            prefixSize = scratch.rewriter->fixedColumnsSize();
        }
        const Field *const fields = scratch.fields.data();
        if (scratch.sampleStats)
            scratch.carriers[i] = scratch.sampleStats->count(line, formatEnd, fields, found);
        const bool asItStands = !scratch.rewriter && !interval;
        if (scratch.filter)
            scratch.filter->startLine(line, formatEnd);
        if (scratch.genotypes)
            scratch.genotypes->startLine(line, formatEnd);
        if (scratch.info)
            scratch.info->startLine(line, formatEnd);
        if (scratch.trimmer && !scratch.info)
            scratch.trimmer->startLine(prefix, prefixSize, format, formatEnd, end);
        if (scratch.bcf && !scratch.info && !scratch.trimmer)
            scratch.bcf->startLine(prefix, prefixSize);
        for (int file = from; file < to; ++file) {
            const int *const columns = group.plan.columns + group.plan.firstColumn[file];
            const int *const columnsEnd = group.plan.columns + group.plan.firstColumn[file + 1];
            if (size_t(group.plan.highestColumn[file]) >= found)
                continue;
            if (checkGenotype && !keepsLine(fields, columns, columnsEnd))
                continue;
            if (scratch.filter && scratch.filter->holds(fields, columns, columnsEnd) == group.keep.excludeFilter)
                continue;
            OutputFile &output = group.files[size_t(file - group.first)];
            // INFO first: trimming then keeps the AC and AF of the ALTs that stay.
            const Field own = fileColumns(prefix, prefixSize, fields, columns, columnsEnd,
                                          scratch.trimmer && group.rewrite.trimmed.uncarried, scratch);
            const size_t ownSize = size_t(own.end - own.begin);
            if (scratch.trimmer && scratch.info)
                scratch.trimmer->startLine(own.begin, ownSize, format, formatEnd, end);
            const bool trimmed =
                scratch.trimmer && scratch.trimmer->trimsFile(fields, columns, columnsEnd, scratch.rewriter.get(),
                                                            group.rewrite.trimmed);
            const bool lineWritten = scratch.bcf
                ? writeBcfLine(output, own, trimmed, fields, columns, columnsEnd, interval != nullptr, scratch)
                : trimmed
                ? writeFileLine(output, scratch.trimmer->record(), scratch.trimmer->recordSize(), fields, columns,
                                columns, interval, scratch)
                : asItStands && columnsEnd - columns == 1
                ? writeSampleLine(output, own.begin, ownSize, fields[*columns], scratch)
                : writeFileLine(output, own.begin, ownSize, fields, columns, columnsEnd, interval, scratch);
            if (!lineWritten)
                return false;
            FileTally &tally = group.count.tallies[file];
            ++tally.dataLines;
            if (group.count.countGenotypes)
                scratch.genotypes->addTo(tally.genotypes);
        }
    }
    return written;
}
