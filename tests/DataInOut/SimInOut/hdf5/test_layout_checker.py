#!/usr/bin/python3
"""The h5py fixtures pass the layout checker and hold what expected.json says;
deliberately broken copies and the bad-input corpus are refused."""
import json
import os
import shutil
import sys
import tempfile
import unittest

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_layout  # noqa: E402
import make_bad_corpus  # noqa: E402
import make_fixtures  # noqa: E402

DATA = os.environ.get("VRT_TEST_DATA", os.path.join(HERE, "..", "..", "..", "data"))
MAIN_FILES = ["quad4_mesh.vrt", "quad4_results.vrt", "quad4_ext.vrt", "mixed.vrt", "hexa.vrt",
              "large.vrt"]
MS1 = "/Results/Mesh/MultiStep_1"


class Fixtures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="vrt-h5fixtures-")
        cls.dir = os.path.join(cls.tmp, "good")
        cls.expected = make_fixtures.build(cls.dir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_fixtures_conform(self):
        for name in MAIN_FILES:
            with self.subTest(name):
                check_layout.check(os.path.join(self.dir, name))

    def test_fixtures_hold_the_expected_values(self):
        for name, exp in self.expected.items():
            with self.subTest(name), h5py.File(os.path.join(self.dir, name), "r") as f:
                mesh = exp["mesh"]
                self.assertEqual(f["Mesh/Nodes/Coordinates"][()].tolist(), mesh["coordinates"])
                self.assertEqual(f["Mesh/Elements/Types"][()].tolist(), mesh["types"])
                conn = f["Mesh/Elements/Connectivity"][()]
                for row, nodes in zip(conn, mesh["connectivity"]):
                    self.assertEqual(row[:len(nodes)].tolist(), nodes)
                for region, r in mesh["regions"].items():
                    self.assertEqual(f["Mesh/Regions/%s/Nodes" % region][()].tolist(), r["nodes"])
                for ms, m in exp["multiSteps"].items():
                    for rname, res in m["mesh"].items():
                        kind = "Nodes" if res["definedOn"] == 1 else "Elements"
                        for step, per_list in res["values"].items():
                            root, prefix = f, "/Results/Mesh/MultiStep_%s/Step_%s/" % (ms, step)
                            if exp.get("externalFiles"):
                                ext = f[prefix].attrs["ExtHDF5FileName"]
                                root = h5py.File(os.path.join(self.dir, ext), "r")
                                prefix = "/"
                            for lst, v in per_list.items():
                                g = root["%s%s/%s/%s" % (prefix, rname, lst, kind)]
                                self.assertEqual(g["Real"].shape[0], len(res["entities"][lst]))
                                self.assertEqual(g["Real"][()].ravel().tolist(), v["real"])
                                if v["imag"] is not None:
                                    self.assertEqual(g["Imag"][()].ravel().tolist(), v["imag"])
                                else:
                                    self.assertNotIn("Imag", g)
                            if root is not f:
                                root.close()
                    for rname, res in m["history"].items():
                        base = "/Results/History/MultiStep_%s/%s/%s/" % (ms, rname,
                                                                         res["entityGroup"])
                        for ent, v in res["values"].items():
                            self.assertEqual(f[base + ent + "/Real"][()].tolist(), v["real"])

    def broken_copy(self, source, change):
        """A copy of a fixture (with its step files) in a fresh folder, changed."""
        dest = tempfile.mkdtemp(dir=self.tmp)
        stem = os.path.splitext(source)[0]
        for name in os.listdir(self.dir):
            if name == source or name.startswith(stem + "_ms"):
                shutil.copy(os.path.join(self.dir, name), dest)
        path = os.path.join(dest, source)
        with h5py.File(path, "r+") as f:
            change(f, dest)
        return path

    def test_broken_copies_are_refused(self):
        def delete(path):
            return lambda f, d: f.__delitem__(path)

        def set_attr(path, name, value):
            def change(f, d):
                del f[path].attrs[name]
                f[path].attrs.create(name, value)
            return change

        def rewrite(path, **kwargs):
            def change(f, d):
                data = f[path][()]
                del f[path]
                f.create_dataset(path, data=kwargs.pop("data", data), **kwargs)
            return change

        def padded_with_ones(f, d):
            conn = f["Mesh/Elements/Connectivity"][()]
            conn[conn == 0] = 1
            del f["Mesh/Elements/Connectivity"]
            f.create_dataset("Mesh/Elements/Connectivity", data=conn)

        def element_in_two_regions(f, d):
            rewrite("Mesh/Regions/air/Elements", data=np.array([3, 5, 6], np.int32))(f, d)
            rewrite("Mesh/Regions/air/Nodes",
                    data=np.array([3, 4, 6, 7, 8, 10, 11, 12], np.uint32))(f, d)

        def history_chunks(f, d):
            path = "/Results/History/MultiStep_1/mechEnergy/Regions/solid/Real"
            rows = f[path][()]
            del f[path]
            f.create_dataset(path, data=rows, maxshape=(None, 1), chunks=(64, 1))

        def master_name(f, d):
            ext = os.path.join(d, "quad4_ext_ms1_step2.vrt")
            with h5py.File(ext, "r+") as sf:
                make_fixtures.attr_str(sf, "MasterHDF5FileName", "quad4_ext.h5")

        def step_numbers_chunk(f, d):
            g = f[MS1 + "/ResultDescription/mechStress"]
            del g["StepNumbers"]
            g.create_dataset("StepNumbers", data=np.array([1, 2, 3], dtype=np.uint32),
                             maxshape=(None,), chunks=(128,))

        cases = [
            ("quad4_mesh.vrt", delete("Mesh/Groups"), "/Mesh: missing entries ['Groups']"),
            ("quad4_mesh.vrt", lambda f, d: f["Mesh/Elements"].attrs.__delitem__("Num_UNDEF"),
             "attributes missing ['Num_UNDEF']"),
            ("quad4_mesh.vrt", set_attr("Mesh/Elements", "Num_QUAD4", np.array([5], np.uint32)),
             "Num_QUAD4: does not count the QUAD4 elements"),
            ("quad4_mesh.vrt", set_attr("Mesh/Elements", "NumElems", np.array([6], np.int32)),
             "NumElems: attribute type int32, not uint32"),
            ("quad4_mesh.vrt", set_attr("Mesh/Groups/corners", "Dimension",
                                        np.array([0], np.uint32)),
             "corners@Dimension: attribute type uint32, not int32"),
            ("quad4_mesh.vrt", set_attr("Mesh/Regions/air", "Dimension", np.array([1], np.uint32)),
             "air@Dimension: should be 2"),
            ("mixed.vrt", padded_with_ones, "row not ended by zeros"),
            ("quad4_mesh.vrt", element_in_two_regions, "element 5 also belongs to region"),
            ("mixed.vrt", set_attr("Mesh/Regions/bottom", "Dimension", np.array([2], np.uint32)),
             "bottom@Dimension: should be 1"),
            ("hexa.vrt", set_attr("Mesh/Regions/face", "Dimension", np.array([3], np.uint32)),
             "face@Dimension: should be 2"),
            ("hexa.vrt", set_attr("Mesh/Elements", "QuadraticElems", np.array([0], np.int32)),
             "QuadraticElems: should be 1"),
            ("hexa.vrt", set_attr("Mesh/Elements", "Num3DElems", np.array([3], np.uint32)),
             "Num3DElems: should be 2"),
            ("hexa.vrt", set_attr("Mesh/Groups/quadratic", "Dimension", np.array([2], np.uint32)),
             "quadratic@Dimension: not the elements' dimension"),
            ("quad4_mesh.vrt", rewrite("Mesh/Nodes/Coordinates", chunks=True),
             "chunked although 288 bytes is below 65536"),
            ("large.vrt", rewrite("Mesh/Nodes/Coordinates"),
             "chunks None, not one chunk of the whole dataset"),
            ("large.vrt", rewrite("Mesh/Nodes/Coordinates", chunks=(3111, 3),
                                  compression="gzip"),
             "filters [1], not shuffle then deflate"),
            ("large.vrt", rewrite("Mesh/Nodes/Coordinates", chunks=(3111, 3), shuffle=True,
                                  compression="gzip", compression_opts=4),
             "deflate level (4,), not 1"),
            ("quad4_mesh.vrt", rewrite("Mesh/Elements/Types", data=np.full(6, 6, np.int64)),
             "Types: type int64, not int32"),
            ("quad4_mesh.vrt", delete("FileInfo/Version"), "/FileInfo: missing entries ['Version']"),
            ("quad4_mesh.vrt", rewrite("FileInfo/Date", data=np.array([b"20.12.2026"], object),
                                       dtype=h5py.string_dtype("ascii")),
             "'20.12.2026' not like"),
            ("quad4_results.vrt", rewrite("FileInfo/Content", data=np.array([1, 3], np.int32)),
             "code 2 missing although Results/Mesh exists"),
            ("quad4_results.vrt", rewrite("FileInfo/Creator", data=np.array(["Dorvane 26.09, x"], object),
                                          dtype=h5py.string_dtype("utf-8")),
             "strings not ASCII"),
            ("quad4_results.vrt", set_attr(MS1, "AnalysisType", np.bytes_("static")),
             "not a variable-length string attribute"),
            ("quad4_results.vrt", set_attr(MS1, "LastStepNum", np.array([2], np.uint32)),
             "not the last step (3, 0.003)"),
            ("quad4_results.vrt", step_numbers_chunk, "chunks (128,), not (256,)"),
            ("quad4_results.vrt", history_chunks, "chunks (64, 1), not (128, 1)"),
            ("quad4_results.vrt", rewrite(MS1 + "/ResultDescription/mechStress/NumDOFs",
                                          data=np.array([1], np.uint32)),
             "[1] for 3 DOF names"),
            ("quad4_results.vrt", rewrite(MS1 + "/ResultDescription/mechStress/DefinedOn",
                                          data=np.array([5], np.uint32)),
             "code [5] not one that is written"),
            ("quad4_results.vrt", set_attr(MS1 + "/Step_2", "StepValue", np.array([0.5])),
             "Step_2@StepValue: differs from StepValues"),
            ("quad4_results.vrt", lambda f, d: f.create_group("Results/Mesh/Extra"),
             "/Results/Mesh/Extra: not MultiStep_<n>"),
            ("quad4_results.vrt", lambda f, d: f.move(MS1, "/Results/Mesh/MultiStep_01"),
             "/Results/Mesh/MultiStep_01: not MultiStep_<n>"),
            ("quad4_ext.vrt", set_attr(MS1 + "/Step_1", "ExtHDF5FileName",
                                       np.array(b"quad4_ext_ms1_step01.vrt",
                                                dtype=h5py.string_dtype("ascii"))),
             "'quad4_ext_ms1_step01.vrt', not 'quad4_ext_ms1_step1.vrt'"),
            ("quad4_ext.vrt", master_name, "@MasterHDF5FileName: not 'quad4_ext.vrt'"),
            ("quad4_ext.vrt", lambda f, d: f.create_group(MS1 + "/Step_3/mechStress"),
             "holds entries although its results are external"),
        ]
        for source, change, message in cases:
            with self.subTest(message):
                path = self.broken_copy(source, change)
                with self.assertRaises(check_layout.Violation) as caught:
                    check_layout.check(path)
                self.assertIn(message, str(caught.exception))

        # Written without the 1.10 format bounds.
        path = os.path.join(tempfile.mkdtemp(dir=self.tmp), "quad4_mesh.vrt")
        with h5py.File(os.path.join(self.dir, "quad4_mesh.vrt"), "r") as src, \
                h5py.File(path, "w") as dst:
            for key in src:
                src.copy(key, dst)
        with self.assertRaises(check_layout.Violation) as caught:
            check_layout.check(path)
        self.assertIn("superblock version 0, not 3", str(caught.exception))

    def test_level_zero_forbids_chunks(self):
        with self.assertRaises(check_layout.Violation) as caught:
            check_layout.check(os.path.join(self.dir, "large.vrt"), level=0)
        self.assertIn("chunked although 74664 bytes (level 0)", str(caught.exception))

    def test_bad_corpus_is_refused_and_the_committed_copy_is_current(self):
        out = os.path.join(self.tmp, "bad")
        entries = make_bad_corpus.build(out)
        for e in entries:
            with self.subTest(e["file"]):
                path = os.path.join(out, e["file"])
                if e["breaksLayout"]:
                    with self.assertRaises(check_layout.Violation):
                        check_layout.check(path)
                else:
                    check_layout.check(path)
        committed_dir = os.path.join(DATA, "hdf5", "bad")
        with open(os.path.join(committed_dir, "corpus.json")) as f:
            committed = json.load(f)
        self.assertEqual(committed, entries, "tests/data/hdf5/bad is not the script's corpus")
        self.assertEqual(sorted(os.listdir(committed_dir)), sorted(os.listdir(out)))


if __name__ == "__main__":
    unittest.main(verbosity=1)
