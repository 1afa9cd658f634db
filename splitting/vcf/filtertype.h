#ifndef FILTERTYPE_H
#define FILTERTYPE_H

// The variant types of TYPE in -i/-e, as bcftools tells them from REF and ALT.

#include <QByteArray>

enum VariantType : int {
    TypeRef = 1,
    TypeSnp = 2,
    TypeMnp = 4,
    TypeIndel = 8,
    TypeOther = 16,
    TypeBnd = 32,
    TypeOverlap = 64,
};

// The bit of a name ("snp", "SNPs" ...), 0 for none.
int variantTypeNamed(const QByteArray &name);

// The types of the ALT alleles, or'd; TypeRef alone when none varies.
int variantTypes(const char *ref, const char *refEnd, const char *alt, const char *altEnd);

#endif // FILTERTYPE_H
