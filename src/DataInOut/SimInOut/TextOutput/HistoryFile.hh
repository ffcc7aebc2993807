#ifndef TESSARON_DATAINOUT_SIMINOUT_TEXTOUTPUT_HISTORYFILE_HH
#define TESSARON_DATAINOUT_SIMINOUT_TEXTOUTPUT_HISTORYFILE_HH

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>

namespace Tessaron {

//! One history file. While the process's open-file budget allows, its
//! stream stays open for the whole run; beyond the budget every write opens
//! the file for appending and closes it again, so thousands of entities
//! never exhaust the descriptors. Every write is flushed and checked: a file
//! that cannot be opened or written is an Exception naming it.
class HistoryFile {
public:
  //! Creates the file empty, or opens it for appending; keepOpen asks to
  //! hold the stream (granted while the budget has room).
  HistoryFile(std::string path, bool append, bool keepOpen);
  ~HistoryFile();
  HistoryFile(HistoryFile&& other) noexcept;
  HistoryFile& operator=(HistoryFile&& other) noexcept;
  HistoryFile(const HistoryFile&) = delete;
  HistoryFile& operator=(const HistoryFile&) = delete;

  void Write(const std::string& text);
  //! True until the first data line has been written through this file.
  bool IsFresh() const { return fresh_; }
  void MarkWritten() { fresh_ = false; }
  const std::string& Path() const { return path_; }

  //! Whether `count` further streams may be held open.
  static bool MayKeepOpen(std::size_t count);

private:
  void Open(bool append);
  void Close();

  std::string path_;
  std::unique_ptr<std::ofstream> stream_;
  bool keepOpen_ = false;
  bool fresh_ = true;

  static std::size_t numHeld_;
};

} // namespace Tessaron

#endif
