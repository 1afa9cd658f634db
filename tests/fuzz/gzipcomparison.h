#ifndef GZIPCOMPARISON_H
#define GZIPCOMPARISON_H

#include <QByteArray>
#include <QString>

// A BGZF file whose last block is not BGZF's end-of-file block is
// truncated, as htslib has it.
constexpr bool engineRequiresBgzfEndBlock = true;

// A fuzz case for the gzip reader. Its first byte: bits 0-1 the form of the
// file (0: the data as it is; 1: the data as gzip members; 2: as BGZF blocks
// with the end-of-file block; 3: BGZF blocks without it), bits 2-7 the size
// of each read (1 + v * v * 4 bytes). Its second byte: bits 0-1 the damage
// (none, cut, one byte changed, stray bytes appended), bits 2-4 how many
// members or blocks (1..8). Its third: where the damage goes, as a share of
// the file's length. The rest is the data. Missing setting bytes count as 0.
struct GzipCase
{
    enum class Form { AsIs, GzipMembers, BgzfWithEnd, BgzfWithoutEnd };
    enum class Damage { None, Cut, Changed, StrayBytes };

    Form form = Form::AsIs;
    Damage damage = Damage::None;
    int members = 1;
    int damageAt = 0;   // 0..255: 256ths of the file
    size_t readSize = 1;
    QByteArray data;
};

GzipCase gzipCaseFromBytes(const QByteArray &bytes);

// The file the case describes: its data compressed (and damaged) as it says.
QByteArray gzipCaseFile(const GzipCase &gzipCase);

// Reads the case's file through the engine's byte source (in memory, with
// read-ahead buffers of a third of the data) and
// inflates it with zlib directly; describes the first difference in the bytes
// produced or in how the read ended. Empty when both agree.
QString gzipDifference(const GzipCase &gzipCase, bool bgzfEndBlockRequired = engineRequiresBgzfEndBlock);
QString gzipDifference(const QByteArray &bytes);

#endif // GZIPCOMPARISON_H
