#!/usr/bin/env python3
"""Times tavrin-list's columns and formats on the generated tree of 1,000,000
entries, warm cache, at several core counts (taskset -c): CSV and JSON Lines
against TSV with today's columns (name, path, size, modified), and every column at
once against those four, with and without items. Each figure is the median of runs
interleaved command by command on the same processors; each row prints its ratio,
its target and whether it was met. Nothing here is a test.

  bench/run-columns-bench.py [--cores "1 2 4 8 all"] [--runs N] [--entries N]

Settings (environment): TAVRIN_BENCH_BUILD (build folder, default build/release),
TAVRIN_BENCH_DIR (where the tree is made once and kept, default /tmp/tavrin-bench).
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
src = os.path.dirname(here)
build = os.environ.get("TAVRIN_BENCH_BUILD", os.path.join(src, "build", "release"))
cache = os.environ.get("TAVRIN_BENCH_DIR", "/tmp/tavrin-bench")

parser = argparse.ArgumentParser()
parser.add_argument("--cores", default="1 2 4 8 all")
parser.add_argument("--runs", type=int, default=5)
parser.add_argument("--entries", type=int, default=1000000)
args = parser.parse_args()

subprocess.run(["cmake", build, "-DTAVRIN_BUILD_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
subprocess.run(["cmake", "--build", build, "--target", "tavrin-list", "bench_gen_tree", "--",
                "-j2"], check=True, stdout=subprocess.DEVNULL)
lister = os.path.join(build, "cli", "tavrin-list")
tree = os.path.join(cache, f"tree-{args.entries}-seed42")
if not os.path.isdir(tree):
    os.makedirs(cache, exist_ok=True)
    subprocess.run([os.path.join(build, "bench", "bench_gen_tree"), tree, str(args.entries), "42"],
                   check=True, stdout=subprocess.DEVNULL)

today = ["--full-path", "--size", "--date"]
every = ("--columns=name,path,size,modified,created,accessed,extension,type,permissions,"
         "owner,group,target")
commands = {
    "tsv": today,
    "csv": today + ["--format=csv"],
    "json": today + ["--format=json"],
    "every column": [every],
    "every column + items": [every + ",items"],
}
# (row, against, target)
rows = [("csv", "tsv", 1.15), ("json", "tsv", 1.15), ("every column", "tsv", 1.3),
        ("every column + items", "tsv", 1.3)]

all_cores = len(os.sched_getaffinity(0))
counts = []
for c in args.cores.split():
    n = all_cores if c == "all" else int(c)
    if n > all_cores:
        print(f"# {n} cores: skipped, this machine gives this script only {all_cores}")
    elif n not in counts:
        counts.append(n)

print(f"# columns benchmark: {args.entries} entries ({tree}), warm cache, {args.runs} runs a "
      f"command, medians; {all_cores} cores, load {os.getloadavg()[0]:.1f}")
cpus = sorted(os.sched_getaffinity(0))
failed = False
for n in counts:
    pin = ",".join(str(c) for c in cpus[:n])
    times = {name: [] for name in commands}
    for _ in range(args.runs + 1):  # the first round warms the cache and is not counted
        for name, options in commands.items():
            began = time.perf_counter()
            subprocess.run(["taskset", "-c", pin, lister, "--show", "both", "-r", *options, tree],
                           check=True, stdout=subprocess.DEVNULL)
            times[name].append(time.perf_counter() - began)
            # The held lines of items may go to a temporary file: its writing back is
            # not left to the next command's time.
            os.sync()
    median = {name: statistics.median(t[1:]) for name, t in times.items()}
    print(f"{n} cores: tsv (name, path, size, modified) {median['tsv']:.3f} s")
    for name, against, target in rows:
        ratio = median[name] / median[against]
        met = ratio <= target
        failed = failed or not met
        print(f"  {name:22s} {median[name]:7.3f} s  {ratio:5.2f}x {against}  target <= {target}x  "
              f"{'met' if met else 'NOT MET'}")
sys.exit(0)
