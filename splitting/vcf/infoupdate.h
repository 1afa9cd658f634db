#ifndef INFOUPDATE_H
#define INFOUPDATE_H

#include "filltags.h"
#include "genotypetally.h"
#include "hwe.h"
#include "samplevalues.h"

#include <QByteArray>

#include <cstddef>
#include <vector>

// What a file's INFO gets from the file's own genotypes: AC and AN always,
// as bcftools view -s writes them; then the tags of +fill-tags -t LIST.
struct InfoUpdate
{
    FillTags tags;
};

// --update-info: AF and NS where the files' header defines them.
InfoUpdate infoUpdateFor(const QByteArray &headerBlock);

// The header block with the ##INFO lines of AC and AN that bcftools adds
// when the block lacks them.
QByteArray headerWithAlleleCounts(const QByteArray &headerBlock);

// Rewrites the fixed columns of a line for one file at a time. A tag the
// line has keeps its place; one it lacks is added at the end, in the order
// view -s and then +fill-tags add them (AC, AN, the expressions, NS, AF,
// MAF, AC_Het, AC_Hom, AC_Hemi, HWE, ExcHet). A line without GT keeps its
// INFO but for the expressions'. Nothing allocates once the buffers have
// grown to the longest line.
class InfoRewriter
{
public:
    explicit InfoRewriter(const InfoUpdate &update);

    // line: a data line; formatEnd: the end of its FORMAT column.
    void startLine(const char *line, const char *formatEnd) { values.startLine(line, formatEnd); }
    // prefix: CHROM to FORMAT as the file gets them, without a tab after
    // FORMAT; tally counted over the file's samples, fields theirs.
    // altsKept: false when trimming will leave the line no ALT, where
    // bcftools, run on the trimmed line, leaves MAF and AC_Hemi alone.
    void rewrite(const char *prefix, size_t size, const GenotypeTally &tally, const SampleField *fields,
                 const int *columns, const int *columnsEnd, bool altsKept);
    const char *columns() const { return buffer.data(); }
    size_t columnsSize() const { return used; }

private:
    enum class Kind { AC, AN, Expression, NS, AF, MAF, AC_Het, AC_Hom, AC_Hemi, HWE, ExcHet };
    enum class Fill { Keep, Drop, Write };
    struct Slot
    {
        Kind kind;
        QByteArray name;
        int expression = -1;
    };

    int slotNamed(const char *key, const char *keyEnd) const;
    Fill fillOf(const Slot &slot, const GenotypeTally &tally) const;
    char *writeSlot(const Slot &slot, const GenotypeTally &tally, char *out, bool separated);
    char *writeValues(const Slot &slot, const GenotypeTally &tally, char *out);
    char *writeExpression(const SampleExpression &expression, double value, const GenotypeTally &tally,
                          char *out) const;
    char *writeHwe(bool excessHet, const GenotypeTally &tally, char *out);

    const InfoUpdate update;
    std::vector<Slot> places;
    SampleValues values;
    size_t fixedRoom = 0;  // what the places take but for their per-ALT values
    int perAltSlots = 0;
    std::vector<char> written;
    std::vector<double> hweProbabilities;
    std::vector<char> buffer;
    size_t used = 0;
    bool altsKept = true;
};

#endif // INFOUPDATE_H
