/*
 * Checks how vectors are written to text files and read back. Export takes a name without
 * extension and adds one that depends on format and entry type; the tests compare the resulting
 * files with the expected text. Import takes such a name too and reads the .mtx file. A scipy
 * script checks exported files against the raw binary values and writes files of its own, which
 * Import must read to the same numbers as scipy. The rest feeds Import malformed, truncated,
 * oversized and very long files and compares the refusals, most of them word for word.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "MatVec/Vector.hh"
#include "NumpyReference.hh"
#include "support/ErrorMessage.hh"
#include "VectorFixtures.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;
using Tessaron::Test::MakeDouble;
using Tessaron::Test::MakeComplex;
namespace ref = Tessaron::Test;

namespace {

// Left-aligned field. Text longer than the width comes back uncut; without the test the unsigned
// difference would wrap around to a huge count.
std::string Pad(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Right-aligned counterpart: Right("8", 14) is 13 blanks and the digit.
std::string Right(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// Both constants are 24 characters wide, the field of the format 1E24.16. Sixteen decimals after
// the first digit make 17 significant digits, enough to restore any double exactly.
const std::string TWO_AND_A_HALF = "  2.5000000000000000E+00";
const std::string MINUS_ONE = " -1.0000000000000000E+00";

} // namespace

TEST(VectorExport, LayoutsOfTheThreeFormats) {
  ref::TempDir dir;
  const Vector<Double> v = MakeDouble({0, 2.5, 0, -1});
  const std::string base = dir.File("v");
  v.Export(base, MatrixOutputFormat(1));
  v.Export(base, MatrixOutputFormat(2));
  v.Export(base, MatrixOutputFormat(3));
  // Format 0 adds no extension: it creates a file under the bare name and leaves it empty, as the
  // last two checks show.
  v.Export(base, MatrixOutputFormat(0));

  // The size line gives rows, columns and non-zero entries. Only the non-zeros follow, with row
  // numbers from 1, so v[1] = 2.5 stands in row 2.
  EXPECT_EQ(ref::ReadFile(base + ".mtx"),
            "%%MatrixMarket matrix coordinate real general\n"
            "%\n% Vector exported by Dorvane\n%\n"
            "4\t1\t2\n"
            "     2\t     1\t" + TWO_AND_A_HALF + "\n"
            "     4\t     1\t" + MINUS_ONE + "\n");
  // The second line counts lines: 8 in total, made of 4 header lines, 1 of pointers, 1 of row
  // indices and 2 of values. The pointers 1 and 3 say that the single column starts at entry 1 and
  // ends before entry 3.
  EXPECT_EQ(ref::ReadFile(base + ".rra"),
            Pad("Harwell-Boeing vector exported from Dorvane", 73) + Pad("No key", 8) + "\n" +
                Right("8", 14) + Right("1", 14) + Right("1", 14) + Right("2", 14) + Right("0", 14) + "\n" +
                Pad("RRA", 14) + Right("4", 14) + Right("1", 14) + Right("2", 14) + "\n" +
                Pad("(8I10)", 16) + Pad("(8I10)", 16) + Pad("(1E24.16)", 20) + "\n" +
                Right("1", 10) + Right("3", 10) + "\n" +
                Right("2", 10) + Right("4", 10) + "\n" +
                TWO_AND_A_HALF + "\n" + MINUS_ONE + "\n");
  // This format has no header and lists zeros as well, one entry per line.
  EXPECT_EQ(ref::ReadFile(base + ".vec"),
            "  0.0000000000000000E+00\n" + TWO_AND_A_HALF + "\n  0.0000000000000000E+00\n" +
                MINUS_ONE + "\n");
  EXPECT_TRUE(std::filesystem::exists(base));
  EXPECT_EQ(ref::ReadFile(base), "");
}

TEST(VectorExport, HarwellBoeingLinesAndComplexEntries) {
  ref::TempDir dir;
  // The non-zeros sit in rows 3 to 11. Nine row indices do not fit into the eight fields of an
  // (8I10) line, so the last one moves to a line of its own.
  Vector<Double> nine(12, 0.0);
  for (UInt i = 0; i < 9; ++i)
    nine[i + 2] = i + 1.0;
  nine.Export(dir.File("nine"), MatrixOutputFormat(2));
  std::istringstream lines(ref::ReadFile(dir.File("nine.rra")));
  std::vector<std::string> l;
  for (std::string line; std::getline(lines, line);)
    l.push_back(line);
  // 4 header lines, 1 pointer line, 2 index lines and 9 value lines make 16, the total that l[1]
  // must state. The ASSERT protects the indexing of l below.
  ASSERT_EQ(l.size(), 2u + 9u + 5u);
  EXPECT_EQ(l[0].size(), 81u);
  EXPECT_EQ(l[1].substr(0, 14), Right("16", 14));
  EXPECT_EQ(l[1].substr(28, 14), Right("2", 14));
  EXPECT_EQ(l[4], Right("1", 10) + Right("10", 10));
  EXPECT_EQ(l[5], Right("3", 10) + Right("4", 10) + Right("5", 10) + Right("6", 10) + Right("7", 10) +
                      Right("8", 10) + Right("9", 10) + Right("10", 10));
  EXPECT_EQ(l[6], Right("11", 10));

  Vector<Complex> c(2, 0.0);
  c[1] = Complex(1, -2);
  c.Export(dir.File("c"), MatrixOutputFormat(2));
  const std::string hb = ref::ReadFile(dir.File("c.cra"));
  // Complex entries change the extension to .cra and the type code to CRA, and each value line
  // holds real and imaginary part side by side.
  EXPECT_NE(hb.find(Pad("CRA", 14) + Right("2", 14)), std::string::npos);
  EXPECT_NE(hb.find(Pad("(2E24.16)", 20) + "\n"), std::string::npos);
  EXPECT_NE(hb.find("\n  1.0000000000000000E+00 -2.0000000000000000E+00\n"), std::string::npos);
  c.Export(dir.File("c"), MatrixOutputFormat(1));
  EXPECT_EQ(ref::ReadFile(dir.File("c.mtx")).substr(0, 49),
            "%%MatrixMarket matrix coordinate complex general\n");

  // Without non-zero entries: nnz 0, no entry lines; HB ends at the pointers.
  Vector<Double> zero(3, 0.0);
  zero.Export(dir.File("z"), MatrixOutputFormat(1));
  EXPECT_EQ(ref::ReadFile(dir.File("z.mtx")),
            "%%MatrixMarket matrix coordinate real general\n%\n% Vector exported by Dorvane\n%\n3\t1\t0\n");
  zero.Export(dir.File("z"), MatrixOutputFormat(2));
  const std::string zhb = ref::ReadFile(dir.File("z.rra"));
  // The last 21 characters are two fields of ten and the line break. Equal pointers 1 and 1
  // describe an empty column.
  EXPECT_EQ(zhb.substr(zhb.size() - 21), Right("1", 10) + Right("1", 10) + "\n");
}

TEST(VectorExport, UnsignedEntriesAndFailedWrites) {
  ref::TempDir dir;
  Vector<UInt> zeros(2, 0u);
  // UInt has no MatrixMarket type here, so the file starts without the banner line. The export
  // goes through only because no entry has to be printed; the vector of ones below fails at its
  // first entry.
  zeros.Export(dir.File("u"), MatrixOutputFormat(1));
  EXPECT_EQ(ref::ReadFile(dir.File("u.mtx")), "%\n% Vector exported by Dorvane\n%\n2\t1\t0\n");
  zeros.Export(dir.File("u"), MatrixOutputFormat(2)); // no extension
  EXPECT_NE(ref::ReadFile(dir.File("u")).find(Pad("", 14) + Right("2", 14)), std::string::npos);
  Vector<UInt> ones(2, 1u);
  EXPECT_EQ(MessageOf([&] { ones.Export(dir.File("w"), MatrixOutputFormat(3)); }),
            "PrintSingleEntry not implemented for this data type ");

  // The messages name the file as passed to Export, without the extension it was opened with.
  EXPECT_EQ(MessageOf([&] { ones.Export(dir.File("missing/x"), MatrixOutputFormat(1)); }),
            "Cannot open file '" + dir.File("missing/x") + "' for writing!");

  // A full device: the buffered small file fails at the close, the large one
  // already in a write. Neither passes as written.
  std::filesystem::create_symlink("/dev/full", dir.File("small.vec"));
  std::filesystem::create_symlink("/dev/full", dir.File("large.vec"));
  EXPECT_EQ(MessageOf([&] { MakeDouble({1}).Export(dir.File("small"), MatrixOutputFormat(3)); }),
            "Could not close file '" + dir.File("small") + "' after writing!");
  // 10000 lines of 25 characters are 250000 bytes, more than a stream buffer usually holds, so
  // data reaches the device before the close.
  Vector<Double> large(10000, 1.0);
  EXPECT_EQ(MessageOf([&] { large.Export(dir.File("large"), MatrixOutputFormat(3)); }),
            "Could not write to file '" + dir.File("large") + "'!");
}

// scipy reads our files and writes its own for us to read.
const char* FILES_SCRIPT = R"(
import sys, os, numpy as np, scipy.io, scipy.sparse
d = sys.argv[1]
p = lambda n: os.path.join(d, n)
x = np.fromfile(p('x'), dtype='<f8')
z = np.fromfile(p('z'), dtype='<c16')
ok = True
def same(a, b):
    global ok
    if a.shape != b.shape or not np.array_equal(a, b):
        print('mismatch', a[:3], b[:3]); ok = False
same(np.asarray(scipy.io.mmread(p('x.mtx')).todense()).ravel(), x)
same(np.asarray(scipy.io.mmread(p('z.mtx')).todense()).ravel(), z)
same(np.loadtxt(p('x.vec')), x)
zt = np.loadtxt(p('z.vec'))
same(zt[:, 0] + 1j * zt[:, 1], z)
# Files written by scipy, and the values scipy itself reads back from them.
for name, data in [('sx', x), ('sz', z)]:
    scipy.io.mmwrite(p(name + '_array.mtx'), data.reshape(-1, 1))
    scipy.io.mmwrite(p(name + '_coord.mtx'), scipy.sparse.coo_matrix(data.reshape(-1, 1)))
    for form in ['array', 'coord']:
        back = scipy.io.mmread(p(name + '_' + form + '.mtx'))
        back = np.asarray(back.todense() if scipy.sparse.issparse(back) else back).ravel()
        back.astype('<c16' if name == 'sz' else '<f8').tofile(p(name + '_' + form + '.ref'))
sys.exit(0 if ok else 1)
)";

TEST(VectorFilesScipy, ExportReadsBackAndScipyFilesImport) {
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> dist(-1e3, 1e3);
  const UInt n = 200;
  Vector<Double> x(n, 0.0);
  Vector<Complex> z(n, 0.0);
  for (UInt i = 0; i < n; ++i) {
    // The powers run from 10^-4 to 10^4, so the exponents in the text vary. The zeros test that
    // coordinate files leave entries out, and some entries of z have a zero imaginary part only.
    x[i] = i % 4 == 0 ? 0.0 : dist(gen) * std::pow(10.0, int(i % 9) - 4);
    z[i] = i % 3 == 0 ? Complex(0, 0) : Complex(dist(gen), i % 5 == 0 ? 0.0 : dist(gen));
  }
  ref::TempDir dir;
  // The binary files carry the exact values against which the script compares the exported text.
  ref::WriteDoubles(dir.File("x"), x.GetPointer(), n);
  ref::WriteComplex(dir.File("z"), z.GetPointer(), n);
  x.Export(dir.File("x"), MatrixOutputFormat(1));
  x.Export(dir.File("x"), MatrixOutputFormat(3));
  z.Export(dir.File("z"), MatrixOutputFormat(1));
  z.Export(dir.File("z"), MatrixOutputFormat(3));
  std::string log;
  // Must come after the four exports, which the script reads, and before the imports, which read
  // the files it writes.
  ASSERT_EQ(ref::RunReference(dir, FILES_SCRIPT, &log), 0) << log;

  for (const char* form : {"array", "coord"}) {
    SCOPED_TRACE(form);
    Vector<Double> rx;
    rx.Import(dir.File(std::string("sx_") + form), false);
    // The reference is what scipy reads back from its own file, not x itself, so rounding in
    // scipy's text output does not count against Import.
    const std::vector<double> ex = ref::ReadDoubles(dir.File(std::string("sx_") + form + ".ref"));
    ASSERT_EQ(rx.GetSize(), ex.size());
    for (UInt i = 0; i < n; ++i)
      EXPECT_EQ(rx[i], ex[i]);
    // Starts at the right size, as the size check demands, but filled with 9+9i: entries that a
    // coordinate file does not list must come out as zero and not keep the old value.
    Vector<Complex> rz(n, Complex(9, 9));
    rz.Import(dir.File(std::string("sz_") + form), true);
    const std::vector<Complex> ez = ref::ReadComplex(dir.File(std::string("sz_") + form + ".ref"));
    ASSERT_EQ(ez.size(), n);
    for (UInt i = 0; i < n; ++i)
      EXPECT_EQ(rz[i], ez[i]);
  }
  // Our own export reads back exactly.
  Vector<Double> back;
  back.Import(dir.File("x"), false);
  ASSERT_EQ(back.GetSize(), n);
  for (UInt i = 0; i < n; ++i)
    EXPECT_EQ(back[i], x[i]);
}

TEST(VectorImport, BadFilesAreRefusedNamingTheFile) {
  // Gives the path without extension, the form in which Import takes it and most messages repeat
  // it.
  auto data = [](const std::string& name) { return ref::DataFile("MatVec/" + name); };
  // The size is that of the vector before the import and matters only with checkSize set.
  // array_3x2 appears twice for this reason: unchecked it is refused for its second column,
  // checked for not being 4 x 1.
  struct Case {
    std::string file;
    bool checkSize;
    UInt size;
    std::string message;
  } cases[] = {
      {"row_zero", false, 0, "Imported File " + data("row_zero") + " holds the entry (0, 1) outside the 3 x 1 matrix"},
      {"row_beyond", false, 0, "Imported File " + data("row_beyond") + " holds the entry (4, 1) outside the 3 x 1 matrix"},
      {"column_two", false, 0, "Imported File " + data("column_two") + " holds the entry (2, 2) outside the 3 x 1 matrix"},
      {"count_beyond", false, 0, "Imported File " + data("count_beyond") + " contains not enough entries"},
      {"array_rows_beyond", false, 0, "Imported File " + data("array_rows_beyond") + " contains not enough entries"},
      {"lower_banner", false, 0, "The Input File '" + data("lower_banner") + "'has not the MatrixMarket format, first line must start with %%MatrixMarket"},
      {"vector_object", false, 0, "Only object type 'matrix' of the MatrixMarket format is supported"},
      {"array_complex", false, 0, "Entry Type does not match the type of the imported file"},
      {"array_comment", false, 0, "Error reading the matrix/vector entry in line 4 of file '" + data("array_comment") + ".mtx'"},
      {"array_3x2", false, 0, "Input Matrix should have only 1 column"},
      {"array_3x2", true, 4, "Input Matrix should be a [4 x 1] - matrix"},
      {"row_beyond", true, 4, "Input Matrix should be a [4 x 1] - matrix"},
      {"short_header", false, 0, "The header of the input file '" + data("short_header") + "'could not be read properly"},
      {"unknown_format", false, 0, "Matrix format is not specified in the Import file"},
      {"coordinate_no_count", false, 0, "Unable to read the amount of rows, columns and non-zero entries in the input file '" + data("coordinate_no_count") + "'"},
      {"no_such_file", false, 0, "Cannot open file '" + data("no_such_file") + "' for reading!"},
  };
  for (const Case& k : cases) {
    // A fresh vector for each case, so that no refused import affects the next one.
    Vector<Double> v(k.size, 0.0);
    EXPECT_EQ(MessageOf([&] { v.Import(data(k.file), k.checkSize); }), k.message) << k.file;
  }
}

// Size lines are checked before the vector is sized: negative counts, rows
// beyond the memory, more entries than the file can hold. A large sparse
// vector of an honest file stays readable.
TEST(VectorImport, SizeLinesAreCheckedBeforeTheVectorIsSized) {
  ref::TempDir dir;
  const std::string head = "%%MatrixMarket matrix coordinate real general\n";
  // 4294967296 is one beyond the 32-bit UInt and fails as the size line is read. 4294967295 still
  // fits, so it gets past that point and is refused by a later check with another message.
  const std::pair<std::string, std::string> cases[] = {
      {head + "-1 1 0\n", "Unable to read the amount of rows, columns and non-zero entries"},
      {head + "3 -1 1\n1 1 2\n", "Unable to read the amount of rows, columns and non-zero entries"},
      {head + "4294967296 1 1\n1 1 2\n", "Unable to read the amount of rows, columns and non-zero entries"},
      {head + "4294967295 1 1\n1 1 2\n", "declares 4294967295 rows"},
      {head + "3 1 4294967295\n1 1 2\n", "contains not enough entries"},
      {"%%MatrixMarket matrix array real general\n-1 1\n", "Unable to read the amount of rows and columns"},
  };
  for (const auto& [content, message] : cases) {
    ref::WriteFile(dir.File("v.mtx"), content);
    Vector<Double> v;
    const std::string got = MessageOf([&] { v.Import(dir.File("v"), false); });
    // Only a fragment of the message is compared, but the file name must be in it as well.
    EXPECT_NE(got.find(message), std::string::npos) << content << got;
    EXPECT_NE(got.find(dir.File("v")), std::string::npos) << got;
  }
  // Two million rows in a file of under a hundred bytes are valid, because a coordinate file lists
  // only its non-zeros. The file length can therefore limit the entry count but not the row count.
  ref::WriteFile(dir.File("big.mtx"), head + "2000000 1 2\n1 1 0.5\n2000000 1 -1\n");
  Vector<Double> big;
  big.Import(dir.File("big"), false);
  ASSERT_EQ(big.GetSize(), 2000000u);
  EXPECT_EQ(big[0], 0.5);
  EXPECT_EQ(big[1999999], -1.0);
  // A named pipe is refused without blocking.
  ASSERT_EQ(mkfifo(dir.File("pipe.mtx").c_str(), 0600), 0);
  // Nothing ever writes to this pipe, so an ordinary open for reading would wait forever and hang
  // the test instead of failing it.
  Vector<Double> piped;
  EXPECT_NE(MessageOf([&] { piped.Import(dir.File("pipe"), false); }).find("is a named pipe"),
            std::string::npos);
}

TEST(VectorImport, CoordinateFilesResizeAndLeaveUnlistedEntriesZero) {
  ref::TempDir dir;
  // Row 2 is listed twice and the later value replaces the earlier one: the result is 4, not the
  // sum 5.5. Reading stops after the three declared entries, so the text behind them does no harm.
  ref::WriteFile(dir.File("c.mtx"), "%%MatrixMarket matrix coordinate real general\n% note\n%\n"
                                    "5 1 3\n2 1 1.5\n5 1 -2\n2 1 4\ntrailing text is not read\n");
  // Size and contents differ from the file on purpose: the vector must grow from 2 to 5 entries
  // and keep none of the sevens.
  Vector<Double> v(2, 7.0);
  v.Import(dir.File("c"), false);
  EXPECT_EQ(v.ToString(0, "", -1), "0 4 0 0 -2");
  Vector<Complex> z(1, 0.0);
  ref::WriteFile(dir.File("z.mtx"), "%%MatrixMarket matrix array complex general\n1 1\n1.5 -2\n");
  z.Import(dir.File("z"), true);
  EXPECT_EQ(z[0], Complex(1.5, -2));
}

// The text of the entries: line numbers in the refusals, truncated files,
// numbers glued to other characters, CRLF line ends, the last line without
// a line break.
TEST(VectorImport, EntryLinesAreReadWholeOrRefusedWithTheirLine) {
  ref::TempDir dir;
  const std::string complex = "%%MatrixMarket matrix array complex general\n";
  const std::string coordinate = "%%MatrixMarket matrix coordinate complex general\n";
  const std::string file = dir.File("v");
  const std::string bad = "Error reading the matrix/vector entry in line ";
  struct Case {
    std::string content;
    std::string message; // "<no exception>": the file reads
  } cases[] = {
      {complex + "% c\n3 1\n1 0\n2 0\n", "Imported File " + file + " contains not enough entries"},
      {complex + "2 1\n1 2\n3", bad + "4 of file '" + file + ".mtx'"},
      {complex + "2 1\n1 2\n3 4.5e-1x\n", bad + "4 of file '" + file + ".mtx'"},
      {complex + "3 1\n1 0\n1,5 0\n3 0\n", bad + "4 of file '" + file + ".mtx'"},
      {complex + "3 1\n1 0\n2 0\n1.5D+00 0\n", bad + "5 of file '" + file + ".mtx'"},
      {complex + "2 1\n1 0\n\n", bad + "4 of file '" + file + ".mtx'"},
      {coordinate + "%\n3 1 2\n1 1 1 2\n3 1 nan 0\n", bad + "5 of file '" + file + ".mtx'"},
      {coordinate + "3 1 1\n2.0 1 1 2\n",
       "Imported File " + file + " holds an entry line without row and column index (line 3)"},
      {coordinate + "3 1 2\r\n1 1 1 2\r\n3 1 -0.5 +.25\r\n", "<no exception>"},
      {complex + "2 1\n 1.0e+00\t2 trailing\n-3 4", "<no exception>"},
  };
  for (const Case& k : cases) {
    ref::WriteFile(file + ".mtx", k.content);
    Vector<Complex> v;
    const std::string got = MessageOf([&] { v.Import(file, false); });
    EXPECT_EQ(got, k.message) << k.content;
    const bool reads = k.message == "<no exception>";
    // The two readable files are told apart by their size: 3 for the coordinate file with CRLF
    // line ends, whose row 2 is not listed, and 2 for the array file without a final line break.
    if (reads && v.GetSize() == 3) {
      EXPECT_EQ(v[0], Complex(1, 2));
      EXPECT_EQ(v[1], Complex(0, 0));
      EXPECT_EQ(v[2], Complex(-0.5, 0.25));
    } else if (reads) {
      ASSERT_EQ(v.GetSize(), 2u);
      EXPECT_EQ(v[0], Complex(1, 2));
      EXPECT_EQ(v[1], Complex(-3, 4));
    }
  }
}

// Files of many lines: lines and a long comment straddle the chunks in which
// the file is read; every entry arrives at its place.
TEST(VectorImport, LargeFilesReadEveryEntryAcrossChunks) {
  ref::TempDir dir;
  const UInt n = 150000;
  // The comment line is 3 * 2^20 characters long, far beyond the 4096 allowed for an entry line,
  // so that limit must not be applied to comments.
  std::string text = "%%MatrixMarket matrix array complex general\n%" +
                     std::string(3u << 20, 'c') + "\n" + std::to_string(n) + "\t1\n";
  char line[96];
  for (UInt i = 0; i < n; ++i) {
    // Varying widths shift the line ends against the chunk boundaries.
    const int length = std::snprintf(line, sizeof line, "%*.17g %.17g\n", int(i % 29), i * 0.25,
                                     -1.0 / (i + 1));
    text.append(line, std::size_t(length));
  }
  ref::WriteFile(dir.File("big.mtx"), text);
  Vector<Complex> v;
  v.Import(dir.File("big"), false);
  ASSERT_EQ(v.GetSize(), n);
  // Counting the mismatches gives one report at the end instead of up to 150000 single failures.
  UInt wrong = 0;
  for (UInt i = 0; i < n; ++i)
    wrong += v[i] != Complex(i * 0.25, -1.0 / (i + 1));
  EXPECT_EQ(wrong, 0u);
  // One entry line beyond the longest any writer makes is refused.
  ref::WriteFile(dir.File("long.mtx"), "%%MatrixMarket matrix array complex general\n1 1\n" +
                                           std::string(5000, ' ') + "1 0\n");
  // The entry itself, "1 0", is well formed; the 5000 blanks before it alone make the line too
  // long.
  EXPECT_EQ(MessageOf([&] { v.Import(dir.File("long"), false); }),
            "Imported File " + dir.File("long") + " holds a line longer than 4096 characters");
}
