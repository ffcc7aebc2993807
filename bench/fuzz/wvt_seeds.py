#!/usr/bin/python3
"""Writes the seeds of the wvtargs fuzz target: wvt argument texts.

usage: wvt_seeds.py OUTDIR

  args.xml            examples/wvt/args.xml, the shipped case
  readme-N.txt        every inline --wvtArgs text (JSON or XML) of the
                      README's example commands
  test-*.xml          the argument texts of the wvt tests (tests/vrttool/wvt),
                      written with their ids: p, s, m, e (inputs) and g
                      (output), which the harness maps onto the shipped case
"""
import os
import shlex
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def readme_texts():
    """The inline --wvtArgs texts of the README's example commands."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        text = f.read()
    block = text.split("<!-- example commands: begin -->", 1)[1]
    block = block.split("<!-- example commands: end -->", 1)[0]
    texts = []
    for line in block.splitlines():
        if not line.startswith("vrttool ") or "--wvtArgs" not in line:
            continue
        words = shlex.split(line, comments=True)
        value = words[words.index("--wvtArgs") + 1]
        if value.lstrip()[:1] in ("{", "<"):
            texts.append(value)
    return texts


MODES = ('<primaryMode type="grid"><grid id="p"/></primaryMode>'
         '<secondaryMode type="grid"><grid id="s"/></secondaryMode>')
ANALYTIC = '<meanFlow type="analytical"><analytical meanVel="2" profile="2"/></meanFlow>'
GRID = '<meanFlow type="grid"><grid id="m"/></meanFlow>'
CLOUD = ('<meanFlow type="scatteredData"><scatteredData quantityId="flow"/>'
         '<fileFormats><scatteredData><csv id="cloud" fileName="cloud.csv">'
         '<coordinates><comp dof="x" col="0"/><comp dof="y" col="1"/><comp dof="z" col="2"/>'
         '</coordinates><quantity id="flow" knnLib="nanoflann">'
         '<comp dof="x" col="3"/><comp dof="y" col="4"/><comp dof="z" col="5"/>'
         '</quantity></csv></scatteredData></fileFormats></meanFlow>')


def wvt(flow, extra="", modes=MODES):
    return "<wvt>" + modes + flow + extra + "</wvt>"


def test_texts():
    order2 = "<integOrder>2</integOrder>"
    grid = '<output><gridResults id="g"/></output>'
    texts = {
        "default": wvt(ANALYTIC, order2),
        "lines": wvt(ANALYTIC, order2 + grid + "<intPointsFile></intPointsFile>"),
        "grid-type": wvt(ANALYTIC, order2, MODES.replace('type="grid"', 'type="Grid"', 1)),
        "cloud-type": wvt('<meanFlow type="cloud"/>', order2),
        "vp-zero": wvt(ANALYTIC, order2 + '<v_p real="0"/>'),
        "missing-folder": wvt(ANALYTIC, order2 + "<intPointsFile>missing/points.vtk</intPointsFile>"),
        "undefined-name": wvt('<meanFlow type="analytical"><analytical meanVel="2" '
                              'profile="1+0.1*q"/></meanFlow>', order2 + grid),
        "scattered": wvt(CLOUD, order2),
        "order12": wvt(ANALYTIC, "<integOrder>12</integOrder>" + grid),
        "order1000": wvt(ANALYTIC, "<integOrder>1000</integOrder>" + grid),
        "order-big": wvt(ANALYTIC, "<integOrder>2147483648</integOrder>" + grid),
        "numpy": wvt('<meanFlow type="analytical"><analytical meanVel="2" '
                     'profile="1+0.5*x-0.25*y+0.1*z"/></meanFlow>',
                     order2 + '<v_p real="0.3" imag="-1.2"/><intPointsFile>pts.vtk</intPointsFile>'),
        "grid-flow": wvt(GRID, order2 + grid + "<nodalResults>no</nodalResults>"),
        "every-key": wvt(GRID, '<evaluationGrid id="e"/>' + grid +
                         "<integOrder>3</integOrder><intPointsFile></intPointsFile>"
                         "<sensorNodeName>P2</sensorNodeName><nodalResults>no</nodalResults>"),
        "analytic-plain": wvt('<meanFlow type="analytical"/>'),
        "scattered-plain": wvt('<meanFlow type="scatteredData"/>'),
        "unknown-id": wvt('<meanFlow type="grid"><grid id="nowhere"/></meanFlow>'),
        "no-flow": wvt(""),
        "u-p": wvt(ANALYTIC, '<u_p real="1e-6" imag="2e-6"/>'),
        "u-p-v-p": wvt(ANALYTIC, '<u_p imag="5"/><v_p real="4"/>'),
        "v-p-imag": wvt(ANALYTIC, '<v_p imag="3"/>'),
        "empty": "<wvt/>",
        "config": '<vrttoolConfig>\n  <wvt integOrder="2"/>\n</vrttoolConfig>\n',
    }
    return texts


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(ROOT, "examples", "wvt", "args.xml"), encoding="utf-8") as f:
        seeds = {"args.xml": f.read()}
    for k, text in enumerate(readme_texts()):
        seeds["readme-%d.txt" % (k + 1)] = text
    for name, text in test_texts().items():
        seeds["test-" + name + ".xml"] = text
    for name, text in seeds.items():
        with open(os.path.join(outdir, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv[1])
