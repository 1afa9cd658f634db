#ifndef ALLELEVALUES_H
#define ALLELEVALUES_H

// The values of a Number=A, R or G list that stay when some ALT alleles go.

#include "allelenumbers.h"

// Which allele a value's place stands for: ALT alleles from 1 (A), alleles
// from 0 (R, and G of a haploid sample), or the diploid genotypes j/k in
// VCF's order (G).
enum class Places { ByAlt, ByAllele, ByGenotype };

Places placesOf(AlleleNumbers::Per per);

// The values of [begin, end) whose alleles are kept, comma-separated;
// values past the last allele go.
char *keptValues(Places places, const char *begin, const char *end, const unsigned char *kept, int alleles,
                 char *out);

#endif // ALLELEVALUES_H
