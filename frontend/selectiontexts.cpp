/*
 * Turns the fault codes of the region and samples-file parsers into one-line refusals that quote
 * the offending text. The pieces stay bytes throughout, so what the user gave is repeated
 * undecoded.
 */
#include "selectiontexts.h"

// "malformed region 1:0-5: positions start at 1"
QByteArray regionProblemText(const RegionProblem &problem, const QByteArray &list, bool bedFile)
{
    using Kind = RegionProblem::Kind;
    const QByteArray &position = problem.position;
    QByteArray why;
    switch (problem.kind) {
    case Kind::Empty:
        // An empty region leaves nothing of its own to quote, so the whole list is shown and the
        // common ending is skipped.
        return "malformed regions " + list + ": an empty region";
    case Kind::NoContig:
        why = "no contig";
        break;
    case Kind::NotANumber:
        // An empty position means that none was written where one is needed; otherwise the text
        // that failed to parse is quoted.
        why = position.isEmpty() ? QByteArray("a position is missing") : position + " is not a number";
        break;
    case Kind::PositionZero:
        why = "positions start at 1";
        break;
    case Kind::FromAfterTo:
        why = "FROM is greater than TO";
        break;
    case Kind::UnclosedBrace:
        why = "a name in braces is {NAME} or {NAME}:FROM-TO";
        break;
    case Kind::FewFields:
        why = bedFile ? "not three tab-separated fields (CHR, START, END)"
                      : "not two or three tab-separated fields (CHR, POS or CHR, FROM, TO)";
        break;
    // Leaves the reason empty; parseRegionOption asks for a text only after a failed parse.
    case Kind::None:
        break;
    }
    return "malformed region " + problem.region + ": " + why;
}

// "s.txt line 3: not one new name per sample: A,B x"
QByteArray samplesFileProblemText(const QByteArray &path, const SamplesFileProblem &problem)
{
    QByteArray why;
    switch (problem.fault) {
    case SamplesFileFault::EmptySample:
        why = "an empty sample name";
        break;
    case SamplesFileFault::EmptyNewName:
        why = "an empty new name";
        break;
    case SamplesFileFault::NameCount:
        why = "not one new name per sample";
        break;
    case SamplesFileFault::DashAmongNames:
        why = "- among new names";
        break;
    case SamplesFileFault::ExtraColumns:
        why = "more than three columns";
        break;
    case SamplesFileFault::None:
        break;
    }
    // Path, line number, reason and the offending text, in that order, so the place to mend comes
    // first.
    return path + " line " + QByteArray::number(problem.line) + ": " + why + ": " + problem.text;
}
