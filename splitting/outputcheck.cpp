#include "outputcheck.h"

#include "bcfencoder.h"
#include "header.h"

namespace {

Failure bcfRefusal(BcfProblem problem)
{
    Failure why;
    why.kind = Failure::Kind::BcfRefused;
    why.code = problem;
    return why;
}

// Each file's header differs from the others only in its column line: the
// lines before it are tried once, with the first file's, and each column
// line under a bare block, which costs little for thousands of files.
bool htslibTakesHeaders(const QByteArray &filesHeader, const QList<QByteArray> &columnNames)
{
    if (!columnNames.isEmpty() && bcfFileHeader(sampleHeader(filesHeader, columnNames.first())).isEmpty())
        return false;
    for (const QByteArray &names : columnNames) {
        if (bcfFileHeader(sampleHeader("##fileformat=VCFv4.2\n", names)).isEmpty())
            return false;
    }
    return true;
}

} // namespace

Failure checkRunOutput(FileSystem &fileSystem, const SplitRequest &request, const OutputKind &kind,
                       const QByteArray &filesHeader, const SamplePlan &plan, PlannedFolder &planned)
{
    // htslib writes no data line of a contig the header does not declare.
    if (kind.bcf && declaredContigs(filesHeader).isEmpty())
        return bcfRefusal(BcfNoContigLines);
    if (kind.bcf && !htslibTakesHeaders(filesHeader, plan.columnNames))
        return bcfRefusal(BcfHeaderRefused);
    return planFolder(fileSystem, directoryChoice(request.inputPath, request.outputDirectory), plan.fileStems,
                      plan.columnNames, sampleFileExtension(kind.bcf, kind.compressed), planned);
}
