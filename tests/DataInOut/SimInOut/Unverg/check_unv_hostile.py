#!/usr/bin/python3
"""Universal files from hostile but fair h5py-made input, converted with
vrttool:

  names: regions and groups whose names hold line breaks or read as the
  delimiter "    -1" are refused (exit 255, the name and the output named),
  and leave no file; names the format can hold pass unchanged;
  failed .unverg conversions (QUAD9, TET10, HEXA27 have no record there)
  end with the element message and leave no file; an older file of the
  name stays as it was;
  a write the file system refuses half way (the file size limit standing in
  for a full disk) ends in an error naming the file and leaves none;
  four conversions of grids of different sizes to one name at once all
  succeed and leave one whole file of one of them.

(VRT_BUILD names the build tree.)"""
import os
import resource
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "hdf5"))
import make_fixtures as mf  # noqa: E402
import unv_files as uf  # noqa: E402
from convert_tool import check, failures, run_convert  # noqa: E402

HEAD = "The following error occurred during program execution:"


def square_mesh(region="solid", node_group="corner", elem_group="first"):
    coords = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)]
    return mf.Mesh(2, coords, [("QUAD4", [1, 2, 3, 4])], regions={region: [1]},
                   node_groups={node_group: [1]}, elem_groups={elem_group: [1]})


def single_element_mesh(kind, dim):
    """One element of the type on made-up but distinct coordinates."""
    n = mf.NUM_NODES[kind]
    coords = [(float(i), float(i * i % 7), 0.0 if dim == 2 else float(i % 3)) for i in range(n)]
    return mf.Mesh(dim, coords, [(kind, list(range(1, n + 1)))], regions={"solid": [1]},
                   node_groups={}, elem_groups={})


def grid_mesh(nx, ny):
    return mf.quad_grid(nx, ny, "solid")


def make_input(work, name, mesh):
    path = os.path.join(work, name)
    mf.write_mesh_file(work, name, mesh, {})
    return path


def leftovers(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def check_names(work):
    forged = "a\n    -1\n    -1\n  2411\nforged"
    refused = "holds a line break or another control character"
    delimiter = "it would read as the dataset delimiter -1"
    cases = [
        ("forged 2411 in a region", square_mesh(region=forged), refused),
        ("region that ends 2467", square_mesh(region="    -1"), delimiter),
        ("node group -1", square_mesh(node_group="-1"), delimiter),
        ("element group with CR", square_mesh(elem_group="left\rright"), refused),
        ("plain names", square_mesh(region="  the solid", node_group="-10",
                                    elem_group="-1a"), None),
    ]
    out = os.path.join(work, "results_unv", "named.unv")
    for k, (label, mesh, expected) in enumerate(cases):
        source = make_input(work, "named%d.vrt" % k, mesh)
        if os.path.exists(out):
            os.remove(out)
        r = run_convert(work, source, "named.unv")
        if expected is None:
            check(r.returncode == 0, label + ": refused\n" + r.stderr[-1500:])
            groups = [name for _, name, _ in uf.groups_2467(
                dict(uf.datasets(out))[2467])]
            check(groups == ["  the solid", "-1a", "-10"], label + ": groups %r" % groups)
            continue
        check(r.returncode == 255 and HEAD in r.stderr and expected in r.stderr and
              "cannot be written into the UNV file results_unv/named.unv" in r.stderr,
              label + ": exit %d\n%s" % (r.returncode, r.stderr[-1500:]))
        check(not os.path.exists(out), label + ": a file is left")
        check(leftovers(os.path.join(work, "results_unv")) == [],
              label + ": left %s" % leftovers(os.path.join(work, "results_unv")))


def check_unverg_refusals(work):
    folder = os.path.join(work, "results_unverg")
    out = os.path.join(folder, "z.unverg")
    good = make_input(work, "good.vrt", square_mesh())
    for kind, dim, message in (
            ("QUAD9", 2, "Please, put element type according to unverg-format for this number "
                         "of nodes per element"),
            ("TET10", 3, "Please, put element type according to unverg-format for 10 nodes per "
                         "Element in 3D!"),
            ("HEXA27", 3, "Please, put element type according to unverg-format for 27 nodes per "
                          "Element in 3D!")):
        source = make_input(work, kind.lower() + ".vrt", single_element_mesh(kind, dim))
        for old in (False, True):
            if os.path.exists(out):
                os.remove(out)
            before = None
            if old:
                r = run_convert(work, good, "z.unverg")
                check(r.returncode == 0, "good .unverg failed\n" + r.stderr[-1500:])
                with open(out, "rb") as f:
                    before = f.read()
            r = run_convert(work, source, "z.unverg")
            tag = "%s (%s)" % (kind, "over an older file" if old else "no older file")
            check(r.returncode == 255 and message in r.stderr,
                  tag + ": exit %d\n%s" % (r.returncode, r.stderr[-1500:]))
            if old:
                with open(out, "rb") as f:
                    check(f.read() == before, tag + ": the older file changed")
            else:
                check(not os.path.exists(out), tag + ": a file is left")
            check(leftovers(folder) == (["z.unverg"] if old else []),
                  tag + ": left %s" % leftovers(folder))


def limit_file_size(limit):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))
    return apply


def check_full_disk(work):
    """A file size limit of 64 KiB: the mesh of 41 x 41 nodes needs about
    four times that. The input is made before the limit applies."""
    source = make_input(work, "grid.vrt", grid_mesh(40, 40))
    home = os.path.join(work, "home")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data",
               XDG_CONFIG_HOME=home + "/config")
    tool = os.path.join(os.environ["VRT_BUILD"], "bin", "vrttool")
    for name, folder in (("full.unv", "results_unv"), ("full.unverg", "results_unverg")):
        r = subprocess.run([tool, "-m", "convert", source, name], cwd=work, env=env,
                           capture_output=True, text=True, timeout=300,
                           preexec_fn=limit_file_size(64 * 1024))
        path = os.path.join(folder, name)
        check(r.returncode == 255 and "Could not write the UNV file " + path in r.stderr,
              name + " on a full disk: exit %d\n%s" % (r.returncode, r.stderr[-1500:]))
        check(not os.path.exists(os.path.join(work, path)), name + ": a part is left")
        check(not [f for f in leftovers(os.path.join(work, folder)) if f.startswith(".full")],
              name + ": a temporary file is left")


def check_concurrent(work):
    """Four grids of different sizes converted to one name at once."""
    sizes = (160, 150, 140, 130)
    sources = [make_input(work, "grid%d.vrt" % n, grid_mesh(n, n)) for n in sizes]
    home = os.path.join(work, "home")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/data",
               XDG_CONFIG_HOME=home + "/config")
    tool = os.path.join(os.environ["VRT_BUILD"], "bin", "vrttool")
    runs = [subprocess.Popen([tool, "-m", "convert", source, "same.unv"], cwd=work, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            for source in sources]
    for k, p in enumerate(runs):
        _, err = p.communicate(timeout=300)
        check(p.returncode == 0, "concurrent run %d: exit %d\n%s" % (k, p.returncode, err[-1500:]))
    try:
        sets = uf.datasets(os.path.join(work, "results_unv", "same.unv"))
    except (ValueError, IndexError) as e:
        check(False, "concurrent runs left a file that is no sequence of datasets: %s" % e)
        return
    check([n for n, _ in sets] == [151, 164, 2411, 2412, 2467],
          "concurrent runs left datasets %s" % [n for n, _ in sets])
    found = dict(sets)
    whole = [n for n in sizes if len(found.get(2411, [])) == 2 * (n + 1) ** 2 and
             len(found.get(2412, [])) == 2 * n * n]
    check(len(whole) == 1, "concurrent runs left no whole grid: %d node lines, %d element lines"
          % (len(found.get(2411, [])), len(found.get(2412, []))))
    check(leftovers(os.path.join(work, "results_unv")) == ["same.unv"],
          "concurrent runs left %s" % leftovers(os.path.join(work, "results_unv")))


def main():
    with tempfile.TemporaryDirectory() as work:
        for step in (check_names, check_unverg_refusals, check_full_disk, check_concurrent):
            folder = os.path.join(work, step.__name__)
            os.makedirs(folder)
            step(folder)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
