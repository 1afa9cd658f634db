#ifndef REGIONCOMPARISON_H
#define REGIONCOMPARISON_H

#include <QByteArray>
#include <QString>

// A fuzz case for the parsers of what the user gives as text: its first byte
// (mod 4) picks the parser (a region list, a regions file, a sample list, a
// samples file), the rest is the text. A missing setting byte counts as 0.
struct SelectionCase
{
    enum class Parser { RegionList, RegionsFile, SampleList, SamplesFile };

    Parser parser = Parser::RegionList;
    QByteArray text;
};

SelectionCase selectionCaseFromBytes(const QByteArray &bytes);

// Parses the text and checks the result: a refusal names a part of the text,
// every region taken is well formed, the region filter built from them agrees
// with a plain search, and where the engine's region grammar and htslib's
// agree, both read each region alike. Empty when all holds.
QString selectionDifference(const SelectionCase &selectionCase);
QString selectionDifference(const QByteArray &bytes);

// How htslib reads one region ("CHR", "CHR:FROM", "CHR:FROM-TO") against the
// engine, for text both grammars read the same way; empty when they agree or
// when the text lies outside that shared part.
QString htslibRegionDifference(const QByteArray &region);

#endif // REGIONCOMPARISON_H
