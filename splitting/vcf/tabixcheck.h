#ifndef TABIXCHECK_H
#define TABIXCHECK_H

#include "contigruns.h"

#include <QByteArray>

#include <cstddef>

// Follows the data lines as a run passes them, for what keeps the sample files
// from getting a tabix index: a POS that is not a plain number, a contig whose
// lines are not together, positions going back within a contig, a data line
// starting with '#' or a header line not starting with it (tabix reads each
// wrongly). Also tells whether the positions fit a .tbi index.
class TabixCheck
{
public:
    // What stops tabix, and where: the header line's number, or the data
    // line's CHROM and POS.
    struct Problem
    {
        enum class Kind {
            None,
            HeaderLineWithoutHash,
            DataLineWithHash,
            PosLeadingZero,
            PosNotNumber,
            ContigLinesApart,
            PositionsNotSorted,
        };
        Kind kind = Kind::None;
        qint64 headerLine = 0;
        QByteArray contig;
        QByteArray pos;
    };

    // readsEnd: whether INFO's END= reaches the files, as for TabixIntervals.
    explicit TabixCheck(bool readsEnd = true) : readsEnd(readsEnd) {}

    // The lines before the column header, each ended by LF.
    void addHeader(const QByteArray &header);
    // line: a data line; fixedFieldsSize: the bytes of its first nine fields,
    // which a tab follows.
    void add(const char *line, size_t fixedFieldsSize);

    bool indexable() const { return problem.kind == Problem::Kind::None; }
    // Why not, at the first offending place.
    const Problem &reason() const { return problem; }
    // A position lies beyond what .tbi can hold.
    bool needsCsi() const;

private:
    void fail(Problem::Kind kind, const char *line, const char *end);

    const bool readsEnd;
    Problem problem;
    ContigRuns contigs;
    long long lastStart = 0;
    long long maxEnd = 0;
};

#endif // TABIXCHECK_H
