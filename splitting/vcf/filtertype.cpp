/*
 * Tells what kind of change each ALT allele makes by comparing its bytes with REF, and turns a
 * type's name into the same bits. variantTypes cuts the ALT column at commas and ors the bit of
 * each allele into one mask, and variantTypeNamed gives the mask that a filter holds against it.
 * Texts to classify come as [begin, end) pointers, so lengths come from the pointers, not from a
 * closing null.
 */
#include "filtertype.h"

#include <cctype>
#include <cstring>

namespace {

bool sameBase(char a, char b)
{
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

bool isText(const char *begin, const char *end, const char *text)
{
    return size_t(end - begin) == std::strlen(text) && std::memcmp(begin, text, size_t(end - begin)) == 0;
}

// A symbolic allele: <*>, <X> and <NON_REF> stand for the reference.
int symbolicType(const char *alt, const char *altEnd)
{
    return isText(alt, altEnd, "<*>") || isText(alt, altEnd, "<X>") || isText(alt, altEnd, "<NON_REF>") ? 0
                                                                                                          : TypeOther;
}

// One ALT allele against REF: 0 for the reference itself.
int alleleType(const char *ref, const char *refEnd, const char *alt, const char *altEnd)
{
    if (isText(alt, altEnd, "*"))
        return TypeOverlap;
    // As htslib: one base against one matches case; longer alleles do not.
    if (refEnd - ref == 1 && altEnd - alt == 1)
        return *alt == '.' || *alt == 'X' || *alt == *ref ? 0 : TypeSnp;
    // The test above sees "." and "X" only against a REF of one base; here they meet a longer one.
    if (altEnd == alt || isText(alt, altEnd, ".") || isText(alt, altEnd, "X"))
        return 0;
    if (*alt == '<')
        return symbolicType(alt, altEnd);
    // Must come before the trimming: REF G with ALT G]2:5] would lose its shared G and pass for an
    // indel.
    if (std::memchr(alt, '[', size_t(altEnd - alt)) || std::memchr(alt, ']', size_t(altEnd - alt)))
        return TypeBnd;
    // What differs once the bases both share at the start are set aside...
    while (ref != refEnd && alt != altEnd && sameBase(*ref, *alt))
        ++ref, ++alt;
    if (ref == refEnd || alt == altEnd)
        return ref == refEnd && alt == altEnd ? 0 : TypeIndel;
    // ... and those they share at the end.
    const char *refLast = refEnd - 1;
    const char *altLast = altEnd - 1;
    while (refLast > ref && altLast > alt && sameBase(*refLast, *altLast))
        --refLast, --altLast;
    if (refLast == ref && altLast == alt)
        return TypeSnp;
    // One side is down to a single base. REF ATG with ALT G ends on the shared G, an indel; REF AC
    // with ALT GTT ends on C against T, other.
    if (refLast == ref || altLast == alt)
        return sameBase(*refLast, *altLast) ? TypeIndel : TypeOther;
    return refLast - ref == altLast - alt ? TypeMnp : TypeOther;
}

} // namespace

int variantTypeNamed(const QByteArray &name)
{
    const struct
    {
        const char *name;
        int type;
    } names[] = {{"ref", TypeRef},     {"snp", TypeSnp}, {"mnp", TypeMnp},         {"indel", TypeIndel},
                 {"other", TypeOther}, {"bnd", TypeBnd}, {"overlap", TypeOverlap}};
    const QByteArray lower = name.toLower();
    for (const auto &each : names) {
        if (lower == each.name || lower == QByteArray(each.name) + 's')
            return each.type;
    }
    return 0;
}

int variantTypes(const char *ref, const char *refEnd, const char *alt, const char *altEnd)
{
    int types = 0;
    for (const char *allele = alt;;) {
        const void *comma = std::memchr(allele, ',', size_t(altEnd - allele));
        const char *alleleEnd = comma ? static_cast<const char *>(comma) : altEnd;
        types |= alleleType(ref, refEnd, allele, alleleEnd);
        if (alleleEnd == altEnd)
            break;
        allele = alleleEnd + 1;
    }
    // TypeRef never joins another bit: REF A with ALT G,<*> gives TypeSnp alone.
    return types ? types : TypeRef;
}
