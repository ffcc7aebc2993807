#!/usr/bin/python3
"""Opens a Gmsh file in gmsh and checks that every view holds exactly the
given step values, in order, as the times of its time steps.

Usage: check_step_values.py FILE.msh VALUE..."""
import sys

import gmsh

path, want = sys.argv[1], [float(v) for v in sys.argv[2:]]
gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
gmsh.open(path)
errors = []
tags = gmsh.view.getTags()
if len(tags) == 0:
    errors.append("%s: no view" % path)
for index, tag in enumerate(tags):
    name = gmsh.option.getString("View[%d].Name" % index)
    count = int(gmsh.option.getNumber("View[%d].NbTimeStep" % index))
    times = [gmsh.view.getModelData(tag, step)[3] for step in range(count)]
    # Exact comparison: the file must restore every bit of the value.
    if times != want:
        errors.append("%s, view %s: times %s instead of %s"
                      % (path, name, [repr(t) for t in times], [repr(t) for t in want]))
gmsh.finalize()
print("\n".join(errors) if errors else "ok")
sys.exit(1 if errors else 0)
