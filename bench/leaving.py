#!/usr/bin/env python3
"""Runs orvane_leaving_bench of several builds by turns, each run under the peak memory sampler.

    bench/leaving.py [--desktop] [--windows 8,16,32] [--work idle,names,units] [--rounds 1,4]
                     [--seconds S] [--runs N] NAME BENCH [NAME BENCH ...]

For every run (N, 1 unless given) and every case (each number of windows with each kind of work,
the working kinds with each number of rounds; idle once), the benches named run one after the
other, in the order given in odd runs and the other way round in even ones, so that both see the
same machine. Each line printed is one run: the load average at its start, what the bench printed
and the peak memory of its process tree; a Markdown table of all follows at the end. What the
benches write on their standard error goes to /tmp/leaving-NAME-CASE-RUN.err.
"""
import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from peakmem import peak  # noqa: E402

PATTERNS = {
    "opened": r"windows open and heard after (\d+) ms",
    "library": r"library: longest wait (\d+) ms while the windows opened, (\d+) ms while they "
               r"(?:worked|stood idle); (\d+) of (\d+) requests never answered",
    "staying": r"window that stays: longest wait (\d+) ms while the windows opened, (\d+) ms "
               r"while they (?:worked|stood idle); (\d+) of (\d+) requests never answered",
    "most": r"most waiting in the application: (\d+) units",
    "next": r"slowest next page's first answer (\d+) ms",
    "drained": r"nothing waits after (\d+) ms",
}


def seconds(ms):
    return f"{int(ms) / 1000:.2f} s"


def wait(found):
    if not found:
        return "none"
    opening, working, lost, asked = found
    return f"{seconds(opening)} / {seconds(working)}, {int(lost):,} of {int(asked):,}"


def run_case(bench, arguments, errors):
    load = open("/proc/loadavg").read().split()[0]
    with tempfile.TemporaryFile(mode="w+") as output:
        status, rss, pss, _ = peak(f"{bench} {arguments} 2> {errors}", stdout=output)
        output.seek(0)
        text = output.read()
    found = {}
    for name, pattern in PATTERNS.items():
        match = re.search(pattern, text)
        found[name] = match.groups() if match else None
    return {"load": load, "status": status, "rss": rss, "pss": pss, "text": text, **found}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", action="store_true")
    parser.add_argument("--windows", default="8,16,32")
    parser.add_argument("--work", default="idle,names,units")
    parser.add_argument("--rounds", default="1,4")
    parser.add_argument("--seconds", type=int, default=30)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("builds", nargs="+", help="NAME BENCH NAME BENCH ...")
    args = parser.parse_args()
    if len(args.builds) % 2:
        parser.error("give a name and a bench for each build")
    builds = list(zip(args.builds[0::2], args.builds[1::2]))

    cases = []
    for windows in args.windows.split(","):
        for work in args.work.split(","):
            for rounds in (["1"] if work == "idle" else args.rounds.split(",")):
                cases.append((windows, work, rounds))

    rows = []
    for run in range(1, args.runs + 1):
        for windows, work, rounds in cases:
            order = builds if run % 2 else list(reversed(builds))
            for name, bench in order:
                arguments = f"--work={work} --seconds={args.seconds} {windows} {rounds}"
                if args.desktop:
                    arguments = "--desktop " + arguments
                case = f"{windows}-{work}-{rounds}"
                result = run_case(bench, arguments, f"/tmp/leaving-{name}-{case}-{run}.err")
                row = (windows, work, "" if work == "idle" else rounds, name, result)
                rows.append(row)
                print(f"== {case} {name} run {run}, load {result['load']}, status "
                      f"{result['status']}, peak PSS {result['pss']:.0f} MiB, RSS "
                      f"{result['rss']:.0f} MiB")
                print(result["text"], end="", flush=True)

    print()
    print("| windows | work | rounds | build | load | open after | library: longest wait while "
          "opening / working, never answered | window that stays: the same | most waiting "
          "(units) | until nothing waits | peak PSS (RSS) |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |")
    for windows, work, rounds, name, result in rows:
        opened = seconds(result["opened"][0]) if result["opened"] else "-"
        most = f"{int(result['most'][0]):,}" if result["most"] else "-"
        drained = seconds(result["drained"][0]) if result["drained"] else "-"
        if result["status"] != 0:
            drained += f" (status {result['status']})"
        print(f"| {windows} | {work} | {rounds} | {name} | {result['load']} | {opened} | "
              f"{wait(result['library'])} | {wait(result['staying'])} | {most} | {drained} | "
              f"{result['pss']:,.0f} MiB ({result['rss']:,.0f}) |")


if __name__ == "__main__":
    main()
