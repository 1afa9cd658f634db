"""bench/run.py's report: Markdown tables and an SVG plot of the CPU-time
ratios, written by hand with the standard library."""
import statistics
import sys
from html import escape
from pathlib import Path

RUNS_FILE, PLOT_FILE, SOAK_FILE = "benchmark-run.md", "benchmark-ratios.svg", "benchmark-soak.md"
COLOURS = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b"]


def medians(results):
    """(shape, run): median wall, CPU, user and system time, largest RSS,
    failed statuses."""
    figures = {}
    for shape, label, _, wall, cpu, rss, status, user in results:
        entry = figures.setdefault((shape, label), {"wall": [], "cpu": [], "user": [], "system": [], "rss": 0.0,
                                                    "failed": []})
        if status != 0:
            entry["failed"].append(status)
            continue
        entry["wall"].append(wall)
        entry["cpu"].append(cpu)
        entry["user"].append(user)
        entry["system"].append(cpu - user)
        entry["rss"] = max(entry["rss"], rss)
    median = lambda values: statistics.median(values) if values else None
    return {key: {"wall": median(e["wall"]), "cpu": median(e["cpu"]), "user": median(e["user"]),
                  "system": median(e["system"]), "rss": e["rss"], "failed": e["failed"]}
            for key, e in figures.items()}


def ratios(figures, sizes, shape, ours, theirs):
    """ours / theirs for each metric, and rssmb (ours, MB); None when unknown."""
    a, b = figures.get((shape, ours)), figures.get((shape, theirs))
    if not a or not b or not a["wall"] or not b["wall"]:
        return None
    share = lambda x, y: x / y if x and y else None
    return {"wall": share(a["wall"], b["wall"]), "cpu": share(a["cpu"], b["cpu"]),
            "size": share(sizes.get((shape, ours)), sizes.get((shape, theirs))),
            "rss": share(a["rss"], b["rss"]), "rssmb": a["rss"]}


def verdicts(found, targets):
    """Each "metric<=limit" of the targets: met or not."""
    said = []
    for target in targets.split():
        metric, limit = target.split("<=")
        value = found.get(metric)
        said.append("yes" if value is not None and value <= float(limit) else "**no**")
    return ", ".join(said)


def show(value):
    return "" if value is None else f"{value:.2f}"


def runs_table(figures, sizes):
    lines = ["| shape | run | wall s | CPU s | of it system s | peak RSS MB | output MB |",
             "|---|---|---:|---:|---:|---:|---:|"]
    for (shape, label), f in figures.items():
        note = f" (failed rounds: exit {' '.join(map(str, f['failed']))})" if f["failed"] else ""
        if f["wall"] is None:
            lines.append(f"| {shape} | {label} | failed{note} | | | | |")
            continue
        size = sizes.get((shape, label))
        lines.append(f"| {shape} | {label}{note} | {f['wall']:.2f} | {f['cpu']:.2f} | {f['system']:.2f} | "
                     f"{f['rss']:.0f} | "
                     f"{'' if size is None else f'{size / 1e6:.1f}'} |")
    return lines


def comparisons_table(figures, sizes, comparisons):
    lines = ["| shape | run | against | wall | CPU | size | peak RSS | target | met |",
             "|---|---|---|---:|---:|---:|---:|---|---|"]
    for shape, ours, theirs, targets in comparisons:
        found = ratios(figures, sizes, shape, ours, theirs)
        if found is None:
            lines.append(f"| {shape} | {ours} | {theirs} | | | | | {targets} | no figures |")
            continue
        lines.append(f"| {shape} | {ours} | {theirs} | {show(found['wall'])} | {show(found['cpu'])} | "
                     f"{show(found['size'])} | {show(found['rss'])} | {targets.replace(' ', ', ')} | "
                     f"{verdicts(found, targets)} |")
    return lines


def ratios_by_shape(figures, sizes, comparisons, metric):
    """(ours, against): {shape: ratio of metric}, in the comparisons' order."""
    table = {}
    for shape, ours, theirs, _ in comparisons:
        found = ratios(figures, sizes, shape, ours, theirs)
        if found and found[metric]:
            table.setdefault((ours, theirs), {})[shape] = found[metric]
    return table


def overview(table, shapes):
    lines = ["| run | against | " + " | ".join(shapes) + " |", "|---|---|" + "---:|" * len(shapes)]
    return lines + [f"| {ours} | {theirs} | " + " | ".join(show(row.get(s)) for s in shapes) + " |"
                    for (ours, theirs), row in table.items()]


def per_line(results, shapes, pairs):
    """For each (run, base) pair and shape: the median user seconds of run
    beyond base's, in ns per data line and per sample line. User time only:
    the same files written, the system time differs by the kernel's
    writeback, not by the option."""
    figures = medians(results)
    rows = []
    for run, base in pairs:
        for shape, (samples, lines) in shapes.items():
            a, b = figures.get((shape, run)), figures.get((shape, base))
            if a and b and a["user"] is not None and b["user"] is not None:
                extra = a["user"] - b["user"]
                rows.append((shape, run, base, extra, extra / lines * 1e9, extra / (lines * samples) * 1e9))
    return rows


def per_line_table(rows):
    lines = ["| shape | run | beyond | user s | ns per line | ns per sample line |", "|---|---|---|---:|---:|---:|"]
    return lines + [f"| {shape} | {run} | {base} | {extra:.2f} | {line:.0f} | {sample:.1f} |"
                    for shape, run, base, extra, line, sample in rows]


def plot(table, shapes):
    """Horizontal bars: one group per comparison, one bar per shape; the
    dashed line is 1 (as much CPU time as the run compared with)."""
    bar, gap, left, width = 14, 12, 420, 360
    top = max([1.0] + [r for row in table.values() for r in row.values()]) * 1.1
    height = 40 + len(table) * (len(shapes) * bar + gap) + 20 * len(shapes)
    x = lambda ratio: left + ratio / top * width
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{left + width + 60}" height="{height}" '
             'font-family="sans-serif" font-size="11">',
             f'<text x="{left}" y="16" font-size="12">CPU time, ours / theirs (less is faster)</text>']
    y = 30
    for (ours, theirs), row in table.items():
        parts.append(f'<text x="{left - 8}" y="{y + len(shapes) * bar / 2 + 4}" text-anchor="end">'
                     f'{escape(ours)} / {escape(theirs)}</text>')
        for i, shape in enumerate(shapes):
            if shape in row:
                parts.append(f'<rect x="{left}" y="{y}" width="{x(row[shape]) - left:.1f}" height="{bar - 2}" '
                             f'fill="{COLOURS[i % len(COLOURS)]}"/>')
                parts.append(f'<text x="{x(row[shape]) + 4:.1f}" y="{y + bar - 4}">{row[shape]:.2f}</text>')
            y += bar
        y += gap
    parts.append(f'<line x1="{x(1):.1f}" y1="24" x2="{x(1):.1f}" y2="{y}" stroke="black" stroke-dasharray="4 3"/>')
    for i, shape in enumerate(shapes):
        parts.append(f'<rect x="{left}" y="{y + 20 * i}" width="10" height="10" fill="{COLOURS[i % len(COLOURS)]}"/>'
                     f'<text x="{left + 16}" y="{y + 20 * i + 9}">{escape(shape)}</text>')
    return "\n".join(parts + ["</svg>", ""])


def write_runs(folder, conditions, results, sizes, comparisons, costs):
    figures = medians(results)
    shapes = list(dict.fromkeys(shape for shape, *_ in results))
    cpu = ratios_by_shape(figures, sizes, comparisons, "cpu")
    wall = ratios_by_shape(figures, sizes, comparisons, "wall")
    text = "\n".join(conditions + ["", "CPU time, ours / theirs:", "", *overview(cpu, shapes),
                                   "", f"![CPU-time ratios]({PLOT_FILE})", "",
                                   "Wall time, ours / theirs:", "", *overview(wall, shapes), "",
                                   *runs_table(figures, sizes), "", *comparisons_table(figures, sizes, comparisons),
                                   "", "What an option costs, user time beyond the run without it:", "",
                                   *per_line_table(costs), ""])
    write(folder, RUNS_FILE, text)
    write(folder, PLOT_FILE, plot(cpu, shapes))
    print(text)


def write_soak(folder, conditions, rows):
    lines = conditions + ["", "| run | open file limit | passes | wall s | CPU s | peak RSS MB | output MB | "
                          "per-sample text MB | text MB/s |", "|---|---:|---:|---:|---:|---:|---:|---:|---:|"]
    for label, limit, passes, wall, cpu, rss, out, text, rate in rows:
        lines.append(f"| {label} | {limit} | {'' if passes is None else passes} | {wall:.1f} | {cpu:.1f} | "
                     f"{rss:.0f} | {out:.1f} | {text:.1f} | {rate:.1f} |")
    write(folder, SOAK_FILE, "\n".join(lines + [""]))
    print("\n".join(lines))


def write(folder, name, text):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_text(text)
    print(f"(written to {folder / name})", file=sys.stderr)
