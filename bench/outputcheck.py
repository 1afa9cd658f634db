"""Checks of ostrel-split's output against the input and against bcftools.

Shared by the output tests (tests/bench) and the soak (bench/run.py). Each
check returns a list of problems, one line each; empty means it passed.
Standard library only; bcftools, bgzip and tabix are called by name.
"""
import gzip
import os
import random
import subprocess


def run(argv, **kwargs):
    """A program's stdout as bytes; raises with its stderr when it fails."""
    done = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(map(str, argv))} exited with {done.returncode}: "
                           f"{done.stderr.decode(errors='replace').strip()[-400:]}")
    return done.stdout


def sample_files(folder):
    """The .vcf and .vcf.gz files of a folder, in byte order of their names."""
    return sorted(name for name in os.listdir(folder) if name.endswith((".vcf", ".vcf.gz")))


def file_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        return f.read()


def records(text, fields=(0, 1)):
    """Data lines as tuples: the given fixed columns, then every sample column.
    bcftools reformats numbers and adds header lines, so bytes are not compared."""
    for line in text.split(b"\n"):
        if line and not line.startswith(b"#"):
            columns = line.split(b"\t")
            yield tuple(columns[i] for i in fields) + tuple(columns[9:])


def compare_folders(ours, theirs, fields=(0, 1)):
    """Both folders hold the same file names, and each file the same records
    (CHROM, POS and the sample columns by default). Returns (problems, records)."""
    names = sample_files(ours)
    if names != sample_files(theirs):
        missing = sorted(set(sample_files(theirs)) ^ set(names))[:5]
        return [f"different sets of files; in one folder only: {missing}"], 0
    count = 0
    for name in names:
        mine = list(records(file_text(os.path.join(ours, name)), fields))
        other = list(records(file_text(os.path.join(theirs, name)), fields))
        for i, (a, b) in enumerate(zip(mine, other)):
            if a != b:
                return [f"{name}: record {i + 1} differs: {a} against {b}"], count
        if len(mine) != len(other):
            return [f"{name}: {len(mine)} records against {len(other)}"], count
        count += sum(len(r) - len(fields) for r in mine)
    return [], count


def every_file_indexed(folder, suffix=".tbi"):
    return [f"{name} has no {suffix}" for name in sample_files(folder)
            if name.endswith(".gz") and not os.path.isfile(os.path.join(folder, name + suffix))]


def same_text(first, second):
    """Two folders whose files are the same once decompressed, name by name."""
    names = sample_files(first)
    if names != sample_files(second):
        return ["different sets of files"]
    return [f"{name} differs" for name in names
            if file_text(os.path.join(first, name)) != file_text(os.path.join(second, name))]


def sample_names(vcf):
    return run(["bcftools", "query", "-l", vcf]).decode().split()


def carried_filter(text):
    """bcftools view -i 'GT="alt"' applied once the sample is alone: a filter in
    the same view would look at every sample."""
    return run(["bcftools", "view", "-H", "-i", 'GT="alt"', "-"], input=text)


def bcftools_sample(vcf, sample, region=None, carried=False):
    """One sample's records as bcftools view -s gives them."""
    argv = ["bcftools", "view", "-I", "-s", sample] + (["-r", region] if region else [])
    text = run(argv + ["-Ou" if carried else "-Ov", vcf])
    return carried_filter(text) if carried else text


def region_queries(folder, vcf, contig, span, count, carried=False, seed=11):
    """Random regions of random samples' files through their index, against
    bcftools view -s SAMPLE -r REGION of the input. Returns (problems, records)."""
    pick = random.Random(seed)
    samples = sample_names(vcf)
    problems, total = [], 0
    for sample in pick.sample(samples, min(count, len(samples))):
        start = pick.randint(1, span)
        region = f"{contig}:{start}-{start + pick.randint(1000, 1000000)}"
        ours = list(records(run(["tabix", os.path.join(folder, sample + ".vcf.gz"), region]), (0, 1, 3, 4)))
        theirs = list(records(bcftools_sample(vcf, sample, region, carried), (0, 1, 3, 4)))
        total += len(ours)
        if ours != theirs:
            problems.append(f"{sample} {region}: {len(ours)} records through the index, bcftools {len(theirs)}")
    return problems, total


def whole_samples(folder, vcf, count, carried=False, seed=13):
    """Random samples' whole files against their columns of one bcftools view
    pass over the input (with carried: only where the sample has an ALT)."""
    everyone = sample_names(vcf)
    samples = random.Random(seed).sample(everyone, min(count, len(everyone)))
    columns = {sample: [] for sample in samples}
    text = run(["bcftools", "view", "-I", "-s", ",".join(samples), vcf])
    names = []
    for line in text.split(b"\n"):
        if line.startswith(b"#CHROM"):
            names = [name.decode() for name in line.split(b"\t")[9:]]
        elif line and not line.startswith(b"#"):
            fields = line.split(b"\t")
            for name, value in zip(names, fields[9:]):
                if not carried or any(c in b"123456789" for c in value.split(b":")[0]):
                    columns[name].append((fields[0], fields[1], fields[3], fields[4], value))
    return [f"{sample}: its file differs from its input column" for sample in samples
            if list(records(file_text(os.path.join(folder, sample + ".vcf.gz")), (0, 1, 3, 4))) != columns[sample]]
