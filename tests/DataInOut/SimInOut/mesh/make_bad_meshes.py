#!/usr/bin/python3
"""Writes a corpus of broken text meshes, each one fault in an otherwise
valid file, and corpus.json with the message part, and the file line, that
the reader must report for each.

    make_bad_meshes.py <folder>
"""
import json
import os
import sys

GOOD = """\
[Info]
Dimension 3
NumNodes 4
Num3DElements 1
Num2DElements 0
Num1DElements 0
NumNodeBC 1
NumSaveNodes 0
NumSaveElements 0
Version 1

[Nodes]
#
1 0.0 0.0 0.0
2 1.0 0.0 0.0
3 0.0 1.0 0.0
4 0.0 0.0 1.0

[1D Elements]
#
#

[2D Elements]
#
#

[3D Elements]
#
#
1 8 4 solid
1 2 3 4

[Node BC]
#
1 corner

[Save Nodes]
#

[Save Elements]
#
"""


def mutate(old, new, *more):
    """GOOD with old replaced by new, and each further pair of more."""
    text = GOOD
    pairs = [(old, new)] + list(zip(more[::2], more[1::2]))
    for o, n in pairs:
        assert o in text, o
        text = text.replace(o, n, 1)
    return text


def line_of(text, part):
    return text[: text.index(part)].count("\n") + 1


CASES = [
    # name, text, message part, the part whose line is reported (or None)
    ("missing_key", mutate("NumSaveNodes 0", "Unused 0"),
     "the [Info] header has no key 'NumSaveNodes'", None),
    ("truncated_header", GOOD[: GOOD.index("Num2DElements")],
     "Unexpected format in [Info] header line 4: ", None),
    ("header_ends_early", mutate("Version 1\n", ""),
     "Unexpected format in [Info] header line 9: ", "\n[Nodes]"),
    ("header_without_value", mutate("NumNodes 4", "NumNodes"),
     "Unexpected format in [Info] header line 2: NumNodes", "NumNodes"),
    ("node_count_not_the_types", mutate("1 8 4 solid", "1 8 5 solid"),
     "element 1 of code 8 lists 5 nodes instead of 4", "1 8 5 solid"),
    ("unknown_code", mutate("1 8 4 solid", "1 3 4 solid"),
     "element 1 has the unknown element code 3", "1 3 4 solid"),
    ("missing_coordinate", mutate("2 1.0 0.0 0.0", "2 1.0 0.0"),
     "node line 2 holds fewer than three coordinates", "2 1.0 0.0"),
    ("element_zero", mutate("1 8 4 solid", "0 8 4 solid"),
     "element number 0 is not within 1 to the 1 elements of the header", "0 8 4 solid"),
    ("node_beyond_count", mutate("1 2 3 4\n", "1 2 3 7\n"),
     "element 1 refers to node 7, not within 1 to the 4 nodes of the header", "1 2 3 7"),
    ("num_nodes_huge", mutate("NumNodes 4", "NumNodes 4000000000"),
     "the header's counts (4000000000 nodes, 1 elements, 1 named entries) need at least", None),
    ("field_without_digits", mutate("1 8 4 solid", "1 x 4 solid"),
     "an element record needs its number, code and node count as unsigned numbers",
     "1 x 4 solid"),
    ("named_entry_without_name", mutate("1 corner", "1   "),
     "named entry 1 has no name", "1   \n\n[Save Nodes]"),
    ("named_entry_beyond", mutate("1 corner", "9 corner"),
     "named entry 9 is not within 1 to 4", "9 corner"),
    ("bad_block_title", mutate("[2D Elements]", "[4D Elements]"),
     "Unexpected mesh file format. Got '[4D Elements]' expected [1/2/3D Elements]",
     "[4D Elements]"),
    ("block_twice", mutate("[2D Elements]", "[1D Elements]"),
     "a second block [1D Elements]", "[1D Elements]\n#\n#\n\n[3D"),
    ("no_info", mutate("[Info]", "[Inf]"), "Input file is no valid Dorvane mesh file: ", None),
    # Trailing text after the coordinates is allowed; it makes the file long
    # enough for its counts, so the reader meets the end of the file.
    ("ends_in_nodes", mutate("1 0.0 0.0 0.0", "1 0.0 0.0 0.0" + " " * 80)[
        : GOOD.index("3 0.0 1.0") + 80],
     "the file ends where a node line is expected", None),
    ("ends_before_named_block", GOOD[: GOOD.index("[Node BC]")],
     "Unexpected end of file searching [*D Elements] block in ", None),
    ("coordinate_not_finite", mutate("3 0.0 1.0 0.0", "3 0.0 nan 0.0"),
     "a coordinate of node 3 is not a finite number", "3 0.0 nan"),
    ("no_nodes_no_elements", mutate("NumNodes 4", "NumNodes 0", "Num3DElements 1", "Num3DElements 0",
                                    "NumNodeBC 1", "NumNodeBC 0"),
     "the header counts 0 nodes and 0 elements; a mesh needs at least one of each", None),
    ("no_elements", mutate("Num3DElements 1", "Num3DElements 0"),
     "the header counts 4 nodes and 0 elements; a mesh needs at least one of each", None),
    # Under a header of two elements, element 2 would stay without data.
    ("element_twice", mutate("Num3DElements 1", "Num3DElements 2",
                             "1 2 3 4\n", "1 2 3 4\n1 8 4 solid2\n1 2 3 4\n"),
     "element 1 is given twice (first in line 30)", "1 8 4 solid2"),
    # The grid's refusal names the file and the node line.
    ("plane_with_z", mutate("Dimension 3", "Dimension 2"),
     "Dimension of grid is 2D. But you wanted to set the 3D coordinate", "4 0.0 0.0 1.0"),
    ("zeros", "\0" * 5000, "the line holds a NUL byte; a mesh file is text", None),
] + [
    # A number ends at a blank, a tab or the line's end: one that runs on
    # into other characters is refused in every kind of line, quoted.
    (name, mutate(old, new), "%s is not a number followed by a blank, a tab or the line's "
     "end: '%s'" % (what, token), new)
    for name, old, new, what, token in [
        ("coordinate_with_minus", "2 1.0 0.0 0.0", "2 1.0 1-2 0.0",
         "the y coordinate of node 2", "1-2"),
        ("coordinate_with_comma", "2 1.0 0.0 0.0", "2 1,5 0.0 0.0",
         "the x coordinate of node 2", "1,5"),
        ("coordinate_two_points", "4 0.0 0.0 1.0", "4 0.0 0.0 1.2.3",
         "the z coordinate of node 4", "1.2.3"),
        ("node_number_of_node_line", "2 1.0 0.0 0.0", "2.5 1.0 0.0 0.0",
         "the node number of node line 2", "2.5"),
        ("connectivity_point", "1 2 3 4\n", "1 2 3.5 4\n",
         "the node number at place 3 of element 1", "3.5"),
        ("connectivity_exponent", "1 2 3 4\n", "1e1 2 3 4\n",
         "the node number at place 1 of element 1", "1e1"),
        ("element_number_point", "1 8 4 solid", "1.0 8 4 solid",
         "the element number of a record", "1.0"),
        ("element_code_comma", "1 8 4 solid", "1 8, 4 solid",
         "the element code of element 1", "8,"),
        ("node_count_point", "1 8 4 solid", "1 8 4.0 solid",
         "the node count of element 1", "4.0"),
        ("named_entry_point", "1 corner", "1.9 corner",
         "the entity number of a named entry", "1.9"),
    ]
] + [
    # name, the part replaced, its replacement, the message part, and the
    # part of the line reported when it is not the replacement's first line.
    (name, mutate(old, new), message, at[0] if at else new)
    for name, old, new, message, *at in [
        ("coordinate_too_large", "3 0.0 1.0 0.0", "3 0.0 1e999 0.0",
         "the y coordinate of node 3 is out of range: '1e999'"),
        ("coordinate_too_small", "3 0.0 1.0 0.0", "3 0.0 1.0 1e-400",
         "the z coordinate of node 3 is out of range: '1e-400'"),
        ("node_count_too_large", "1 8 4 solid", "1 8 99999999999 solid",
         "the node count of element 1 is out of range: '99999999999'"),
        ("connectivity_negative", "1 2 3 4\n", "1 2 -3 4\n",
         "the node number at place 3 of element 1 is negative: '-3'"),
        ("header_value_point", "NumNodes 4", "NumNodes 4.5",
         "Unexpected format in [Info] header line 2: NumNodes 4.5"),
        # An element outside every region.
        ("element_without_region", "1 8 4 solid", "1 8 4", "element 1 has no region name"),
        ("element_region_blanks", "1 8 4 solid", "1 8 4 \t ", "element 1 has no region name"),
        # The named blocks are known by their titles, not by their place.
        ("named_title_other", "[Node BC]", "[NodeBC]",
         "expected the title [Node BC], got '[NodeBC]'"),
        ("named_blocks_swapped", "[Save Nodes]\n#\n\n[Save Elements]",
         "[Save Elements]\n#\n\n[Save Nodes]",
         "expected the title [Save Nodes], got '[Save Elements]'"),
        ("named_count_too_small", "1 corner\n", "1 corner\n2 corner\n",
         "expected the title [Save Nodes], got '2 corner'", "2 corner"),
    ]
]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    corpus = []
    for name, text, message, at in CASES:
        path = os.path.join(folder, name + ".mesh")
        with open(path, "w", newline="") as f:
            f.write(text)
        corpus.append({"file": path, "message": message,
                       "line": line_of(text, at) if at else 0})
    with open(os.path.join(folder, "corpus.json"), "w") as f:
        json.dump(corpus, f, indent=1)
    with open(os.path.join(folder, "good.mesh"), "w", newline="") as f:
        f.write(GOOD)
    return 0


if __name__ == "__main__":
    sys.exit(main())
