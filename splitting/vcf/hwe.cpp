/*
 * Works out how likely each possible het count is for the given allele counts, first relative to a
 * middle count set to 1, then scaled to a sum of 1. The two results are sums over that table.
 */
#include "hwe.h"

#include <algorithm>

bool hardyWeinberg(int nref, int nalt, int nhet, std::vector<double> &probabilities, HweTest &test)
{
    test = HweTest();
    if (nref <= 0 || nalt <= 0)
        return true;
    const int genotypes = (nref + nalt) / 2;
    const int rare = std::min(nref, nalt);
    // Each hom genotype takes two rare alleles, so nhet must be odd or even as rare is.
    if (((rare & 1) ^ (nhet & 1)) || rare < nhet || ((nref + nalt) & 1))
        return false;
    if (probabilities.size() < size_t(rare) + 1)
        probabilities.resize(size_t(rare) + 1);
    double *const probs = probabilities.data();
    std::fill(probs, probs + rare + 1, 0.0);
    // From the most likely het count down, then up.
    int mid = int(double(rare) * (nref + nalt - rare) / (nref + nalt));
    // For nref 7 and nalt 3, mid is int(2.1) = 2 and becomes 3. Then probs[1] = 3 * 2 / (4 * 1 *
    // 3) = 0.5, which scales to 1/3; with nhet 1, hwe is 1/3 and excessHet 1.
    if ((rare & 1) ^ (mid & 1))
        ++mid;
    double sum = probs[mid] = 1.0;
    int homRare = (rare - mid) / 2;
    int homCommon = genotypes - mid - homRare;
    for (int het = mid; het > 1; het -= 2) {
        probs[het - 2] = probs[het] * het * (het - 1.0) / (4.0 * (homRare + 1.0) * (homCommon + 1.0));
        sum += probs[het - 2];
        ++homRare;
        ++homCommon;
    }
    homRare = (rare - mid) / 2;
    homCommon = genotypes - mid - homRare;
    for (int het = mid; het <= rare - 2; het += 2) {
        probs[het + 2] = probs[het] * 4.0 * homRare * homCommon / ((het + 2.0) * (het + 1.0));
        sum += probs[het + 2];
        --homRare;
        --homCommon;
    }
    for (int het = 0; het <= rare; ++het)
        probs[het] /= sum;
    double excess = 0;
    for (int het = nhet; het <= rare; ++het)
        excess += probs[het];
    double hwe = 0;
    for (int het = 0; het <= rare; ++het) {
        if (probs[het] <= probs[nhet])
            hwe += probs[het];
    }
    test.excessHet = float(excess);
    test.hwe = float(std::min(hwe, 1.0));
    return true;
}
