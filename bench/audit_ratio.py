"""Measures zt_audit against `zt-verify batch` on one corpus, in one run, and prints
the ratios of their rates.

    audit_ratio.py CORPUS_DIR [--bets N] [--rounds R] [--build DIR]

CORPUS_DIR holds bets.jsonl and gdp_args.txt from bench/make_corpus.py; when it
does not, make_corpus.py writes them there first (N bets, 1,000,000 by default).
Each round runs, one after the other:

    zt-verify batch bets.jsonl GDP --jobs 1
    python3 -m zt_audit bets.jsonl GDP --local-workers 1
    python3 -m zt_audit bets.jsonl GDP --local-workers 2

and the rate of each is the one its --json summary reports (reading and verifying
for batch; for zt_audit from the first task submitted to the last result read, so
starting the cluster is left out). The wall time of each whole command is printed
beside it, with its CPU time (user and system, the processes it started and waited
for included). With several rounds each command's median rate is used. The targets:
one worker at least 0.8 times batch with one thread, two workers at least 1.7 times
one worker. The counts of the three must agree, or the script fails.

The machine may be shared: the load average is printed with every run, and figures
taken while other work ran say little about how the programs scale.
"""

import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TARGETS = {"one worker / batch --jobs 1": 0.8, "two workers / one worker": 1.7}
# The members of the summaries that must agree between batch and zt_audit.
AGREEING = ("total", "verified", "failed", "unregistered", "unchecked_outcomes")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("corpus", type=Path, help="folder of bets.jsonl and gdp_args.txt")
    parser.add_argument("--bets", type=int, default=1_000_000,
                        help="bets to write when the corpus does not exist yet")
    parser.add_argument("--rounds", type=int, default=1, help="times to run the three")
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "release",
                        help="the build tree with bin/zt-verify and lib/ (the zt_core package)")
    return parser.parse_args()


def ensure_corpus(corpus: Path, bets: int):
    if (corpus / "bets.jsonl").exists() and (corpus / "gdp_args.txt").exists():
        return
    print(f"writing {bets} bets to {corpus} ...", flush=True)
    subprocess.run([sys.executable, str(ROOT / "bench" / "make_corpus.py"), str(corpus),
                    "--bets", str(bets)], check=True, stdout=subprocess.DEVNULL)


def gdp_arguments(corpus: Path) -> list:
    words = (corpus / "gdp_args.txt").read_text().split()
    return [word if word == "--gdp" else str(corpus / word) for word in words]


def children_cpu() -> float:
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed_json(command: list, env: dict) -> tuple:
    """(summary, wall seconds of the whole command, its CPU seconds with every process
    it waited for, load average at its start)."""
    load = os.getloadavg()[0]
    started, cpu = time.monotonic(), children_cpu()
    done = subprocess.run(command, capture_output=True, env=env, timeout=3600)
    wall, cpu = time.monotonic() - started, children_cpu() - cpu
    if not done.stdout:
        sys.exit(f"{command[0]} gave no summary: {done.stderr.decode(errors='replace')}")
    summary = json.loads(done.stdout)
    if summary["total"] is None:
        sys.exit(f"{' '.join(command[:4])} ...: {summary['message']}")
    return summary, wall, cpu, load


def main():
    options = parse_arguments()
    ensure_corpus(options.corpus, options.bets)
    bets = options.corpus / "bets.jsonl"
    gdp = gdp_arguments(options.corpus)
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(options.build / "lib"), str(ROOT / "python")])
    python = "/usr/bin/python3" if Path("/usr/bin/python3").exists() else sys.executable
    commands = {
        "zt-verify batch --jobs 1": [str(options.build / "bin" / "zt-verify"), "batch", str(bets),
                                     *gdp, "--jobs", "1", "--no-progress", "--json"],
        "zt_audit --local-workers 1": [python, "-m", "zt_audit", str(bets), *gdp,
                                       "--local-workers", "1", "--no-progress", "--json"],
        "zt_audit --local-workers 2": [python, "-m", "zt_audit", str(bets), *gdp,
                                       "--local-workers", "2", "--no-progress", "--json"],
    }
    rates = {name: [] for name in commands}
    reference = None
    print(f"{bets}: {bets.stat().st_size / 1e9:.2f} GB on {os.cpu_count()} cores")
    for round_number in range(1, options.rounds + 1):
        for name, command in commands.items():
            summary, wall, cpu, load = timed_json(command, env)
            counts = {key: summary[key] for key in AGREEING}
            counts["duplicates"] = summary["duplicates"]["count"]
            counts["replays"] = summary["replays"]["count"]
            if reference is None:
                reference = counts
            elif counts != reference:
                sys.exit(f"{name} disagrees with batch: {counts} against {reference}")
            rate = summary["bets_per_second"]
            rates[name].append(rate)
            print(f"round {round_number}  {name:28s} {summary['total']} bets  "
                  f"{summary['seconds']:7.2f} s  {rate:9.0f} bets/s  "
                  f"(whole command {wall:6.2f} s wall, {cpu:6.2f} s CPU; load average {load:.1f} "
                  "at start)", flush=True)
    median = {name: statistics.median(values) for name, values in rates.items()}
    ratios = {
        "one worker / batch --jobs 1":
            median["zt_audit --local-workers 1"] / median["zt-verify batch --jobs 1"],
        "two workers / one worker":
            median["zt_audit --local-workers 2"] / median["zt_audit --local-workers 1"],
    }
    failed = False
    for name, ratio in ratios.items():
        met = ratio >= TARGETS[name]
        failed |= not met
        print(f"{name:28s} {ratio:5.2f}  (target {TARGETS[name]}: {'met' if met else 'NOT met'})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
