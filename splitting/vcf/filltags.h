#ifndef FILLTAGS_H
#define FILLTAGS_H

// The INFO tags --fill-tags gives each file from its own samples, as
// bcftools +fill-tags -t LIST (1.16) computes them over those samples.

#include <QByteArray>
#include <QList>

// In the order bcftools adds their ##INFO lines.
enum class FilledTag { AN, AC, NS, AC_Hom, AC_Het, AC_Hemi, AF, MAF, HWE, ExcHet, Count };

// TAG[:NUMBER]=FUNC(FORMAT/SOURCE), FUNC sum, mean, min or max, int(...)
// around it for an Integer; or F_MISSING, the fraction of samples whose GT
// misses an allele.
struct SampleExpression
{
    enum class Function { Sum, Mean, Min, Max, MissingFraction };
    QByteArray tag;
    QByteArray source;   // FORMAT tag; bare when the text named no FORMAT/ or FMT/
    bool prefixed = false;
    QByteArray text;     // as given, for the ##INFO line
    Function function = Function::Sum;
    int number = -1;     // values written, the first one computed; -1 for "."
    bool integer = false;
};

struct FillTags
{
    bool filled[int(FilledTag::Count)] = {};
    QList<SampleExpression> expressions;

    bool fills(FilledTag tag) const { return filled[int(tag)]; }
    bool any() const;
    // Whether the genotype counts of +fill-tags are needed (beyond view -s' AC and AN).
    bool countsGenotypes() const;
};

// Why a LIST item is refused: a name +fill-tags (1.16) lacks, one it has
// that is not computed here, or an expression of neither form.
struct FillTagsRefusal
{
    enum class Kind { None, Unknown, NotComputed, Expression };
    Kind kind = Kind::None;
    QByteArray item;
};

// Names are taken in any case, as bcftools takes them.
FillTagsRefusal parseFillTags(const QByteArray &list, FillTags &tags);

const char *filledTagName(FilledTag tag);

bool definesInfo(const QByteArray &headerBlock, const char *tag);

// The block with the ##INFO lines bcftools adds for the tags it lacks.
QByteArray headerWithFilledTags(const QByteArray &headerBlock, const FillTags &tags);

#endif // FILLTAGS_H
