#ifndef FOLDERTEXTS_H
#define FOLDERTEXTS_H

#include "failure.h"

#include <QString>

// "in.vcf_samples to in.vcf_samples10: all 10 exist already", of a
// CreateDirectory failure that found every name beside the input taken.
QString takenFoldersText(const Failure &failure);

#endif // FOLDERTEXTS_H
