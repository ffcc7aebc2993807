#!/usr/bin/python3
"""Reads history files the way users do (numpy.loadtxt for text files,
Python's csv module for CSV files) and compares them with the values the
test handed to the writer.

    check_history.py expect.json

expect.json lists entries {"file", "kind": "hist"|"csv", "comment": "#",
"header": number of comment lines, "titles": [...] (csv), "rows": [[...]]}.
"""
import csv
import json
import sys

import numpy


def check_hist(entry):
    comment = entry.get("comment", "#")
    with open(entry["file"], newline="") as f:
        lines = f.read().split("\n")
    header = [l for l in lines if l.startswith(comment)]
    if len(header) != entry["header"]:
        return "%s: %d header lines, expected %d" % (entry["file"], len(header), entry["header"])
    data = numpy.loadtxt(entry["file"], comments=comment, ndmin=2)
    want = numpy.array(entry["rows"], dtype=float, ndmin=2)
    if data.shape != want.shape:
        return "%s: shape %s, expected %s" % (entry["file"], data.shape, want.shape)
    if not numpy.allclose(data, want, rtol=5e-12, atol=0.0, equal_nan=True):
        return "%s: values differ\n%s\n%s" % (entry["file"], data, want)
    return None


def check_csv(entry):
    with open(entry["file"], newline="") as f:
        rows = list(csv.reader(f, delimiter=entry.get("delimiter", ",")))
    if rows[0] != entry["titles"]:
        return "%s: titles %s, expected %s" % (entry["file"], rows[0], entry["titles"])
    data = numpy.array([[float(x) for x in r] for r in rows[1:]], dtype=float, ndmin=2)
    want = numpy.array(entry["rows"], dtype=float, ndmin=2)
    if data.shape != want.shape or not numpy.allclose(data, want, rtol=5e-12, atol=0.0):
        return "%s: values differ\n%s\n%s" % (entry["file"], data, want)
    return None


def main():
    with open(sys.argv[1]) as f:
        entries = json.load(f)
    problems = []
    for entry in entries:
        check = check_csv if entry["kind"] == "csv" else check_hist
        problem = check(entry)
        if problem:
            problems.append(problem)
    for p in problems:
        print(p)
    print("checked %d files" % len(entries))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
