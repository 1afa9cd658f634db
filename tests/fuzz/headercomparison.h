#ifndef HEADERCOMPARISON_H
#define HEADERCOMPARISON_H

#include <QByteArray>
#include <QString>

#include <cstddef>

// A fuzz case for the header reader: its first byte chooses the engine's
// input chunk size (0xFF: one that takes the whole file, as the default does
// a small one, else 1 + byte % 64), the rest is the file. A missing setting
// byte counts as 0.
struct HeaderCase
{
    size_t chunkSize = 0; // 0: one that takes the whole file
    QByteArray text;
};

HeaderCase headerCaseFromBytes(const QByteArray &bytes);

// Reads the text through the engine's line reader into its header reader
// and checks the header block and the sample names it took against the
// plainest reading: the column line is the first line starting with "#C",
// its fields after the ninth are the names, the lines before it the block.
// UTF-16 and UTF-32 text (by its byte-order mark) is only read, not
// compared. Empty when the engine agrees.
QString headerDifference(const HeaderCase &headerCase);
QString headerDifference(const QByteArray &bytes);

#endif // HEADERCOMPARISON_H
