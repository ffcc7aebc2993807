#!/usr/bin/python3
"""Times whole commands and reports time ratios against a reference command.

  timing.py run --runs N --warmup W --export-json OUT --cmd NAME CMD [--cmd NAME CMD ...]
      A plain timing loop for machines without hyperfine: the commands run
      in turn (interleaved, so that a change of machine load hits both), each
      through "sh -c", with standard output and error discarded. A command
      that exits non-zero ends the run with an error. The JSON file has the
      layout of hyperfine's --export-json (results: command, times, median, ...).

  timing.py keys --prefix P JSON --ratio TOOL REF [--ratio TOOL REF ...]
      Prints "P_<command>_median_s: t" for every command of the JSON file and
      "P_<tool>_over_<ref>: r" for every ratio of medians asked for.

  timing.py ratios JSON [JSON ...]
      Reads hyperfine-style JSON files holding pairs of commands (the tool
      first, the reference second) and prints the median times and the ratio
      tool / reference of each pair as a Markdown table.
"""

import argparse
import json
import statistics
import subprocess
import sys
import time


def time_once(command):
    start = time.perf_counter()
    done = subprocess.run(["sh", "-c", command], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("timing.py: command failed with exit code %d: %s" % (done.returncode, command))
    return elapsed


def run(args):
    names = [name for name, _ in args.cmd]
    commands = [command for _, command in args.cmd]
    for _ in range(args.warmup):
        for command in commands:
            time_once(command)
    times = [[] for _ in commands]
    for _ in range(args.runs):
        for k, command in enumerate(commands):
            times[k].append(time_once(command))
    results = []
    for name, command, series in zip(names, commands, times):
        results.append({
            "command": name, "shell_command": command, "times": series,
            "mean": statistics.mean(series), "median": statistics.median(series),
            "stddev": statistics.stdev(series) if len(series) > 1 else 0.0,
            "min": min(series), "max": max(series),
        })
        print("%-28s median %.3f s  (min %.3f, max %.3f, %d runs)"
              % (name, results[-1]["median"], results[-1]["min"], results[-1]["max"],
                 len(series)))
    with open(args.export_json, "w") as out:
        json.dump({"results": results}, out, indent=2)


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
        results = {r["command"]: r for r in json.load(f)["results"]}
    for name, result in results.items():
        print("%s_%s_median_s: %.4f" % (args.prefix, name, result["median"]))
    for tool, ref in args.ratio:
        print("%s_%s_over_%s: %.3f"
              % (args.prefix, tool, ref, results[tool]["median"] / results[ref]["median"]))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="what", required=True)
    p_run = sub.add_parser("run")
    p_run.add_argument("--runs", type=int, default=5)
    p_run.add_argument("--warmup", type=int, default=1)
    p_run.add_argument("--export-json", required=True)
    p_run.add_argument("--cmd", nargs=2, action="append", required=True,
                       metavar=("NAME", "COMMAND"))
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
