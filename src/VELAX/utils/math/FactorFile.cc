/*
 * Wraps one C output stream that stays open from construction until Close or destruction; Text,
 * SizeLine and Entry must come before Close, which leaves file_ null.
 */
#include "VELAX/utils/math/FactorFile.hh"

#include "General/Exception.hh"

namespace Tessaron {

FactorFile::FactorFile(const std::string& fileName, std::string who)
  : name_(fileName), who_(std::move(who)) {
  file_ = std::fopen(fileName.c_str(), "w");
  if (!file_)
    RaiseError(who_ << ": Cannot open file " << fileName << " for writing!");
}

FactorFile::~FactorFile() {
  if (file_)
    std::fclose(file_);
}

void FactorFile::Text(const char* text) { std::fputs(text, file_); }

void FactorFile::SizeLine(UInt rows, UInt cols, UInt entries) {
  std::fprintf(file_, "%d\t%d\t%d\n", int(rows), int(cols), int(entries));
}

void FactorFile::Close() {
  // Nulling file_ first keeps the destructor from closing the stream again; ferror must be read
  // while the stream still exists.
  std::FILE* f = file_;
  file_ = nullptr;
  const bool writeFailed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || writeFailed)
    RaiseWarning(who_ << ": Could not close file " << name_ << " after writing!");
}

} // namespace Tessaron
