#ifndef SAMPLENAMES_H
#define SAMPLENAMES_H

#include <QByteArray>
#include <QSet>

// Turns sample names into file names that stay inside the sample directory:
// '/', '\' and control bytes become '_', a name that is empty or starts with
// '.' gets a leading '_' (no hidden files), and the name is cut to at most 240
// bytes at a UTF-8 character boundary.
QByteArray safeFileStem(const QByteArray &sampleName);

// The file name for the attempt-th try of a stem with an extension such as
// ".vcf": "S.vcf", then "S_2.vcf", ...
QByteArray sampleFileName(const QByteArray &stem, int attempt, const char *extension);

#endif // SAMPLENAMES_H
