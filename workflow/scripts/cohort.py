"""What the workflow needs to know about its input before it splits it: the
contigs and their lengths, the regions to split one by one, the samples."""

import gzip
import os
import re
import shutil
import struct
import subprocess


class CohortError(Exception):
    pass


def run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise CohortError(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace').strip()}")
    return result.stdout


def find_program(configured, name, basedir):
    """The configured path, else the program on the PATH, else the build's."""
    if configured:
        return os.path.abspath(configured) if os.sep in configured else configured
    found = shutil.which(name)
    if found:
        return found
    top = os.path.dirname(os.path.abspath(basedir))
    candidate = os.path.join(top, "build", "bin", name)
    if os.access(candidate, os.X_OK):
        return candidate
    raise CohortError(f"{name} is neither on the PATH nor in {top}/build/bin; "
                      f"build it or give its path (--config ostrel_split=PATH)")


def index_path(vcf):
    for suffix in (".tbi", ".csi"):
        if os.path.exists(vcf + suffix):
            return vcf + suffix
    raise CohortError(f"{vcf} has no index ({vcf}.tbi or {vcf}.csi); make one with tabix -p vcf")


def header_lines(vcf):
    return run(["tabix", "-H", vcf]).decode(errors="surrogateescape").splitlines()


def header_lengths(lines):
    lengths = {}
    for line in lines:
        if line.startswith("##contig=<"):
            fields = dict(re.findall(r'([A-Za-z_]+)=("[^"]*"|[^,>]*)', line[len("##contig=<"):]))
            if "ID" in fields and fields.get("length", "").isdigit():
                lengths[fields["ID"]] = int(fields["length"])
    return lengths


def sample_names(lines):
    for line in lines:
        if line.startswith("#CHROM"):
            return line.split("\t")[9:]
    raise CohortError("the input has no #CHROM line")


def _bin_starts(data, min_shift, depth, offset, references, with_loffset, with_linear):
    """For each reference of an index, the 0-based start of its last nonempty bin."""
    limit = ((1 << (3 * (depth + 1))) - 1) // 7  # the first pseudo-bin
    starts = []
    for _ in range(references):
        (n_bin,) = struct.unpack_from("<i", data, offset)
        offset += 4
        last = 0
        for _ in range(n_bin):
            (bin_number,) = struct.unpack_from("<I", data, offset)
            offset += 4 + (8 if with_loffset else 0)
            (n_chunk,) = struct.unpack_from("<i", data, offset)
            offset += 4 + 16 * n_chunk
            if bin_number >= limit:
                continue
            level = 0
            while bin_number >= ((1 << (3 * (level + 1))) - 1) // 7:
                level += 1
            first = ((1 << (3 * level)) - 1) // 7
            last = max(last, (bin_number - first) << (min_shift + 3 * (depth - level)))
        if with_linear:
            (n_intv,) = struct.unpack_from("<i", data, offset)
            offset += 4 + 8 * n_intv
        starts.append(last)
    return starts


def _names(blob):
    return [n.decode(errors="surrogateescape") for n in blob.split(b"\0") if n]


def last_bin_starts(index):
    """Maps each contig of a .tbi or .csi index to the 0-based start of the
    last stretch of it that holds lines: every line of the contig whose POS is
    largest starts at or after it."""
    with gzip.open(index, "rb") as f:
        data = f.read()
    if data[:4] == b"TBI\1":
        n_ref, _, _, _, _, _, _, l_nm = struct.unpack_from("<8i", data, 4)
        names = _names(data[36:36 + l_nm])
        starts = _bin_starts(data, 14, 5, 36 + l_nm, n_ref, False, True)
    elif data[:4] == b"CSI\1":
        min_shift, depth, l_aux = struct.unpack_from("<3i", data, 4)
        aux = data[16:16 + l_aux]
        if len(aux) < 28:
            raise CohortError(f"{index}: a .csi index without contig names")
        (l_nm,) = struct.unpack_from("<i", aux, 24)
        names = _names(aux[28:28 + l_nm])
        (n_ref,) = struct.unpack_from("<i", data, 16 + l_aux)
        starts = _bin_starts(data, min_shift, depth, 20 + l_aux, n_ref, True, False)
    else:
        raise CohortError(f"{index}: neither a .tbi nor a .csi index")
    return dict(zip(names, starts))


def tabix_region(contig, first, last=None):
    """A region for tabix; braces keep a contig name with a colon whole."""
    name = "{" + contig + "}" if ":" in contig else contig
    return f"{name}:{first}" + (f"-{last}" if last is not None else "-")


def last_position(vcf, contig, start):
    """The largest POS of the contig's lines, looking only from start on."""
    out = run(["tabix", vcf, tabix_region(contig, start + 1)])
    last = 0
    for line in out.splitlines():
        fields = line.split(b"\t", 2)
        if len(fields) > 1 and fields[1].isdigit():
            last = max(last, int(fields[1]))
    return last


def contigs(vcf):
    """The contigs the index lists, in its order, with their lengths: from the
    ##contig header line, or else the largest POS the contig holds."""
    index = index_path(vcf)
    names = run(["tabix", "-l", vcf]).decode(errors="surrogateescape").splitlines()
    lengths = header_lengths(header_lines(vcf))
    starts = None
    result = []
    for name in names:
        if name not in lengths:
            if starts is None:
                starts = last_bin_starts(index)
            lengths[name] = last_position(vcf, name, starts.get(name, 0))
        result.append((name, lengths[name]))
    return result


def regions(vcf, chunk_length):
    """The regions that together hold every line, in genome order, as
    (contig, first, last) with 1-based inclusive positions. A contig's last
    region has no last position (None) so that no line is lost to a length
    that is too short."""
    if chunk_length < 1:
        raise CohortError("chunk_length must be at least 1")
    result = []
    for name, length in contigs(vcf):
        first = 1
        while first + chunk_length <= length:
            result.append((name, first, first + chunk_length - 1))
            first += chunk_length
        result.append((name, first, None))
    return result


def region_text(contig, first, last):
    """A region as ostrel-split -r reads it: CHR:FROM-TO, or CHR:FROM- to
    the contig's end."""
    return f"{contig}:{first}-" + (f"{last}" if last is not None else "")


def sample_groups(vcf, samples_file, group_size):
    """The samples file's lines (or the input's sample names), as ostrel-split
    -S reads them, cut in order into the fewest groups of at most group_size,
    of nearly equal size."""
    if group_size < 1:
        raise CohortError("group_size must be at least 1")
    if samples_file:
        with open(samples_file, "rb") as f:
            lines = [l for l in f.read().split(b"\n") if l.strip(b"\r")]
    else:
        lines = [n.encode(errors="surrogateescape") for n in sample_names(header_lines(vcf))]
    if not lines:
        raise CohortError("no samples to split")
    groups = -(-len(lines) // group_size)
    if groups > 1 and not samples_file and len(set(lines)) != len(lines):
        raise CohortError("the input names a sample twice; give a samples file with a file name "
                          "for each, or a group_size of at least the number of samples")
    size, extra = divmod(len(lines), groups)
    result = []
    begin = 0
    for group in range(groups):
        end = begin + size + (1 if group < extra else 0)
        result.append(lines[begin:end])
        begin = end
    return result
