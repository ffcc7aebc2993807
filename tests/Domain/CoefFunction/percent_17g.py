#!/usr/bin/python3
"""Prints each argument as Python's '%.17g' writes it, one per line."""
import sys

for text in sys.argv[1:]:
    print('%.17g' % float(text))
