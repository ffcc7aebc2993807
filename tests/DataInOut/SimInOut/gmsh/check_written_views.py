#!/usr/bin/python3
"""Opens the ASCII and the binary file that the writer test made in gmsh and
checks both against the values the test handed in: 5 nodes, 7 element
records, the nodal vector view "mechDisplacement (m)" and the element views
"acouPressure-amp" and "-phase" of the complex values 3+4i and -1-i on the
two tetrahedra (0 on the triangle), all at the time 125.

Usage: check_written_views.py ASCII.msh BINARY.msh"""
import sys

import gmsh
import numpy as np

u = 0.1 * np.arange(15) - 0.35
z = np.array([3 + 4j, -1 - 1j, 0])
want = {
    "mechDisplacement (m)": (list(range(1, 6)), u.reshape(5, 3)),
    "acouPressure-amp": ([1, 2, 3], np.abs(z).reshape(3, 1)),
    "acouPressure-phase": ([1, 2, 3], np.degrees(np.angle(z)).reshape(3, 1)),
}

gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
errors = []
seen = {}
for path in sys.argv[1:3]:
    gmsh.clear()
    gmsh.open(path)
    nodes, _, _ = gmsh.model.mesh.getNodes()
    types, elems, _ = gmsh.model.mesh.getElements()
    count = sum(len(e) for e in elems)
    if len(nodes) != 5 or count != 7:
        errors.append("%s: %d nodes and %d elements instead of 5 and 7" % (path, len(nodes), count))
    views = {}
    for index, tag in enumerate(gmsh.view.getTags()):
        name = gmsh.option.getString("View[%d].Name" % index)
        # Step 3 of the run is the time-step index 2.
        _, tags, data, time, comps = gmsh.view.getModelData(tag, 2)
        views[name] = (list(tags), np.array([list(d) for d in data]), time)
    if sorted(views) != sorted(want):
        errors.append("%s: views %s" % (path, sorted(views)))
        continue
    for name, (tags, values) in want.items():
        got_tags, got, time = views[name]
        if got_tags != tags or got.shape != values.shape:
            errors.append("%s, %s: entities %s" % (path, name, got_tags))
        elif not np.allclose(got, values, rtol=1e-5, atol=1e-6):
            errors.append("%s, %s: values %s instead of %s" % (path, name, got.ravel(), values.ravel()))
        if time != 125.0:
            errors.append("%s, %s: time %s" % (path, name, time))
    seen[path] = views
gmsh.finalize()
if len(seen) == 2:
    a, b = seen.values()
    for name in a:
        if not np.allclose(a[name][1], b[name][1], rtol=1e-5, atol=1e-6):
            errors.append("ASCII and binary differ in %s" % name)
print("\n".join(errors) if errors else "ok")
sys.exit(1 if errors else 0)
