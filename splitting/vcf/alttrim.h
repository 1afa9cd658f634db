#ifndef ALTTRIM_H
#define ALTTRIM_H

#include "allelenumbers.h"
#include "allelevalues.h"
#include "genotype.h"

#include <cstddef>
#include <cstring>
#include <vector>

class TagRewriter;
struct InfoUpdate;

// Which ALT alleles each file's line leaves out.
struct AlleleTrim
{
    bool uncarried = false;  // those none of the file's samples carries in GT (bcftools view -a)
    // The first <*>, <NON_REF> or <X>, where another ALT stays after the
    // uncarried ones (bcftools view -A), or at every line (-AA).
    bool unseen = false;
    bool unseenAtEveryLine = false;
};

// Rewrites a data line for one file as bcftools view -s SAMPLES -a writes
// it: the ALT alleles none of the file's samples carries in GT go, GT is
// renumbered and the Number=A, R and G values of INFO and FORMAT follow.
// Values bcftools keeps are written as the line has them. With
// --update-info, the AF the line holds is the file's own, one per ALT
// allele whatever the header says. startLine() reads
// the line once; trimsFile() then decides and writes each file's line. One
// per scatter thread: once the buffers have grown to the longest line,
// nothing allocates.
class AltTrimmer
{
public:
    AltTrimmer(const AlleleNumbers &numbers, const InfoUpdate *recounted) : numbers(numbers), recounted(recounted) {}

    // record: CHROM to FORMAT as the files' line has them (after -k),
    // without the tab after FORMAT. [inputFormat, inputFormatEnd) and
    // lineEnd: the input line's FORMAT and the end of its sample columns,
    // for what bcftools reads off every sample of the line.
    void startLine(const char *record, size_t size, const char *inputFormat, const char *inputFormatEnd,
                   const char *lineEnd);

    // Whether the file of the sample fields fields[c] (c in [columns,
    // columnsEnd)) leaves out an ALT allele that trim names; then record()
    // holds its line from CHROM to its last sample. rewriter, when -k
    // applies, turns the fields into those the file holds. A GT allele of
    // an unseen allele left out becomes '.', as bcftools writes it. False
    // too where a sample of more than two alleles in GT holds Number=G
    // values that fit no ploidy.
    bool trimsFile(const SampleField *fields, const int *columns, const int *columnsEnd,
                   const TagRewriter *rewriter, const AlleleTrim &trim);
    const char *record() const { return line.data(); }
    size_t recordSize() const { return lineSize; }

private:
    enum class Action : unsigned char { Copy, Drop, Genotype, Subset };
    struct Key
    {
        const char *begin;
        const char *end;
        AlleleNumbers::Tag tag;
        int width;  // the most values a sample of the input line has, -1 until needed
    };

    // A number's "." or a text's single value that starts with '.': what
    // bcftools leaves alone.
    static bool isMissing(const AlleleNumbers::Tag &tag, const char *begin, const char *end)
    {
        if (tag.text)
            return begin != end && *begin == '.' && findByte(begin, end, ',') == end;
        return end - begin == 1 && *begin == '.';
    }
    static char *copy(const char *begin, const char *end, char *out)
    {
        std::memcpy(out, begin, size_t(end - begin));
        return out + (end - begin);
    }
    void takeSamples(const SampleField *fields, const int *columns, const int *columnsEnd,
                     const TagRewriter *rewriter);
    bool markCarried();
    int unseenAllele() const;
    bool dropUnseen(const AlleleTrim &trim);
    void numberKept();
    bool writeLine();
    void chooseActions();
    bool allMissing(size_t key) const;
    bool keepsMissingText(const AlleleNumbers::Tag &tag) const;
    bool polyploidValuesFit() const;
    int ploidyOf(const SampleField &sample) const;
    int lineWidth(size_t key);
    size_t cachedPrefix();
    void writePrefix();
    char *writeInfo(char *out);
    AlleleNumbers::Tag infoTag(const char *key, const char *keyEnd, bool &counted) const;
    char *writeSample(const char *field, const char *end, int ploidy, char *out);
    char *writeValues(size_t key, const char *value, const char *end, int ploidy, char *out);
    AllelePlaces::Places perAllele(AlleleNumbers::Per per) const;
    AllelePlaces::Places genotypePlaces(size_t key, int count, int ploidy);
    char *renumber(const char *begin, const char *end, char *out) const;

    const AlleleNumbers &numbers;
    const InfoUpdate *const recounted;
    // The line.
    const char *recordBegin = nullptr;
    const char *recordEnd = nullptr;
    const char *alt = nullptr;
    const char *altEnd = nullptr;
    const char *info = nullptr;
    const char *infoEnd = nullptr;
    const char *format = nullptr;
    const char *inputFormat = nullptr;
    const char *inputFormatEnd = nullptr;
    const char *lineEnd = nullptr;
    int alleles = 0;
    int genotypePlace = -1;
    std::vector<Key> keys;
    // The file.
    std::vector<SampleField> samples;
    std::vector<char> keptSamples;
    std::vector<unsigned char> kept;  // by allele
    std::vector<int> newIndex;        // by allele
    int keptAlleles = 0;
    bool genotypesInRange = true;     // no GT names an allele the line lacks
    int mostPloidy = 0;               // the most alleles a sample's GT holds
    AllelePlaces places;
    std::vector<Action> actions;      // by FORMAT key
    // The line's prefixes (CHROM to FORMAT) made so far, by what decided them.
    struct Prefix
    {
        size_t signature;
        size_t begin;
        size_t size;
    };
    std::vector<unsigned char> signatures;
    std::vector<char> prefixes;
    std::vector<Prefix> made;
    std::vector<char> line;
    size_t lineSize = 0;
};

#endif // ALTTRIM_H
