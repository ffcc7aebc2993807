#!/usr/bin/python3
"""Times whole commands and reports time ratios against a reference command.

  timing.py run --runs N --warmup W --export-json OUT --cmd NAME CMD [--cmd NAME CMD ...]
      A plain timing loop for machines without hyperfine: the commands run
      in turn (interleaved, so that a change of machine load hits both), each
      through "sh -c", with standard output and error discarded. A command
      that exits non-zero ends the run with an error. Besides the wall time
      each run's CPU time is taken from the operating system's accounting of
      the child (user + system of the shell and everything it waited for,
      os.wait4). The JSON file has the layout of hyperfine's --export-json
      (results: command, times, median, ...; cpu_times, cpu_median besides).
      With --load N, N busy processes (a shell loop each, at most
      --load-seconds long) run beside the timed commands for the whole run;
      the load average before, loaded (at the start and at the end of the
      rounds) and after is recorded ("load" in the JSON).

  timing.py keys --prefix P JSON --ratio TOOL REF [--ratio TOOL REF ...]
      Prints "P_<command>_median_s: t" and "P_<command>_cpu_median_s: c" for
      every command of the JSON file, "P_<tool>_over_<ref>: r" and
      "P_<tool>_cpu_over_<ref>: q" for every ratio of medians asked for, and
      the load lines of the run.

  timing.py ratios JSON [JSON ...]
      Reads hyperfine-style JSON files holding pairs of commands (the tool
      first, the reference second) and prints the median times and the ratio
      tool / reference of each pair as a Markdown table.
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import time


def time_once(command):
    """Wall time and CPU time (user + system) of one run of the command."""
    start = time.perf_counter()
    child = subprocess.Popen(["sh", "-c", command], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("timing.py: command failed with exit code %d: %s" % (child.returncode, command))
    return elapsed, usage.ru_utime + usage.ru_stime


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


class BusyLoad:
    """N shell loops that keep N cores busy, each ended after at most
    `seconds` by itself and at the end of the run by a signal."""

    def __init__(self, count, seconds):
        loop = "end=$(( $(date +%%s) + %d )); while [ $(date +%%s) -lt $end ]; do " \
               "i=0; while [ $i -lt 100000 ]; do i=$((i+1)); done; done" % seconds
        self.children = [subprocess.Popen(["sh", "-c", loop], start_new_session=True)
                         for _ in range(count)]

    def stop(self):
        for child in self.children:
            if child.poll() is None:
                os.killpg(child.pid, signal.SIGTERM)
        for child in self.children:
            child.wait()


def summary(series):
    return {"mean": statistics.mean(series), "median": statistics.median(series),
            "stddev": statistics.stdev(series) if len(series) > 1 else 0.0,
            "min": min(series), "max": max(series)}


def run(args):
    names = [name for name, _ in args.cmd]
    commands = [command for _, command in args.cmd]
    load = {"before": load_average()}
    busy = BusyLoad(args.load, args.load_seconds) if args.load > 0 else None
    try:
        if busy:
            time.sleep(2.0)  # the loops reach every core before the first run
            load["busy_processes"] = args.load
            load["loaded_start"] = load_average()
        for _ in range(args.warmup):
            for command in commands:
                time_once(command)
        times = [[] for _ in commands]
        cpu_times = [[] for _ in commands]
        for _ in range(args.runs):
            for k, command in enumerate(commands):
                wall, cpu = time_once(command)
                times[k].append(wall)
                cpu_times[k].append(cpu)
    finally:
        if busy:
            # The one-minute average lags: the figure at the end of the
            # rounds shows the load they ran under.
            load["loaded_end"] = load_average()
            busy.stop()
    load["after"] = load_average()
    results = []
    for name, command, series, cpu in zip(names, commands, times, cpu_times):
        result = {"command": name, "shell_command": command, "times": series}
        result.update(summary(series))
        result["cpu_times"] = cpu
        result.update({"cpu_" + key: value for key, value in summary(cpu).items()})
        results.append(result)
        print("%-28s median %.3f s  (min %.3f, max %.3f, %d runs), CPU median %.3f s"
              % (name, result["median"], result["min"], result["max"], len(series),
                 result["cpu_median"]))
    print("load average: before %s, after %s%s"
          % (load["before"], load["after"],
             ", %d busy processes, loaded %s at the start, %s at the end"
             % (args.load, load["loaded_start"], load["loaded_end"]) if busy else ""))
    with open(args.export_json, "w") as out:
        json.dump({"results": results, "load": load}, out, indent=2)


def ratios(args):
    print("| tool command | median | reference command | median | ratio tool / reference |")
    print("|---|---|---|---|---|")
    for path in args.json:
        with open(path) as f:
            results = json.load(f)["results"]
        if len(results) != 2:
            sys.exit("timing.py: %s holds %d commands, expected a pair" % (path, len(results)))
        tool, ref = results
        print("| %s | %.3f s | %s | %.3f s | %.2f |"
              % (tool["command"], tool["median"], ref["command"], ref["median"],
                 tool["median"] / ref["median"]))


def keys(args):
    with open(args.json) as f:
        data = json.load(f)
    results = {r["command"]: r for r in data["results"]}
    for name, result in results.items():
        print("%s_%s_median_s: %.4f" % (args.prefix, name, result["median"]))
        if "cpu_median" in result:
            print("%s_%s_cpu_median_s: %.4f" % (args.prefix, name, result["cpu_median"]))
    for tool, ref in args.ratio:
        print("%s_%s_over_%s: %.3f"
              % (args.prefix, tool, ref, results[tool]["median"] / results[ref]["median"]))
        if "cpu_median" in results[tool] and "cpu_median" in results[ref]:
            print("%s_%s_cpu_over_%s: %.3f"
                  % (args.prefix, tool, ref,
                     results[tool]["cpu_median"] / results[ref]["cpu_median"]))
    for key, value in data.get("load", {}).items():
        print("%s_load_%s: %s" % (args.prefix, key, value))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="what", required=True)
    p_run = sub.add_parser("run")
    p_run.add_argument("--runs", type=int, default=5)
    p_run.add_argument("--warmup", type=int, default=1)
    p_run.add_argument("--export-json", required=True)
    p_run.add_argument("--cmd", nargs=2, action="append", required=True,
                       metavar=("NAME", "COMMAND"))
    p_run.add_argument("--load", type=int, default=0,
                       help="busy processes beside the timed commands (0: none)")
    p_run.add_argument("--load-seconds", type=int, default=600,
                       help="the longest a busy process runs")
    p_ratios = sub.add_parser("ratios")
    p_ratios.add_argument("json", nargs="+")
    p_keys = sub.add_parser("keys")
    p_keys.add_argument("--prefix", required=True)
    p_keys.add_argument("json")
    p_keys.add_argument("--ratio", nargs=2, action="append", default=[],
                        metavar=("TOOL", "REF"))
    args = parser.parse_args()
    {"run": run, "ratios": ratios, "keys": keys}[args.what](args)


if __name__ == "__main__":
    main()
