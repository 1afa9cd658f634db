// Drawing each data line's record: its place, alleles, frequencies and
// genotypes. Writing it as text is in vcfgenerator.cpp.

#include "vcfgenerator.h"

#include "cohortshape.h"

#include <algorithm>

// The step is 1 to 2 * meanGap - 1, which averages meanGap: for 100 it is 1 to 199. Being at least
// 1, it keeps positions strictly rising within a contig.
void VcfGenerator::advancePosition()
{
    position += 1 + random.below(uint32_t(2 * meanGap - 1));
    // The margin of 20 leaves room for the longest REF, 9 bases. The second test keeps contig a
    // valid index on the last contig.
    if (position > contigs[contig].length - 20 && contig + 1 < contigCount) {
        ++contig;
        position = firstPosition + random.below(1000);
    }
}

void VcfGenerator::randomBases(Allele &allele, int length)
{
    for (int i = 0; i < length; ++i)
        allele.bases[i] = bases[random.below(4)];
    allele.length = length;
}

// Mostly SNVs; some deletions and insertions (anchored on the same base) and
// a few multi-allelic sites.
void VcfGenerator::chooseAlleles()
{
    // Out of 100: 88 single SNVs, 5 deletions, 4 insertions and 3 sites with two alts.
    const uint32_t kind = random.below(100);
    randomBases(ref, 1);
    altCount = 1;
    indel = false;
    snv = true;
    auto differentBase = [&](char from) {
        char base;
        do
            base = bases[random.below(4)];
        while (base == from);
        return base;
    };
    if (kind < 88) {
        alt[0].bases[0] = differentBase(ref.bases[0]);
        alt[0].length = 1;
    } else if (kind < 93) {
        // REF is drawn again with 2 to 9 bases and ALT keeps its first, as in GATT to G.
        randomBases(ref, 1 + random.between(1, 8));
        alt[0].bases[0] = ref.bases[0];
        alt[0].length = 1;
        indel = true;
        snv = false;
    } else if (kind < 97) {
        // Overwriting the first base anchors the insertion on REF, as in G to GATT.
        randomBases(alt[0], 1 + random.between(1, 8));
        alt[0].bases[0] = ref.bases[0];
        indel = true;
        snv = false;
    } else {
        altCount = 2;
        alt[0].bases[0] = differentBase(ref.bases[0]);
        alt[0].length = 1;
        if (random.below(3) == 0) { // one SNV and one insertion
            randomBases(alt[1], 1 + random.between(1, 4));
            alt[1].bases[0] = ref.bases[0];
            indel = true;
        } else {
            char base;
            // Two of the four bases remain once REF and the first alt are excluded, so the redraw
            // can succeed.
            do
                base = differentBase(ref.bases[0]);
            while (base == alt[0].bases[0]);
            alt[1].bases[0] = base;
            alt[1].length = 1;
        }
    }
}

// Most sites are rare, as in a population sample.
void VcfGenerator::chooseFrequencies()
{
    const double r = random.unit();
    double frequency;
    if (r < 0.55)
        frequency = random.unit() * 0.004;
    else if (r < 0.85)
        frequency = random.unit() * 0.05;
    else
        frequency = 0.05 + random.unit() * 0.6;
    // Scaling by 2^32 lets a 32-bit draw be compared directly: a frequency of 0.25 becomes
    // 1073741824. The sum of both alts stays below 0.975, so the thresholds fit uint32_t.
    const double scale = 4294967296.0;
    altThreshold[0] = uint32_t(frequency * scale);
    altThreshold[1] = altThreshold[0];
    if (altCount == 2)
        altThreshold[1] += uint32_t(frequency * random.unit() * 0.5 * scale);
}

void VcfGenerator::drawGenotypes()
{
    const uint32_t first = altThreshold[0];
    const uint32_t second = altThreshold[1];
    // Draws below first give allele 1, those from first up to second give 2, the rest 0. With a
    // single alt both thresholds are equal, so 2 can't occur.
    auto allele = [&](uint32_t draw) { return uint8_t(draw < first ? 1 : draw < second ? 2 : 0); };
    uint8_t *h = haplotypes.data();
    for (uint32_t i = 0; i < settings.samples; ++i) {
        // One 64-bit number serves both haplotypes, a half each.
        const uint64_t draw = random.next();
        h[2 * i] = allele(uint32_t(draw));
        h[2 * i + 1] = allele(uint32_t(draw >> 32));
    }
    if (settings.richFormat) {
        for (uint32_t i = 0; i < settings.samples; ++i) {
            const uint64_t draw = random.next();
            // Depth must stay within minDepth to maxDepth, because it indexes homRefTexts.
            depths[i] = uint8_t(minDepth + (draw & 0xffff) % 20 + ((draw >> 16) & 0xffff) % 20);
        }
    }
}

// A site in the file has each of its alt alleles in at least one genotype.
void VcfGenerator::ensureEveryAltSeen()
{
    const size_t haplotypeCount = haplotypes.size();
    for (int a = 1; a <= altCount; ++a) {
        if (std::find(haplotypes.begin(), haplotypes.end(), uint8_t(a)) != haplotypes.end())
            continue;
        // Starts at a random haplotype and walks, wrapping round, to one that carries the
        // reference. Replacing just a 0 means that placing alt 2 can't remove the last copy of alt
        // 1.
        size_t at = random.below(uint32_t(haplotypeCount));
        for (size_t tried = 0; tried < haplotypeCount && haplotypes[at] != 0; ++tried)
            at = (at + 1) % haplotypeCount;
        if (haplotypes[at] == 0)
            haplotypes[at] = uint8_t(a);
    }
}

// Runs after ensureEveryAltSeen so that AC and AF include the alleles placed there.
void VcfGenerator::countAlleles()
{
    altTotal[0] = altTotal[1] = 0;
    // The 10 is five populations times two alts.
    std::fill(&altInPopulation[0][0], &altInPopulation[0][0] + 10, 0);
    depthTotal = 0;
    for (uint32_t i = 0; i < settings.samples; ++i) {
        for (int copy = 0; copy < 2; ++copy) {
            const uint8_t a = haplotypes[2 * i + copy];
            if (a != 0) {
                ++altTotal[a - 1];
                ++altInPopulation[samplePopulation[i]][a - 1];
            }
        }
    }
    if (settings.richFormat) {
        for (uint32_t i = 0; i < settings.samples; ++i)
            depthTotal += depths[i];
    } else {
        // Without per-sample depths the total is drawn as 7 to 9 reads per sample, so 100 samples
        // give 700 to 900.
        depthTotal = uint64_t(settings.samples) * 7 + random.below(uint32_t(settings.samples) * 2 + 1);
    }
}
