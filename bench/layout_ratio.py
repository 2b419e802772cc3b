#!/usr/bin/env python3
"""How fast `zt-verify batch --jobs 1` checks the same bets laid out four ways on
a line: the usual {"receipt":…,"transcript":…}, with two short members after the
documents, with the transcript first, and with blanks around the members. The
layouts take turns, ROUNDS times, and each is timed by the CPU time the run used
(user + system, the least of its rounds), so other programs on the machine move
the figures less than they move elapsed time. Prints each layout's rate and its
ratio to the usual layout in the same run.

    bench/layout_ratio.py build/release/bin/zt-verify [--bets N] [--rounds R] [--dir D]
"""
import argparse
import os
import resource
import subprocess
import sys
from pathlib import Path

LAYOUTS = ("usual", "extra", "swapped", "spaced")


def cpu_seconds(command, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} exited with {done.returncode}: {done.stderr.strip()}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool", type=Path, help="the zt-verify program to time")
    parser.add_argument("--bets", type=int, default=100_000, help="bets per layout (100000)")
    parser.add_argument("--rounds", type=int, default=3, help="runs per layout (3)")
    parser.add_argument("--dir", type=Path, default=Path("/tmp/zt-layouts"),
                        help="where the corpora are written, once (/tmp/zt-layouts)")
    options = parser.parse_args()
    make_corpus = Path(__file__).resolve().parent / "make_corpus.py"
    for layout in LAYOUTS:
        out = options.dir / f"{layout}-{options.bets}"
        if not (out / "bets.jsonl").exists():
            subprocess.run([sys.executable, "-B", make_corpus, out, "--bets", str(options.bets),
                            "--layout", layout, "--quiet"], check=True)
    best = {layout: float("inf") for layout in LAYOUTS}
    for _ in range(options.rounds):
        for layout in LAYOUTS:
            out = options.dir / f"{layout}-{options.bets}"
            games = (out / "gdp_args.txt").read_text().split()
            command = [str(options.tool.resolve()), "batch", "bets.jsonl", *games, "--jobs", "1"]
            best[layout] = min(best[layout], cpu_seconds(command, out))
    print(f"{options.bets} bets per layout, least CPU time of {options.rounds} rounds")
    for layout in LAYOUTS:
        rate = options.bets / best[layout]
        print(f"  {layout:8} {best[layout]:6.3f} s  {rate:9.0f} bets/s  "
              f"{best['usual'] / best[layout]:.2f} x usual")


if __name__ == "__main__":
    main()
