#!/usr/bin/env python3
"""Times shell commands run by turns, so that every command sees the same machine load.

    bench/interleave.py [-n RUNS] [--warmup N] [--prepare CMD] NAME CMD NAME CMD ...

Each round runs --prepare (untimed), then each command once, in the order given. After the
warm-up rounds, RUNS rounds are timed. Prints the median wall time of each command and, as the
last line, the ratio of each median to the median of the first command.
"""
import argparse
import statistics
import subprocess
import sys
import time


def run(command):
    start = time.perf_counter()
    result = subprocess.run(command, shell=True, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {command}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-n", "--runs", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1)
    parser.add_argument("--prepare", default="")
    parser.add_argument("pairs", nargs="+", help="NAME CMD NAME CMD ...")
    args = parser.parse_args()
    if len(args.pairs) % 2:
        parser.error("give a name and a command for each side")
    sides = list(zip(args.pairs[0::2], args.pairs[1::2]))

    times = {name: [] for name, _ in sides}
    for round_ in range(args.warmup + args.runs):
        for name, command in sides:
            if args.prepare:
                subprocess.run(args.prepare, shell=True, check=True)
            elapsed = run(command)
            if round_ >= args.warmup:
                times[name].append(elapsed)

    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, values in times.items():
        runs = " ".join(f"{value:.3f}" for value in values)
        print(f"{name}: median {medians[name]:.3f} s ({runs})")
    first = sides[0][0]
    print("ratio of medians: " + ", ".join(
        f"{name}/{first} {medians[name] / medians[first]:.2f}" for name, _ in sides[1:]))


if __name__ == "__main__":
    main()
