#include "outputoptions.h"

// bcftools' letters: v, u, or z or b and perhaps a level.
bool parseFormat(const QByteArray &name, const QByteArray &value, Options &options)
{
    OutputFiles &output = options.request.output;
    if (value == "v" || value == "u") {
        output.format = value == "v" ? OutputFiles::Format::Plain : OutputFiles::Format::UncompressedBcf;
        return true;
    }
    const bool withLevel = value.size() == 2 && value.at(1) >= '0' && value.at(1) <= '9';
    if (!(value.startsWith('z') || value.startsWith('b')) || (value.size() != 1 && !withLevel))
        return refuse(options, name + " takes v, z, z0 to z9, b, b0 to b9 or u, not " + value);
    output.format = value.startsWith('b') ? OutputFiles::Format::Bcf : OutputFiles::Format::Compressed;
    if (withLevel)
        output.compressionLevel = value.at(1) - '0';
    return true;
}

// bcftools +split's -o is a folder too; a name a file would have is a
// mistake more likely than a folder meant so, in any case (OUT.VCF.GZ).
bool parseOutput(const QByteArray &name, const QByteArray &value, Options &options)
{
    const QByteArray lowered = value.toLower();
    for (const char *suffix : {".vcf", ".bcf", ".gz"}) {
        if (lowered.endsWith(suffix))
            return refuse(options, name + " names a folder, not a file: " + value);
    }
    options.request.outputDirectory = value;
    return true;
}

// bcftools view -W: .csi alone, else the value as getopt hands it on from
// -Wtbi, -W=tbi or --write-index=tbi; bcftools takes "=tbi" as "tbi".
bool parseWriteIndex(const QByteArray &name, const QByteArray &value, Options &options)
{
    const QByteArray format = value.startsWith('=') ? value.mid(1) : value;
    if (!value.isEmpty() && format != "tbi" && format != "csi")
        return refuse(options, name + " takes tbi or csi, joined to it (-Wtbi, --write-index=tbi), not " + value);
    options.request.output.index = format == "tbi" ? OutputFiles::Index::Tbi : OutputFiles::Index::Csi;
    return true;
}

bool parseIndex(const QByteArray &value, Options &options)
{
    if (value != "tbi" && value != "csi")
        return refuse(options, "--index takes tbi or csi, not " + value);
    options.request.output.index = value == "tbi" ? OutputFiles::Index::Tbi : OutputFiles::Index::Csi;
    return true;
}
