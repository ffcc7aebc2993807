// Export and Import of Vector<T>: MatrixMarket coordinate, Harwell-Boeing
// vector and plain value files out, MatrixMarket array and coordinate in.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "MatVec/CheckedFile.hh"
#include "MatVec/Vector.hh"
#include "Utils/FileChecks.hh"

namespace Tessaron {

namespace {

template <class T> bool IsNonZeroValue(const T& v) {
  if constexpr (IsComplexV<T>)
    return v.real() != 0.0 || v.imag() != 0.0; // NaN compares unequal
  else
    return v != T(0);
}

template <class T> const char* FieldWord() {
  if constexpr (IsDoubleV<T>)
    return "real";
  else if constexpr (IsComplexV<T>)
    return "complex";
  else
    return nullptr;
}

template <class T> std::string Extension(MatrixOutputFormat format) {
  switch (static_cast<int>(format)) {
  case 1:
    return ".mtx";
  case 2:
    return IsDoubleV<T> ? ".rra" : IsComplexV<T> ? ".cra" : "";
  case 3:
    return ".vec";
  default:
    return "";
  }
}

template <class T>
void WriteMatrixMarket(CheckedFile& out, const T* data, UInt n, const std::vector<UInt>& nz) {
  if (const char* field = FieldWord<T>())
    out.Print("%%%%MatrixMarket matrix coordinate %s general\n", field);
  out.Print("%%\n%% Vector exported by Dorvane\n%%\n");
  out.Print("%u\t1\t%u\n", n, static_cast<UInt>(nz.size()));
  for (UInt i : nz) {
    out.Print("%6u\t%6d\t", i + 1, 1);
    out.Check(PrintSingleEntry(out.Handle(), data[i]));
    out.Print("\n");
  }
}

template <class T>
void WriteHarwellBoeing(CheckedFile& out, const T* data, UInt n, const std::vector<UInt>& nz) {
  const UInt nnz = static_cast<UInt>(nz.size());
  const UInt indexLines = (nnz + 7) / 8;
  const char* type = IsDoubleV<T> ? "RRA" : IsComplexV<T> ? "CRA" : "";
  const char* valueFormat = IsDoubleV<T> ? "(1E24.16)" : IsComplexV<T> ? "(2E24.16)" : "";
  out.Print("%-73s%-8s\n", "Harwell-Boeing vector exported from Dorvane", "No key");
  out.Print("% 14u% 14d% 14u% 14u% 14d\n", indexLines + nnz + 5, 1, indexLines, nnz, 0);
  out.Print("%-14s% 14u% 14d% 14u\n", type, n, 1, nnz);
  out.Print("%-16s%-16s%-20s\n", "(8I10)", "(8I10)", valueFormat);
  out.Print("% 10d% 10u\n", 1, nnz + 1);
  for (UInt k = 0; k < nnz; ++k) {
    out.Print("% 10u", nz[k] + 1);
    if (k % 8 == 7 || k + 1 == nnz)
      out.Print("\n");
  }
  for (UInt i : nz) {
    out.Check(PrintSingleEntry(out.Handle(), data[i]));
    out.Print("\n");
  }
}

template <class T> void WritePlain(CheckedFile& out, const T* data, UInt n) {
  for (UInt i = 0; i < n; ++i) {
    out.Check(PrintSingleEntry(out.Handle(), data[i]));
    out.Print("\n");
  }
}

} // namespace

template <class T>
void Vector<T>::Export(const std::string& baseName, MatrixOutputFormat format) const {
  CheckedFile out(baseName + Extension<T>(format), "'" + baseName + "'");
  std::vector<UInt> nz;
  for (UInt i = 0; i < size_; ++i)
    if (IsNonZeroValue(data_[i]))
      nz.push_back(i);
  switch (static_cast<int>(format)) {
  case 1:
    WriteMatrixMarket(out, data_, size_, nz);
    break;
  case 2:
    WriteHarwellBoeing(out, data_, size_, nz);
    break;
  case 3:
    WritePlain(out, data_, size_);
    break;
  default:
    break;
  }
  out.Close();
}

namespace {

// MatrixMarket input, read line by line; every refusal names the file.
class MatrixMarketReader {
public:
  MatrixMarketReader(const std::string& baseName) : base_(baseName) {
    std::error_code ec;
    if (std::filesystem::exists(baseName + ".mtx", ec))
      RequireRegularFile(baseName + ".mtx", "Vector file");
    in_.open(baseName + ".mtx");
    if (!in_)
      RaiseError("Cannot open file '" << baseName << "' for reading!");
  }

  bool AtEnd() { return in_.peek() == std::char_traits<char>::eof(); }

  //! The next line; refuses when the data has ended, and a line longer than
  //! any header, size or entry line (a file of zeros, say) before it is
  //! held whole.
  std::string NextLine() {
    if (AtEnd())
      RaiseError("Imported File " << base_ << " contains not enough entries");
    constexpr std::size_t MAX_LINE = 4096;
    std::string line;
    char c;
    while (in_.get(c) && c != '\n') {
      if (line.size() == MAX_LINE)
        RaiseError("Imported File " << base_ << " holds a line longer than " << MAX_LINE
                                    << " characters");
      line += c;
    }
    return line;
  }

  void SkipRestOfLine() { in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); }

  void SkipComments() {
    while (in_.peek() == '%')
      SkipRestOfLine();
  }

  //! Bytes left to read: an upper bound of the entries that can follow.
  std::uint64_t RemainingBytes() {
    const std::streampos here = in_.tellg();
    in_.seekg(0, std::ios::end);
    const std::streampos end = in_.tellg();
    in_.seekg(here);
    return here < 0 || end < here ? 0 : std::uint64_t(end - here);
  }

  //! The counts of the size line, each a whole non-negative number of at
  //! most 32 bits (a "-1" would otherwise read as 4294967295).
  template <std::size_t N>
  std::array<UInt, N> ReadCounts(const std::string& line, const char* what) {
    std::istringstream in(line);
    std::array<UInt, N> counts{};
    for (UInt& count : counts) {
      long long value = -1;
      if (!(in >> value) || value < 0 || value > std::numeric_limits<UInt>::max())
        RaiseError("Unable to read the amount of " << what << " in the input file '" << base_
                   << "'");
      count = static_cast<UInt>(value);
    }
    return counts;
  }

  //! A vector of `rows` entries must fit into the memory of the machine:
  //! a size line of a coordinate file is no bound by the file's length.
  void CheckRows(UInt rows, std::size_t entrySize) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    const std::uint64_t memory =
        pages > 0 && pageSize > 0 ? std::uint64_t(pages) * std::uint64_t(pageSize) : 0;
    if (memory > 0 && std::uint64_t(rows) * entrySize > memory / 2)
      RaiseError("Imported File " << base_ << " declares " << rows << " rows, "
                 << std::uint64_t(rows) * entrySize
                 << " bytes, more than half the memory of this machine");
  }

  std::ifstream& Stream() { return in_; }
  const std::string& Base() const { return base_; }

private:
  std::ifstream in_;
  std::string base_;
};

} // namespace

template <class T>
void Vector<T>::Import(const std::string& baseName, bool checkSize) {
  const char* field = FieldWord<T>();
  if (!field)
    RaiseError("Entry Type of the Matrix is not supported by the Import Method");
  MatrixMarketReader reader(baseName);
  std::string banner, object, storage, fieldWord;
  std::istringstream header(reader.AtEnd() ? std::string() : reader.NextLine());
  if (!(header >> banner >> object >> storage >> fieldWord))
    RaiseError("The header of the input file '" << baseName << "'could not be read properly");
  if (banner != "%%MatrixMarket")
    RaiseError("The Input File '" << baseName
               << "'has not the MatrixMarket format, first line must start with %%MatrixMarket");
  if (object != "matrix")
    RaiseError("Only object type 'matrix' of the MatrixMarket format is supported");
  if (fieldWord != field)
    RaiseError("Entry Type does not match the type of the imported file");
  reader.SkipComments();

  auto checkShape = [&](UInt rows, UInt cols) {
    if (checkSize) {
      if (cols != 1 || rows != size_)
        RaiseError("Input Matrix should be a [" << size_ << " x 1] - matrix");
    } else {
      if (cols != 1)
        RaiseError("Input Matrix should have only 1 column");
    }
  };

  const std::string sizeText = reader.NextLine();
  if (storage == "array") {
    const auto [rows, cols] = reader.ReadCounts<2>(sizeText, "rows and columns");
    checkShape(rows, cols);
    // Every entry needs at least a digit and a line break: a row count the
    // data cannot hold is refused before the vector is sized for it.
    if (std::uint64_t(rows) > (reader.RemainingBytes() + 1) / 2)
      RaiseError("Imported File " << baseName << " contains not enough entries");
    Resize(rows);
    for (UInt k = 0; k < rows; ++k) {
      std::istringstream line(reader.NextLine());
      ReadSingleEntry(line, data_[k]);
    }
  } else if (storage == "coordinate") {
    const auto [rows, cols, count] =
        reader.ReadCounts<3>(sizeText, "rows, columns and non-zero entries");
    checkShape(rows, cols);
    // Every entry line needs at least "r c v" and a line break.
    if (std::uint64_t(count) > (reader.RemainingBytes() + 1) / 6)
      RaiseError("Imported File " << baseName << " contains not enough entries");
    reader.CheckRows(rows, sizeof(T));
    Resize(rows);
    Init();
    for (UInt k = 0; k < count; ++k) {
      std::istringstream line(reader.NextLine());
      long long row = 0, col = 0;
      if (!(line >> row >> col))
        RaiseError("Imported File " << baseName << " holds an entry line without row and "
                   << "column index");
      if (row < 1 || row > static_cast<long long>(rows) || col != 1)
        RaiseError("Imported File " << baseName << " holds the entry (" << row << ", " << col
                   << ") outside the " << rows << " x 1 matrix");
      T value;
      ReadSingleEntry(line, value);
      data_[row - 1] = value;
    }
  } else {
    RaiseError("Matrix format is not specified in the Import file");
  }
}

template void Vector<UInt>::Export(const std::string&, MatrixOutputFormat) const;
template void Vector<Double>::Export(const std::string&, MatrixOutputFormat) const;
template void Vector<Complex>::Export(const std::string&, MatrixOutputFormat) const;
template void Vector<UInt>::Import(const std::string&, bool);
template void Vector<Double>::Import(const std::string&, bool);
template void Vector<Complex>::Import(const std::string&, bool);

} // namespace Tessaron
