#ifndef VCFFIXTURE_H
#define VCFFIXTURE_H

#include <QByteArray>
#include <QString>

// A generated multi-sample VCF of a given size, and what the split writes for
// each of its samples.
class VcfFixture
{
public:
    VcfFixture(int sampleCount, int lineCount);

    int sampleCount() const { return samples; }
    int lineCount() const { return lines; }

    // The header lines and the column-header line.
    QByteArray head() const;
    QByteArray dataLine(int index) const;
    bool writeTo(const QString &path) const;

    QString sampleName(int sample) const;
    QByteArray expectedHead(int sample) const;
    QByteArray expectedDataLine(int index, int sample) const;
    QByteArray expectedSampleFile(int sample) const;

private:
    QByteArray headerLines() const;
    QByteArray fixedColumns(int index) const;
    QByteArray sampleField(int index, int sample) const;

    int samples;
    int lines;
};

#endif // VCFFIXTURE_H
