#!/usr/bin/env python3
"""Runs two commands alternately and reports the medians of each.

    alternate.py RUNS NAME_A CMD_A NAME_B CMD_B

Each command is a shell command line. After one warm-up run of each, the
pair runs RUNS times, the order swapping every round (A B, B A, ...), so
that drifting load on the machine falls on both alike. Every run is a whole
process measured by wait4(): wall time, CPU time (user + system, the process
and what it waited for) and peak resident memory. Prints one JSON object:
{NAME: {"wall": s, "cpu": s, "rss_mb": MB, "runs": n}, ...} with medians
(memory: the largest seen). A command that fails stops the measurement.
"""
import json
import os
import statistics
import subprocess
import sys
import time


def run_once(command):
    start = time.perf_counter()
    process = subprocess.Popen(["/bin/sh", "-c", command], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"alternate.py: failed (status {status}): {command}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def main():
    if len(sys.argv) != 6 or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: alternate.py RUNS NAME_A CMD_A NAME_B CMD_B")
    runs = int(sys.argv[1])
    commands = {sys.argv[2]: sys.argv[3], sys.argv[4]: sys.argv[5]}
    names = list(commands)
    samples = {name: [] for name in names}
    for name in names:
        run_once(commands[name])  # warm-up: page cache, first-touch costs
    for round_ in range(runs):
        for name in names if round_ % 2 == 0 else reversed(names):
            samples[name].append(run_once(commands[name]))
    result = {}
    for name in names:
        walls, cpus, rss = zip(*samples[name])
        result[name] = {
            "wall": statistics.median(walls),
            "cpu": statistics.median(cpus),
            "rss_mb": max(rss),
            "runs": runs,
        }
    print(json.dumps(result))


if __name__ == "__main__":
    main()
