#ifndef BYTESOURCE_H
#define BYTESOURCE_H

#include "failure.h"
#include "filesystem.h"

#include <QByteArray>
#include <QList>

#include <memory>
#include <string>
#include <unordered_map>

class RegionFilter;

// Where the input's bytes come from: the file as it is, or what it holds
// once decompressed. Reads return a byte count (0 at the end) or minus an
// errno or ReadFault code; -ECANCELED when a stop ended a wait for data.
class ByteSource
{
public:
    virtual ~ByteSource();

    virtual ssize_t read(char *into, size_t size) = 0;
    // Starts over from the first byte, for another pass.
    virtual int rewind() = 0;
    // Whether rewind() can work: the input is a regular file.
    virtual bool isSeekable() const = 0;
    // False when the file is no longer what it was when opened (replaced,
    // grown, shrunk, rewritten).
    virtual bool isUnchanged() = 0;
    // Whether files written as the input is (the format SameAsInput) are
    // BGZF-compressed: for gzip and BGZF input, and for BCF, compressed or
    // not, whose lines go out as compressed VCF; not for plain text.
    virtual bool wantsCompressedOutput() const = 0;
    // Bytes of the file itself (compressed ones for a compressed file) that
    // the data read since it was opened or rewound came from, and its size
    // (0: unknown, a pipe).
    virtual qint64 bytesRead() const = 0;
    virtual qint64 fileSize() const = 0;
    // A source read through an index hands out its header, then, from this
    // call on (and after a rewind), only the data lines that meet regions,
    // found through the index, each once and in file order. Called once the
    // column line is handed out, before more is read; contigLengths are the
    // header's (declaredContigLengths()). False when the index does not fit
    // the file, which is then to be read whole. A whole read hands out
    // every line: the regions are chosen after it.
    virtual bool narrowTo(const RegionFilter &, const std::unordered_map<std::string, long long> &) { return true; }
    // The contigs an index read through knows; empty for a whole read.
    virtual QList<QByteArray> indexedContigs() const { return {}; }
    // The index that narrowTo() found not to fit the file (made for another
    // file, or before the file was rewritten); empty when none was.
    virtual QByteArray unfitIndex() const { return {}; }
};

// What an opener gives: what it opened, or nothing and why: an errno or
// ReadFault code (ECANCELED when a stop ended a wait), 0 where its way of
// reading does not apply to the file.
template <typename Opened>
struct Opening
{
    Opened source;
    int failure = 0;
};

using SourceOpening = Opening<std::unique_ptr<ByteSource>>;

#endif // BYTESOURCE_H
