/*
 * Classes each ALT allele against REF and counts the classes per line and per sample.
 * LineAlleles::read() parses a line's alleles, which SiteStats::add() sums for the site.
 * SampleStatsCounter::startLine() parses them too and finds the places of GT and depth in FORMAT,
 * so it must succeed before a line's samples are counted. The carriers its counting yields are
 * merged by line in LineCarriers, which turns them into singletons once the shares are all in.
 */
#include "variantstats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using namespace VariantType;

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

// htslib's bcf_acgt2int: A C G T as 0 to 3, in either case; -1 otherwise.
int baseNumber(char c)
{
    switch (upper(c)) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    default: return -1;
    }
}

bool startsWith(const char *p, const char *end, const char *text, size_t size)
{
    return size_t(end - p) >= size && std::memcmp(p, text, size) == 0;
}

// A symbolic allele htslib takes for no variant.
bool isReferenceSymbol(const char *alt, const char *end)
{
    // The first two match as prefixes, the third only as the whole allele.
    return startsWith(alt, end, "<X>", 3) || startsWith(alt, end, "<*>", 3)
        || (end - alt == 9 && std::memcmp(alt, "<NON_REF>", 9) == 0);
}

// htslib's bcf_gt_type: how a GT value reads, and its lowest ALT allele
// (first) and the last other one (second), 0 when none.
enum class Genotype { HomRef, HomAlt, HetRefAlt, HetAltAlt, HapRef, HapAlt, Unknown };
// An index of 0 also stands for REF, so 0/2 gives first 2 and second 0, and 2/2 the same with
// another type.
struct GenotypeRead
{
    Genotype type;
    long first = 0;
    long second = 0;
};

// Two one-digit alleles are read directly; other lengths and larger numbers go through
// forEachAllele, with the same results for the same alleles.
GenotypeRead readGenotype(const SampleField &gt)
{
    // Most genotypes: two one-digit alleles.
    if (gt.end - gt.begin == 3 && (gt.begin[1] == '/' || gt.begin[1] == '|') && unsigned(gt.begin[0] - '0') < 10
        && unsigned(gt.begin[2] - '0') < 10) {
        const long a = gt.begin[0] - '0';
        const long b = gt.begin[2] - '0';
        if (a == b)
            return {a == 0 ? Genotype::HomRef : Genotype::HomAlt, a, 0};
        // One of the two is 0, so the sum is the ALT: 0/2 and 2|0 both give 2.
        if (a == 0 || b == 0)
            return {Genotype::HetRefAlt, a + b, 0};
        return {Genotype::HetAltAlt, std::min(a, b), std::max(a, b)};
    }
    int alleles = 0;
    int alts = 0;  // distinct ALT alleles: 0, 1 or 2 (more)
    bool ref = false;
    bool missing = false;
    long first = 0;
    long second = 0;
    forEachAllele(gt.begin, gt.end, [&](long allele, const char *, const char *) {
        // One negative allele makes the whole genotype missing, and those after it are skipped:
        // ./1 and 1/. both end as Unknown.
        if (missing || (missing = allele < 0))
            return;
        if (allele == 0) {
            ref = true;
        } else if (first == 0) {
            first = allele;
            alts = 1;
        } else if (allele != first) {
            // A lower allele takes over first and hands the old one to second: 2/1 ends with first
            // 1, second 2.
            second = allele < first ? std::exchange(first, allele) : allele;
            alts = 2;
        }
        ++alleles;
    });
    if (missing || alleles == 0)
        return {Genotype::Unknown};
    if (alleles == 1)
        return {ref ? Genotype::HapRef : Genotype::HapAlt, first, second};
    if (!ref)
        return {alts == 1 ? Genotype::HomAlt : Genotype::HetAltAlt, first, second};
    // REF together with any ALT is HetRefAlt, even with two different ones: 0/1/2 keeps first 1
    // and second 2.
    return {alts == 0 ? Genotype::HomRef : Genotype::HetRefAlt, first, second};
}

// The integer from p up to end or a ',', as htslib reads FORMAT's: false
// for "." and what is none. p moves to that ',' or end.
bool readInteger(const char *&p, const char *end, long long &value)
{
    const bool negative = p != end && *p == '-';
    p += negative;
    const char *const digits = p;
    long long read = 0;
    for (; p != end && unsigned(*p - '0') < 10; ++p)
        read = read * 10 + (*p - '0');
    // At least one digit is needed and nothing may follow the number: "12" is read, while "12x",
    // "-" and an empty value are not.
    const bool whole = p != digits && (p == end || *p == ',');
    // p moves on even after a failed read, so that the caller can step over the comma to the next
    // value.
    while (p != end && *p != ',')
        ++p;
    value = negative ? -read : read;
    return whole;
}

} // namespace

// As htslib's bcf_set_variant_type, over spans rather than C strings.
AlleleKind alleleKind(const char *ref, const char *refEnd, const char *alt, const char *altEnd)
{
    const char first = alt == altEnd ? '\0' : *alt;
    const long refSize = long(refEnd - ref);
    const long altSize = long(altEnd - alt);
    if (altSize == 1 && *alt == '*')
        return {Overlap, 0, first};
    if (refSize <= 1 && altSize <= 1) {
        // This comparison minds the case, unlike the walks below: REF A with ALT a is a Snp here.
        // SiteStats::add() leaves such a pair out of the substitutions, as baseNumber() gives both
        // the same number.
        if (first == '.' || (refSize == 1 && *ref == first) || first == 'X')
            return {Ref, 0, first};
        return {Snp, 1, first};
    }
    if (first == '<')
        return {isReferenceSymbol(alt, altEnd) ? Ref : Other, 0, first};
    if (first == '[' || first == ']')
        return {Bnd, 0, first};
    const char *r = ref;
    const char *a = alt;
    // Skips the common prefix; what remains at r and a decides the type.
    while (r != refEnd && a != altEnd && upper(*r) == upper(*a)) {
        ++r;
        ++a;
    }
    // REF is used up, so the rest of ALT is inserted: A to ATG has length 2. A bracket right after
    // the prefix makes it a breakend instead.
    if (a != altEnd && r == refEnd) {
        if (*a == ']' || *a == '[')
            return {Bnd, 0, first};
        return {Indel, int(altSize - refSize), first};
    }
    if (r != refEnd && a == altEnd)
        return {Indel, int(altSize - refSize), first};
    // Longer alleles that differ in case alone end up here.
    if (r == refEnd && a == altEnd)
        return {Ref, 0, first};
    const char *re = refEnd - 1;
    const char *ae = altEnd - 1;
    // Trims the common suffix, but keeps at least one base on each side, so re and ae don't pass
    // the first difference.
    while (re > r && ae > a && upper(*re) == upper(*ae)) {
        --re;
        --ae;
    }
    // True when the trimming stopped for want of bases rather than at a mismatch.
    const bool sameEnds = upper(*re) == upper(*ae);
    // One ALT base is left. CAG to CTG leaves A against T, a Snp. ATGC to AC leaves TGC against C
    // with equal ends, an Indel of -2; ATG to AC leaves TG against C, which is Other.
    if (ae == a) {
        if (re == r)
            return {Snp, 1, first};
        return {sameEnds ? Indel : Other, int(-(re - r)), first};
    }
    if (re == r)
        return {sameEnds ? Indel : Other, int(ae - a), first};
    // Both sides keep several bases: ACG to ATT leaves two against two, an Mnp; unequal counts are
    // Other.
    return {re - r == ae - a ? Mnp : Other, 0, first};
}

bool LineAlleles::read(const char *line, const char *end)
{
    const char *const ref = skipTabs(line, end, 3);
    const char *const refEnd = ref ? findTab(ref, end) : nullptr;
    // REF must be followed by a tab, or there is no ALT column. The previous line's alleles then
    // stay in place, so a caller must not use them after false.
    if (!refEnd || refEnd == end)
        return false;
    const char *alt = refEnd + 1;
    const char *const altEnd = findTab(alt, end);
    kinds[0] = {Ref, 0, ref == refEnd ? '\0' : *ref};
    count = 1;
    lineTypes = Ref;
    // htslib reads ALT "." as no allele.
    if (altEnd - alt == 1 && *alt == '.')
        return true;
    for (;;) {
        const char *const next = findByte(alt, altEnd, ',');
        // The vector grows but is not shrunk; entries from count on are left from earlier lines.
        if (kinds.size() <= size_t(count))
            kinds.resize(size_t(count) + 1);
        kinds[size_t(count)] = alleleKind(ref, refEnd, alt, next);
        lineTypes |= kinds[size_t(count)].type;
        ++count;
        if (next == altEnd)
            return true;
        alt = next + 1;
    }
}

void SiteStats::add(const LineAlleles &alleles)
{
    ++records;
    const int types = alleles.types();
    // The types are bits, so this holds when no allele set one: ALT "." or <*>, but not "*", which
    // has its own bit.
    noAlts += types == Ref;
    mnps += (types & Mnp) != 0;
    indels += (types & Indel) != 0;
    others += (types & Other) != 0;
    if (alleles.alleleCount() > 2) {
        ++multiallelic;
        // REF A with ALT G,AT has types 1 | 4 = 5: it counts among the snps, the indels and the
        // multiallelic lines, but not here.
        multiallelicSnps += types == Snp;
    }
    if (!(types & Snp))
        return;
    ++snps;
    const int ref = baseNumber(alleles.refFirst());
    if (ref < 0)
        return;
    for (int i = 1; i < alleles.alleleCount(); ++i) {
        const AlleleKind &allele = alleles.allele(i);
        const int alt = baseNumber(allele.first);
        // A Snp found inside longer alleles, such as CAG to CTG, has the same first base as REF
        // and is left out here.
        if (!(allele.type & Snp) || alt < 0 || alt == ref)
            continue;
        // A to G is 0 << 2 | 2 = 2, T to C is 3 << 2 | 1 = 13.
        ++substitutions[ref << 2 | alt];
        // In the A C G T numbering the pairs A-G (0, 2) and C-T (1, 3) are exactly those two
        // apart.
        const bool transition = std::abs(ref - alt) == 2;
        (transition ? transitions : transversions) += 1;
        if (i == 1)
            (transition ? firstTransitions : firstTransversions) += 1;
    }
}

// Takes no lock, and resize() may move the vector, so calls from several threads must not overlap.
// Each share's carrier goes in once per line: merged() doesn't compare samples, and the same one
// twice would become several.
void LineCarriers::merge(size_t line, std::int32_t carrier)
{
    if (carriers.size() <= line)
        carriers.resize(line + 1, none);
    carriers[line] = merged(carriers[line], carrier);
}

// To be called once, after the last merge(): a later one could still turn a single carrier into
// several, and a second call would count the singletons again.
void LineCarriers::addSingletons(std::vector<SampleStats> &samples) const
{
    for (const std::int32_t carrier : carriers) {
        if (carrier >= 0)
            ++samples[size_t(carrier)].singletons;
    }
}

// Only the pointer is kept: samples must outlive the counter and reach every place named in owned.
SampleStatsCounter::SampleStatsCounter(std::vector<std::pair<int, int>> owned, SampleStats *samples)
    : owned(std::move(owned)), samples(samples)
{
}

bool SampleStatsCounter::startLine(const char *line, const char *formatEnd)
{
    const char *const format = skipTabs(line, formatEnd, 8);
    if (!format || !alleles.read(line, formatEnd))
        return false;
    genotypePlace = formatKeyPlace(format, formatEnd, "GT", 2);
    const int dp = formatKeyPlace(format, formatEnd, "DP", 2);
    // DP wins over AD; AD is looked up only when FORMAT has no DP.
    summedDepths = dp < 0;
    depthPlace = summedDepths ? formatKeyPlace(format, formatEnd, "AD", 2) : dp;
    return true;
}

bool SampleStatsCounter::countSample(const SampleField &field, int sample)
{
    // Subfields the sample's field lacks stay null: a null depth counts nothing, and a null gt
    // counts as missing if FORMAT has GT.
    SampleField gt{nullptr, nullptr};
    SampleField depth{nullptr, nullptr};
    findSubfields(field, gt, depth);
    if (depthPlace >= 0)
        countDepth(depth, samples[sample]);
    return genotypePlace >= 0 && countGenotype(gt, samples[sample]);
}

std::int32_t SampleStatsCounter::count(const char *line, const char *formatEnd, const SampleField *fields,
                                       size_t found)
{
    std::int32_t carrier = LineCarriers::none;
    if (!startLine(line, formatEnd))
        return carrier;
    for (const auto &[column, sample] : owned) {
        // Columns from found on have no field located for this line, so their samples are passed
        // over.
        if (size_t(column) < found && countSample(fields[column], sample))
            carrier = LineCarriers::merged(carrier, sample);
    }
    return carrier;
}

bool SampleStatsCounter::countsEach(const std::vector<int> &columns) const
{
    if (owned.size() != columns.size())
        return false;
    // The order matters as well as the set: countSample() finds the sample by its index in owned.
    for (size_t i = 0; i < owned.size(); ++i) {
        if (owned[i].first != columns[i])
            return false;
    }
    return true;
}

// GT's and the depth's subfields of a field in one walk; empty when the
// field lacks them.
void SampleStatsCounter::findSubfields(const SampleField &field, SampleField &gt, SampleField &depth) const
{
    // A key FORMAT lacks has place -1, which the loop never meets; with both absent it doesn't
    // run.
    const int last = std::max(genotypePlace, depthPlace);
    const char *start = field.begin;
    for (int place = 0; place <= last; ++place) {
        const char *end = start;
        while (end != field.end && *end != ':')
            ++end;
        if (place == genotypePlace)
            gt = {start, end};
        if (place == depthPlace)
            depth = {start, end};
        // Trailing subfields may be dropped: under GT:AD:DP a field of just 0/1 sets gt and leaves
        // depth null.
        if (end == field.end)
            return;
        start = end + 1;
    }
}

// bcftools' do_sample_stats for one sample: true when the genotype is a
// diploid one other than 0/0, which the singletons count. A field without
// its GT is missing, as --summary counts it (bcftools 1.16 reads past the
// field there).
bool SampleStatsCounter::countGenotype(const SampleField &gt, SampleStats &stats) const
{
    const GenotypeRead read = readGenotype(gt);
    switch (read.type) {
    case Genotype::Unknown: ++stats.missing; return false;
    case Genotype::HapRef: ++stats.hapRef; return false;
    case Genotype::HapAlt: ++stats.hapAlt; return false;
    default: break;
    }
    const bool homRef = read.type == Genotype::HomRef;
    const bool het = read.type == Genotype::HetRefAlt || read.type == Genotype::HetAltAlt;
    const AlleleKind &first = alleles.allele(read.first);
    const AlleleKind &second = alleles.allele(read.second);
    // An allele number the line lacks gives allele()'s REF-typed entry and so adds no type.
    const int types = (read.first > 0 ? first.type : Ref) | (read.second > 0 ? second.type : Ref);
    // Genotypes of indels alone skip het, homRef and homAlt; one with a Snp and an Indel enters
    // both this block and the next.
    if ((types & Snp) || types == Ref) {
        stats.het += het;
        stats.homRef += homRef;
        stats.homAlt += read.type == Genotype::HomAlt;
        // Only the lowest ALT decides between transition and transversion: 1/2 is judged by allele
        // 1.
        if (!homRef && (first.type & Snp)) {
            const int alt = baseNumber(first.first);
            // This also skips the indel counts below.
            if (alt < 0)
                return true;  // bcftools goes on to the next sample here
            const int ref = baseNumber(alleles.refFirst());
            (std::abs(ref - alt) == 2 ? stats.transitions : stats.transversions) += 1;
        }
    }
    if ((types & Indel) && !homRef) {
        ++stats.indels;
        if (het) {
            // A 1/2 of one deletion and one insertion raises both delHets and insHets, though
            // indels rises by one. REF has no Indel bit and adds to neither.
            const bool deletion = ((first.type & Indel) && first.length < 0) || ((second.type & Indel) && second.length < 0);
            const bool insertion = ((first.type & Indel) && first.length >= 0) || ((second.type & Indel) && second.length >= 0);
            stats.delHets += deletion;
            stats.insHets += insertion;
        } else if (read.type == Genotype::HomAlt) {
            (first.length < 0 ? stats.delHoms : stats.insHoms) += 1;
        }
    }
    return !homRef;
}

// FORMAT/DP, or the sum of AD's values when FORMAT has no DP.
void SampleStatsCounter::countDepth(const SampleField &value, SampleStats &stats) const
{
    long long sum = 0;
    bool any = false;
    for (const char *p = value.begin; p;) {
        long long depth = 0;
        // Missing values are passed over, so an AD of 10,.,5 sums to 15; if none can be read, the
        // sample is left out of depthCount.
        if (readInteger(p, value.end, depth)) {
            sum += depth;
            any = true;
        }
        // DP's first value only.
        if (!summedDepths || p == value.end)
            break;
        ++p;
    }
    if (any) {
        ++stats.depthCount;
        // bcftools adds the int it summed AD in, DP as read.
        stats.depthSum += summedDepths ? quint64(int(sum)) : quint64(sum);
    }
}
