#ifndef BCFSOURCE_H
#define BCFSOURCE_H

#include "plainsource.h"

#include <memory>

// Whether raw holds BCF: "BCF\2" as it is or at the start of its first BGZF
// block. Peeks, so raw hands the bytes out again. Returns 1 or 0, or minus an
// errno code when the peek fails.
int holdsBcf(PlainSource &raw);

// A BCF file handed on as the VCF text htslib makes of it (its header as
// bcf_hdr_format() writes it, each record as vcf_format() does), so the line
// reader and all after it read BCF as they read VCF. htslib reads a regular
// file through a descriptor of its own; a pipe, or a file with no real
// descriptor behind it, from a socket that a thread fills from raw, so every
// read goes through the file system and a stop ends a wait. Damage is a read
// error: a ReadFault, or the errno code a read of the file gave; a BGZF file
// without its end-of-file block is truncated. stop is the run's stop check.
std::unique_ptr<ByteSource> openBcfSource(std::unique_ptr<PlainSource> raw, const StopCheck &stop);

#endif // BCFSOURCE_H
