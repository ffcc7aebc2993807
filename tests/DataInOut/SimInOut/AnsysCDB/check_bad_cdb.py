#!/usr/bin/python3
"""A corpus of bad ANSYS files, each converted with vrttool: every one must end
with exit status 255 and an error naming the file and the line at fault, with
the reason; files that give no mesh, are no text or no regular file are
refused naming the file; no output file is left. (VRT_BUILD names the build
tree.)"""
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from convert_tool import run_convert  # noqa: E402


def nblock(count, first=1, terminator=True):
    lines = ["NBLOCK,6,SOLID,%d,%d" % (count, count), "(3i9,6e21.13e3)"]
    for i in range(count):
        n = first + i
        lines.append("%9d%9d%9d%21.13E%21.13E%21.13E" % (n, 0, 0, n % 3, (n // 3) % 2, n // 6))
    return lines + (["N,R5.3,LOC,       -1,"] if terminator else [])


def record(num, nodes, typ=1, mat=1, count=None):
    head = [mat, typ, 1, 1, 0, 0, 0, 0, len(nodes) if count is None else count, 0, num]
    lines = ["".join("%9d" % v for v in head + nodes[:8])]
    if len(nodes) > 8:
        lines.append("".join("%9d" % v for v in nodes[8:]))
    return lines


def eblock(records, terminator=True):
    lines = ["EBLOCK,19,SOLID,%d,%d" % (len(records), len(records)), "(19i9)"]
    for r in records:
        lines += r
    return lines + (["       -1"] if terminator else [])


def cmblock(name, kind, entries, count=None):
    lines = ["CMBLOCK,%s,%s,%8d" % (name, kind, len(entries) if count is None else count), "(8i10)"]
    for i in range(0, len(entries), 8):
        lines.append("".join("%10d" % e for e in entries[i:i + 8]))
    return lines


def shifted(line, column):
    """The line with one blank more before the given column (from 0): the
    value there moves one column to the right, as a slip in an editor does."""
    return line[:column] + " " + line[column:]


def node_line(n, x, y, z):
    return "%9d%9d%9d%21.13E%21.13E%21.13E" % (n, 0, 0, x, y, z)


def replaced(lines, old, new):
    return [new if line == old else line for line in lines]


BRICKS = [record(1, [1, 2, 3, 4, 5, 6, 7, 8]), record(2, [5, 6, 7, 8, 9, 10, 11, 12])]
MODEL = ["ET,1,185"] + nblock(12)
GOOD = MODEL + eblock(BRICKS)
# Node 12 at z = 12.5, its z field moved by a column: the last digit of the
# exponent spills into the rotation angle after it.
Z_SHIFTED = shifted(node_line(12, 0, 0, 12.5), 27 + 2 * 21)
NODES_Z_SHIFTED = replaced(MODEL, MODEL[-2], Z_SHIFTED)
LAST_NODE_SHIFTED = shifted(BRICKS[1][0], 18 * 9)
END_SHIFTED = shifted(cmblock("END", "NODE", [3, 6, 9, 12])[2], 30)
FULL_SHIFTED = shifted(cmblock("ALL", "NODE", list(range(1, 9)))[2], 70)
COUNT_4 = record(1, [1, 2, 3, 4, 5, 6, 7, 8], count=4)
# The second record of the block is line 20 of the file.
COUNT_20 = record(2, [5, 6, 7, 8, 9, 10, 11, 12], count=20)
N_MODEL = ["ET,1,185"] + ["N,%d,%d,%d,%d" % (n, n % 3, (n // 3) % 2, n // 6) for n in range(1, 13)]
ATTR8 = "EN,R5.5,ATTR,8,1,1,1,1,1,1"
# Components that put the elements 1 (and 2) into a region, so that each
# file would be read but for its broken line.
ALL1 = cmblock("ALL", "ELEM", [1])
ALL2 = cmblock("ALL", "ELEM", [1, -2])
EN41 = "EN,1," + ",".join(str(1 + i % 12) for i in range(30))
EMORE11 = "EMORE," + ",".join(str(1 + i % 12) for i in range(11))

# name: (lines, text of the line at fault, reason)
CASES = {
    # Values moved out of their columns.
    "nblock_z_into_angle": (NODES_Z_SHIFTED + eblock(BRICKS) + ALL2, Z_SHIFTED,
                            "the line ends within field 7, a rotation angle of 21 columns"),
    "nblock_z_past_fields": (replaced(NODES_Z_SHIFTED, "(3i9,6e21.13e3)", "(3i9,3e21.13e3)") +
                             eblock(BRICKS) + ALL2, Z_SHIFTED, "text past the last of the 6 fields of the format line, "
                             "from column 91 on: '1'"),
    "eblock_last_node_past_fields": (MODEL + eblock([BRICKS[0], [LAST_NODE_SHIFTED]]) + ALL2,
                                     LAST_NODE_SHIFTED, "text past the last of the 19 fields of "
                                     "the format line, from column 172 on: '2'"),
    "cmblock_last_entry_past_count": (GOOD + cmblock("END", "NODE", [3, 6, 9, 12])[:2] +
                                      [END_SHIFTED] + ALL2, END_SHIFTED, "component END holds more "
                                      "entries than the 4 of its header line (line 22)"),
    "cmblock_full_line_past_fields": (GOOD + cmblock("ALL", "NODE", list(range(1, 9)))[:2] +
                                      [FULL_SHIFTED] + ALL2, FULL_SHIFTED, "text past the last of the 8 "
                                      "fields of the format line, from column 81 on: '8'"),
    # Tabs in fixed fields: one for a single blank, one for the eight blanks
    # before a node number.
    "nblock_tab_for_a_blank": (replaced(MODEL, MODEL[-2], MODEL[-2][:7] + "\t" + MODEL[-2][8:]) +
                               eblock(BRICKS) + ALL2, MODEL[-2][:7] + "\t",
                               "a tab in column 8 of a line of fixed-width fields"),
    "eblock_tab_for_blanks": (MODEL + eblock([BRICKS[0], ["\t" + BRICKS[1][0].lstrip()]]) + ALL2,
                              "\t" + BRICKS[1][0].lstrip(),
                              "a tab in column 1 of a line of fixed-width fields"),
    # Node counts the element type does not take.
    "eblock_185_count_4": (MODEL + eblock([COUNT_4]) + ALL1, COUNT_4[0],
                           "element 1 gives 4 nodes in its node count field (field 9), but its "
                           "type 1 (ANSYS element 185) takes 8 nodes"),
    "eblock_185_count_10": (MODEL + eblock([record(1, list(range(1, 11)))]) + ALL1,
                            record(1, list(range(1, 11)))[0],
                            "element 1 gives 10 nodes in its node count field (field 9), but its "
                            "type 1 (ANSYS element 185) takes 8 nodes"),
    "eblock_185_count_20_line_20": (MODEL + eblock([BRICKS[0], COUNT_20]) + ALL2, COUNT_20[0],
                                    "element 2 gives 20 nodes in its node count field (field 9)"),
    "en_attr_185_count_4": (N_MODEL + ["EN,R5.5,ATTR,4,1,1,1,1,1,1", "EN,R5.5,NODE,1,2,3,4"] + ALL1,
                            "EN,R5.5,ATTR,4", "element 1 gives 4 nodes in field 4 of its ATTR line, "
                            "but its type 1 (ANSYS element 185) takes 8 nodes"),
    # Record lines holding other node numbers than their count gives.
    "eblock_shell_nodes_past_count": (["ET,1,181"] + nblock(5) +
                                      eblock([record(1, [1, 2, 5, 4, 1, 2, 5, 4], count=4)]) + ALL1,
                                      record(1, [1, 2, 5, 4], count=4)[0],
                                      "element 1: the line holds node numbers past the 4 that its "
                                      "node count field gives"),
    "eblock_record_line_short": (MODEL + eblock([[BRICKS[0][0][:-9]], BRICKS[1]]) + ALL2,
                                 BRICKS[0][0][:-9], "element 1: the line ends after 7 of the 8 "
                                 "node numbers due on it"),
    # Component entries.
    "cmblock_entry_past_count": (GOOD + cmblock("END", "NODE", [3, 6, 9, 12], count=3) + ALL2,
                                 cmblock("END", "NODE", [3, 6, 9, 12])[2],
                                 "component END holds more entries than the 3 of its header line"),
    # The nodes of neither brick: a node list.
    "cmblock_line_past_count": (GOOD + cmblock("SIDE", "NODE", [1, 2, 3, 4, 9, 10, 11, 12, 5],
                                               count=8) + ALL2,
                                "         5", "component SIDE holds more entries than the 8"),
    "cmblock_range_end_first": (GOOD + cmblock("SOLID", "ELEM", [-1, 2]), "        -1",
                                "component SOLID: the entry -1 ends a range that no entry starts"),
    "cmblock_range_end_twice": (GOOD + cmblock("SOLID", "ELEM", [1, -2, -3]), "         1",
                                "component SOLID: the entry -3 ends a range that no entry starts"),
    # N commands with too many fields and NODE lines of the EN form.
    "n_too_many_fields": (replaced(N_MODEL, "N,5,2,1,0", "N,5,2,1,0,0,0,0,7"), "N,5,",
                          "N command with more than the fields NODE, X, Y, Z, THXY, THYZ, THZX"),
    "en_node_line_short": (N_MODEL + [ATTR8, "EN,R5.5,NODE,1,2,3,4,5,6,7"] +
                           ["EN,R5.5,ATTR,8,1,1,1,1,1,2", "EN,R5.5,NODE,5,6,7,8,9,10,11,12"] + ALL2,
                           "EN,R5.5,NODE,1,", "the NODE line of element 1 holds 7 node numbers, "
                           "but 8 are due on it (its ATTR line in line 14 gives 8 nodes)"),
    "en_node_line_long": (N_MODEL + [ATTR8, "EN,R5.5,NODE,1,2,3,4,5,6,7,8,9"] + ALL1, "EN,R5.5,NODE,1,",
                          "the NODE line of element 1 holds 9 node numbers, but 8 are due"),
    "en_node_line_missing": (N_MODEL + [ATTR8, "EN,R5.5,ATTR,8,1,1,1,1,1,2",
                                        "EN,R5.5,NODE,5,6,7,8,9,10,11,12"] + ALL2,
                             "EN,R5.5,ATTR,8,1,1,1,1,1,2", "the ATTR line of element 1 is not "
                             "followed by its NODE line"),
    "elem_41_nodes": (MODEL + ["TYPE,1", "MAT,1", EN41, EMORE11], EMORE11,
                      "element with more than 40 node numbers"),
    "keyopt_200_above_11": (["ET,1,200", "KEYOPT,1,1,12"] + nblock(12), "KEYOPT,1,1,12",
                            "key option 1 of element 200 is 12"),
    "et_without_number": (["ET,1"] + nblock(12), "ET,1", "ET command without an element number"),
    "node_line_short": (MODEL + ["EN,R5.5,ATTR,8,1,1,1,1,1,1", "EN,R5.5,NODE"], "EN,R5.5,NODE",
                        "NODE line of element 1 without node numbers"),
    "emore_without_element": (MODEL + ["TYPE,1", "MAT,1", "EMORE,1,2"], "EMORE,1,2",
                              "EMORE command without its element"),
    "nblock_without_terminator": (["ET,1,185"] + nblock(12, terminator=False), "NBLOCK",
                                  "node block ends at the end of the file without its terminator"),
    "cmblock_short": (GOOD + cmblock("PART", "ELEM", [1, 2], count=5), "CMBLOCK",
                      "component block PART ends after 2 of its 5 entries"),
    "cmblock_huge_count": (GOOD + cmblock("PART", "NODE", [], count=4000000000), "CMBLOCK",
                           "component block PART ends after 0 of its 4000000000 entries"),
    "element_twice": (MODEL + eblock(BRICKS + [record(1, [1, 2, 3, 4, 5, 6, 7, 8])]),
                      record(1, [1, 2, 3, 4, 5, 6, 7, 8])[0] + "#2",
                      "element 1 is defined twice"),
    "component_undefined_element": (GOOD + cmblock("PART", "ELEM", [1, -5]), "CMBLOCK",
                                    "names element 3, which the file does not define"),
    "component_negative_entry": (GOOD + cmblock("PART", "ELEM", [-7]), "CMBLOCK",
                                 "names element -7, which the file does not define"),
    "component_undefined_node": (GOOD + cmblock("FACE", "NODE", [1, 50]), "CMBLOCK",
                                 "names node 50, which no node record defines"),
    "element_undefined_node": (MODEL + eblock([record(1, [1, 2, 3, 4, 5, 6, 7, 99])]),
                               record(1, [1, 2, 3, 4, 5, 6, 7, 99])[0],
                               "element 1 refers to node 99, which no node record defines"),
    "mat_without_type": (MODEL + ["MAT,1", "EN,1,1,2,3,4,5,6,7,8"], "MAT,1",
                         "MAT command without a TYPE command before it"),
    "garbage_coordinate": (["ET,1,185", "NBLOCK,6,SOLID,1,1", "(3i9,6e21.13e3)",
                            "        1        0        0      1.0x", "N,R5.3,LOC,  -1,"],
                           "        1        0        0      1.0x", "malformed x coordinate"),
    "garbage_node_number": (MODEL + eblock([[record(1, [1, 2, 3, 4, 5, 6, 7, 8])[0][:-9] + "      abc"]]),
                            record(1, [1, 2, 3, 4, 5, 6, 7, 8])[0][:-9] + "      abc",
                            "malformed node number '      abc'"),
    "number_out_of_range": (["ET,1,185", "NBLOCK,6,SOLID,1,1", "(1i12,3e21.13e3)",
                             "99999999999" + "%21.13E" % 1 * 3, "N,R5.3,LOC,  -1,"],
                            "99999999999", "malformed node number"),
    "eblock_without_terminator": (MODEL + eblock(BRICKS, terminator=False), "EBLOCK",
                                  "element block ends at the end of the file without its terminator"),
    "truncated_record": (["ET,1,186"] + nblock(20) + ["EBLOCK,19,SOLID,1,1", "(19i9)"] +
                         record(1, list(range(1, 21)))[:1], record(1, list(range(1, 21)))[0],
                         "the file ends within the record of element 1"),
    "format_width_0": (["ET,1,185", "NBLOCK,6,SOLID,1,1", "(3i0,6e21.13e3)"], "(3i0",
                       "gives no field width"),
    "format_too_many_fields": (["ET,1,185", "NBLOCK,6,SOLID,1,1", "(999999i9)"], "(999999i9)",
                               "asks for more fields than a line holds"),
    "invalid_ansys_element": (["ET,1,300"] + nblock(12), "ET,1,300",
                              "Error: invalid ANSYS element type encountered in .cdb/.inp interface: 300"),
    "region_clash": (GOOD + cmblock("A", "ELEM", [1, 2]) + cmblock("B", "ELEM", [2]), "CMBLOCK,B",
                     "Element nr. 2 is contained in more than one region. This affects region B and region A"),
    "selection_garbage": (GOOD + ["ESEL,S,ELEM,,1x", "CM,SEL,ELEM"], "ESEL,S,ELEM,,1x",
                          "malformed VMIN of a selection '1x'"),
    "sfe_garbage": (GOOD + cmblock("ALL", "ELEM", [1, 2]) + ["SFE,one,1,PRES,,%A%"],
                    "SFE,one", "malformed element number of an SFE command 'one'"),
    "nodes_not_consecutive": (["ET,1,185"] + nblock(2) + nblock(1, first=5), "        5",
                              "Nodes seem to be not consecutive! Node number 5 in file does not "
                              "match internal node number 3."),
    "type_without_et": (MODEL + ["TYPE,1", "MAT,1", "EN,1,1,2,3,4,5,6,7,8", "TYPE,7", "MAT,2",
                                 "EN,3,5,6,7,8,9,10,11,12"], "EN,3",
                        "element 3 has the type number 7, which no ET command defines"),
    "eblock_type_without_et": (MODEL + eblock([BRICKS[0], record(2, [5, 6, 7, 8, 9, 10, 11, 12],
                                                                 typ=7)]),
                               record(2, [5, 6, 7, 8, 9, 10, 11, 12], typ=7)[0],
                               "element 2 has the type number 7, which no ET command defines"),
}


def text(lines):
    return ("\n".join(lines) + "\n").encode()


# Files that give no mesh or are no text, refused naming the file.
# name: (content, reason)
NO_MESH = {
    "empty.cdb": (b"", "defines no node"),
    "comments_only.cdb": (b"/COM, ANSYS RELEASE 2024\n! no model here\n/PREP7\n", "defines no node"),
    "comments_only.inp": (b"/COM, ANSYS RELEASE 2024\n", "defines no node"),
    "nodes_only.cdb": (text(MODEL), "defines no element"),
    "nodes_only.inp": (text(["ET,1,185"] + ["N,%d,%d,0,0" % (i, i) for i in range(1, 5)]),
                       "defines no element"),
    "no_component.cdb": (text(GOOD), "none of its 2 elements belongs to a region or element group"),
    "undefined_type_only.cdb": (text(["ET,1,99"] + nblock(12) + eblock(BRICKS) +
                                     cmblock("ALL", "ELEM", [1, -2])),
                                "none of its 2 elements has an element type with a counterpart"),
    "random_bytes.cdb": (random.Random(37).randbytes(65536), "holds a NUL byte"),
    # Shell elements off the plane z = 0 make a 2-D mesh that the grid refuses.
    "shell_in_space.cdb": (text(["ET,1,181"] + nblock(12) + eblock([record(1, [1, 2, 8, 7])]) +
                                cmblock("ALL", "ELEM", [1])), "Dimension of grid is 2D"),
}


def make_path_cases(work):
    """Paths that are no regular file, and a 5 GB sparse file of zero bytes
    (deleted by the caller). name: reason."""
    os.mkdir(os.path.join(work, "d.cdb"))
    os.mkfifo(os.path.join(work, "p.cdb"))
    os.symlink("/dev/zero", os.path.join(work, "z.inp"))
    with open(os.path.join(work, "sparse.cdb"), "wb") as f:
        f.truncate(5 * 2 ** 30)
    return {"d.cdb": "is a folder, not a regular file", "p.cdb": "is a named pipe",
            "z.inp": "is a device", "sparse.cdb": "holds a NUL byte"}


def line_of(lines, text):
    """1-based line of the first line that starts with text; "#2" after the
    text asks for its second occurrence."""
    nth = 2 if text.endswith("#2") else 1
    text = text[:-2] if nth == 2 else text
    found = [i + 1 for i, l in enumerate(lines) if l.startswith(text)]
    return found[nth - 1]


def refused(work, path, prefix, reason):
    """Converts path; true when the run ends with 255 and a line of stderr
    that begins with prefix holds the reason, and no output is left."""
    out = os.path.splitext(path)[0] + ".msh"
    try:
        r = run_convert(work, path, out)
    except subprocess.TimeoutExpired:
        print("FAIL %s: the conversion did not end" % path)
        return False
    named = [l for l in r.stderr.splitlines() if l.startswith(prefix) and reason in l]
    left = [f for f in (os.path.join(work, out), os.path.join(work, "results_gmsh", out))
            if os.path.exists(f)]
    ok = r.returncode == 255 and named and not left and "Sanitizer" not in r.stderr
    if not ok:
        print("FAIL %s: exit %d, expected a line\n  %s... %s\noutput left: %s\nstderr:\n%s" % (
            path, r.returncode, prefix, reason, left, r.stderr[-1500:]))
    return ok


def main(work):
    failures = 0
    for name, (lines, at, reason) in sorted(CASES.items()):
        path = name + (".inp" if name.startswith("e") else ".cdb")
        with open(os.path.join(work, path), "w") as f:
            f.write("\n".join(lines) + "\n")
        prefix = "CDB file '%s', line %d: " % (path, line_of(lines, at))
        failures += not refused(work, path, prefix, reason)
    for path, (content, reason) in sorted(NO_MESH.items()):
        with open(os.path.join(work, path), "wb") as f:
            f.write(content)
        failures += not refused(work, path, "CDB file '%s'" % path, reason)
    try:
        paths = make_path_cases(work)
        for path, reason in sorted(paths.items()):
            failures += not refused(work, path, "CDB file '%s'" % path, reason)
    finally:
        if os.path.exists(os.path.join(work, "sparse.cdb")):
            os.remove(os.path.join(work, "sparse.cdb"))
    total = len(CASES) + len(NO_MESH) + len(paths)
    print("%d of %d bad files not refused as expected" % (failures, total))
    return 1 if failures else 0


def write_corpus(folder):
    for name, (lines, _, _) in CASES.items():
        with open(os.path.join(folder, name + ".cdb"), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--write":
        sys.exit(write_corpus(sys.argv[2]))
    with tempfile.TemporaryDirectory() as work:
        sys.exit(main(work))
