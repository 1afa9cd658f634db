#!/usr/bin/env python3
"""ostrel-split in the modes bench/run.py times, on small generated inputs,
against bcftools doing the same (or against its own run without the open
file limit, where bcftools cannot follow).

    tst_benchoutputs.py OSTREL_SPLIT VCFGEN BENCH_DIR
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

OSTREL, VCFGEN, BENCH = sys.argv[1:4]
sys.path.insert(0, BENCH)
import outputcheck  # noqa: E402
import table  # noqa: E402

# Inputs: samples, lines, FORMAT. The GT one has more samples than the
# limited runs below may keep files open, so they take several passes.
SHAPES = {"rich": (20, 2000, "rich"), "gt": (300, 400, "gt")}
OPEN_FILE_LIMIT = 64
REGION = "20:100000-180000"

# name, shape, input kind, ostrel-split options, the check and what it is
# checked against: a bcftools command (IN, OUT and GROUPS filled in), or
# "unlimited" (the same run without the open file limit), or "plain output"
# (the files of the default run on the plain input).
CASES = [
    ("plain", "rich", "vcf", [], "columns", "+split -Ov -o OUT IN"),
    ("plain, many samples", "gt", "vcf", [], "columns", "+split -Ov -o OUT IN"),
    ("compressed", "rich", "gz", ["-O", "z5"], "columns", "+split -Oz -o OUT IN"),
    ("compressed, level 6", "gt", "gz", ["-O", "z6"], "columns", "+split -Oz -o OUT IN"),
    ("from BCF", "rich", "bcf", [], "columns", "+split -Oz -o OUT IN"),
    ("groups", "gt", "gz", ["-G", "GROUPS"], "group columns", "+split -G GROUPS -Oz -o OUT IN"),
    ("kept FMT/GT", "rich", "gz", ["-k", "FMT/GT"], "columns", "+split -k FMT/GT -Oz -o OUT IN"),
    ("region", "rich", "gz", ["-r", REGION], "columns", f"+split -r {REGION} -Oz -o OUT IN"),
    ("carried", "gt", "gz", ["--alt-only", "-k", "FMT/GT"], "carried", "view -s SAMPLE | view -i GT=alt"),
    ("-O v from .gz", "rich", "gz", ["-O", "v"], "same text", "plain output"),
    # The filter whose cost the benchmark takes as its time beyond the plain run's.
    ("filter, every line kept", "rich", "vcf", ["-i", table.KEPT.format(filter=table.FILTERS["rich"])],
     "same text", "plain output"),
    ("GT filter, every line kept", "gt", "vcf", ["-i", table.KEPT.format(filter=table.FILTERS["gt"])],
     "same text", "plain output"),
    ("passes, plain", "gt", "vcf", [], "same text", "unlimited"),
    ("passes, compressed", "gt", "gz", [], "same text", "unlimited"),
]


def limited(limit):
    return lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))


class BenchOutputs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="benchoutputs")
        cls.inputs = {}
        for shape, (samples, lines, form) in SHAPES.items():
            vcf = os.path.join(cls.dir, shape + ".vcf")
            outputcheck.run([VCFGEN, "--samples", str(samples), "--lines", str(lines),
                             "--format", form, "--seed", "5", "-o", vcf])
            gz, bcf = vcf + ".gz", os.path.join(cls.dir, shape + ".bcf")
            with open(gz, "wb") as out:
                out.write(outputcheck.run(["bgzip", "-c", vcf]))
            outputcheck.run(["tabix", "-p", "vcf", gz])
            outputcheck.run(["bcftools", "view", "--no-version", "-Ob", "-o", bcf, vcf])
            outputcheck.run(["bcftools", "index", bcf])
            groups = os.path.join(cls.dir, shape + ".groups")
            with open(groups, "w") as out:
                for i, sample in enumerate(outputcheck.sample_names(vcf)):
                    out.write(f"{sample}\t-\tgroup{i // 4 + 1}\n")
            cls.inputs[shape] = {"vcf": vcf, "gz": gz, "bcf": bcf, "groups": groups}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def folder(self, name):
        path = os.path.join(self.dir, name)
        shutil.rmtree(path, ignore_errors=True)
        return path

    def ostrel(self, options, source, out, limit=None):
        done = subprocess.run([OSTREL, "-q", *options, "-o", out, source], capture_output=True,
                              preexec_fn=limited(limit) if limit else None)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def test_against_oracle(self):
        for name, shape, kind, options, check, oracle in CASES:
            with self.subTest(name):
                files = self.inputs[shape]
                options = [files["groups"] if o == "GROUPS" else o for o in options]
                ours = self.folder("ours")
                self.ostrel(options, files[kind], ours,
                            OPEN_FILE_LIMIT if oracle == "unlimited" else None)
                theirs = self.folder("theirs")
                if oracle == "unlimited":
                    self.ostrel(options, files[kind], theirs)
                elif oracle == "plain output":
                    self.ostrel([], files["vcf"], theirs)
                elif check != "carried":
                    command = oracle.replace("GROUPS", files["groups"]).split()
                    command = [theirs if w == "OUT" else files[kind] if w == "IN" else w for w in command]
                    outputcheck.run(["bcftools", *command])
                self.assertEqual(self.problems(check, ours, theirs, files), [])
                if kind != "vcf" and options[:2] != ["-O", "v"]:
                    self.assertEqual(outputcheck.every_file_indexed(ours), [])

    def problems(self, check, ours, theirs, files):
        if check == "columns":
            problems, count = outputcheck.compare_folders(ours, theirs)
            return problems or ([] if count else ["no sample records at all"])
        if check == "group columns":
            return outputcheck.compare_folders(ours, theirs)[0]
        if check == "same text":
            return outputcheck.same_text(ours, theirs)
        regions, count = outputcheck.region_queries(ours, files["gz"], "20", 200000, 10, carried=True)
        return (regions or ([] if count else ["no records in the regions queried"])) + \
            outputcheck.whole_samples(ours, files["gz"], 20, carried=True)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
