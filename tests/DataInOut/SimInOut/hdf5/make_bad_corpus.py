#!/usr/bin/python3
"""Builds a corpus of broken simulation files for the reader's bad-input tests.

usage: make_bad_corpus.py OUTDIR

Every file starts as a good h5py-built file (make_fixtures.py) with one fault
put in. OUTDIR/corpus.json lists, per file:
  file         the file to open (external step files lie beside it)
  stage        the first reader operation that must fail with an Exception:
               "open" (opening the file), "mesh" (reading the mesh), "results"
               (the result queries of the static sequence step 1: its
               descriptions, steps, entities and the values of every step),
               "harmonic" (the same for sequence step 2), "history" (the
               history queries of sequence step 1), "userData" (reading
               UserData/ParameterFile), "database" (reading the parameter
               file of the database), "nodeHistory" (the node history of the
               node group "corners", result "mechDisplacement")
  path         the entry the message should name ("" when the file as a whole
               is broken)
  description  what is wrong
  breaksLayout whether the fault breaks the file layout (check_layout.py
               refuses the file); the others are well-formed files that
               hold nothing where the reader needs a first entry
"""
import json
import os
import sys

import h5py
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_fixtures as mf  # noqa: E402

ENTRIES = []


def entry(name, stage, path, description, breaks_layout=True):
    ENTRIES.append({"file": name, "stage": stage, "path": path, "description": description,
                    "breaksLayout": breaks_layout})


def good_file(path, external=False):
    """The mesh with the static step (mesh and history results), the harmonic
    step and a parameter file in the user data and the database."""
    mesh = mf.quad4_mesh()
    base = os.path.splitext(os.path.basename(path))[0]
    steps, static = mf.static_results(mesh)
    hist = mf.history_results(mesh, steps)
    with mf.new_file(path) as f:
        mf.write_mesh(f, mesh)
        ud = f.create_group("UserData")
        mf.ds_string(ud, "ParameterFile", "<simulation/>")
        db = f.create_group("DataBase/InputFiles")
        mf.ds_strings(db, "ParameterFile", ["<simulation/>"])
        mf.write_multistep(f, base, 1, "static", static, [] if external else hist,
                           external=external, outdir=os.path.dirname(path))
        if not external:
            mf.write_multistep(f, base, 2, "harmonic", [mf.harmonic_results(mesh)], [])
        mf.write_file_info(f, [1, 2] if external else [1, 2, 3])
    return mesh


def replace(group, name, data, dtype=None):
    """Replaces a dataset by another one of the same name."""
    del group[name]
    return group.create_dataset(name, data=np.asarray(data, dtype=dtype))


def replace_strings(group, name, texts):
    del group[name]
    return mf.ds_strings(group, name, texts)


def mutate(outdir, name, change, external=False):
    path = os.path.join(outdir, name)
    mesh = good_file(path, external)
    with h5py.File(path, "r+") as f:
        change(f, mesh)
    return path


MS1 = "/Results/Mesh/MultiStep_1"
DESC = MS1 + "/ResultDescription"


def build(outdir):
    os.makedirs(outdir, exist_ok=True)
    ENTRIES.clear()
    n_elems, n_nodes = 6, 12

    def mesh_case(name, path, description, change):
        mutate(outdir, name, change)
        entry(name, "mesh", path, description)

    # --- mesh -----------------------------------------------------------------
    def set_entry(path, index, value, dtype):
        def change(f, mesh):
            data = f[path][()]
            data[index] = value
            g, ds = path.rsplit("/", 1)
            replace(f[g], ds, data, dtype)
        return change

    mesh_case("region_element_zero.vrt", "/Mesh/Regions/solid/Elements",
              "region element number 0", set_entry("/Mesh/Regions/solid/Elements", 1, 0, np.int32))
    mesh_case("region_element_negative.vrt", "/Mesh/Regions/air/Elements",
              "region element number -3", set_entry("/Mesh/Regions/air/Elements", 0, -3, np.int32))
    mesh_case("region_element_beyond.vrt", "/Mesh/Regions/solid/Elements",
              "region element number NumElems + 1",
              set_entry("/Mesh/Regions/solid/Elements", 3, n_elems + 1, np.int32))
    mesh_case("group_element_beyond.vrt", "/Mesh/Groups/topRow/Elements",
              "element group number NumElems + 1",
              set_entry("/Mesh/Groups/topRow/Elements", 2, n_elems + 1, np.uint32))
    mesh_case("group_element_zero.vrt", "/Mesh/Groups/topRow/Elements",
              "element group number 0", set_entry("/Mesh/Groups/topRow/Elements", 0, 0, np.uint32))
    mesh_case("unknown_type_code.vrt", "/Mesh/Elements/Types", "element type code 22",
              set_entry("/Mesh/Elements/Types", 2, 22, np.int32))
    mesh_case("negative_type_code.vrt", "/Mesh/Elements/Types", "element type code -1",
              set_entry("/Mesh/Elements/Types", 0, -1, np.int32))
    mesh_case("node_number_beyond.vrt", "/Mesh/Elements/Connectivity",
              "connectivity node number N + 1",
              set_entry("/Mesh/Elements/Connectivity", (4, 2), n_nodes + 1, np.uint32))
    mesh_case("node_number_zero.vrt", "/Mesh/Elements/Connectivity",
              "node number 0 among the four nodes of a QUAD4",
              set_entry("/Mesh/Elements/Connectivity", (1, 2), 0, np.uint32))
    mesh_case("region_node_beyond.vrt", "/Mesh/Regions/solid/Nodes",
              "region node number N + 1",
              set_entry("/Mesh/Regions/solid/Nodes", -1, n_nodes + 1, np.uint32))
    mesh_case("group_node_beyond.vrt", "/Mesh/Groups/corners/Nodes",
              "named node number N + 1",
              set_entry("/Mesh/Groups/corners/Nodes", 1, n_nodes + 1, np.uint32))

    def narrow_connectivity(f, mesh):
        replace(f["/Mesh/Elements"], "Connectivity", f["/Mesh/Elements/Connectivity"][:, :3],
                np.uint32)
    mesh_case("short_connectivity_row.vrt", "/Mesh/Elements/Connectivity",
              "connectivity rows of 3 entries for QUAD4 elements", narrow_connectivity)

    def drop_last(path, dtype):
        def change(f, mesh):
            g, ds = path.rsplit("/", 1)
            replace(f[g], ds, f[path][:-1], dtype)
        return change
    mesh_case("types_too_short.vrt", "/Mesh/Elements/Types", "Types holds NumElems - 1 entries",
              drop_last("/Mesh/Elements/Types", np.int32))
    mesh_case("connectivity_too_short.vrt", "/Mesh/Elements/Connectivity",
              "Connectivity has NumElems - 1 rows",
              drop_last("/Mesh/Elements/Connectivity", np.uint32))

    def numelems(value):
        def change(f, mesh):
            el = f["/Mesh/Elements"]
            del el.attrs["NumElems"]
            el.attrs.create("NumElems", np.array(value, dtype=np.uint32))
        return change
    mesh_case("numelems_too_large.vrt", "/Mesh/Elements", "NumElems larger than Types",
              numelems([n_elems + 5]))
    mesh_case("numelems_three_values.vrt", "/Mesh/Elements",
              "NumElems attribute holding three values", numelems([6, 6, 6]))

    def coords_two_columns(f, mesh):
        replace(f["/Mesh/Nodes"], "Coordinates", f["/Mesh/Nodes/Coordinates"][:, :2], np.float64)
    mesh_case("coordinates_two_columns.vrt", "/Mesh/Nodes/Coordinates",
              "two coordinates per node instead of three", coords_two_columns)

    def types_as_float(f, mesh):
        replace(f["/Mesh/Elements"], "Types", f["/Mesh/Elements/Types"][()] + 0.5, np.float64)
    mesh_case("types_as_float.vrt", "/Mesh/Elements/Types", "Types stored as doubles 6.5",
              types_as_float)

    def connectivity_as_strings(f, mesh):
        del f["/Mesh/Elements/Connectivity"]
        mf.ds_strings(f["/Mesh/Elements"], "Connectivity", ["1 2 6 5"] * n_elems)
    mesh_case("connectivity_as_strings.vrt", "/Mesh/Elements/Connectivity",
              "Connectivity stored as strings", connectivity_as_strings)

    def delete(path):
        def change(f, mesh):
            del f[path]
        return change
    mutate(outdir, "missing_mesh.vrt", delete("/Mesh"))
    entry("missing_mesh.vrt", "open", "Mesh", "no Mesh group")
    for name, path in (("missing_regions.vrt", "/Mesh/Regions"),
                       ("missing_elements.vrt", "/Mesh/Elements"),
                       ("missing_coordinates.vrt", "/Mesh/Nodes/Coordinates"),
                       ("missing_connectivity.vrt", "/Mesh/Elements/Connectivity"),
                       ("missing_types.vrt", "/Mesh/Elements/Types"),
                       ("missing_region_nodes.vrt", "/Mesh/Regions/air/Nodes")):
        mesh_case(name, path, "no " + path, delete(path))

    def numelems_missing(f, mesh):
        del f["/Mesh/Elements"].attrs["NumElems"]
    mesh_case("missing_numelems.vrt", "/Mesh/Elements", "no NumElems attribute",
              numelems_missing)

    # --- results --------------------------------------------------------------
    def result_case(name, stage, path, description, change, breaks_layout=True):
        mutate(outdir, name, change)
        entry(name, stage, path, description, breaks_layout)

    real = MS1 + "/Step_2/mechDisplacement/solid/Nodes/Real"
    result_case("value_rows_short.vrt", "results", real,
                "nodal values for one entity less than the region has",
                lambda f, m: replace(f[real.rsplit("/", 1)[0]], "Real", f[real][:-1], np.float64))
    stress = MS1 + "/Step_1/mechStress/air/Elements/Real"
    result_case("value_columns_wide.vrt", "results", stress,
                "element values with 4 columns for 3 DOFs",
                lambda f, m: replace(f[stress.rsplit("/", 1)[0]], "Real",
                                     np.hstack([f[stress][()], f[stress][:, :1]]), np.float64))
    flat = MS1 + "/Step_3/mechStress/solid/Elements/Real"
    result_case("value_flat.vrt", "results", flat,
                "element values as one flat row of entities x DOFs - 1 values",
                lambda f, m: replace(f[flat.rsplit("/", 1)[0]], "Real",
                                     f[flat][()].ravel()[None, :-1], np.float64))
    imag = "/Results/Mesh/MultiStep_2/Step_1/mechDisplacement/solid/Nodes/Imag"
    result_case("imag_short.vrt", "harmonic", imag, "imaginary parts for one entity less",
                lambda f, m: replace(f[imag.rsplit("/", 1)[0]], "Imag", f[imag][:-1], np.float64))

    hist = "/Results/History/MultiStep_1/mechDisplacement/Nodes/12/Real"

    def history_short(f, m):
        g = f[hist.rsplit("/", 1)[0]]
        rows = g["Real"][:-1]
        del g["Real"]
        mf.ds_grow2d(g, "Real", rows)
    result_case("history_rows_short.vrt", "history", hist,
                "two history rows for three step numbers", history_short)

    def history_missing_entity(f, m):
        del f["/Results/History/MultiStep_1/mechDisplacement/Nodes/9"]
    result_case("history_entity_missing.vrt", "history",
                "/Results/History/MultiStep_1/mechDisplacement/Nodes/9",
                "no history group for node 9 of the node group", history_missing_entity)

    def steps_mismatch(f, m):
        g = f[DESC + "/mechStress"]
        values = g["StepValues"][:-1]
        del g["StepValues"]
        mf.ds_ext1d(g, "StepValues", values, np.float64)
    result_case("step_values_short.vrt", "results", DESC + "/mechStress/StepValues",
                "two step values for three step numbers", steps_mismatch)

    result_case("empty_dof_names.vrt", "results", DESC + "/mechDisplacement/DOFNames",
                "no DOF names",
                lambda f, m: replace_strings(f[DESC + "/mechDisplacement"], "DOFNames", []))
    result_case("empty_unit.vrt", "results", DESC + "/mechStress/Unit",
                "Unit holds no string",
                lambda f, m: replace_strings(f[DESC + "/mechStress"], "Unit", []))
    result_case("empty_entity_names.vrt", "results", DESC + "/mechDisplacement/EntityNames",
                "no entity list names",
                lambda f, m: replace_strings(f[DESC + "/mechDisplacement"], "EntityNames", []))
    result_case("unknown_entity_list.vrt", "results", DESC + "/mechDisplacement/EntityNames",
                "an entity list name that is no region or group",
                lambda f, m: replace_strings(f[DESC + "/mechDisplacement"], "EntityNames",
                                             ["solid", "nowhere"]))
    result_case("missing_result_description.vrt", "results", DESC, "no ResultDescription",
                delete(DESC))
    result_case("missing_step_group.vrt", "results", MS1 + "/Step_2",
                "StepNumbers lists step 2, which has no group", delete(MS1 + "/Step_2"))
    result_case("missing_result_values.vrt", "results", MS1 + "/Step_3/mechStress/air",
                "no values of one entity list in step 3", delete(MS1 + "/Step_3/mechStress/air"))

    def analysis(value):
        def change(f, m):
            mf.attr_str(f[MS1], "AnalysisType", value)
        return change
    result_case("unknown_analysis_type.vrt", "results", MS1, "AnalysisType 'statics'",
                analysis("statics"))

    def bad_multistep_name(f, m):
        f.move(MS1, "/Results/Mesh/MultiStep_x1")
    result_case("multistep_name_not_a_number.vrt", "results", "/Results/Mesh/MultiStep_x1",
                "a sequence step group whose name holds no number", bad_multistep_name)

    def multistep_name_huge(f, m):
        f.move(MS1, "/Results/Mesh/MultiStep_99999999999999999999")
    result_case("multistep_number_too_large.vrt", "results",
                "/Results/Mesh/MultiStep_99999999999999999999",
                "a sequence step number beyond 32 bits", multistep_name_huge)

    # --- user data, database, node history -------------------------------------
    result_case("empty_user_data.vrt", "userData", "/UserData/ParameterFile",
                "UserData/ParameterFile holds no string",
                lambda f, m: replace_strings(f["/UserData"], "ParameterFile", []))
    result_case("empty_database_parameter_file.vrt", "database",
                "/DataBase/InputFiles/ParameterFile", "the database's ParameterFile is empty",
                lambda f, m: replace_strings(f["/DataBase/InputFiles"], "ParameterFile", []),
                breaks_layout=False)
    result_case("empty_node_group.vrt", "nodeHistory", "/Mesh/Groups/corners/Nodes",
                "the node group holds no node",
                lambda f, m: replace(f["/Mesh/Groups/corners"], "Nodes", [], np.uint32))

    # --- external step files ---------------------------------------------------
    def ext_name(value):
        def change(f, m):
            mf.attr_str(f[MS1 + "/Step_1"], "ExtHDF5FileName", value)
        return change
    for name, value, what in (
            ("ext_parent_dir.vrt", "../ext_parent_dir_ms1_step1.vrt", "a name with '../'"),
            ("ext_absolute.vrt", os.path.join("/nonexistent", "ext_absolute_ms1_step1.vrt"),
             "an absolute path"),
            ("ext_subdir.vrt", "sub/ext_subdir_ms1_step1.vrt", "a name with a folder"),
            ("ext_dotdot.vrt", "..", "the name '..'"),
            ("ext_empty_name.vrt", "", "an empty name")):
        mutate(outdir, name, ext_name(value), external=True)
        entry(name, "results", MS1 + "/Step_1", "ExtHDF5FileName is " + what)

    mutate(outdir, "ext_missing_file.vrt", lambda f, m: None, external=True)
    os.remove(os.path.join(outdir, "ext_missing_file_ms1_step2.vrt"))
    entry("ext_missing_file.vrt", "results", MS1 + "/Step_2", "the step file of step 2 is missing")

    mutate(outdir, "ext_not_hdf5.vrt", lambda f, m: None, external=True)
    with open(os.path.join(outdir, "ext_not_hdf5_ms1_step3.vrt"), "w") as out:
        out.write("not an HDF5 file\n")
    entry("ext_not_hdf5.vrt", "results", MS1 + "/Step_3", "the step file of step 3 is no HDF5 file")

    def ext_values_short(f, m):
        with h5py.File(os.path.join(outdir, "ext_values_short_ms1_step1.vrt"), "r+") as ext:
            g = ext["/mechDisplacement/air/Nodes"]
            replace(g, "Real", g["Real"][:-1], np.float64)
    mutate(outdir, "ext_values_short.vrt", ext_values_short, external=True)
    entry("ext_values_short.vrt", "results", "/mechDisplacement/air/Nodes/Real",
          "the step file holds values for one node less than the region has")

    # --- files that are broken as a whole --------------------------------------
    good = os.path.join(outdir, "_good.vrt")
    good_file(good)
    with open(good, "rb") as f:
        data = f.read()
    for name, content, what in (
            ("truncated_half.vrt", data[:len(data) // 2], "the first half of a good file"),
            ("truncated_superblock.vrt", data[:100], "the first 100 bytes of a good file"),
            ("truncated_tail.vrt", data[:-64], "a good file without its last 64 bytes"),
            ("empty_file.vrt", b"", "an empty file"),
            ("not_hdf5.vrt", b"<simulation/>\n" * 20, "a text file")):
        with open(os.path.join(outdir, name), "wb") as out:
            out.write(content)
        entry(name, "open", "", what)
    os.remove(good)

    with open(os.path.join(outdir, "corpus.json"), "w") as out:
        json.dump(ENTRIES, out, indent=1)
    return ENTRIES


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_bad_corpus.py OUTDIR")
    build(sys.argv[1])
