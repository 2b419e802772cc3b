#!/usr/bin/env python3
"""How the cost of `zt-verify batch --jobs 1` grows with the size of the tree its
bets belong to, with remembered proof steps and without (ZT_MERKLE_STEP_TABLE=off).
Takes the corpus of `bench/make_corpus.py DIR --whole-trees LOW-HIGH`, cuts it into
one file per tree (tK.jsonl, once), and times each by CPU time (user + system, the
least of several runs; more runs for small trees).

    bench/tree_growth.py build/release/bin/zt-verify DIR [--low 10] [--high 20]
"""
import argparse
import itertools
import os
import resource
import subprocess
from pathlib import Path


def cpu_seconds(command, cwd, env):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool", type=Path, help="the zt-verify program to time")
    parser.add_argument("corpus", type=Path, help="a --whole-trees corpus directory")
    parser.add_argument("--low", type=int, default=10, help="the smallest tree, 2^LOW bets")
    parser.add_argument("--high", type=int, default=20, help="the largest tree, 2^HIGH bets")
    options = parser.parse_args()
    trees = range(options.low, options.high + 1)
    if not all((options.corpus / f"t{k}.jsonl").exists() for k in trees):
        with open(options.corpus / "bets.jsonl", "rb") as lines:
            for k in trees:
                with open(options.corpus / f"t{k}.jsonl", "wb") as out:
                    out.writelines(itertools.islice(lines, 1 << k))
    games = (options.corpus / "gdp_args.txt").read_text().split()
    table_off = dict(os.environ, ZT_MERKLE_STEP_TABLE="off")
    for k in trees:
        bets = 1 << k
        runs = max(2, min(20, (1 << 18) // bets))
        command = [str(options.tool.resolve()), "batch", f"t{k}.jsonl", *games, "--jobs", "1"]
        off = min(cpu_seconds(command, options.corpus, table_off) for _ in range(runs))
        on = min(cpu_seconds(command, options.corpus, os.environ) for _ in range(runs))
        print(f"2^{k:<2} {bets:8d} bets, least of {runs:2d}: off {off / bets * 1e6:5.2f} µs/bet, "
              f"on {on / bets * 1e6:5.2f} µs/bet, {off / on:.2f}x", flush=True)


if __name__ == "__main__":
    main()
