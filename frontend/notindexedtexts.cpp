/*
 * Says why a run's files have no index: either a line in the data rules indexing out, or htslib
 * failed on one file with a system error.
 */
#include "notindexedtexts.h"

#include <cstring>

namespace {

// A header line has no position, so it is named by its number; the other problems end in contig
// and POS, as in "positions not sorted at 2:500".
QString tabixProblemText(const TabixCheck::Problem &problem)
{
    using Kind = TabixCheck::Problem::Kind;
    const char *what = "";
    switch (problem.kind) {
    case Kind::None:
        return QString();
    case Kind::HeaderLineWithoutHash:
        return QStringLiteral("header line %1 does not start with #").arg(problem.headerLine);
    case Kind::DataLineWithHash:
        what = "data line starting with #";
        break;
    case Kind::PosLeadingZero:
        what = "POS with a leading zero";
        break;
    case Kind::PosNotNumber:
        what = "POS not a number";
        break;
    case Kind::ContigLinesApart:
        what = "contig lines not contiguous";
        break;
    case Kind::PositionsNotSorted:
        what = "positions not sorted";
        break;
    }
    return QString::fromLatin1(what) + QStringLiteral(" at ") + QString::fromUtf8(problem.contig) + QLatin1Char(':')
        + QString::fromUtf8(problem.pos);
}

} // namespace

QString notIndexedText(const SplitOutcome::NotIndexed &notIndexed)
{
    if (notIndexed.kind == SplitOutcome::NotIndexed::Kind::LinesNotIndexable)
        return QStringLiteral("Not indexed: ") + tabixProblemText(notIndexed.problem);
    // Only the file's own name is shown. Without a slash lastIndexOf gives -1, so mid(0) keeps the
    // whole path.
    const QByteArray &path = notIndexed.file;
    return QStringLiteral("Not indexed: htslib could not index ")
        + QString::fromLocal8Bit(path.mid(path.lastIndexOf('/') + 1)) + QStringLiteral(" (")
        + QString::fromLocal8Bit(std::strerror(notIndexed.code)) + QLatin1Char(')');
}

