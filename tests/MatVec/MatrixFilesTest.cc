// Matrix files: MatrixMarket and Harwell-Boeing exports checked by scipy and
// by a Harwell-Boeing reader of our own, the worked example byte by byte,
// the text listings and the raw pattern copies.

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "MatVec/Diag_Matrix.hh"
#include "MatVec/VBR_Matrix.hh"
#include "NumpyReference.hh"
#include "SparseFixtures.hh"
#include "support/ErrorMessage.hh"
#include "support/TestSupport.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;
using Test::CrsOf;
using Test::Entries;
using Test::ErrorOf;
using Test::ScrsOf;
using Test::Symmetric;

// Binary mode keeps the line ends as they are, which byte comparisons need. A file that cannot be
// opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MatrixFiles, WorkedHarwellBoeingExampleIsByteExact) {
  // The matrix is [[4, 1], [0, 3]]. Export takes a name without extension and appends one that
  // follows from format, value type and symmetry: here .rua, below .cua for complex and .rsa for
  // symmetric storage.
  auto a = CrsOf<Double>(2, {{0, 0}, {0, 1}, {1, 1}});
  a->SetMatrixEntry(0, 0, 4.0, false);
  a->SetMatrixEntry(0, 1, 1.0, false);
  a->SetMatrixEntry(1, 1, 3.0, false);
  ref::TempDir dir;
  a->Export(dir.File("A"), HARWELL_BOEING, "ignored");
  EXPECT_EQ(ReadFile(dir.File("A.rua")), ReadFile(ref::DataFile("MatVec/A.rua")));
}

// The entry lines are printf's "%6u\t%6u\t % 22.16E": indices of six
// digits fill the field, longer ones widen it.
TEST(MatrixFiles, EntryLinesEqualPrintfForIndicesOfAnyLength) {
  const UInt cols = 12345678;
  CRS_Matrix<Double> wide(2, cols, 4);
  // The file counts from 1, so 999999 is printed as 1000000, the first index with seven digits,
  // and the last column as the eight digits 12345678.
  StdVector<UInt> rp{0, 2, 4}, ci{0, 999999, 1000000, cols - 1};
  // The values cover a negative number with a three-digit exponent, which is wider than the 22
  // characters of its field, and a fraction that must be rounded to 16 decimals.
  StdVector<Double> v{1.0, -2.5e-300, 1.0 / 3, 6.02214076e23};
  wide.SetFromCSR(rp, ci, v);
  ref::TempDir dir;
  wide.Export(dir.File("w"), MATRIX_MARKET, "");
  // An empty comment argument is replaced by the default text in the third header line.
  std::string want = "%%MatrixMarket matrix coordinate real general\n%\n% Matrix exported by Dorvane\n%\n"
                     "2\t12345678\t4\n";
  for (UInt k = 0; k < 4; ++k) {
    char line[96];
    // The row pointers 0, 2, 4 put the first two entries into row 1 and the others into row 2,
    // counted from 1.
    std::snprintf(line, sizeof line, "%6u\t%6u\t % 22.16E\n", k < 2 ? 1u : 2u, ci[k] + 1, v[k]);
    want += line;
  }
  EXPECT_EQ(ReadFile(dir.File("w.mtx")), want);
}

TEST(MatrixFiles, HeadersEmptyMatricesAndRefusals) {
  ref::TempDir dir;
  auto sym = ScrsOf<Double>(3, Symmetric(3, {{0, 2}}));
  sym->SetMatrixEntry(0, 2, -0.5, true);
  sym->SetDiagEntry(2, 4.0);
  sym->Export(dir.File("s"), MATRIX_MARKET, "stiffness");
  // Only one triangle is stored and written: three diagonal entries and one coupling make 4.
  // MatrixMarket wants the lower triangle for symmetric matrices, so the stored entry (0, 2)
  // appears with its indices exchanged as "3 1". The lines follow the stored rows, and entries
  // that were never set are written as zeros.
  EXPECT_EQ(ReadFile(dir.File("s.mtx")),
            "%%MatrixMarket matrix coordinate real symmetric\n%\n% stiffness\n%\n3\t3\t4\n"
            "     1\t     1\t  0.0000000000000000E+00\n"
            "     3\t     1\t -5.0000000000000000E-01\n"
            "     2\t     2\t  0.0000000000000000E+00\n"
            "     3\t     3\t  4.0000000000000000E+00\n");
  auto empty = CrsOf<Complex>(2, {{0, 0}});
  CRS_Matrix<Complex> none(2, 2, 0);
  // A matrix without entries still needs rows + 1 row pointers, all zero.
  StdVector<UInt> rp{0, 0, 0}, ci;
  StdVector<Complex> v;
  none.SetFromCSR(rp, ci, v);
  none.Export(dir.File("e"), MATRIX_MARKET, "");
  EXPECT_EQ(ReadFile(dir.File("e.mtx")),
            "%%MatrixMarket matrix coordinate complex general\n%\n% Matrix exported by Dorvane\n"
            "%\n2\t2\t0\n");
  none.Export(dir.File("e"), HARWELL_BOEING, "");
  const std::string hb = ReadFile(dir.File("e.cua"));
  // The counts in the second header line are total, pointer, index, value and right-hand-side
  // lines. Without entries only the single pointer line remains, giving 1, 1, 0, 0, 0.
  EXPECT_NE(hb.find("\n             1             1             0             0             0\n"
                    "CUA                        2             2             0\n"),
            std::string::npos) << hb;
  // Two columns need three pointers, each 1 as the file counts from 1. Three fields of 10
  // characters and the line end make the 31 characters compared.
  EXPECT_EQ(hb.substr(hb.size() - 31), "         1         1         1\n");

  auto graph = ref::FinalisedGraph(2, {{0, 0}, {1, 1}});
  VBR_Matrix<Double> vbr(2, 2, 2);
  vbr.SetSparsityPattern(*graph);
  Diag_Matrix<Double> diag(2);
  // The directory "missing" is never created, so opening a file in it fails for either format. The
  // message must name the full path including the appended extension.
  const std::string badDir = dir.File("missing/x");
  // On Linux, /dev/full can be opened but refuses the data with a "no space" error. Buffered
  // output may notice this only when the file is closed, which is why the close is checked.
  // ExportMatrixMarket is called directly there because Export would append an extension to the
  // device name.
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[&] { sym->Export(dir.File("p"), PLAIN, ""); }, "Matrix output format not supported!"},
      {[&] { vbr.Export(dir.File("v"), HARWELL_BOEING, ""); },
       "Unimplemented storage type in ExportHarwellBoeing()"},
      {[&] { diag.Export(dir.File("d"), HARWELL_BOEING, ""); },
       "Unimplemented storage type in ExportHarwellBoeing()"},
      {[&] { sym->Export(badDir, MATRIX_MARKET, ""); },
       "Cannot open file " + badDir + ".mtx for writing!"},
      {[&] { sym->Export(badDir, HARWELL_BOEING, ""); },
       "Cannot open file " + badDir + ".rsa for writing!"},
      {[&] { sym->ExportMatrixMarket("/dev/full", ""); },
       "Could not close file /dev/full after writing!"},
  };
  for (std::size_t k = 0; k < refusals.size(); ++k)
    EXPECT_EQ(ErrorOf(refusals[k].first), refusals[k].second) << k;
}

TEST(MatrixFiles, TextListingsAndPatternCopies) {
  Diag_Matrix<Double> d(2);
  d.SetDiagEntry(0, 1.0);
  d.SetDiagEntry(1, 2.0);
  EXPECT_EQ(d.Print(' ', '\n'), "0 1.000000e+00\n1 2.000000e+00\n\n");
  auto a = CrsOf<Double>(2, {{0, 1}}, 0);
  a->SetMatrixEntry(0, 1, 0.5, false);
  // Row 1 is empty, so its start and end pointers are both 1.
  EXPECT_EQ(a->Dump(), " row=[0, 1, 1]\n col=[1]\n val=[0.5]");
  auto b = CrsOf<Double>(2, {{0, 0}, {1, 0}, {1, 1}});
  StdVector<UInt> out;
  b->CopyRowPointers(out, true, true);
  EXPECT_EQ(std::vector<UInt>(out.begin(), out.end()), (std::vector<UInt>{1, 2, 3}));
  // With both flags false the offsets count from 0 and the closing one is left out, so two rows
  // give two numbers.
  b->CopyRowPointers(out, false, false);
  EXPECT_EQ(std::vector<UInt>(out.begin(), out.end()), (std::vector<UInt>{0, 1}));
  // The flag shifts the column indices 0, 0, 1 to count from 1.
  b->CopyColIndices(out, true);
  EXPECT_EQ(std::vector<UInt>(out.begin(), out.end()), (std::vector<UInt>{1, 1, 2}));
  auto s = ScrsOf<Double>(3, Symmetric(3, {{0, 2}}));
  // Row 0 of the symmetric storage holds its diagonal and (0, 2), the other rows only their
  // diagonal, so the offsets are 0, 2, 3 and the end 4.
  s->CopyRowPointers(out, false, true);
  EXPECT_EQ(std::vector<UInt>(out.begin(), out.end()), (std::vector<UInt>{0, 2, 3, 4}));
  // A diagonal matrix has no column indices. The call must empty the array, which still holds four
  // numbers from the line before.
  d.CopyColIndices(out, false);
  EXPECT_EQ(out.GetSize(), 0u);
}

// Each case name splits into storage kind and value type. For symmetric storage the full matrix is
// rebuilt by adding the transposed strict upper triangle, without conjugation. MatrixMarket values
// must read back exactly; Harwell-Boeing values carry 13 decimals and are compared to 1e-13 of the
// largest. That format stores columns, hence the tocsc(). Eight columns give nine pointers, one
// more than fits on a line, so the second line must hold a single field. Failures are collected,
// so one run names every bad case.
constexpr const char* FILES_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.io
import scipy.sparse as sp
d = sys.argv[1]
def f(n): return np.fromfile(f"{d}/{n}", dtype=np.float64)

def read_hb(path):
    """Harwell-Boeing reader after the file layout: fixed fields of 10 (integers)
    and 20 (values) characters, lines of at most 80."""
    lines = open(path).read().split("\n")
    assert lines[-1] == "" and len(lines[0]) == 81, "title"
    counts = [int(lines[1][k:k + 14]) for k in range(0, 70, 14)]
    code = lines[2][:3]
    rows, cols, nnz = (int(lines[2][k:k + 14]) for k in (14, 28, 42))
    assert lines[3] == "(8I10)          (8I10)          (4E20.13)           (4E20.13)"
    body = lines[4:-1]
    assert counts[0] == len(body) and counts[0] == sum(counts[1:4]) and counts[4] == 0
    def fields(block, width):
        return [l[k:k + width] for l in block for k in range(0, len(l), width)]
    p, i = counts[1], counts[2]
    for l in body:
        assert len(l) <= 80 and not l.endswith(" "), repr(l)
    ptr = np.array([int(x) for x in fields(body[:p], 10)]) - 1
    ind = np.array([int(x) for x in fields(body[p:p + i], 10)]) - 1
    val = np.array([float(x) for x in fields(body[p + i:], 20)])
    if code[0] == "C":
        val = val[0::2] + 1j * val[1::2]
    assert len(ptr) == cols + 1 and len(ind) == nnz and len(val) == nnz, "counts"
    full = [len(l) == 80 for l in body]
    return code, rows, cols, ptr, ind, val, lines

fail = []
for name in open(f"{d}/cases").read().split():
    kind, field = name.split("_")
    rows, cols = f(name + "_meta").astype(np.int64)
    val = f(name + "_val")
    if field == "complex":
        val = val[0::2] + 1j * val[1::2]
    R = sp.csr_matrix((val, f(name + "_ind").astype(np.int64), f(name + "_ptr").astype(np.int64)),
                      shape=(rows, cols))
    if kind == "scrs":
        R = R + sp.triu(R, 1).T
    M = scipy.io.mmread(f"{d}/{name}.mtx")
    if M.shape != R.shape or np.max(np.abs(M.toarray() - R.toarray())) != 0:
        fail.append(name + ": mtx")
    if kind == "vbr":
        continue
    code = {"crs": "RUA", "scrs": "RSA"}[kind]
    if field == "complex":
        code = "C" + code[1:]
    c, hr, hc, ptr, ind, hv, lines = read_hb(f"{d}/{name}.{code.lower()}")
    S = (sp.tril(R) if kind == "scrs" else R).tocsc()
    S.sort_indices()
    if c != code or (hr, hc) != R.shape:
        fail.append(name + ": hb header")
    if not (np.array_equal(ptr, S.indptr) and np.array_equal(ind, S.indices)
            and np.max(np.abs(hv - S.data), initial=0) <= 1e-13 * np.max(np.abs(S.data))):
        fail.append(name + ": hb arrays")
    if cols == 8 and not (len(lines[4]) == 80 and len(lines[5]) == 10):
        fail.append(name + ": 8 columns wrap the pointers")
if fail:
    print(fail)
    sys.exit(1)
)PY";

// Writes the compressed-row arrays behind an exported file as the script's reference. The name
// must have the form kind_field, as the script splits it at the underscore and finds the arrays by
// suffix.
template <class T>
void WriteCase(const ref::TempDir& dir, const std::string& name, UInt rows, UInt cols,
               const UInt* ptr, const UInt* ind, const T* val, std::string& cases) {
  const double meta[] = {double(rows), double(cols)};
  ref::WriteDoubles(dir.File(name + "_meta"), meta, 2);
  // Indices are converted to double because the script reads every array as float64; a double
  // holds integers of this size exactly. The last row pointer, ptr[rows], is the number of
  // entries.
  std::vector<double> p(ptr, ptr + rows + 1), i(ind, ind + ptr[rows]);
  ref::WriteDoubles(dir.File(name + "_ptr"), p.data(), p.size());
  ref::WriteDoubles(dir.File(name + "_ind"), i.data(), i.size());
  if constexpr (IsComplexV<T>)
    ref::WriteComplex(dir.File(name + "_val"), val, ptr[rows]);
  else
    ref::WriteDoubles(dir.File(name + "_val"), val, ptr[rows]);
  cases += name + "\n";
}

// The factors spread the magnitudes, so that exponents of both signs reach the files: complex
// numbers have real parts up to 1e3 and imaginary parts up to 1e-4, real numbers go up to 1e-2.
template <class T>
T Random(std::mt19937& gen) {
  std::uniform_real_distribution<double> u(-1e3, 1e3);
  if constexpr (IsComplexV<T>)
    return T(u(gen), u(gen) * 1e-7);
  else
    return u(gen) * 1e-5;
}

template <class T>
void ExportCases(const ref::TempDir& dir, std::string& cases, const std::string& field) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<UInt> pick(0, 7);
  Entries entries, upper;
  // Draws may repeat a position, so the loops below take their bounds from the matrices and not
  // from the 20 draws. The pairs in upper have rows 0-3 and columns 4-7, so they lie strictly
  // above the diagonal.
  for (UInt k = 0; k < 20; ++k) {
    entries.push_back({pick(gen), pick(gen)});
    upper.push_back({pick(gen) % 4, 4 + pick(gen) % 4});
  }
  auto crs = CrsOf<T>(8, entries);
  for (UInt k = 0; k < crs->GetNnz(); ++k)
    crs->GetDataPointer()[k] = Random<T>(gen);
  // Both formats can share a base name, since the extensions differ.
  crs->Export(dir.File("crs_" + field), MATRIX_MARKET, "");
  crs->Export(dir.File("crs_" + field), HARWELL_BOEING, "");
  WriteCase(dir, "crs_" + field, 8, 8, crs->GetRowPointer(), crs->GetColPointer(),
            crs->GetDataPointer(), cases);
  auto scrs = ScrsOf<T>(8, Symmetric(8, upper));
  // The data array holds one triangle only, so the bound is the number of stored entries.
  for (UInt k = 0; k < scrs->GetNumStoredEntries(); ++k)
    scrs->GetDataPointer()[k] = Random<T>(gen);
  scrs->Export(dir.File("scrs_" + field), MATRIX_MARKET, "");
  scrs->Export(dir.File("scrs_" + field), HARWELL_BOEING, "");
  WriteCase(dir, "scrs_" + field, 8, 8, scrs->GetRowPointer(), scrs->GetColPointer(),
            scrs->GetDataPointer(), cases);
  // A variable-block-row matrix as dense blocks of 1 x 1: the reference is
  // the compressed-row matrix of the same graph and values.
  auto graph = ref::FinalisedGraph(8, Symmetric(8, upper));
  VBR_Matrix<T> vbr(8, 8, graph->GetNnz());
  vbr.SetSparsityPattern(*graph);
  CRS_Matrix<T> same(8, 8, graph->GetNnz());
  same.SetSparsityPattern(*graph);
  for (UInt i = 0; i < 8; ++i)
    for (UInt k = same.GetRowPointer()[i]; k < same.GetRowPointer()[i + 1]; ++k) {
      same.GetDataPointer()[k] = Random<T>(gen);
      // The value is set by row and column, so the comparison does not depend on the order in
      // which the block matrix keeps its values.
      vbr.SetMatrixEntry(i, same.GetColPointer()[k], same.GetDataPointer()[k], false);
    }
  // Only MatrixMarket is written, because the Harwell-Boeing export refuses this storage type. The
  // script leaves the case after the MatrixMarket check for the same reason.
  vbr.Export(dir.File("vbr_" + field), MATRIX_MARKET, "");
  WriteCase(dir, "vbr_" + field, 8, 8, same.GetRowPointer(), same.GetColPointer(),
            same.GetDataPointer(), cases);
}

TEST(MatrixFiles, ExportsAgreeWithScipyAndTheFileLayout) {
  ref::TempDir dir;
  std::string cases;
  ExportCases<Double>(dir, cases, "real");
  ExportCases<Complex>(dir, cases, "complex");
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the list before the script opens it.
  std::ofstream(dir.File("cases")) << cases;
  std::string log;
  EXPECT_EQ(ref::RunReference(dir, FILES_SCRIPT, &log), 0) << log;
}

} // namespace
} // namespace Tessaron
