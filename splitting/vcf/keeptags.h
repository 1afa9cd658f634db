#ifndef KEEPTAGS_H
#define KEEPTAGS_H

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <vector>

class HeaderTags;

// Why a list of tags to keep was refused.
enum class KeepTagsFault {
    None,
    EmptyItem,     // "", "GT,,PL", "FMT/"
    BareTagFirst,  // "GT,PL": a bare tag takes its kind from the item before it
    UnknownKind,   // "FILTER/PASS": only INFO and FORMAT (FMT) tags can be named
    NoFormatTag,   // "INFO/DP": the files would hold no genotypes
};

// The INFO and FORMAT tags a split keeps: "INFO", "FORMAT" (or "FMT") for all
// of a kind, "INFO/TAG", "FORMAT/TAG" ("FMT/TAG") for one, and a bare "TAG"
// of the kind of the item before it. What the list does not name is dropped.
class KeptTags
{
public:
    // On failure, offending is the item at fault (the whole list for NoFormatTag).
    static KeepTagsFault parse(const QByteArray &list, KeptTags &tags, QByteArray &offending);

    bool keepsAllInfo() const { return allInfo; }
    bool keepsAllFormat() const { return allFormat; }
    bool keepsInfo(const char *key, size_t size) const { return allInfo || names(info, key, size); }
    bool keepsFormat(const char *key, size_t size) const { return allFormat || names(format, key, size); }
    // The list as given.
    const QByteArray &text() const { return list; }
    // The tags named one by one that the header does not define, written
    // INFO/TAG and FMT/TAG (none of a kind it defines no tag of).
    QList<QByteArray> absentFrom(const HeaderTags &header) const;
    // Whether a FORMAT tag the header defines is kept (or it defines none).
    bool keepsFormatOf(const HeaderTags &header) const;
    // A header line without its LF: false for the ##INFO or ##FORMAT line of a
    // dropped tag.
    bool keepsHeaderLine(const char *line, size_t size) const;

private:
    static bool names(const std::vector<QByteArray> &tags, const char *key, size_t size);

    QByteArray list;
    bool allInfo = false;
    bool allFormat = false;
    std::vector<QByteArray> info;
    std::vector<QByteArray> format;
};

// The header block without the ##INFO and ##FORMAT lines of dropped tags.
QByteArray keptHeader(const QByteArray &block, const KeptTags &tags);

// Rewrites data lines to hold only the kept tags. startLine() does the work
// that is the same for every sample once per line; writeSample() then copies
// one sample's kept subfields. Buffers are reused: once they have grown to
// the longest line, nothing allocates.
class TagRewriter
{
public:
    explicit TagRewriter(const KeptTags &tags) : tags(tags) {}

    // line: a data line; formatEnd: the end of its FORMAT column (the tab
    // after it, or the end of the line).
    void startLine(const char *line, const char *formatEnd);
    // CHROM to FORMAT of the line, INFO and FORMAT rewritten, tab-separated,
    // without a tab after FORMAT. Valid until the next startLine().
    const char *fixedColumns() const { return fixed.data(); }
    size_t fixedColumnsSize() const { return fixedSize; }

    // The most writeSample() writes for a field of fieldSize bytes.
    static size_t maxSampleSize(size_t fieldSize) { return fieldSize > 0 ? fieldSize : 1; }
    // Writes the kept subfields of the sample field [field, end) to out and
    // returns the end of what it wrote; "." when the field holds none of them.
    char *writeSample(const char *field, const char *end, char *out) const;

private:
    void append(const char *data, size_t size);
    void appendInfo(const char *info, const char *end);
    void appendFormat(const char *format, const char *end);

    const KeptTags &tags;
    std::vector<char> fixed;
    size_t fixedSize = 0;
    std::vector<unsigned char> keptSubfields;  // by the FORMAT key's place
    size_t subfieldsToScan = 0;       // up to the last kept one
    bool keepsNoSubfield = false;
};

#endif // KEEPTAGS_H
