#pragma once

// Writes a multi-sample VCF shaped like a 1000 Genomes release: ~40 header
// lines, then data lines with rising positions, mostly rare SNVs (so mostly
// 0|0 genotypes), some indels and multi-allelic sites, an INFO field of
// 150-250 bytes and either GT or GT:AD:DP:GQ:PL per sample.

#include "outputbuffer.h"
#include "random.h"

#include <cstdint>
#include <string>
#include <vector>

struct GeneratorSettings
{
    uint32_t samples = 0;
    uint64_t lines = 0;
    bool richFormat = false; // GT:AD:DP:GQ:PL instead of GT
    bool chrPrefix = false;  // "chr20" instead of "20"
    uint64_t span = 0;       // bases the lines spread over; 0: about 100 apart
    uint64_t seed = 1;
};

class VcfGenerator
{
public:
    VcfGenerator(const GeneratorSettings &settings, OutputBuffer &out);

    void writeHeader();
    void writeDataLines();

private:
    struct Allele
    {
        char bases[12];
        int length;
    };

    void makeSampleNames();
    void makeHomRefTexts();
    void advancePosition();
    void chooseAlleles();
    void chooseFrequencies();
    void drawGenotypes();
    void ensureEveryAltSeen();
    void countAlleles();
    void writeFixedColumns();
    void writeInfo();
    void writeInfoExtras(const char *infoStart);
    void writeSampleColumns();
    void writeRichSample(uint32_t sample);
    void writeChrom();
    void randomBases(Allele &allele, int length);

    GeneratorSettings settings;
    OutputBuffer &out;
    Random random;

    std::vector<std::string> sampleNames;
    std::vector<uint8_t> samplePopulation;
    uint32_t populationSize[5] = {};
    // "0|0:AD:DP:GQ:PL" for every depth, one table per allele count (2 or 3),
    // because hom-ref samples are the bulk of the output.
    std::vector<std::string> homRefTexts[2];

    uint64_t meanGap = 100;
    int contig = 0;
    uint64_t position = 0;

    Allele ref{};
    Allele alt[2]{};
    int altCount = 1;
    bool indel = false;
    bool snv = false;
    bool hasId = false;
    uint32_t altThreshold[2] = {}; // haplotype draws below these carry alt 1 / alt 2

    std::vector<uint8_t> haplotypes; // two alleles per sample
    std::vector<uint8_t> depths;     // per-sample DP (rich format)
    uint64_t altTotal[2] = {};
    uint32_t altInPopulation[5][2] = {};
    uint64_t depthTotal = 0;
};
