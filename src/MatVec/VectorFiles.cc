// Export and Import of Vector<T>: MatrixMarket coordinate, Harwell-Boeing
// vector and plain value files out, MatrixMarket array and coordinate in.

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include <sys/stat.h>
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

// MatrixMarket input, read line by line through a buffer of large chunks
// (a file of eigenvectors holds millions of lines); every refusal names the
// file.
class MatrixMarketReader {
public:
  MatrixMarketReader(const std::string& baseName) : base_(baseName), buffer_(CHUNK) {
    std::error_code ec;
    if (std::filesystem::exists(baseName + ".mtx", ec))
      RequireRegularFile(baseName + ".mtx", "Vector file");
    file_ = std::fopen((baseName + ".mtx").c_str(), "rb");
    if (!file_)
      RaiseError("Cannot open file '" << baseName << "' for reading!");
    struct stat status;
    if (fstat(fileno(file_), &status) == 0 && status.st_size > 0)
      fileSize_ = std::uint64_t(status.st_size);
  }
  ~MatrixMarketReader() { std::fclose(file_); }
  MatrixMarketReader(const MatrixMarketReader&) = delete;
  MatrixMarketReader& operator=(const MatrixMarketReader&) = delete;

  bool AtEnd() { return begin_ == end_ && !Fill(); }

  //! The next line without its line break; refuses when the data has ended,
  //! and a line longer than any header, size or entry line (a file of
  //! zeros, say) before it is held whole. The text lives until the next call.
  std::string_view NextLine() {
    if (AtEnd())
      RaiseError("Imported File " << base_ << " contains not enough entries");
    ++lineNumber_;
    std::size_t scanned = 0;
    for (;;) {
      const char* first = buffer_.data() + begin_;
      const void* found = std::memchr(first + scanned, '\n', end_ - begin_ - scanned);
      const std::size_t length = found ? std::size_t(static_cast<const char*>(found) - first)
                                       : end_ - begin_;
      if (length > MAX_LINE)
        RaiseError("Imported File " << base_ << " holds a line longer than " << MAX_LINE
                                    << " characters");
      if (found) {
        begin_ += length + 1;
        return std::string_view(first, length);
      }
      scanned = length;
      if (!Fill()) {
        // The last line of a file that does not end with a line break.
        const std::string_view last(buffer_.data() + begin_, end_ - begin_);
        begin_ = end_;
        return last;
      }
    }
  }

  void SkipRestOfLine() {
    ++lineNumber_;
    while (!AtEnd()) {
      const void* found = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
      if (found) {
        begin_ = std::size_t(static_cast<const char*>(found) - buffer_.data()) + 1;
        return;
      }
      begin_ = end_;
    }
  }

  void SkipComments() {
    while (!AtEnd() && buffer_[begin_] == '%')
      SkipRestOfLine();
  }

  //! Bytes left to read: an upper bound of the entries that can follow.
  std::uint64_t RemainingBytes() const {
    const std::uint64_t consumed = bytesRead_ - (end_ - begin_);
    return fileSize_ > consumed ? fileSize_ - consumed : 0;
  }

  //! The number of the line that NextLine returned last, from 1.
  std::uint64_t LineNumber() const { return lineNumber_; }

  //! The counts of the size line, each a whole non-negative number of at
  //! most 32 bits (a "-1" would otherwise read as 4294967295).
  template <std::size_t N>
  std::array<UInt, N> ReadCounts(std::string_view line, const char* what) {
    std::array<UInt, N> counts{};
    for (UInt& count : counts) {
      long long value = -1;
      if (!ReadWholeNumber(line, value) || value < 0 || value > std::numeric_limits<UInt>::max())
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

  //! One entry from the text of the current line, or the refusal naming the
  //! file and the line.
  template <class T> void ReadEntry(std::string_view& text, T& value) {
    if (!ReadEntryText(text, value))
      RaiseError("Error reading the matrix/vector entry in line " << lineNumber_ << " of file '"
                 << base_ << ".mtx'");
  }

private:
  static constexpr std::size_t CHUNK = std::size_t(1) << 20;
  static constexpr std::size_t MAX_LINE = 4096;

  //! Moves the unread bytes to the front and reads more behind them; false
  //! at the end of the file. A read error is refused.
  bool Fill() {
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0 && std::ferror(file_))
      RaiseError("Imported File " << base_ << " could not be read");
    end_ += got;
    bytesRead_ += got;
    return got > 0;
  }

  std::string base_;
  std::vector<char> buffer_;
  std::FILE* file_ = nullptr;
  std::size_t begin_ = 0, end_ = 0;
  std::uint64_t bytesRead_ = 0, fileSize_ = 0, lineNumber_ = 0;
};

} // namespace

template <class T>
void Vector<T>::Import(const std::string& baseName, bool checkSize) {
  const char* field = FieldWord<T>();
  if (!field)
    RaiseError("Entry Type of the Matrix is not supported by the Import Method");
  MatrixMarketReader reader(baseName);
  std::string banner, object, storage, fieldWord;
  std::istringstream header(reader.AtEnd() ? std::string() : std::string(reader.NextLine()));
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

  const std::string sizeText(reader.NextLine());
  if (storage == "array") {
    const auto [rows, cols] = reader.ReadCounts<2>(sizeText, "rows and columns");
    checkShape(rows, cols);
    // Every entry needs at least a digit and a line break: a row count the
    // data cannot hold is refused before the vector is sized for it.
    if (std::uint64_t(rows) > (reader.RemainingBytes() + 1) / 2)
      RaiseError("Imported File " << baseName << " contains not enough entries");
    Resize(rows);
    for (UInt k = 0; k < rows; ++k) {
      std::string_view line = reader.NextLine();
      reader.ReadEntry(line, data_[k]);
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
      std::string_view line = reader.NextLine();
      long long row = 0, col = 0;
      if (!ReadWholeNumber(line, row) || !ReadWholeNumber(line, col))
        RaiseError("Imported File " << baseName << " holds an entry line without row and "
                   << "column index (line " << reader.LineNumber() << ")");
      if (row < 1 || row > static_cast<long long>(rows) || col != 1)
        RaiseError("Imported File " << baseName << " holds the entry (" << row << ", " << col
                   << ") outside the " << rows << " x 1 matrix");
      T value;
      reader.ReadEntry(line, value);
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
