#ifndef SPLITCOMPARISON_H
#define SPLITCOMPARISON_H

#include <QByteArray>
#include <QString>

#include <cstddef>

// A fuzz case: its first byte chooses the engine's input chunk size (0xFF:
// one that holds the whole input, as the default does for a small file, and
// output buffers as large; else 1 + byte % 64, with output buffers three
// times as large (64 times for compressed files) and gzip read-ahead
// buffers sixteen times) and, unless it is 0xFF, by its bit 0x40 whether the
// engine reads the VCF file gzip-compressed; its second how many sample files
// may be open at once (byte % 9, 0: the system's limit) and whether they are
// compressed (byte / 9 odd), and the rest is the VCF file. Missing setting
// bytes count as 0.
struct SplitCase
{
    size_t chunkSize = 0;   // 1..64, or 0 for one that holds the whole input
    int maxOpenSamples = 0; // 1..8, or 0 for the system's limit
    QByteArray input;
    bool compressed = false; // BGZF output, compared once decompressed
    bool gzipInput = false;  // the engine reads it as two gzip members, the reference as it is
};

SplitCase splitCaseFromBytes(const QByteArray &bytes);

// Splits the case with the engine (in memory) and with the reference
// splitter, and describes the first difference in messages, file names or
// file contents; empty when both agree.
QString differenceFromReference(const SplitCase &splitCase);

#endif // SPLITCOMPARISON_H
