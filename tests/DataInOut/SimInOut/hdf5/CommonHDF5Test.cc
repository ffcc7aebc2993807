/*
 * Checks the HDF5 helper functions from CommonHDF5.hh against a second implementation: what the
 * helpers write is described by h5py as JSON and compared, and what h5py writes is read back
 * through the helpers. H5File owns the file id, Describe and RunPython start the python side, and
 * MessageOf turns a thrown Exception into text that can be compared word for word. Each test works
 * on one file in its own temporary folder. A file has to be closed before the other side opens it,
 * so many tests put their writing part in a block of its own. The last tests read complete h5py
 * fixtures and a corpus of broken files.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "General/ResultTypes.hh"
#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"
#include "General/Exception.hh"
#include "support/TestSupport.hh"

using namespace Tessaron;
using json = nlohmann::json;

namespace {

// The python scripts are looked up in the folder of this source file, as the compiler saw it, so
// the source tree has to be present when the tests run.
const std::string kHere = std::filesystem::path(__FILE__).parent_path().string();

//! A fresh HDF5 file with the 1.10 format bounds, closed at the end.
class H5File {
public:
  // Truncates whatever exists at the path. A failed creation is not reported here; it leaves a
  // negative id, which the caller can see through Id().
  explicit H5File(const std::string& path) : path_(path) {
    SuppressHDF5ErrorPrinting();
    hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(fapl, H5F_LIBVER_V110, H5F_LIBVER_V110);
    id_ = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl);
    // The file keeps its own copy of the access properties, so the list can be released as soon as
    // the file is created.
    H5Pclose(fapl);
  }
  //! Opens an existing file read-only.
  H5File(const std::string& path, bool) : path_(path) {
    // The unnamed bool does nothing but select this overload: passing false opens read-only as
    // well. If the library refuses the file, the id stays negative, and
    // BrokenFilesGiveOnlyExceptions relies on that to count such files.
    SuppressHDF5ErrorPrinting();
    id_ = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  }
  ~H5File() { Close(); }
  // Setting the id to -1 makes a second call do nothing, so the destructor may follow an explicit
  // Close. HDF5 keeps a file open underneath while ids of objects in it are open, so tests have to
  // close their group and dataset ids before python gets the file.
  void Close() {
    if (id_ >= 0)
      H5Fclose(id_);
    id_ = -1;
  }
  hid_t Id() const { return id_; }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
  hid_t id_ = -1;
};

//! h5py's view of a file (describe_h5.py).
json Describe(const std::string& file) {
  // The result maps absolute object paths such as "/Mesh" to their properties. Unlike the other
  // commands here, this one does not add 2>&1, because all of the collected text must parse as
  // JSON.
  std::string out;
  const int rc = Tessaron::Test::RunCommand(Tessaron::Test::Python() + " " + kHere + "/describe_h5.py '" + file + "'",
                                  &out);
  // ASSERT_EQ needs a function returning void, so a failed script is recorded here and execution
  // goes on. If the output is not JSON, parse then throws and ends the test.
  EXPECT_EQ(rc, 0) << out;
  return json::parse(out);
}

//! Runs a python snippet that gets the file name as sys.argv[1].
void RunPython(const Tessaron::Test::TempDir& dir, const std::string& code, const std::string& file) {
  // The code is pasted between opening and closing the file, so a snippet works on the open file f
  // and must leave it open for the closing line. The script file is overwritten by each call on
  // the same folder.
  const std::string script = dir.File("snippet.py");
  Tessaron::Test::WriteFile(script, "import sys, h5py, numpy as np\nf = h5py.File(sys.argv[1], 'a')\n" +
                              code + "\nf.close()\n");
  std::string out;
  // A failed assertion returns from this helper but not from the test that called it, so the
  // caller carries on with the file as it is.
  ASSERT_EQ(Tessaron::Test::RunCommand(Tessaron::Test::Python() + " " + script + " '" + file + "' 2>&1", &out), 0)
      << out;
}

// Runs the call and returns the text of the Exception it throws. A call that does not throw is
// recorded as a failure and gives an empty string; exceptions of other types pass through to the
// test framework.
template <class F>
std::string MessageOf(F&& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.GetMsg();
  }
  ADD_FAILURE() << "no Exception raised";
  return "";
}

class CommonHDF5Test : public ::testing::Test {
protected:
  // Must stay declared before path, whose initializer asks this folder for a file name. The
  // framework builds a new fixture object for each test, so tests do not see each other's files.
  Tessaron::Test::TempDir dir;
  std::string path = dir.File("t.h5");
  //! Context suffix of messages raised on the root group of `path`.
  std::string RootContext() const { return " (file '" + path + "', group '/')"; }
};

} // namespace

TEST_F(CommonHDF5Test, AttributesRoundTripWithTheirFileTypes) {
  {
    H5File f(path);
    hid_t g = CreateGroup(f.Id(), "Mesh");
    WriteAttribute(f.Id(), "Mesh", "Dimension", 3u);
    // The value is above the largest signed 32-bit number, 2147483647, so storing or reading it as
    // signed would change it.
    WriteAttribute(f.Id(), "Mesh", "Big", 4000000000u);
    WriteAttribute(f.Id(), "Mesh", "Signed", -7);
    WriteAttribute(f.Id(), "Mesh", "Flag", true);
    WriteAttribute(f.Id(), "Mesh", "Off", false);
    WriteAttribute(f.Id(), "Mesh", "Value", 0.1);
    WriteAttribute(f.Id(), "Mesh", "Type", "static");
    WriteAttribute(g, ".", "Type", std::string("harmonic")); // replaces, relative to g
    WriteAttribute(f.Id(), "Mesh", "Value", 2.5);
    H5Gclose(g);

    unsigned u = 0, big = 0;
    // The flags start at -1, which is neither of the expected results 1 and 0, so a read that
    // leaves its output untouched is noticed.
    int i = 0, flag = -1, off = -1;
    std::string s;
    ReadAttribute(f.Id(), "Mesh", "Dimension", u);
    ReadAttribute(f.Id(), "Mesh", "Big", big);
    ReadAttribute(f.Id(), "Mesh", "Signed", i);
    ReadAttribute(f.Id(), "Mesh", "Flag", flag);
    ReadAttribute(f.Id(), "Mesh", "Off", off);
    ReadAttribute(f.Id(), "Mesh", "Type", s);
    EXPECT_EQ(u, 3u);
    EXPECT_EQ(big, 4000000000u);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(off, 0);
    EXPECT_EQ(s, "harmonic");
  }
  const json d = Describe(path);
  const json& a = d["/Mesh"]["attrs"];
  // Nine writes leave seven attributes, because Type and Value are each written twice and the
  // second write replaces the first.
  ASSERT_EQ(a.size(), 7u);
  const std::vector<std::pair<std::string, std::string>> types = {
      {"Dimension", "uint32"}, {"Big", "uint32"}, {"Signed", "int32"},
      {"Flag", "int32"},       {"Off", "int32"},  {"Value", "float64"}};
  for (const auto& [name, dtype] : types) {
    EXPECT_EQ(a[name]["dtype"], dtype) << name;
    // Numeric attributes are stored as arrays with one element, which is why the value below is
    // taken with index 0.
    EXPECT_EQ(a[name]["shape"], json::array({1})) << name;
  }
  EXPECT_EQ(a["Value"]["value"][0].get<double>(), 2.5);
  // A string attribute is a true scalar: its shape is the empty list, and its value is the string
  // itself rather than a list.
  EXPECT_EQ(a["Type"]["shape"], json::array());
  EXPECT_EQ(a["Type"]["vlen"], true);
  EXPECT_EQ(a["Type"]["cset"], "ascii");
  EXPECT_EQ(a["Type"]["value"], "harmonic");
}

TEST_F(CommonHDF5Test, StringAttributesOfEveryStringKindRead) {
  { H5File f(path); }
  // The block above creates an empty file and closes it, so that python can open it for writing.
  // It is opened again read-only once the snippet is done.
  RunPython(dir,
            "f.attrs.create('fixed', np.bytes_('abc'))\n"              // fixed size 3, null padded
            "f.attrs['utf8'] = 'abc'\n"                                 // variable length, UTF-8
            "t = h5py.h5t.C_S1.copy(); t.set_size(6); t.set_strpad(h5py.h5t.STR_SPACEPAD)\n"
            "a = h5py.h5a.create(f.id, b'spaced', t, h5py.h5s.create(h5py.h5s.SCALAR))\n"
            "a.write(np.array(b'abc   ', dtype='S6'))\n"
            "f.attrs.create('long', np.bytes_('a' * 300))",
            path);
  H5File f(path, true);
  // All three hold "abc" in a different form: exactly 3 bytes without a terminator, variable
  // length in UTF-8, and 6 bytes filled up with spaces. The helper has to remove the padding and
  // give the same string for each. The preset text shows whether the output was really assigned.
  for (const char* name : {"fixed", "utf8", "spaced"}) {
    std::string s = "unchanged";
    ReadAttribute(f.Id(), ".", name, s);
    EXPECT_EQ(s, "abc") << name;
  }
  std::string s;
  // Both "." and "/" name the root group here. The 300 characters show that a long fixed-size
  // string is not cut at a small buffer size such as 256.
  ReadAttribute(f.Id(), "/", "long", s);
  EXPECT_EQ(s, std::string(300, 'a'));
}

TEST_F(CommonHDF5Test, AttributeReadsRefuseWhatDoesNotFitOneValue) {
  { H5File f(path); }
  RunPython(dir,
            "f.attrs.create('three', np.array([1, 2, 3], dtype=np.uint32))\n"
            "f.attrs.create('strings', np.array([b'a', b'b'], dtype=object),"
            " dtype=h5py.string_dtype('ascii'))\n"
            "f.attrs.create('real', np.array([1.5]))\n"
            "f.attrs['text'] = 'abc'\n"
            "f.create_group('g')",
            path);
  H5File f(path, true);
  unsigned u = 0;
  int i = 0;
  std::string s;
  // The context names the location id handed to the helper, not the object that was looked up. It
  // therefore says group '/' even for attributes of "g" or of an object that does not exist.
  const std::string ctx = RootContext();
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  // A value is refused when its count or its kind does not fit: 1.5 is not cut to an int, and
  // reading three numbers as a string complains about the kind rather than the count. Numeric
  // reads give one message for a missing object and a missing attribute, while string reads tell
  // the two apart. The lambdas hold references, so the file and the output variables must outlive
  // this list.
  const std::vector<Case> cases = {
      {[&] { ReadAttribute(f.Id(), ".", "three", u); },
       "cannot read uint attribute ./three: it holds 3 values instead of one" + ctx},
      {[&] { ReadAttribute(f.Id(), ".", "strings", s); },
       "cannot obtain string attribute value for ./strings: it holds 2 values instead of one" +
           ctx},
      {[&] { ReadAttribute(f.Id(), ".", "real", i); },
       "cannot read int attribute ./real: it holds no int value" + ctx},
      {[&] { ReadAttribute(f.Id(), ".", "text", u); },
       "cannot read uint attribute ./text: it holds no uint value" + ctx},
      {[&] { ReadAttribute(f.Id(), ".", "three", s); },
       "cannot obtain string attribute value for ./three: it holds no string" + ctx},
      {[&] { ReadAttribute(f.Id(), "g", "missing", i); },
       "cannot read int attribute g/missing" + ctx},
      {[&] { ReadAttribute(f.Id(), "nothere", "a", u); },
       "cannot read uint attribute nothere/a" + ctx},
      {[&] { ReadAttribute(f.Id(), "nothere", "a", s); },
       "ReadAttribute: cannot open object nothere" + ctx},
      {[&] { ReadAttribute(f.Id(), "g", "a", s); },
       "ReadAttribute: cannot open attribute g/a" + ctx},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf(c.call), c.message);
  // A refused read must leave its output alone: u and s still hold what they were given before the
  // first case.
  EXPECT_EQ(u, 0u);
  EXPECT_EQ(s, "");
}

TEST_F(CommonHDF5Test, AttributeWriteFailuresAreLocatedAndNameTheObject) {
  H5File f(path);
  // Written out instead of using MessageOf because the source file carried by the exception is
  // checked as well as its text.
  try {
    WriteAttribute(f.Id(), "Missing", "a", 1u);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMsg(), "cannot write uint attribute Missing/a" + RootContext());
    // The expected location is relative to the source root, so it does not depend on where the
    // tree was built.
    EXPECT_EQ(e.GetFile(), "DataInOut/SimInOut/hdf5/CommonHDF5.cc");
  }
  // In C++ a string literal converts to bool by a standard conversion, which is preferred over
  // building a std::string. The word "string" in the message shows that the literal is handled as
  // text and not as a flag.
  EXPECT_EQ(MessageOf([&] { WriteAttribute(f.Id(), "Missing", "a", "x"); }),
            "cannot write string attribute: cannot open object Missing" + RootContext());
  // A bool is stored as an int, so its error message speaks of an int attribute too.
  EXPECT_EQ(MessageOf([&] { WriteAttribute(f.Id(), "Missing", "a", true); }),
            "cannot write int attribute Missing/a" + RootContext());
  EXPECT_EQ(MessageOf([&] { WriteAttribute(f.Id(), "Missing", "a", 1.0); }),
            "cannot write double attribute Missing/a" + RootContext());
}

TEST_F(CommonHDF5Test, DataSetsAreCompressedOnlyFrom64KiB) {
  struct Case {
    std::string name;
    std::size_t n;
    char type; // 'd' double, 'u' unsigned, 'i' int
    int level;
    bool chunked;
  };
  // The limit is counted in bytes, not elements: 8192 doubles and 16384 four-byte integers are
  // both exactly 65536 bytes, and one element less stays below it. Level 0 keeps even a dataset of
  // that size contiguous, and an empty dataset is contiguous as well.
  const std::vector<Case> cases = {
      {"d8191", 8191, 'd', 6, false}, {"d8192", 8192, 'd', 6, true},
      {"u16383", 16383, 'u', 6, false}, {"u16384", 16384, 'u', 6, true},
      {"u16384l0", 16384, 'u', 0, false}, {"i16384l1", 16384, 'i', 1, true},
      {"empty", 0, 'd', 6, false},
  };
  {
    H5File f(path);
    for (const Case& c : cases) {
      const hsize_t dims[1] = {c.n};
      std::vector<double> d(c.n);
      std::vector<unsigned> u(c.n);
      std::vector<int> i(c.n);
      // The doubles are multiples of 0.25 and therefore exact in binary. The unsigned values stay
      // above the signed range, and the ints run from -9000 up to 7383 for 16384 elements, so both
      // signs occur.
      for (std::size_t k = 0; k < c.n; ++k) {
        d[k] = 0.5 * k - 3.25;
        u[k] = static_cast<unsigned>(4000000000u - k);
        i[k] = static_cast<int>(k) - 9000;
      }
      if (c.type == 'd')
        WriteDataSet(f.Id(), c.name, 1, dims, c.n, d.data(), c.level);
      else if (c.type == 'u')
        WriteDataSet(f.Id(), c.name, 1, dims, c.n, u.data(), c.level);
      else
        WriteDataSet(f.Id(), c.name, 1, dims, c.n, i.data(), c.level);
    }
  }
  const json d = Describe(path);
  for (const Case& c : cases) {
    const json& e = d["/" + c.name];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(e["dtype"], c.type == 'd' ? "float64" : c.type == 'u' ? "uint32" : "int32");
    EXPECT_EQ(e["shape"], json::array({c.n}));
    if (c.chunked) {
      // The chunk has the shape of the whole dataset, so the data is compressed as a single chunk.
      EXPECT_EQ(e["chunks"], json::array({c.n}));
      // shuffle (2) before deflate (1) at the given level
      EXPECT_EQ(e["filters"], json::array({2, 1}));
      EXPECT_EQ(e["filter_opts"][1], json::array({c.level}));
    } else {
      EXPECT_EQ(e["layout"], "contiguous");
      EXPECT_EQ(e["filters"], json::array());
    }
    // Samples every 997th element instead of comparing all of them. For 8191 values that gives the
    // 9 indices from 0 to 7976; for the empty dataset the loop does not run.
    for (std::size_t k = 0; k < c.n; k += 997) {
      if (c.type == 'd')
        EXPECT_EQ(e["value"][k].get<double>(), 0.5 * k - 3.25);
      else if (c.type == 'u')
        EXPECT_EQ(e["value"][k].get<unsigned>(), 4000000000u - k);
      else
        EXPECT_EQ(e["value"][k].get<int>(), static_cast<int>(k) - 9000);
    }
  }
}

TEST_F(CommonHDF5Test, OnlyDataSetsWithoutFiltersCountAsPlainCopies) {
  {
    H5File f(path);
    const std::vector<double> d(8192, 1.5);
    const hsize_t small[1] = {8191}, large[1] = {8192};
    // CreateGroup returns an open id that the caller has to close. Here the group just has to
    // exist, because WriteDataSet does not create parents.
    H5Gclose(CreateGroup(f.Id(), "G"));
    WriteDataSet(f.Id(), "G/small", 1, small, 8191, d.data(), 6);    // below 64 KiB: plain
    WriteDataSet(f.Id(), "G/deflated", 1, large, 8192, d.data(), 6); // shuffle + deflate
    WriteDataSet(f.Id(), "G/level0", 1, large, 8192, d.data(), 0);
    // Chunked but without filters: still a plain copy.
    hid_t space = H5Screate_simple(1, large, nullptr);
    // Built with the plain HDF5 calls because WriteDataSet chunks a dataset when it also
    // compresses it. The 8192 values fall into 8 chunks of 1024, with no filter set on the
    // property list.
    hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    const hsize_t chunk[1] = {1024};
    ASSERT_GE(H5Pset_chunk(dcpl, 1, chunk), 0);
    hid_t ds = H5Dcreate2(f.Id(), "G/chunked", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, dcpl,
                          H5P_DEFAULT);
    ASSERT_GE(ds, 0);
    ASSERT_GE(H5Dwrite(ds, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, d.data()), 0);
    H5Dclose(ds);
    H5Pclose(dcpl);
    H5Sclose(space);
  }
  // h5py's view is the reference for which datasets carry filters.
  const json described = Describe(path);
  EXPECT_EQ(described["/G/deflated"]["filters"], json::array({2, 1}));
  EXPECT_EQ(described["/G/chunked"]["filters"], json::array());
  H5File f(path, true);
  ASSERT_GE(f.Id(), 0);
  // Relative and absolute paths both work. A group, a missing dataset, a missing parent and a path
  // that runs through a dataset all give false instead of an exception.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"G/small", true},     {"/G/level0", true}, {"G/chunked", true},
      {"G/deflated", false}, {"G", false},        {"G/missing", false},
      {"H/small", false},    {"G/small/x", false},
  };
  for (const auto& [name, plain] : cases)
    EXPECT_EQ(StoredWithoutFilters(f.Id(), name), plain) << name;
}

TEST_F(CommonHDF5Test, DataSetsReadBackWhatWasWritten) {
  H5File f(path);
  // Four rows of three values, passed as one flat array. The count handed to WriteDataSet must
  // equal the product of the dimensions, here 12.
  const hsize_t dims[2] = {4, 3};
  std::vector<double> d(12);
  std::vector<unsigned> u(12);
  std::vector<int> i(12);
  for (int k = 0; k < 12; ++k) {
    // Most of these fractions have no exact binary form, so the exact comparison below shows that
    // no digits are lost on the way through the compressed file.
    d[k] = 1.0 / (k + 1);
    u[k] = 100u * k;
    i[k] = -k;
  }
  WriteDataSet(f.Id(), "d", 2, dims, 12, d.data(), 1);
  WriteDataSet(f.Id(), "u", 2, dims, 12, u.data(), 1);
  WriteDataSet(f.Id(), "i", 2, dims, 12, i.data(), 1);
  const hsize_t none[1] = {0};
  // With no values a null pointer is accepted. The cast is what tells the helper that the empty
  // dataset holds doubles.
  WriteDataSet(f.Id(), "none", 1, none, 0, static_cast<const double*>(nullptr), 1);

  StdVector<double> rd;
  StdVector<UInt> ru(50); // larger storage is kept, the size follows the dataset
  StdVector<int> ri;
  ReadDataSet(f.Id(), "d", rd);
  ReadDataSet(f.Id(), "u", ru);
  ReadDataSet(f.Id(), "i", ri);
  ASSERT_EQ(rd.GetSize(), 12u);
  ASSERT_EQ(ru.GetSize(), 12u);
  ASSERT_EQ(ri.GetSize(), 12u);
  for (UInt k = 0; k < 12; ++k) {
    EXPECT_EQ(rd[k], d[k]);
    EXPECT_EQ(ru[k], u[k]);
    EXPECT_EQ(ri[k], i[k]);
  }
  // Starts with three elements, so the check for size 0 shows that reading an empty dataset
  // shrinks the vector.
  StdVector<double> empty(3);
  ReadDataSet(f.Id(), "none", empty);
  EXPECT_EQ(empty.GetSize(), 0u);

  double buffer[12] = {};
  // This form reads into memory of the caller, who states how many values fit.
  // DataSetFailuresNameTheDataSet covers the case where the room is too small.
  ReadDataSet(f.Id(), "d", buffer, 12);
  EXPECT_EQ(buffer[11], d[11]);
  // Integers convert into doubles, not the other way round.
  ReadDataSet(f.Id(), "i", buffer, 12);
  EXPECT_EQ(buffer[5], -5.0);

  EXPECT_EQ(GetNumberOfElements(f.Id(), "d"), 12u);
  // The dimensions come back in the order they were written, so the flat count 12 splits into 4
  // rows and 3 columns.
  const StdVector<UInt> shape = GetDims(f.Id(), "u");
  ASSERT_EQ(shape.GetSize(), 2u);
  EXPECT_EQ(shape[0], 4u);
  EXPECT_EQ(shape[1], 3u);
}

TEST_F(CommonHDF5Test, DataSetFailuresNameTheDataSet) {
  H5File f(path);
  const hsize_t dims[1] = {4};
  const double d[4] = {1, 2, 3, 4};
  WriteDataSet(f.Id(), "d", 1, dims, 4, d, 1);
  const std::string ctx = RootContext();
  double small[3];
  int ints[4];
  StdVector<int> vi;
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  // Reading checks the room and the kind of value: 4 values do not go into room for 3, and doubles
  // are not cut to integers. Writing a dataset under a name in use is refused, whereas an
  // attribute is replaced. The value count has to fill the dimensions, and missing parent groups
  // are not created.
  const std::vector<Case> cases = {
      {[&] { ReadDataSet(f.Id(), "d", small, 3); },
       "error reading dataset d: its 4 values do not fit into room for 3" + ctx},
      {[&] { ReadDataSet(f.Id(), "d", ints, 4); },
       "error reading dataset d: it holds no integer values" + ctx},
      {[&] { ReadDataSet(f.Id(), "d", vi); },
       "error reading dataset d: it holds no integer values" + ctx},
      {[&] { ReadDataSet(f.Id(), "x", small, 3); },
       "cannot open dataset x for reading: -1" + ctx},
      {[&] { ReadDataSet(f.Id(), "x", vi); }, "cannot open hdf5 data set 'x'" + ctx},
      {[&] { WriteDataSet(f.Id(), "d", 1, dims, 4, d, 1); }, "cannot create dataset 'd'" + ctx},
      {[&] { WriteDataSet(f.Id(), "e", 1, dims, 3, d, 1); },
       "cannot create dataset 'e': 3 values do not fill its dimensions" + ctx},
      {[&] { WriteDataSet(f.Id(), "no/parent", 1, dims, 4, d, 1); },
       "cannot create dataset 'no/parent'" + ctx},
      {[&] { GetNumberOfElements(f.Id(), "x"); }, "cannot open hdf5 data set 'x'" + ctx},
      {[&] { GetDims(f.Id(), "x"); }, "cannot open hdf5 data set 'x'" + ctx},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf(c.call), c.message);
}

TEST_F(CommonHDF5Test, StringDataSetsRoundTrip) {
  {
    H5File f(path);
    // The empty string and the 500-character one show that each entry keeps its own length and
    // that an empty entry is not dropped.
    StdVector<std::string> names = {"x", "y", "", std::string(500, 'z')};
    WriteStringArray(f.Id(), "DOFNames", names);
    WriteStringDataSet(f.Id(), "Unit", "m/s^2");
    WriteStringArray(f.Id(), "Empty", StdVector<std::string>());
    // The vector starts with an entry of its own, which the read has to replace rather than
    // extend.
    StdVector<std::string> back(1, "old");
    ReadStringArray(f.Id(), "DOFNames", back);
    ASSERT_EQ(back.GetSize(), 4u);
    for (UInt k = 0; k < 4; ++k)
      EXPECT_EQ(back[k], names[k]);
    std::string unit;
    ReadStringDataSet(f.Id(), "Unit", unit);
    EXPECT_EQ(unit, "m/s^2");
    // An empty array is a valid result and clears the four strings left from the previous read.
    // Reading the same dataset as a single string fails, because there is no first entry to
    // return.
    ReadStringArray(f.Id(), "Empty", back);
    EXPECT_EQ(back.GetSize(), 0u);
    EXPECT_EQ(MessageOf([&] { ReadStringDataSet(f.Id(), "Empty", unit); }),
              "cannot read string dataset Empty: it holds no string" + RootContext());
  }
  const json d = Describe(path);
  for (const char* name : {"/DOFNames", "/Unit", "/Empty"}) {
    EXPECT_EQ(d[name]["vlen"], true) << name;
    EXPECT_EQ(d[name]["cset"], "ascii") << name;
    EXPECT_EQ(d[name]["layout"], "contiguous") << name;
  }
  // A single string is stored as an array with one entry, unlike the scalar used for string
  // attributes.
  EXPECT_EQ(d["/Unit"]["shape"], json::array({1}));
  EXPECT_EQ(d["/Unit"]["value"], json::array({"m/s^2"}));
  EXPECT_EQ(d["/DOFNames"]["value"][1], "y");
}

TEST_F(CommonHDF5Test, StringDataSetsOfOtherKindsReadSafely) {
  { H5File f(path); }
  RunPython(dir,
            "f['fixed'] = np.array([b'ab', b'cde', b''])\n"                       // S3
            "f.create_dataset('utf8', data=['x', 'yz'], dtype=h5py.string_dtype())\n"
            "f['numbers'] = np.arange(5, dtype=np.int32)\n"
            "f.create_dataset('many', data=[b'first', b'second'],"
            " dtype=h5py.string_dtype('ascii'))",
            path);
  H5File f(path, true);
  StdVector<std::string> v;
  // The entries have a fixed size of 3 bytes. "cde" fills all of them and leaves no room for a
  // terminator, so the end of an entry has to come from the stored size, while "ab" ends at its
  // padding.
  ReadStringArray(f.Id(), "fixed", v);
  ASSERT_EQ(v.GetSize(), 3u);
  EXPECT_EQ(v[0], "ab");
  EXPECT_EQ(v[1], "cde");
  EXPECT_EQ(v[2], "");
  ReadStringArray(f.Id(), "utf8", v);
  ASSERT_EQ(v.GetSize(), 2u);
  EXPECT_EQ(v[1], "yz");
  std::string s;
  ReadStringDataSet(f.Id(), "many", s); // several strings: the first one
  EXPECT_EQ(s, "first");
  // The numbers are refused instead of being read as characters or converted to text.
  EXPECT_EQ(MessageOf([&] { ReadStringArray(f.Id(), "numbers", v); }),
            "cannot read string array dataset numbers: it holds no strings" + RootContext());
  EXPECT_EQ(MessageOf([&] { ReadStringDataSet(f.Id(), "numbers", s); }),
            "cannot read string dataset numbers: it holds no strings" + RootContext());
  EXPECT_EQ(MessageOf([&] { ReadStringArray(f.Id(), "x", v); }),
            "cannot open string array dataset x" + RootContext());
  EXPECT_EQ(MessageOf([&] { ReadStringDataSet(f.Id(), "x", s); }),
            "cannot open string dataset x" + RootContext());
  // The file was opened read-only, so creating a dataset must fail, and the message must name the
  // dataset rather than stay silent about it.
  EXPECT_EQ(MessageOf([&] { WriteStringArray(f.Id(), "new", v); }),
            "cannot create string array dataset new" + RootContext());
}

// Values stored in another type are converted by the library through a
// buffer that small reads get in their own size: every count around the
// size where the default buffer takes over reads the stored values.
TEST_F(CommonHDF5Test, ConvertedReadsOfEveryCountGiveTheStoredValues) {
  // The values next to 65536 bracket the point where the buffering changes; 1 and 7 are far below
  // it and 300000 is far above.
  const std::vector<UInt> counts = {1, 7, 65535, 65536, 65537, 300000};
  const std::vector<UInt> stringCounts = {1, 3, 65535, 65536, 70000};
  { H5File f(path); }
  // The counts are written into the python loops, so both sides use the same list. The comma left
  // after the last number is legal in a python list.
  std::string code = "for n in [";
  for (UInt n : counts)
    code += std::to_string(n) + ",";
  // The formula gives numbers below 30011, which fit into 16 signed bits, and neighbours differ,
  // so shifted or repeated elements are noticed. For example, index 4 holds 31676 - 30011 = 1665.
  code += "]:\n"
          "    v = (np.arange(n, dtype=np.int64) * 7919) % 30011\n"
          "    f['i16_%d' % n] = v.astype('<i2')\n"
          "    f['i64be_%d' % n] = v.astype('>i8')\n"
          "for n in [";
  for (UInt n : stringCounts)
    code += std::to_string(n) + ",";
  code += "]:\n"
          "    f.create_dataset('s_%d' % n, data=['v%d' % k for k in range(n)],"
          " dtype=h5py.string_dtype('ascii'))";
  RunPython(dir, code, path);
  H5File f(path, true);
  for (UInt n : counts) {
    // The first kind has to be widened from 2 bytes. The second has its 8 bytes in big-endian
    // order, so for the unsigned target they are both swapped and narrowed.
    for (const char* name : {"i16_", "i64be_"}) {
      SCOPED_TRACE(name + std::to_string(n));
      StdVector<UInt> u;
      StdVector<double> d;
      ReadDataSet(f.Id(), name + std::to_string(n), u);
      ReadDataSet(f.Id(), name + std::to_string(n), d);
      ASSERT_EQ(u.GetSize(), n);
      ASSERT_EQ(d.GetSize(), n);
      // Mismatches are counted and checked once, so a broken read gives one failure per dataset
      // instead of up to 300000.
      UInt wrong = 0;
      for (UInt k = 0; k < n; ++k) {
        const UInt expected = static_cast<UInt>((std::uint64_t(k) * 7919) % 30011);
        wrong += u[k] != expected || d[k] != expected;
      }
      EXPECT_EQ(wrong, 0u);
    }
  }
  for (UInt n : stringCounts) {
    SCOPED_TRACE("s_" + std::to_string(n));
    StdVector<std::string> v;
    ReadStringArray(f.Id(), "s_" + std::to_string(n), v);
    ASSERT_EQ(v.GetSize(), n);
    UInt wrong = 0;
    for (UInt k = 0; k < n; ++k)
      wrong += v[k] != "v" + std::to_string(k);
    EXPECT_EQ(wrong, 0u);
  }
}

// Every link below the root is looked at once: a group linking to itself
// passes, also when its damaged header counts only one link to it (the
// library's own walk then recurses until the stack is gone); an external
// link at any depth is refused, naming its path.
TEST_F(CommonHDF5Test, LinkWalkMeetsEveryGroupOnceAndRefusesOuterLinks) {
  // The second case relies on version 1 object headers, which the earliest format gives: byte 0 is
  // the version and bytes 4 to 7 hold the link count. The snippet checks for a count of 2, one
  // link from the parent and one from the group itself, and overwrites it with 1. It then opens
  // the file again because the script ends with f.close().
  const struct {
    const char* label;
    const char* code; // h5py on the file f, made with the earliest format
    std::string expected; // empty: passes
  } cases[] = {
      {"hard and soft links in a cycle",
       "g = f.create_group('a/loop')\n"
       "g['self'] = g\n"
       "f['a/soft'] = h5py.SoftLink('/a/loop')\n",
       ""},
      {"self link counted once",
       "g = f.create_group('a/loop')\n"
       "g['self'] = g\n"
       "addr = h5py.h5o.get_info(g.id).addr\n"
       "f.close()\n"
       "raw = open(sys.argv[1], 'r+b')\n"
       "raw.seek(addr)\n"
       "head = raw.read(8)\n"
       "assert head[0] == 1 and int.from_bytes(head[4:8], 'little') == 2, head\n"
       "raw.seek(addr + 4)\n"
       "raw.write((1).to_bytes(4, 'little'))\n"
       "raw.close()\n"
       "f = h5py.File(sys.argv[1], 'r')\n",
       ""},
      {"external link three groups down",
       "f.create_group('a/b/c')\n"
       "f['a/b/c/ext'] = h5py.ExternalLink('other.h5', '/x')\n",
       "The HDF5 file 'F' holds the link '/a/b/c/ext' to 'other.h5:/x' into another file; "
       "external and user-defined links are not followed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(path);
    {
      const std::string script = dir.File("links.py");
      Tessaron::Test::WriteFile(script, std::string("import sys, h5py\n"
                                                    "f = h5py.File(sys.argv[1], 'w', "
                                                    "libver='earliest')\n") +
                                            c.code + "f.close()\n");
      std::string out;
      ASSERT_EQ(Tessaron::Test::RunCommand(
                    Tessaron::Test::Python() + " " + script + " '" + path + "' 2>&1", &out),
                0)
          << out;
    }
    H5File f(path, true);
    ASSERT_GE(f.Id(), 0);
    std::string message;
    // MessageOf does not fit here, because it counts a call without an exception as a failure. In
    // this test an empty message is the expected result for the files that pass.
    try {
      // The second argument is the name that the message uses for the file, which is why the
      // expected text speaks of 'F' and not of the path.
      CheckNoExternalLinks(f.Id(), "F");
    } catch (const Exception& e) {
      message = e.GetMsg();
    }
    EXPECT_EQ(message, c.expected);
  }
}

TEST_F(CommonHDF5Test, LargeDataSetsReadTheStoredValuesWhateverTheirStorage) {
  // From 1 MiB on, contiguous data in the memory type's own layout is copied
  // from the file by several threads; every other storage goes through the
  // library's conversion. A user block shifts every offset in the file.
  const UInt n = 700001;
  // Each dataset takes 5600008 bytes before compression, either 700001 doubles or 1400002
  // four-byte integers. All of them are thus well above the 1 MiB limit, and what differs is the
  // storage.
  const std::string script = dir.File("large.py");
  Tessaron::Test::WriteFile(
      script,
      "import sys, h5py, numpy as np\n"
      "n = int(sys.argv[2])\n"
      "v = (np.arange(n, dtype=np.int64) * 7919) % 30011\n"
      "with h5py.File(sys.argv[1], 'w', userblock_size=4096) as f:\n"
      "    f['f8'] = v * 0.5 - 3.25\n"
      "    f['f8be'] = (v * 0.5 - 3.25).astype('>f8')\n"
      "    f.create_dataset('f8zip', data=v * 0.5 - 3.25, chunks=(65536,), compression='gzip')\n"
      "    f['u4'] = np.concatenate([v, v]).astype('<u4')\n"
      "    f['i4'] = np.concatenate([v, v]).astype('<i4')\n");
  std::string out;
  ASSERT_EQ(Tessaron::Test::RunCommand(Tessaron::Test::Python() + " " + script + " '" + path +
                                           "' " + std::to_string(n) + " 2>&1",
                                       &out),
            0)
      << out;
  // The product needs 64 bits: for the last index, 700000 * 7919 is 5543300000, which is more than
  // an unsigned 32-bit number can hold.
  const auto stored = [](UInt k) { return static_cast<UInt>((std::uint64_t(k) * 7919) % 30011); };
  H5File f(path, true);
  // The same values are stored in three ways: plain, with swapped bytes, and in compressed chunks.
  // Each is read into both vector types, and all reads must agree.
  for (const char* name : {"f8", "f8be", "f8zip"}) {
    SCOPED_TRACE(name);
    StdVector<double> d;
    std::vector<double> v;
    ReadDataSet(f.Id(), name, d);
    ReadDataSet(f.Id(), name, v);
    ASSERT_EQ(d.GetSize(), n);
    ASSERT_EQ(v.size(), std::size_t(n));
    UInt wrong = 0;
    for (UInt k = 0; k < n; ++k)
      wrong += d[k] != stored(k) * 0.5 - 3.25 || v[k] != d[k];
    EXPECT_EQ(wrong, 0u);
  }
  // Each dataset is read as unsigned, signed and double, so one stored type meets both a matching
  // target and others. The values are small enough for all three.
  for (const char* name : {"u4", "i4"}) {
    SCOPED_TRACE(name);
    StdVector<UInt> u;
    StdVector<int> i;
    StdVector<double> d;
    ReadDataSet(f.Id(), name, u);
    ReadDataSet(f.Id(), name, i);
    ReadDataSet(f.Id(), name, d);
    ASSERT_EQ(u.GetSize(), 2 * n);
    ASSERT_EQ(i.GetSize(), 2 * n);
    ASSERT_EQ(d.GetSize(), 2 * n);
    UInt wrong = 0;
    for (UInt k = 0; k < 2 * n; ++k) {
      // The file holds the sequence twice in a row, so element n is again the first value of the
      // sequence.
      const UInt expected = stored(k % n);
      wrong += u[k] != expected || i[k] != static_cast<int>(expected) || d[k] != expected;
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(CommonHDF5Test, ExtendibleDataSetsGrowInOrder) {
  {
    H5File f(path);
    hid_t g = CreateGroup(f.Id(), "R");
    const unsigned a[3] = {10, 20, 30}, b[2] = {40, 50};
    AppendTo1DDataSet(g, "StepNumbers", a, 3);
    AppendTo1DDataSet(g, "StepNumbers", b, 2);
    const double v[2] = {0.1, 0.2};
    // Appending nothing still creates the dataset, with a null pointer accepted for zero values.
    // The second empty append finds the dataset there and leaves it at length 0.
    AppendTo1DDataSet(g, "StepValues", static_cast<const double*>(nullptr), 0);
    AppendTo1DDataSet(g, "StepValues", v, 0);
    AppendTo1DDataSet(g, "Only", v, 2);
    AppendTo1DDataSet(g, "Only", v + 1, 1);

    // Three rows of two values: the first append writes rows 1 and 2, and the second starts at
    // rows + 4, which is the row holding 5 and 6.
    const double rows[6] = {1, 2, 3, 4, 5, 6};
    AppendRowsTo2DDataSet(g, "Two", 2, 2, rows);
    AppendRowsTo2DDataSet(g, "Two", 1, 2, rows + 4);
    AppendRowsTo2DDataSet(g, "One", 3, 1, rows);
    std::vector<double> wide(2 * 200);
    for (std::size_t k = 0; k < wide.size(); ++k)
      wide[k] = k * 0.25;
    AppendRowsTo2DDataSet(g, "Wide", 1, 200, wide.data());
    AppendRowsTo2DDataSet(g, "Wide", 1, 200, wide.data() + 200);
    // Zero rows create the dataset as well. The number of columns is fixed from then on, while the
    // rows can still grow.
    AppendRowsTo2DDataSet(g, "Created", 0, 3, nullptr);

    StdVector<UInt> sn;
    ReadDataSet(g, "StepNumbers", sn);
    ASSERT_EQ(sn.GetSize(), 5u);
    EXPECT_EQ(sn[4], 50u);
    // The column count of an existing dataset cannot change, zero columns are refused, and a 2D
    // dataset is not extended as if it were 1D. The messages name group '/R', since the helpers
    // were given g and not the file.
    EXPECT_EQ(MessageOf([&] { AppendRowsTo2DDataSet(g, "Two", 1, 3, rows); }),
              "cannot open/create growing 2D dataset 'Two': it has 2 columns, not 3 (file '" +
                  path + "', group '/R')");
    EXPECT_EQ(MessageOf([&] { AppendRowsTo2DDataSet(g, "Zero", 1, 0, rows); }),
              "cannot open/create growing 2D dataset 'Zero': it needs at least one column (file '" +
                  path + "', group '/R')");
    EXPECT_EQ(MessageOf([&] { AppendTo1DDataSet(g, "Two", a, 1); }),
              "cannot open/create 1D dataset 'Two': it is not one-dimensional (file '" + path +
                  "', group '/R')");
    H5Gclose(g);
  }
  const json d = Describe(path);
  // Compares the stored layout of one dataset below /R. A maximum of -1 stands for a dimension
  // without limit, and datasets that grow carry no filters.
  const auto expect = [&](const std::string& name, const json& shape, const json& maxshape,
                          const json& chunks, const std::string& dtype) {
    const json& e = d["/R/" + name];
    EXPECT_EQ(e["shape"], shape) << name;
    EXPECT_EQ(e["maxshape"], maxshape) << name;
    EXPECT_EQ(e["chunks"], chunks) << name;
    EXPECT_EQ(e["dtype"], dtype) << name;
    EXPECT_EQ(e["filters"], json::array()) << name;
  };
  // The expected chunks hold as many whole rows as fit into 1024 bytes, but at least one. That
  // gives 256 four-byte or 128 eight-byte values in 1D. Two columns take 16 bytes per row and give
  // 64 rows, three take 24 bytes and give 42, and 200 columns take 1600 bytes, so a chunk is a
  // single row.
  expect("StepNumbers", {5}, {-1}, {256}, "uint32");
  expect("StepValues", {0}, {-1}, {128}, "float64");
  expect("Only", {3}, {-1}, {128}, "float64");
  expect("Two", {3, 2}, {-1, 2}, {64, 2}, "float64");
  expect("One", {3, 1}, {-1, 1}, {128, 1}, "float64");
  expect("Wide", {2, 200}, {-1, 200}, {1, 200}, "float64");
  expect("Created", {0, 3}, {-1, 3}, {42, 3}, "float64");
  EXPECT_EQ(d["/R/StepNumbers"]["value"], json::array({10, 20, 30, 40, 50}));
  EXPECT_EQ(d["/R/Only"]["value"], json::array({0.1, 0.2, 0.2}));
  EXPECT_EQ(d["/R/Two"]["value"], json::parse("[[1,2],[3,4],[5,6]]"));
  // The last value of the second row is element 200 + 199 = 399 of the array that was appended in
  // two halves.
  EXPECT_EQ(d["/R/Wide"]["value"][1][199].get<double>(), 399 * 0.25);
}

TEST_F(CommonHDF5Test, GroupsAreCreatedWithTheirParents) {
  H5File f(path);
  hid_t c = CreateGroup(f.Id(), "A/B/C");
  ASSERT_GE(c, 0);
  H5Gclose(c);
  EXPECT_TRUE(LinkExists(f.Id(), "A"));
  EXPECT_TRUE(LinkExists(f.Id(), "A/B"));
  // With false as the last argument an existing group is an error; with true the existing group is
  // opened and its id returned.
  EXPECT_EQ(MessageOf([&] { CreateGroup(f.Id(), "A/B/C", false); }),
            "Group 'A/B/C' already exists" + RootContext());
  hid_t again = CreateGroup(f.Id(), "A/B/C", true);
  EXPECT_GE(again, 0);
  H5Gclose(again);
  // The path is absolute, but the lookup of X below starts from this group, and so the message
  // gives '/A/B' as its context.
  hid_t b = OpenGroup(f.Id(), "/A/B");
  EXPECT_EQ(MessageOf([&] { OpenGroup(b, "X"); }),
            "cannot open hdf5 group 'X' (file '" + path + "', group '/A/B')");
  H5Gclose(b);
  // Counts direct links only: the root holds A, while B and C lie deeper.
  EXPECT_EQ(GetGroupInfo(f.Id()).nlinks, 1u);
  // Without a valid id there is no file or group to name, so the message ends with a fixed note in
  // place of the usual context.
  EXPECT_EQ(MessageOf([&] { GetGroupInfo(-1); }),
            "cannot get hdf5 group info (no valid HDF5 location)");
}

TEST_F(CommonHDF5Test, ExistenceWalksThePathOneLinkAtATime) {
  {
    H5File f(path);
    H5Gclose(CreateGroup(f.Id(), "A/B"));
    const hsize_t dims[1] = {1};
    const unsigned one[1] = {1};
    WriteDataSet(f.Id(), "A/ds", 1, dims, 1, one, 0);
    WriteAttribute(f.Id(), "A", "Dimension", 2u);
  }
  // The soft link points to nothing, which separates the question whether a link exists from the
  // question whether its target does.
  RunPython(dir, "f['A/soft'] = h5py.SoftLink('/nowhere')", path);
  H5File f(path, true);
  // Empty parts, "." parts and a trailing slash are skipped, but an entirely empty path gives
  // false. A dangling soft link counts as existing, yet nothing exists below it. A missing parent,
  // or a dataset in the middle of a path, gives false instead of an error.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"A", true},        {"A/B", true},      {"/A/B", true},   {"A//B/", true},
      {"./A/./B", true},  {"A/ds", true},     {"A/soft", true}, {"A/X", false},
      {"A/X/Y/Z", false}, {"X/Y", false},     {"A/ds/x", false}, {"A/soft/x", false},
      {"", false},        {".", true},        {"/", true},
  };
  for (const auto& [p, exists] : cases)
    EXPECT_EQ(LinkExists(f.Id(), p), exists) << p;
  hid_t a = OpenGroup(f.Id(), "A");
  EXPECT_TRUE(LinkExists(a, "B"));
  // An absolute path is looked up from the root of the file even when the location is a group.
  EXPECT_TRUE(LinkExists(a, "/A/B"));
  EXPECT_TRUE(AttributeExists(a, ".", "Dimension"));
  H5Gclose(a);
  EXPECT_TRUE(AttributeExists(f.Id(), "A", "Dimension"));
  EXPECT_FALSE(AttributeExists(f.Id(), "A", "Other"));
  // A path that cannot be followed to an object, be it missing or a dangling link, means no
  // attribute and is not an error.
  EXPECT_FALSE(AttributeExists(f.Id(), "X/Y", "Dimension"));
  EXPECT_FALSE(AttributeExists(f.Id(), "A/soft", "Dimension"));
  // An invalid location is a mistake of the caller and raises, so it cannot be taken for a link
  // that does not exist.
  EXPECT_EQ(MessageOf([&] { LinkExists(-1, "A"); }),
            "cannot look for link 'A': no valid HDF5 location");
}

TEST_F(CommonHDF5Test, LinkNamesByIndexCoverEveryLinkOnce) {
  H5File f(path);
  for (const char* name : {"b", "a", "MultiStep_12", "MultiStep_2"})
    H5Gclose(CreateGroup(f.Id(), name));
  // The native order of the name index is the library's storage order.
  std::set<std::string> names;
  ASSERT_EQ(GetGroupInfo(f.Id()).nlinks, 4u);
  for (hsize_t i = 0; i < 4; ++i)
    names.insert(GetObjNameByIdx(f.Id(), i));
  // Four indices filling a set of four names means that each link came up exactly once, whatever
  // the order.
  EXPECT_EQ(names, (std::set<std::string>{"MultiStep_12", "MultiStep_2", "a", "b"}));
  try {
    // Valid indices run from 0 to 3, so 4 is the first one past the end.
    GetObjNameByIdx(f.Id(), 4);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetMsg(), "Was not able to determine name" + RootContext());
    EXPECT_NE(e.GetLine(), 0);
  }
}

TEST_F(CommonHDF5Test, StepGroupsAreFoundByTheirPaths) {
  EXPECT_EQ(MultiStepPath(2, true), "/Results/History/MultiStep_2");
  EXPECT_EQ(MultiStepPath(1, false), "/Results/Mesh/MultiStep_1");
  EXPECT_EQ(StepPath(1, 10), "/Results/Mesh/MultiStep_1/Step_10");
  H5File f(path);
  H5Gclose(CreateGroup(f.Id(), "Results/History/MultiStep_2"));
  H5Gclose(CreateGroup(f.Id(), "Results/Mesh/MultiStep_1/Step_10"));
  // Takes over the group id: it asks for the absolute path and closes the id, so the ids returned
  // by the lookups below do not leak. The zeroed buffer gives an empty string if the library
  // provides no name.
  const auto nameOf = [](hid_t id) {
    char buf[256] = {};
    H5Iget_name(id, buf, sizeof buf);
    H5Gclose(id);
    return std::string(buf);
  };
  EXPECT_EQ(nameOf(GetMultiStepGroup(f.Id(), 2, true)), "/Results/History/MultiStep_2");
  EXPECT_EQ(nameOf(GetMultiStepGroup(f.Id(), 1, false)), "/Results/Mesh/MultiStep_1");
  EXPECT_EQ(nameOf(GetStepGroup(f.Id(), 1, 10)), "/Results/Mesh/MultiStep_1/Step_10");
  // Step_10 is the only step in the file, so this also shows that Step_1 is matched as a full name
  // and not as a prefix.
  EXPECT_EQ(MessageOf([&] { GetStepGroup(f.Id(), 1, 1); }),
            "cannot open hdf5 group '/Results/Mesh/MultiStep_1/Step_1'" + RootContext());
}

TEST_F(CommonHDF5Test, ResultDescriptionCodes) {
  using namespace HDF5Codes;
  // value, code written, value read back from that code
  const std::vector<std::tuple<unsigned, unsigned, unsigned>> entity = {
      {NODE, 1, NODE},         {EDGE, 2, EDGE},         {FACE, 3, FACE},
      {ELEMENT, 4, ELEMENT},   {SURF_ELEM, 4, ELEMENT}, {REGION, 7, REGION},
      {REGION_AVERAGE, 7, REGION}, {SURF_REGION, 8, SURF_REGION}, {NODELIST, 9, NODELIST},
      {COIL, 10, COIL},        {FREE, 11, FREE},        {11, 0, NODE},
  };
  // The mapping is not one to one. SURF_ELEM is written with code 4 like ELEMENT and
  // REGION_AVERAGE with code 7 like REGION, so both come back as the more general kind. The value
  // 11 is no entity kind: it gets code 0, which reads as NODE.
  for (const auto& [value, code, back] : entity) {
    EXPECT_EQ(DefinedOnToFileCode(value), code) << value;
    EXPECT_EQ(FileCodeToDefinedOn(code), back) << value;
  }
  // Code 5 is understood when reading although none of the values above is written with it. Codes
  // without a meaning fall back to NODE.
  EXPECT_EQ(FileCodeToDefinedOn(5), unsigned(SURF_ELEM));
  for (unsigned code : {0u, 6u, 12u, 1000u})
    EXPECT_EQ(FileCodeToDefinedOn(code), unsigned(NODE)) << code;

  // The last entry, 5, is not an entry type. It is written as 0 and therefore reads back as
  // NO_DIM, which the condition in the loop allows for.
  const std::vector<std::pair<unsigned, unsigned>> entry = {
      {NO_DIM, 0}, {SCALAR, 1}, {VECTOR, 3}, {TENSOR, 6}, {STRING, 32}, {5, 0}};
  for (const auto& [value, code] : entry) {
    EXPECT_EQ(EntryTypeToFileCode(value), code) << value;
    EXPECT_EQ(FileCodeToEntryType(code), value < 5 ? value : unsigned(NO_DIM)) << value;
  }
  for (unsigned code : {2u, 4u, 5u, 7u, 31u, 33u})
    EXPECT_EQ(FileCodeToEntryType(code), unsigned(NO_DIM)) << code;

  // The group names the reader and writer use for each entity kind.
  EXPECT_EQ(HDF5EntityGroupEnum.GetDescription(), "HDF5 entity group names");
  // The position in the list is the enum value. Two values share "Elements" and two share
  // "Regions", so a group name alone does not lead back to one kind.
  const std::vector<std::string> names = {"Nodes",   "Edges",        "Faces",     "Elements",
                                          "Elements", "Regions",     "Regions",   "ElementGroup",
                                          "NodeGroup", "Coils",      "Unknowns"};
  for (unsigned v = 0; v < 11; ++v)
    EXPECT_EQ(HDF5EntityGroupEnum.ToString(static_cast<EntityUnknownType>(v)), names[v]);
}

TEST_F(CommonHDF5Test, LibraryErrorsAreNotPrinted) {
  H5File f(path);
  // Another component may have switched printing on again for this thread.
  H5Eset_auto2(H5E_DEFAULT, reinterpret_cast<H5E_auto2_t>(H5Eprint2), stderr);
  // Printing is on again at this point, so the suppression done when the file was created no
  // longer helps. The output stays empty only if the helpers silence the library themselves.
  testing::internal::CaptureStderr();
  unsigned u = 0;
  std::string s;
  StdVector<double> d;
  EXPECT_THROW(ReadAttribute(f.Id(), "X", "a", u), Exception);
  EXPECT_THROW(ReadAttribute(f.Id(), "X", "a", s), Exception);
  EXPECT_THROW(ReadDataSet(f.Id(), "X", d), Exception);
  EXPECT_THROW(OpenGroup(f.Id(), "X/Y"), Exception);
  EXPECT_FALSE(LinkExists(f.Id(), "X/Y"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CommonHDF5Test, LinkedLibraryMatchesTheHeaders) {
  EXPECT_NO_THROW(CheckHDF5LibraryVersion());
}

namespace {

//! Builds the h5py fixtures (make_fixtures.py) into the folder.
json MakeFixtures(const Tessaron::Test::TempDir& dir) {
  std::string out;
  const int rc = Tessaron::Test::RunCommand(
      Tessaron::Test::Python() + " " + kHere + "/make_fixtures.py '" + dir.Path().string() +
          "' 2>&1",
      &out);
  EXPECT_EQ(rc, 0) << out;
  // The script leaves its expected values in a file next to the fixtures, so its printed output is
  // used just for the failure message.
  return json::parse(Tessaron::Test::ReadFile(dir.File("expected.json")));
}

} // namespace

TEST_F(CommonHDF5Test, FilesWrittenByH5pyReadAsExpected) {
  // The expected values come from the script that wrote the files, so the checks below compare the
  // helpers with h5py and not with themselves.
  const json expected = MakeFixtures(dir);
  const json& exp = expected["quad4_results.vrt"];
  H5File f(dir.File("quad4_results.vrt"), true);
  ASSERT_GE(f.Id(), 0);

  unsigned dim = 0, numElems = 0;
  ReadAttribute(f.Id(), "Mesh", "Dimension", dim);
  ReadAttribute(f.Id(), "Mesh/Elements", "NumElems", numElems);
  EXPECT_EQ(dim, exp["mesh"]["dim"].get<unsigned>());
  EXPECT_EQ(numElems, exp["mesh"]["types"].size());
  StdVector<int> types;
  ReadDataSet(f.Id(), "/Mesh/Elements/Types", types);
  ASSERT_EQ(types.GetSize(), numElems);
  for (UInt i = 0; i < numElems; ++i)
    EXPECT_EQ(types[i], exp["mesh"]["types"][i].get<int>());
  const StdVector<UInt> conn = GetDims(f.Id(), "Mesh/Elements/Connectivity");
  ASSERT_EQ(conn.GetSize(), 2u);
  EXPECT_EQ(conn[0], numElems);
  // Starts at -1 because the expected dimension is 0, which an untouched variable starting at 0
  // would also show.
  int groupDim = -1;
  ReadAttribute(f.Id(), "Mesh/Groups/corners", "Dimension", groupDim);
  EXPECT_EQ(groupDim, 0);

  // The group id serves as the location for the reads that follow, whose paths are relative to it,
  // and is closed once they are done.
  hid_t ms = GetMultiStepGroup(f.Id(), 1, false);
  std::string analysis;
  unsigned last = 0;
  ReadAttribute(ms, ".", "AnalysisType", analysis);
  ReadAttribute(ms, ".", "LastStepNum", last);
  EXPECT_EQ(analysis, "static");
  EXPECT_EQ(last, exp["multiSteps"]["1"]["lastStepNum"].get<unsigned>());
  const json& disp = exp["multiSteps"]["1"]["mesh"]["mechDisplacement"];
  StdVector<std::string> dofs;
  ReadStringArray(ms, "ResultDescription/mechDisplacement/DOFNames", dofs);
  ASSERT_EQ(dofs.GetSize(), disp["dofNames"].size());
  EXPECT_EQ(dofs[1], disp["dofNames"][1].get<std::string>());
  std::string unit;
  ReadStringDataSet(ms, "ResultDescription/mechDisplacement/Unit", unit);
  EXPECT_EQ(unit, disp["unit"].get<std::string>());
  StdVector<UInt> steps;
  StdVector<double> stepValues;
  ReadDataSet(ms, "ResultDescription/mechDisplacement/StepNumbers", steps);
  ReadDataSet(ms, "ResultDescription/mechDisplacement/StepValues", stepValues);
  ASSERT_EQ(steps.GetSize(), 3u);
  ASSERT_EQ(stepValues.GetSize(), 3u);
  EXPECT_EQ(steps[2], 3u);
  EXPECT_EQ(stepValues[2], disp["stepValues"][2].get<double>());
  H5Gclose(ms);

  hid_t step = GetStepGroup(f.Id(), 1, 2);
  StdVector<double> real;
  ReadDataSet(step, "mechDisplacement/air/Nodes/Real", real);
  // The expected values are ordered by step number and region as text keys, matching step 2 and
  // the region "air" opened above.
  const json& want = disp["values"]["2"]["air"]["real"];
  ASSERT_EQ(real.GetSize(), want.size());
  for (UInt i = 0; i < real.GetSize(); ++i)
    EXPECT_EQ(real[i], want[i].get<double>());
  H5Gclose(step);

  StdVector<double> rows;
  ReadDataSet(f.Id(), "Results/History/MultiStep_1/mechDisplacement/Nodes/12/Real", rows);
  const json& hist = exp["multiSteps"]["1"]["history"]["mechDisplacement"]["values"]["12"]["real"];
  // The history dataset holds one row per step and one column per DOF. Three steps with two DOFs
  // give 6 values in a flat vector, and step s, counted from 0, starts at index 2 * s.
  ASSERT_EQ(rows.GetSize(), 6u);
  EXPECT_EQ(rows[2 * 1 + 1], hist[1][1].get<double>()); // step 2, DOF y
  EXPECT_TRUE(LinkExists(f.Id(), "Results/History/MultiStep_1/mechEnergy/Regions/solid"));
  EXPECT_FALSE(LinkExists(f.Id(), "Results/History/MultiStep_2/mechDisplacement/Nodes/12"));

  H5File ext(dir.File("quad4_ext.vrt"), true);
  hid_t extStep = GetStepGroup(ext.Id(), 1, 3);
  std::string name;
  // In this file the step group holds no links of its own. Its attribute names the file with the
  // results, which a reader has to open separately.
  ReadAttribute(extStep, ".", "ExtHDF5FileName", name);
  EXPECT_EQ(name, "quad4_ext_ms1_step3.vrt");
  EXPECT_EQ(GetGroupInfo(extStep).nlinks, 0u);
  H5Gclose(extStep);
}

namespace {

//! Reads every attribute and dataset below the group with the helpers, the
//! way a reader meets them; only Exceptions may come out.
void ReadEverything(hid_t group, int& exceptions) {
  // Counts the failed reads and requires a message for each. Anything other than an Exception is
  // not caught and makes the test fail.
  const auto attempt = [&](auto&& call) {
    try {
      call();
    } catch (const Exception& e) {
      EXPECT_FALSE(e.GetMsg().empty());
      ++exceptions;
    }
  };
  H5O_info_t info{};
  // If the library cannot even tell the number of attributes, they are skipped and the walk goes
  // on with the links.
  if (H5Oget_info2(group, &info, H5O_INFO_NUM_ATTRS) >= 0)
    for (hsize_t a = 0; a < info.num_attrs; ++a) {
      char name[256] = {};
      H5Aget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_NATIVE, a, name, sizeof name,
                         H5P_DEFAULT);
      unsigned u;
      int i;
      std::string s;
      attempt([&] { ReadAttribute(group, ".", name, u); });
      attempt([&] { ReadAttribute(group, ".", name, i); });
      attempt([&] { ReadAttribute(group, ".", name, s); });
    }
  hsize_t links = 0;
  attempt([&] { links = GetGroupInfo(group).nlinks; });
  for (hsize_t k = 0; k < links; ++k) {
    std::string name;
    attempt([&] { name = GetObjNameByIdx(group, k); });
    // A name that could not be determined was already counted as an exception, and without it
    // there is nothing to open.
    if (name.empty())
      continue;
    H5O_info_t child{};
    // Links whose target cannot be examined are passed over, because neither a group nor a dataset
    // can be opened through them.
    if (H5Oget_info_by_name2(group, name.c_str(), &child, H5O_INFO_BASIC, H5P_DEFAULT) < 0)
      continue;
    if (child.type == H5O_TYPE_GROUP) {
      // The id stays negative when OpenGroup throws, so the walk descends, and closes the group,
      // only after a successful open.
      hid_t sub = -1;
      attempt([&] { sub = OpenGroup(group, name); });
      if (sub >= 0) {
        ReadEverything(sub, exceptions);
        H5Gclose(sub);
      }
    } else if (child.type == H5O_TYPE_DATASET) {
      // Each dataset is read as every supported type, whatever it holds. Some of these reads must
      // fail even on intact data, since numbers are refused as strings, and the caller relies on
      // that when it expects at least one exception.
      StdVector<double> d;
      StdVector<UInt> u;
      StdVector<int> i;
      StdVector<std::string> s;
      std::string one;
      attempt([&] { ReadDataSet(group, name, d); });
      attempt([&] { ReadDataSet(group, name, u); });
      attempt([&] { ReadDataSet(group, name, i); });
      attempt([&] { ReadStringArray(group, name, s); });
      attempt([&] { ReadStringDataSet(group, name, one); });
      attempt([&] { GetDims(group, name); });
    }
  }
}

} // namespace

TEST_F(CommonHDF5Test, BrokenFilesGiveOnlyExceptions) {
  const json corpus =
      json::parse(Tessaron::Test::ReadFile(Tessaron::Test::DataFile("hdf5/bad/corpus.json")));
  // An empty list would let the loop pass without having tested a single file.
  ASSERT_GT(corpus.size(), 0u);
  int unopened = 0;
  for (const json& entry : corpus) {
    const std::string file = Tessaron::Test::DataFile("hdf5/bad/" + entry["file"].get<std::string>());
    SCOPED_TRACE(file);
    H5File f(file, true);
    // The library may refuse a damaged file outright. That is an allowed outcome, and such files
    // are counted instead of being walked.
    if (f.Id() < 0) {
      ++unopened;
      continue;
    }
    int exceptions = 0;
    ReadEverything(f.Id(), exceptions);
    EXPECT_GT(exceptions, 0); // every file holds datasets of more than one type
  }
  // The exact number shows when a file that used to open is now refused, or the other way round.
  // It has to be adjusted when files that cannot be opened are added to the corpus.
  EXPECT_EQ(unopened, 5); // truncated, empty and text files
}
