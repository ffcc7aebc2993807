#ifndef TESSARON_MATVEC_CHECKEDFILE_HH
#define TESSARON_MATVEC_CHECKEDFILE_HH

#include <cstdio>
#include <string>

#include "General/Exception.hh"

namespace Tessaron {

//! An output file whose every write and the close are checked: a failed
//! write means data that the caller believes written is lost. shownName is
//! the file as the messages name it. With writesAtClose a failed write is
//! reported by Close as a failed close (the matrix files), otherwise at once.
class CheckedFile {
public:
  CheckedFile(const std::string& fileName, const std::string& shownName, bool writesAtClose = false)
      : shown_(shownName), writesAtClose_(writesAtClose) {
    file_ = std::fopen(fileName.c_str(), "wb");
    if (!file_)
      RaiseError("Cannot open file " << shown_ << " for writing!");
  }
  ~CheckedFile() {
    if (file_)
      std::fclose(file_);
  }
  CheckedFile(const CheckedFile&) = delete;
  CheckedFile& operator=(const CheckedFile&) = delete;

  template <class... Args> void Print(const char* format, Args... args) {
    Check(std::fprintf(file_, format, args...));
  }
  void Write(const char* text, std::size_t length) {
    if (std::fwrite(text, 1, length, file_) != length)
      Check(-1);
  }
  std::FILE* Handle() { return file_; }

  void Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0 || failed_)
      RaiseError("Could not close file " << shown_ << " after writing!");
  }

  void Check(int result) {
    if (result >= 0)
      return;
    if (writesAtClose_)
      failed_ = true;
    else
      RaiseError("Could not write to file " << shown_ << "!");
  }

private:
  std::FILE* file_ = nullptr;
  std::string shown_;
  bool writesAtClose_ = false;
  bool failed_ = false;
};

} // namespace Tessaron

#endif
