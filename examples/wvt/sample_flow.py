#!/usr/bin/python3
"""Stands in for a flow solver that samples its mean flow at the probe points
of a wvt integration-point file: reads the points of POINTS_VTK and writes,
for every point line in its order, "x,y,z,u,v,w" of the flow
V = (0, 0, 2 + 0.5 x) m/s (the mean flow of meanflow.vrt) into CSV, after
one header line. The shipped flow_samples.csv is its output for the points
file of the shipped case (examples/wvt/args.xml, integration order 2).

usage: sample_flow.py POINTS_VTK CSV
"""
import sys


def main(points_vtk, csv):
    with open(points_vtk) as f:
        lines = f.read().splitlines()
    count = int(lines[4].split()[1])
    with open(csv, "w") as out:
        out.write("x [m],y [m],z [m],u [m/s],v [m/s],w [m/s]\n")
        for line in lines[5:5 + count]:
            x, y, z = line.split()
            out.write("%s,%s,%s,0,0,%.12f\n" % (x, y, z, 2.0 + 0.5 * float(x)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
