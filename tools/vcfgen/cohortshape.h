#pragma once

// What the generated cohort is made of, for drawing its records and writing
// them alike.

#include <cstdint>

struct Contig
{
    const char *name;
    uint64_t length;
};

// Data lines start on chromosome 20 and move on when one is full.
inline constexpr Contig contigs[] = {
    {"20", 64444167}, {"21", 46709983}, {"22", 50818468}, {"X", 156040895}, {"Y", 57227415},
};
inline constexpr int contigCount = int(sizeof contigs / sizeof contigs[0]);
inline constexpr uint64_t firstPosition = 60000;

inline constexpr char bases[] = "ACGT";

inline constexpr int minDepth = 2;
inline constexpr int maxDepth = 40; // minDepth + two draws of 0..19
