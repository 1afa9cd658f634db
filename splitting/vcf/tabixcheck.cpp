/*
 * Walks header lines, then data lines in file order, and keeps the first thing that stops tabix
 * from indexing them. Once a problem is set, add() returns at once, so the reason stays the
 * earliest one. Along the way it tracks the furthest end reached, from which needsCsi() answers.
 */
#include "tabixcheck.h"

#include "tabixinterval.h"
#include "vcfline.h"

#include <algorithm>

void TabixCheck::addHeader(const QByteArray &header)
{
    qsizetype line = 0;
    // The last line needs its LF too: indexOf's -1 would send start back to 0 and the loop would
    // not end.
    for (qsizetype start = 0; start < header.size(); start = header.indexOf('\n', start) + 1) {
        ++line;
        if (header.at(start) != '#') {
            problem.kind = Problem::Kind::HeaderLineWithoutHash;
            problem.headerLine = line;
            return;
        }
    }
}

void TabixCheck::add(const char *line, size_t fixedFieldsSize)
{
    if (!indexable())
        return;
    const char *const end = line + fixedFieldsSize;
    if (*line == '#') {
        fail(Problem::Kind::DataLineWithHash, line, end);
        return;
    }
    const char *const contigEnd = findTab(line, end);
    const char *const pos = contigEnd + 1;
    const char *const posEnd = findTab(pos, end);
    qint64 position = -1;
    if (const PosReading reading = readPos(pos, posEnd, position); reading != PosReading::Number) {
        fail(reading == PosReading::LeadingZero ? Problem::Kind::PosLeadingZero : Problem::Kind::PosNotNumber, line,
             end);
        return;
    }
    // Both are read before idOf(), which may add a name. Lines of chr1, chr2, chr1 get ids 0, 1,
    // 0: the last differs from the previous id 1 yet is below the 2 known, so its contig came
    // back.
    const int previous = contigs.last();
    const size_t known = contigs.names().size();
    if (const int contig = contigs.idOf(line, size_t(contigEnd - line)); contig != previous) {
        if (size_t(contig) < known) {
            fail(Problem::Kind::ContigLinesApart, line, end);
            return;
        }
        lastStart = 0;
    }
    // tabix orders by the 0-based start, so POS 0 and 1 tie.
    const long long start = std::max(position - 1, 0LL);
    if (start < lastStart) {
        fail(Problem::Kind::PositionsNotSorted, line, end);
        return;
    }
    lastStart = start;
    const char *const id = posEnd + 1;
    const char *const ref = findTab(id, end) + 1;
    const char *const refEnd = findTab(ref, end);
    // The fourth tab from REF's end, that one included, leads to INFO.
    const char *const info = skipTabs(refEnd, end, 4);
    const long long infoLast = info && readsEnd ? readInfoEnd(info, findTab(info, end)) : 0;
    // POS 100 with REF ACG ends at 99 + 3 = 102; start + 1 covers an empty REF.
    maxEnd = std::max({maxEnd, start + 1, start + (refEnd - ref), infoLast});
}

bool TabixCheck::needsCsi() const
{
    // .tbi bins end at 2^29; beyond it only .csi works.
    return maxEnd >= tbiReach;
}

void TabixCheck::fail(Problem::Kind kind, const char *line, const char *end)
{
    const char *const contigEnd = findTab(line, end);
    const char *const posEnd = findTab(contigEnd + 1, end);
    problem.kind = kind;
    problem.contig = QByteArray(line, contigEnd - line);
    problem.pos = QByteArray(contigEnd + 1, posEnd - contigEnd - 1);
}
