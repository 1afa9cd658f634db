#ifndef INFOUPDATE_H
#define INFOUPDATE_H

#include "genotypetally.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

// What --update-info writes into a file's INFO from the file's own
// genotypes: AC and AN always, as bcftools view -s does; AF and NS where
// the files' header defines them, as bcftools +fill-tags does.
struct InfoUpdate
{
    bool frequency = false;    // AF
    bool sampleCount = false;  // NS
};

InfoUpdate infoUpdateFor(const QByteArray &headerBlock);

// The header block with the ##INFO lines of AC and AN that bcftools adds
// when the block lacks them.
QByteArray headerWithAlleleCounts(const QByteArray &headerBlock);

// Rewrites the fixed columns of a line for one file at a time. A tag the
// line has keeps its place; one it lacks is added at the end (AC, AN, NS, AF,
// bcftools' order). A line without GT keeps its INFO. Nothing allocates once
// the buffer has grown to the longest line.
class InfoRewriter
{
public:
    explicit InfoRewriter(const InfoUpdate &update) : update(update) {}

    // columns: CHROM to FORMAT as the file gets them, without a tab after FORMAT.
    void rewrite(const char *columns, size_t size, const GenotypeTally &tally);
    const char *columns() const { return buffer.data(); }
    size_t columnsSize() const { return used; }

private:
    enum Tag { AlleleCount, AlleleNumber, SampleCount, Frequency, TagCount };

    bool updates(Tag tag) const;
    static char *writeTag(Tag tag, const GenotypeTally &tally, char *out, bool separated);

    const InfoUpdate update;
    std::vector<char> buffer;
    size_t used = 0;
};

#endif // INFOUPDATE_H
