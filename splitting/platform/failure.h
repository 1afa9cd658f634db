#ifndef FAILURE_H
#define FAILURE_H

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Read failures that are not the system's: their codes lie beyond errno's,
// in Failure::code of a ReadInput failure.
enum ReadFault : int {
    InputChanged = 4096,
    CompressedDataCorrupt,
    CompressedDataTruncated,
    DataAfterCompressedData,
    // The last data line ends without an LF and lacks fields: the input was cut.
    InputEndsInsideLine,
};

// Why htslib would not write BCF, in Failure::code of a BcfRefused failure.
enum BcfProblem : int {
    BcfHeaderRefused = 1,  // the header's text
    BcfContigUndeclared,   // a line's CHROM has no ##contig line
    BcfTagUndefined,       // a line's FILTER, INFO or FORMAT tag has no header line
    BcfValuesRefused,      // a line's values do not fit BCF
    BcfNoContigLines,      // the header has no ##contig line: no line could be written
    BcfPositionTooLarge,   // a line's POS is past 2^31 - 1
    BcfIntegerOutOfRange,  // an INFO or FORMAT Integer outside -2^31 + 8 .. 2^31 - 1
};

// What a comparison of -i/-e sets against the header or the files, in
// Failure::code of a FilterComparison failure.
enum FilterMismatch : int {
    FilterStringWithNumber = 1,  // a String tag compared with a number
    FilterNumberWithText,        // a number or a flag compared with a quoted text
    FilterNegatedSample,         // a bare tag the header makes FORMAT's, inside !( )
    FilterSampleIndexTooLarge,   // FMT/TAG[S:N] with S not below count, the samples of the smallest file
};

// Why a run could not finish, as each stage finds it: a kind and the facts
// the user is told (no words: the front ends make those).
struct Failure
{
    enum class Kind {
        None,
        OpenInput,          // path, code (errno)
        ReadInput,          // path, code (errno or ReadFault)
        NoColumnLine,       // path
        TooFewSamples,      // path, count (samples named)
        SampleNotFound,     // subject (the name), nearest (names of the input close to it)
        NoSamplesChosen,
        NameUsedTwice,      // subject (the file stem)
        SampleListedTwice,  // subject (the sample), path (the group file named)
        SampleRenamedTwice, // subject (the sample), path (the group file named)
        ColumnNameTwice,    // subject (the name two samples get), path (the group file named)
        EmptyGroupFileName, // subject (the sample)
        PipeTooWide,        // count (files needed), limit (files allowed)
        CreateDirectory,    // path (the last name tried), code, count (the names beside the input, when each
                            // exists already; 0 otherwise)
        CreateSampleFile,   // path, code, subject (the sample)
        Write,              // path, code
        SampleFileReplaced, // path
        OutOfMemory,
        NoThread,           // code (errno)
        FilterTag,          // subject (a bare tag of -i/-e), count (1: INFO and FORMAT both declare it; 0: none),
                            // nearest (none: the header's tags close to it)
        FilterTagUndefined, // subject (a prefixed tag of -i/-e: INFO/DPP, FMT/GQQ, GT), nearest
        FilterNameUndefined,  // subject (a FILTER name of -i/-e), nearest
        FilterComparison,   // subject (the comparison), code (FilterMismatch), count (FilterSampleIndexTooLarge)
        KeptTagsUndefined,  // subject (the -k list, which keeps no FORMAT tag the header defines), nearest
        FillTagUndefined,   // subject (the FORMAT tag a --fill-tags expression reads, as written), count (1: a
                            // bare tag INFO and FORMAT both declare; 0: not declared as FORMAT), nearest
        BcfRefused,         // code (BcfProblem), subject (the line's CHROM), count (its POS; 0 for the header),
                            // path (with several inputs, the one the line is in)
        // Several inputs: path (the later input that differs from the first)
        SamplesDiffer,      // count (the first sample that differs, from 1), subject (its name there; empty: none)
        TagDefinitionDiffers,  // subject (its line that defines a tag otherwise than an earlier input)
    };

    Kind kind = Kind::None;
    QByteArray path;
    int code = 0;
    QByteArray subject;
    qint64 count = 0;
    qint64 limit = 0;
    QList<QByteArray> nearest;

    explicit operator bool() const { return kind != Kind::None; }
};

#endif // FAILURE_H
