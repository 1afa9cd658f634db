"""Joins the pieces of every sample of one group in genome order, then
indexes each joined file: one job for the group rather than one per sample,
because the scheduler's cost per job outweighs a sample's join.

    join_group.py NAMES OUTDIR THREADS MANIFEST PIECES_DIR...

NAMES lists the group's file names (without .vcf.gz), one a line; each
PIECES_DIR (in genome order) holds NAME.vcf.gz for each of them. A file gets
its final name only when it and its index are complete; if any sample fails,
the group's files made so far are removed, so the group is all or nothing.
MANIFEST, written last, lists the files made."""

import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


class JoinError(Exception):
    pass


def run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        raise JoinError(f"{' '.join(args)} failed: {result.stdout.decode(errors='replace').strip()}")


def join_sample(name, outdir, pieces):
    final = os.path.join(outdir, name + ".vcf.gz")
    partial = final + ".joining"
    try:
        # --naive copies the pieces' compressed blocks; only the header and
        # the first data block are compressed again. The text is the pieces'.
        run(["bcftools", "concat", "--naive", "-Oz", "-o", partial]
            + [os.path.join(d, name + ".vcf.gz") for d in pieces])
        run(["tabix", "-f", "-p", "vcf", partial])
        os.replace(partial + ".tbi", final + ".tbi")
        os.replace(partial, final)
    finally:
        for leftover in (partial, partial + ".tbi"):
            if os.path.exists(leftover):
                os.remove(leftover)
    return name


def remove_made(outdir, names):
    for name in names:
        for suffix in (".vcf.gz", ".vcf.gz.tbi"):
            path = os.path.join(outdir, name + suffix)
            if os.path.exists(path):
                os.remove(path)


def main(argv):
    names_file, outdir, threads, manifest = argv[1:5]
    pieces = argv[5:]
    with open(names_file, encoding="utf-8", errors="surrogateescape") as f:
        names = [line.rstrip("\n") for line in f if line.rstrip("\n")]
    os.makedirs(outdir, exist_ok=True)
    made = []
    pool = ThreadPoolExecutor(max_workers=max(1, int(threads)))
    try:
        for name in pool.map(lambda n: join_sample(n, outdir, pieces), names):
            made.append(name)
    except (JoinError, OSError) as error:
        pool.shutdown(wait=True, cancel_futures=True)
        remove_made(outdir, names)
        print(error, file=sys.stderr)
        return 1
    finally:
        pool.shutdown()
    with open(manifest + ".part", "w", encoding="utf-8", errors="surrogateescape") as f:
        f.writelines(name + ".vcf.gz\n" for name in made)
    os.replace(manifest + ".part", manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
