#!/usr/bin/python3
"""Builds the harmonic mode files of the wvt tests with h5py (through the
independent layout builder of the HDF5 reader's tests).

usage: make_wvt_fixtures.py OUTDIR

Files (a HEXA8 box of 2 x 2 x 3 elements over [0,1] x [0,0.5] x [0,3],
region "fluid", plus a QUAD4 region "iface" on the face x = 0 and a named
node "s_1"; nodal complex fluidMechVelocity u = A x + b at 100 and 200 Hz;
UserData/ParameterFile and UserData/MaterialFile):
  p.vrt, s.vrt            primary and secondary mode
  s_offstep.vrt           step 2 at 200 * (1 + 2e-4) Hz
  p_gap.vrt               steps 1 and 3 (the secondary has 1 and 2)
  s_small.vrt             the box without its last layer of elements
  p2.vrt, s2.vrt          two harmonic sequence steps each
  p_static.vrt, s_static.vrt   a static sequence step
  p_mechfluid.vrt         mechanic and fluidMech coupled without fluidMechDirect
  p_mechacou.vrt          mechanic and acoustic coupled without acouMechDirect
  p_mech.vrt              a mechanic PDE without couplingList
  p_nomaterial.vrt        the fluid region missing from domain/regionList
  p_database.vrt          p.vrt with a parameter file in DataBase/InputFiles
                          whose root carries origin="database"
  pa.vrt, sa.vrt          acoustic potentials phi = a xy + b yz + c xz + d x
                          (complex a..d per step) of a mechanic-acoustic run
                          coupled directly on "iface"; pa.vrt has the history
                          of mechDisplacement at the node "s_1"
  ma.vrt                  a static mean flow meanFluidMechVelocity V = B x + c
                          (real, per step) at the steps of the modes
  p_nandensity.vrt        p.vrt whose material file gives the density nan
  p_noparams.vrt          p.vrt without UserData/ParameterFile
  s_nan.vrt               s.vrt with a NaN in the real part of step 2 at the
                          fifth node of "fluid"
  s_extra.vrt             s.vrt with a further result fluidMechPressure, written
                          (and so listed) first: results are written in name
                          order
  ma_inf.vrt              ma.vrt with an infinity at the third node in step 1
  p_Fluid.vrt             p.vrt whose parameters name the fluid region "Fluid"
  p_noregion.vrt          p.vrt whose fluidMech PDE has an empty regionList
  p_0hz.vrt, s_0hz.vrt    p.vrt and s.vrt with step 2 at 0 Hz
  pa_onestep.vrt          pa.vrt whose sensor history holds step 1 only
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "DataInOut", "SimInOut", "hdf5"))
import make_fixtures as mf  # noqa: E402

NX, NY, NZ = 2, 2, 3
LX, LY, LZ = 1.0, 0.5, 3.0
STEPS = [(1, 100.0), (2, 200.0)]

MATERIALS = """<?xml version="1.0"?>
<materials>
  <material name="water"><flow><density>1000</density>
    <kinematicViscosity>1e-6</kinematicViscosity></flow></material>
</materials>
"""


def parameters(pdes, coupling="", material=True, steps=1):
    domain = '<region name="fluid" material="water"/>' if material else ''
    step = ('<sequenceStep%s><analysis><harmonic/></analysis><pdeList>%s</pdeList>%s'
            '</sequenceStep>')
    text = ['<?xml version="1.0"?>\n<simulation>',
            '<domain><regionList>%s<region name="iface" material="water"/></regionList></domain>'
            % domain]
    for i in range(steps):
        text.append(step % ((' index="%d"' % (i + 1)) if steps > 1 else "", pdes, coupling))
    text.append('</simulation>\n')
    return "\n".join(text)


FLUID = '<fluidMech><regionList><region name="fluid"/></regionList></fluidMech>'
MECH = '<mechanic><regionList><region name="wall"/></regionList></mechanic>'
ACOU = ('<acoustic formulation="acouPotential"><regionList><region name="fluid"/></regionList>'
        '<storeResults><nodeResult type="acouPotential"/></storeResults></acoustic>')


def box_mesh(nz=NZ):
    nodes = {}
    coords = []
    for k in range(nz + 1):
        for j in range(NY + 1):
            for i in range(NX + 1):
                nodes[(i, j, k)] = len(coords) + 1
                coords.append((i * LX / NX, j * LY / NY, k * LZ / NZ))
    elems = []
    for k in range(nz):
        for j in range(NY):
            for i in range(NX):
                n = [nodes[(i, j, k)], nodes[(i + 1, j, k)], nodes[(i + 1, j + 1, k)],
                     nodes[(i, j + 1, k)], nodes[(i, j, k + 1)], nodes[(i + 1, j, k + 1)],
                     nodes[(i + 1, j + 1, k + 1)], nodes[(i, j + 1, k + 1)]]
                elems.append(("HEXA8", n))
    fluid = list(range(1, len(elems) + 1))
    iface = []
    for k in range(nz):
        for j in range(NY):
            elems.append(("QUAD4", [nodes[(0, j, k)], nodes[(0, j + 1, k)],
                                    nodes[(0, j + 1, k + 1)], nodes[(0, j, k + 1)]]))
            iface.append(len(elems))
    return mf.Mesh(3, coords, elems, regions={"fluid": fluid, "iface": iface},
                   node_groups={"s_1": [nodes[(NX, NY, nz)]]}, elem_groups={})


def velocity(mesh, steps, salt):
    """u = A x + b with complex A, b per step (exact on trilinear elements)."""
    rng = np.random.default_rng(salt)
    nodes = mesh.region_nodes("fluid")
    xyz = mesh.coords[np.array(nodes) - 1]
    values = {}
    for s, _ in steps:
        a = rng.standard_normal((3, 3)) + 1j * rng.standard_normal((3, 3))
        b = rng.standard_normal(3) + 1j * rng.standard_normal(3)
        u = xyz @ a.T + b
        values[s] = {"fluid": (u.real.copy(), u.imag.copy())}
    return mf.MeshResult("fluidMechVelocity", ["x", "y", "z"], "m/s", "VECTOR", "NODE",
                         ["fluid"], steps, values)


def potential(mesh, salt):
    rng = np.random.default_rng(salt)
    nodes = mesh.region_nodes("fluid")
    x, y, z = mesh.coords[np.array(nodes) - 1].T
    values = {}
    for s, _ in STEPS:
        a, b, c, d = rng.standard_normal(4) + 1j * rng.standard_normal(4)
        phi = (a * x * y + b * y * z + c * x * z + d * x)[:, None]
        values[s] = {"fluid": (phi.real.copy(), phi.imag.copy())}
    return mf.MeshResult("acouPotential", [""], "m^2/s", "SCALAR", "NODE", ["fluid"], STEPS,
                         values)


def mean_flow(mesh, salt):
    rng = np.random.default_rng(salt)
    nodes = mesh.region_nodes("fluid")
    xyz = mesh.coords[np.array(nodes) - 1]
    values = {}
    for s, _ in STEPS:
        v = xyz @ rng.standard_normal((3, 3)).T + rng.standard_normal(3)
        values[s] = {"fluid": (v, None)}
    return mf.MeshResult("meanFluidMechVelocity", ["x", "y", "z"], "m/s", "VECTOR", "NODE",
                         ["fluid"], STEPS, values)


def with_value(result, step, node, value):
    """A copy of a result whose real part holds value at one node of a step."""
    values = {k: {l: (re.copy(), None if im is None else im.copy()) for l, (re, im) in per.items()}
              for k, per in result.values.items()}
    values[step]["fluid"][0][node, 0] = value
    return mf.MeshResult(result.name, result.dofs, result.unit, result.entry, result.defined_on,
                         result.lists, result.steps, values)


def sensor_history(mesh, steps=STEPS):
    node = mesh.node_groups["s_1"][0]
    rows = np.array([[1.5e-6, -0.5e-6, 0.0], [2.0e-6, 0.0, 0.0]])[:len(steps)]
    return mf.HistoryResult("mechDisplacement", ["x", "y", "z"], "m", "VECTOR", "NODE", ["s_1"],
                            steps, {node: (rows, rows * -0.5 + 1e-6)})


def write(path, mesh, multisteps, params=None, materials=MATERIALS, with_params=True):
    base = os.path.splitext(os.path.basename(path))[0]
    with mf.new_file(path) as f:
        mf.write_mesh(f, mesh)
        ud = f.create_group("UserData")
        if with_params:
            mf.ds_string(ud, "ParameterFile", params if params is not None else parameters(FLUID))
        mf.ds_string(ud, "MaterialFile", materials)
        f.create_group("Results")
        for step in multisteps:
            n, analysis, res = step[:3]
            mf.write_multistep(f, base, n, analysis, res, step[3] if len(step) > 3 else [])
        mf.write_file_info(f, [1, 2])


def build(outdir):
    os.makedirs(outdir, exist_ok=True)
    mesh = box_mesh()
    p = velocity(mesh, STEPS, 1)
    s = velocity(mesh, STEPS, 2)
    out = lambda name: os.path.join(outdir, name)  # noqa: E731
    write(out("p.vrt"), mesh, [(1, "harmonic", [p])])
    write(out("s.vrt"), mesh, [(1, "harmonic", [s])])

    off = velocity(mesh, [(1, 100.0), (2, 200.0 * (1 + 2e-4))], 2)
    write(out("s_offstep.vrt"), mesh, [(1, "harmonic", [off])])
    write(out("p_gap.vrt"), mesh, [(1, "harmonic", [velocity(mesh, [(1, 100.0), (3, 200.0)], 3)])])

    small = box_mesh(NZ - 1)
    write(out("s_small.vrt"), small, [(1, "harmonic", [velocity(small, STEPS, 4)])])

    write(out("p2.vrt"), mesh, [(1, "harmonic", [p]), (2, "harmonic", [p])])
    write(out("s2.vrt"), mesh, [(1, "harmonic", [s]), (2, "harmonic", [s])])
    real = lambda r: mf.MeshResult(r.name, r.dofs, r.unit, r.entry, r.defined_on, r.lists,  # noqa
                                   r.steps, {k: {l: (v[0], None) for l, v in per.items()}
                                             for k, per in r.values.items()})
    write(out("p_static.vrt"), mesh, [(1, "static", [real(p)])])
    write(out("s_static.vrt"), mesh, [(1, "static", [real(s)])])

    write(out("p_mechfluid.vrt"), mesh, [(1, "harmonic", [p])],
          parameters(MECH + FLUID, "<couplingList><direct/></couplingList>"))
    write(out("p_mechacou.vrt"), mesh, [(1, "harmonic", [p])],
          parameters(MECH + ACOU, "<couplingList><direct/></couplingList>"))
    write(out("p_mech.vrt"), mesh, [(1, "harmonic", [p])], parameters(MECH + FLUID))
    write(out("p_nomaterial.vrt"), mesh, [(1, "harmonic", [p])],
          parameters(FLUID, material=False))
    acoustic = parameters(MECH + ACOU, "<couplingList><direct><acouMechDirect><surfRegionList>"
                          "<surfRegion name=\"iface\"/></surfRegionList></acouMechDirect>"
                          "</direct></couplingList>")
    write(out("pa.vrt"), mesh, [(1, "harmonic", [potential(mesh, 5)], [sensor_history(mesh)])],
          acoustic)
    write(out("pa_onestep.vrt"), mesh,
          [(1, "harmonic", [potential(mesh, 5)], [sensor_history(mesh, STEPS[:1])])], acoustic)
    write(out("sa.vrt"), mesh, [(1, "harmonic", [potential(mesh, 6)])], acoustic)
    write(out("ma.vrt"), mesh, [(1, "static", [mean_flow(mesh, 7)])])
    write(out("p_nandensity.vrt"), mesh, [(1, "harmonic", [p])],
          materials=MATERIALS.replace("<density>1000</density>", "<density>nan</density>"))
    write(out("p_noparams.vrt"), mesh, [(1, "harmonic", [p])], with_params=False)
    write(out("s_nan.vrt"), mesh, [(1, "harmonic", [with_value(s, 2, 4, np.nan)])])
    pressure = mf.MeshResult("fluidMechPressure", [""], "Pa", "SCALAR", "NODE", ["fluid"], STEPS,
                             {k: {"fluid": (v["fluid"][0][:, :1].copy(),
                                            v["fluid"][1][:, :1].copy())}
                              for k, v in s.values.items()})
    write(out("s_extra.vrt"), mesh, [(1, "harmonic", [s, pressure])])
    write(out("ma_inf.vrt"), mesh, [(1, "static", [with_value(mean_flow(mesh, 7), 1, 2, np.inf)])])
    write(out("p_Fluid.vrt"), mesh, [(1, "harmonic", [p])],
          parameters(FLUID.replace('"fluid"', '"Fluid"')).replace(
              '<region name="fluid" material', '<region name="Fluid" material'))
    write(out("p_noregion.vrt"), mesh, [(1, "harmonic", [p])],
          parameters("<fluidMech><regionList/></fluidMech>"))
    zero_hz = [(1, 100.0), (2, 0.0)]
    write(out("p_0hz.vrt"), mesh, [(1, "harmonic", [velocity(mesh, zero_hz, 1)])])
    write(out("s_0hz.vrt"), mesh, [(1, "harmonic", [velocity(mesh, zero_hz, 2)])])
    write(out("p_database.vrt"), mesh, [(1, "harmonic", [p])])
    with mf.h5py.File(out("p_database.vrt"), "r+") as f:
        inputs = f.create_group("DataBase").create_group("InputFiles")
        mf.ds_strings(inputs, "ParameterFile", [
            parameters(FLUID).replace("<simulation>", '<simulation origin="database">'),
            "<simulation origin=\"second entry\"/>"])


if __name__ == "__main__":
    build(sys.argv[1])
