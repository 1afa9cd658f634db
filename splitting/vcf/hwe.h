#ifndef HWE_H
#define HWE_H

#include <vector>

// The exact test of Wigginton et al. 2005 (PMID:15789306) as bcftools
// +fill-tags computes it for one ALT: nref and nalt alleles in diploid
// genotypes, nhet of them het. probabilities is room reused from call to
// call. False for counts no diploid genotypes give (bcftools stops there).
struct HweTest
{
    float hwe = 1;
    float excessHet = 1;
};
bool hardyWeinberg(int nref, int nalt, int nhet, std::vector<double> &probabilities, HweTest &test);

#endif // HWE_H
