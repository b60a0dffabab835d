#!/usr/bin/env python3
"""Runs a shell command and prints the peak memory of its whole process tree.

    bench/peakmem.py CMD

Samples every few milliseconds the resident and proportional set sizes (RSS, PSS) of the command
and all its descendants, added up, and prints the peaks in MiB. /usr/bin/time -v reports the
largest single process instead; with worker processes the sum is what the machine gives up.
"""
import os
import subprocess
import sys
import time


def children(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as file:
                found += [int(child) for child in file.read().split()]
    except OSError:
        pass
    return found


def memory(pid):
    """RSS and PSS of one process in KiB; zeros once it is gone."""
    rss = pss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as file:
            for line in file:
                if line.startswith("Rss:"):
                    rss = int(line.split()[1])
                elif line.startswith("Pss:"):
                    pss = int(line.split()[1])
    except OSError:
        pass
    return rss, pss


def peak(command, stdout=subprocess.DEVNULL):
    """Runs the command (its output to `stdout`) and answers its exit status and the peaks of its
    process tree: RSS and PSS in MiB, and the number of processes."""
    process = subprocess.Popen(command, shell=True, stdout=stdout)
    peak_rss = peak_pss = peak_processes = 0
    while process.poll() is None:
        tree, todo = [], [process.pid]
        while todo:
            pid = todo.pop()
            tree.append(pid)
            todo += children(pid)
        sizes = [memory(pid) for pid in tree]
        peak_rss = max(peak_rss, sum(rss for rss, _ in sizes))
        peak_pss = max(peak_pss, sum(pss for _, pss in sizes))
        peak_processes = max(peak_processes, len(tree))
        time.sleep(0.005)
    return process.returncode, peak_rss / 1024, peak_pss / 1024, peak_processes


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    status, rss, pss, processes = peak(sys.argv[1])
    if status != 0:
        sys.exit(f"failed ({status})")
    print(f"peak of the process tree: RSS {rss:.1f} MiB, PSS {pss:.1f} MiB, {processes} processes")


if __name__ == "__main__":
    main()
