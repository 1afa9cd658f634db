#!/usr/bin/env python3
"""Times ostrel-split against bcftools and against the floors on generated VCF
files, as bench/table.py lists them; bench/run.sh builds it and calls this.
See docs/benchmarking.md. The outputs are checked by `ctest -L slow`."""
import argparse
import ctypes
import json
import multiprocessing
import os
import platform
import resource
import shlex
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

import outputcheck
import report
import table

TOP = Path(__file__).resolve().parent.parent
PR_SET_CHILD_SUBREAPER = 36


def options():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--quick", action="store_true", help="small shapes that run in seconds")
    parser.add_argument("--long", action="store_true", help="also the 10x longer first shape")
    parser.add_argument("--wide", action="store_true", help="also the shape with an open file limit")
    parser.add_argument("--only", action="append", default=[], help="shapes whose name contains this")
    parser.add_argument("--runs", action="append", default=[],
                        help="runs whose label contains this (and the plain run, which the floors read)")
    parser.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS", 3)))
    parser.add_argument("--soak", action="store_true", help="the cohort sizes of real work, once each")
    parser.add_argument("--carried", action="store_true", help="with --soak: the chromosome with --alt-only")
    parser.add_argument("--scale", type=float, default=1.0, help="this fraction of each shape's lines")
    parser.add_argument("--report", help="folder for the report (default docs/, or the cache with --quick)")
    args = parser.parse_args()
    args.quick = args.quick or os.environ.get("BENCH_SCALE") == "small"
    args.soak = args.soak or args.carried
    if args.rounds < 1 or not 0 < args.scale <= 1:
        parser.error("--rounds needs a whole number from 1 up, --scale a fraction above 0, at most 1")
    return args


class Bench:
    def __init__(self, args):
        self.args = args
        self.cache = Path(os.environ.get("BENCH_CACHE", TOP / "bench/.cache"))
        self.work = Path(os.environ.get("BENCH_WORK", self.cache / "run"))
        build = Path(os.environ.get("BENCH_BUILD", TOP / "build-bench"))
        self.ostrel, self.vcfgen = str(build / "bin/ostrel-split"), str(build / "bin/vcfgen")
        self.generator = subprocess.check_output([self.vcfgen, "--version"], text=True).strip().replace(" ", "-")
        self.results = []  # shape, label, round, wall, cpu, rss MB, status, user
        self.loads = []    # the 1-minute load average after each run
        self.rounds_done = 0
        self.sizes = {}    # (shape, label): bytes, first round
        self.failures = []
        shutil.rmtree(self.work, ignore_errors=True)
        self.work.mkdir(parents=True)

    def fail(self, message):
        print(f"\n!!! {message}\n", file=sys.stderr)
        self.failures.append(message)

    def input_for(self, name, samples, lines, form, span=None, compressed_only=False):
        """Generates the input once (the name carries the generator's version)
        and, once, its bgzipped copy with .tbi and its BCF with .csi."""
        stem = self.cache / f"{name}-seed1-{self.generator}"
        vcf, gz, bcf = Path(f"{stem}.vcf"), Path(f"{stem}.vcf.gz"), Path(f"{stem}.bcf")
        q = lambda path: shlex.quote(str(path))
        generate = [self.vcfgen, "--samples", str(samples), "--lines", str(lines), "--format", form, "--seed", "1"]
        generate += ["--span", str(span)] if span else []
        if compressed_only and not (gz.exists() and Path(f"{gz}.tbi").exists()):
            print(f"Generating {gz} ...", file=sys.stderr)
            shell(f"{shlex.join(generate)} | bgzip -@{os.cpu_count()} -c > {q(gz)}.part && mv {q(gz)}.part {q(gz)}")
            shell(f"tabix -f -p vcf {q(gz)}")
        if compressed_only:
            return {"gz": str(gz)}
        if not vcf.exists():
            print(f"Generating {vcf} ...", file=sys.stderr)
            subprocess.run(generate + ["-o", f"{vcf}.part"], check=True)
            os.replace(f"{vcf}.part", vcf)
        if not Path(f"{gz}.tbi").exists():
            shell(f"bgzip -@{os.cpu_count()} -c {q(vcf)} > {q(gz)} && tabix -f -p vcf {q(gz)}")
        if not Path(f"{bcf}.csi").exists():
            shell(f"bcftools view -Ob -o {q(bcf)} {q(vcf)} && bcftools index -f {q(bcf)}")
        return {"vcf": str(vcf), "gz": str(gz), "bcf": str(bcf)}

    def timed(self, command, limit, log):
        """Runs a bash command line, then sync: wall and CPU seconds (user +
        system, the sync's too), user seconds alone and peak RSS in MB, from
        wait4. The command
        runs in a subshell that its launcher leaves to this process (a child
        subreaper): a child of this process itself would count this process's
        own memory in its peak, from before its exec."""
        pid_read, pid_write = os.pipe()
        start = time.monotonic()
        subprocess.run(["bash", "-c", f"( {command} ) & echo $! >&{pid_write}"], stdout=log, stderr=log,
                       pass_fds=(pid_write,), preexec_fn=open_file_limit(limit), check=True)
        os.close(pid_write)
        with os.fdopen(pid_read) as pid:
            _, status, usage = os.wait4(int(pid.read()), 0)
        before = resource.getrusage(resource.RUSAGE_SELF)
        os.sync()
        after = resource.getrusage(resource.RUSAGE_SELF)
        wall = time.monotonic() - start
        cpu = usage.ru_utime + usage.ru_stime + (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
        return wall, cpu, usage.ru_utime, usage.ru_maxrss / 1024, os.waitstatus_to_exitcode(status)

    def fresh(self, source):
        """Nothing of the previous run left: its deletion written out, the
        page cache dropped when asked (root), the input read back in."""
        os.sync()
        if os.environ.get("BENCH_DROP_CACHES") == "1" and os.access("/proc/sys/vm/drop_caches", os.W_OK):
            Path("/proc/sys/vm/drop_caches").write_text("1\n")
        for path in [source] if os.path.isfile(source) else Path(source).rglob("*"):
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    while f.read(1 << 20):
                        pass

    def runs_for(self, samples, limit):
        for label, source, command, whose, *condition in table.RUNS:
            if (whose == "peer" and limit) or (condition and not holds(condition[0], samples)):
                continue
            for level in table.LEVELS if "{level}" in label else [None]:
                if self.chosen(label.format(level=level)):
                    yield label.format(level=level), source, command, whose, level

    def chosen(self, label):
        """Every run, or those --runs names; the plain run always, as the
        floors read its output."""
        return not self.args.runs or label == "ostrel-split" or any(part in label for part in self.args.runs)

    def prepare_shape(self, name, samples, lines, form, limit):
        """A shape's inputs, groups file, region and runs."""
        files = self.input_for(name, samples, lines, form)
        files["groups"] = str(self.work / f"{name}-groups.txt")
        with open(files["groups"], "w") as out:
            for i, sample in enumerate(outputcheck.sample_names(files["vcf"])):
                out.write(f"{sample}\t-\tgroup{i // 4 + 1}\n")
        print(f"== {name}: {os.path.getsize(files['vcf']) // 1000000} MB input", file=sys.stderr)
        return {"name": name, "form": form, "limit": limit, "files": files, "region": middle_region(files["vcf"]),
                "runs": list(self.runs_for(samples, limit))}

    def bench_round(self, shape, round_):
        """Every run of the shape once; False when its plain run failed (the
        floors are made of its output)."""
        name, files, runs = shape["name"], shape["files"], shape["runs"]
        outputs = {}
        for i, (label, source, command, whose, level) in enumerate(runs):
            path = outputs[source[7:]] if source.startswith("output:") else files[source]
            out = str(self.work / f"run{i}")
            self.fresh(path)
            fill = {"ostrel": self.ostrel, "input": path, "out": out, "groups": files["groups"],
                    "region": shape["region"], "level": level, "filter": table.FILTERS[shape["form"]],
                    "kept": table.KEPT.format(filter=table.FILTERS[shape["form"]]),
                    "filltags": table.FILL_TAGS[shape["form"]]}
            with open(self.work / "command.log", "w+") as log:
                wall, cpu, user, rss, status = self.timed(command.format(**{k: shlex.quote(str(v))
                                                                      for k, v in fill.items()}),
                                                    shape["limit"] if whose == "ours" else None, log)
                if status != 0:
                    log.seek(0)
                    self.fail(f"{label} on {name} (round {round_}) exited with {status}: {log.read()[-500:]}")
            self.results.append((name, label, round_, wall, cpu, rss, status, user))
            self.loads.append(float(Path("/proc/loadavg").read_text().split()[0]))
            print(f"{time.strftime('%H:%M:%S')} {name} round {round_} {label}: wall {wall:.1f} s, CPU {cpu:.1f} s, "
                  f"{rss:.0f} MB, load {self.loads[-1]:.1f}", file=sys.stderr, flush=True)
            if round_ == 1 and status == 0:
                self.sizes[(name, label)] = size_of(out)
            outputs[label] = out
            if label == "ostrel-split" and status != 0:
                remove(out)
                return False
            if label == "ostrel-split" and "text" not in files:
                files["text"] = str(self.work / f"{name}-text.vcf")
                concatenate(out, files["text"])
            still_read = {s[7:] for _, s, *_ in runs[i + 1:] if s.startswith("output:")}
            for done, folder in list(outputs.items()):
                if done not in still_read:
                    remove(folder)
                    del outputs[done]
        return True

    def bench(self):
        """Round after round over all the shapes, the report rewritten after
        each round: a long run stopped early still leaves its figures."""
        shapes, prepared = {}, []  # name: samples, lines
        for samples, lines, form, limit, option in table.SHAPES["quick" if self.args.quick else "full"]:
            if (option is None or getattr(self.args, option)) and \
                    (not self.args.only or any(part in f"{samples}x{lines}-{form}" for part in self.args.only)):
                lines = max(1, round(lines * self.args.scale))
                shapes[f"{samples}x{lines}-{form}"] = samples, lines
                prepared.append(self.prepare_shape(f"{samples}x{lines}-{form}", samples, lines, form, limit))
        for round_ in range(1, self.args.rounds + 1):
            print(f"== round {round_} of {self.args.rounds}", file=sys.stderr)
            prepared = [shape for shape in prepared if self.bench_round(shape, round_)]
            self.rounds_done = round_
            self.write_report(shapes)
        for shape in prepared:
            remove(shape["files"].get("text", ""))

    def write_report(self, shapes):
        comparisons, timed = [], {(shape, label) for shape, label, *_ in self.results}
        for ours, theirs, targets, condition in table.COMPARISONS:
            for level in table.LEVELS if "{level}" in ours + theirs else [table.LEVELS[0]]:
                fill = {"level": level, "first": table.LEVELS[0]}
                comparisons += [(shape, ours.format(**fill), theirs.format(**fill), targets)
                                for shape, (samples, _) in shapes.items()
                                if (condition is None or holds(condition, samples)) and
                                {(shape, ours.format(**fill)), (shape, theirs.format(**fill))} <= timed]
        folder = Path(self.args.report or (self.cache if self.args.quick else TOP / "docs"))
        report.write_runs(folder, self.conditions(), self.results, self.sizes, comparisons,
                          report.per_line(self.results, shapes, table.PER_LINE))

    def soak(self):
        rows, scale = [], self.args.scale
        for label, samples, lines, span, limit, checks in table.CARRIED if self.args.carried else table.SOAK:
            lines = max(1, round(lines * scale))
            gz = self.input_for(f"soak-{samples}x{lines}-gt" + (f"-{span // 1000000}Mb" if span else ""),
                                samples, lines, "gt", span, compressed_only=True)["gz"]
            label = label.format(lines=lines)
            rows.append(self.soak_run(label, gz, samples, limit, checks, span))
        folder = Path(self.args.report or self.cache)
        report.write_soak(folder, self.conditions(), rows)

    def soak_run(self, label, gz, samples, limit, checks, span):
        out = str(self.work / "soak-out")
        extra = table.CARRIED_OPTIONS if self.args.carried else []
        argv = [self.ostrel, "-q", *extra, "-o", out, gz]
        self.fresh(gz)
        with open(self.work / "command.log", "w") as log:
            wall, cpu, _, rss, status = self.timed(shlex.join(argv), limit, log)
        if status != 0:
            self.fail(f"{label}: ostrel-split exited with {status}")
        counts = file_counts(out)
        text = sum(size for _, size in counts.values())
        indexes = len([n for n in os.listdir(out) if n.endswith(".tbi")])
        if len(counts) != samples or indexes != samples:
            self.fail(f"{label}: {len(counts)} files and {indexes} indexes for {samples} samples")
        expected = count_file(gz)[1][0]
        wrong = [name for name, (lines, _) in counts.items() if lines != expected]
        if wrong and not self.args.carried:
            self.fail(f"{label}: files without the input's {expected} lines: {wrong[:3]}")
        problems = []
        contig = outputcheck.run(["tabix", "-l", gz]).split()[0].decode()
        if "regions" in checks:
            problems += outputcheck.region_queries(out, gz, contig, span or 1000000, table.SOAK_QUERIES,
                                                   self.args.carried)[0]
        if "samples" in checks:
            problems += outputcheck.whole_samples(out, gz, table.SOAK_CHECKED_SAMPLES, self.args.carried)
        for problem in problems[:5]:
            self.fail(f"{label}: {problem}")
        if self.args.carried and rss > table.CARRIED_RSS_MB:
            self.fail(f"{label}: peak RSS {rss:.0f} MB, more than {table.CARRIED_RSS_MB} MB")
        row = (label, limit or resource.getrlimit(resource.RLIMIT_NOFILE)[1], planned_passes(argv, limit),
               wall, cpu, rss, size_of(out) / 1e6, text / 1e6, text / 1e6 / wall)
        remove(out)
        return row

    def conditions(self):
        load = Path("/proc/loadavg").read_text().split()[:3]
        memory = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        first = lambda argv: subprocess.run(argv, capture_output=True, text=True).stdout.split("\n")[0]
        during = f"; 1-minute load after the runs: {min(self.loads):.1f} to {max(self.loads):.1f}, median " \
                 f"{statistics.median(self.loads):.1f}" if self.loads else ""
        return [f"Date: {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}; {os.cpu_count()} cores; "
                f"{platform.system()} {platform.release()}; {memory:.0f} GiB memory",
                f"Open file limit {soft} (hard {hard}); load average at the end {' '.join(load)}{during}",
                f"Tools: {first([self.ostrel, '--version'])}; {first(['bcftools', '--version'])}; "
                f"inputs by {self.generator}, seed 1",
                f"Command: bench/run.sh {' '.join(sys.argv[1:])} ({self.rounds_done} of {self.args.rounds} rounds "
                "done); wall includes a trailing sync; "
                "medians of the rounds, peak RSS the largest; ratios are ours / theirs; "
                "CPU is user + system time, which other programs on the machine change least"]


def open_file_limit(limit):
    """What a child runs before its program: the open file limit lowered, soft
    and hard, when there is one."""
    return lambda: limit and resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))


def holds(condition, samples):
    """A shape's condition as the table writes it: "samples <= 100"."""
    _, op, value = condition.split()
    return {"<=": samples <= int(value), "<": samples < int(value), ">=": samples >= int(value)}[op]


def planned_passes(argv, limit):
    """The passes a run makes, as `ostrel-split --plan` tells them (JSON);
    None from a build without --plan. The only place that asks the program
    what it plans: the planner's constants are never copied here."""
    done = subprocess.run([argv[0], "--plan", "--json", *argv[1:]], capture_output=True,
                          preexec_fn=open_file_limit(limit))
    try:
        return json.loads(done.stdout).get("passes") if done.returncode == 0 else None
    except (ValueError, AttributeError):
        return None


def middle_region(vcf):
    """The first contig's tenth of the lines around the middle of the file."""
    with open(vcf, "rb") as f:
        positions = [line.split(b"\t", 2)[:2] for line in f if not line.startswith(b"#")]
    contig = positions[0][0]
    on_contig = [int(pos) for chrom, pos in positions if chrom == contig]
    middle = len(on_contig) // 2
    return f"{contig.decode()}:{on_contig[max(0, middle - len(positions) // 20)]}-" \
           f"{on_contig[min(len(on_contig) - 1, middle + len(positions) // 20)]}"


def size_of(path):
    if os.path.isfile(path):
        return os.path.getsize(path)
    return sum(p.stat().st_size for p in Path(path).rglob("*") if p.is_file())


def concatenate(folder, target):
    with open(target, "wb") as out:
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                shutil.copyfileobj(f, out, 1 << 20)


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def count_file(path):
    lines = size = 0
    with outputcheck.gzip.open(path, "rb") as f:
        while chunk := f.read(1 << 20):
            lines += chunk.count(b"\n")
            size += len(chunk)
    return os.path.basename(path), (lines, size)


def file_counts(folder):
    """Lines and bytes of every .vcf.gz decompressed, on every core (one
    process for all: 100,000 files would spend longer starting programs)."""
    paths = [os.path.join(folder, n) for n in sorted(os.listdir(folder)) if n.endswith(".vcf.gz")]
    with multiprocessing.Pool() as pool:
        return dict(pool.imap_unordered(count_file, paths, chunksize=16))


def shell(command):
    subprocess.run(["bash", "-c", f"set -eo pipefail; {command}"], check=True)


def main():
    args = options()
    # Orphans become this process's children, so that timed() can wait for them.
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit("bench/run.py: cannot become a child subreaper (prctl)")
    # bcftools keeps one file per sample open: let every tool have what the system allows.
    resource.setrlimit(resource.RLIMIT_NOFILE, (resource.getrlimit(resource.RLIMIT_NOFILE)[1],) * 2)
    bench = Bench(args)
    bench.soak() if args.soak else bench.bench()
    if bench.failures:
        print(f"\n!!! {len(bench.failures)} run(s) or check(s) failed; see the messages above", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
