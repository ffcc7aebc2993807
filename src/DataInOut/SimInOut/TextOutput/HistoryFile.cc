/*
 * Writes text to one file and reports failures as an Exception, while a process-wide count limits
 * how many streams stay open. The constructor creates or opens the file, then either takes a slot
 * in that count or closes again; Write reopens a closed file for appending. A slot belongs to an
 * object with keepOpen_ set and a live stream, and moves, failed writes and destruction keep the
 * count in step.
 */
#include "DataInOut/SimInOut/TextOutput/HistoryFile.hh"

#include <sys/resource.h>

#include "General/Exception.hh"
#include "Utils/OutputFiles.hh"

namespace Tessaron {

std::size_t HistoryFile::numHeld_ = 0;

namespace {

//! Streams the history files may hold at once: half the soft descriptor
//! limit less a reserve for everything else the process opens.
std::size_t HeldStreamBudget() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return 4096;
  // A soft limit of 1024 gives 512 - 32 = 480; a limit of 64 or less gives 0, so no stream is
  // held.
  const std::size_t half = static_cast<std::size_t>(limit.rlim_cur / 2);
  return half > 32 ? half - 32 : 0;
}

} // namespace

bool HistoryFile::MayKeepOpen(std::size_t count) {
  return numHeld_ + count <= HeldStreamBudget();
}

HistoryFile::HistoryFile(std::string path, bool append, bool keepOpen)
    : path_(std::move(path)), keepOpen_(keepOpen && MayKeepOpen(1)) {
  Open(append);
  // Counted after Open succeeded: when Open throws, no destructor runs to give the slot back.
  if (keepOpen_)
    ++numHeld_;
  else
    Close();
}

HistoryFile::~HistoryFile() {
  if (stream_ && keepOpen_)
    --numHeld_;
}

HistoryFile::HistoryFile(HistoryFile&& other) noexcept
    : path_(std::move(other.path_)), stream_(std::move(other.stream_)),
      keepOpen_(other.keepOpen_), fresh_(other.fresh_) {
  // The slot passes to the new object, so the source's destructor must not lower the count.
  other.keepOpen_ = false;
}

HistoryFile& HistoryFile::operator=(HistoryFile&& other) noexcept {
  if (this != &other) {
    if (stream_ && keepOpen_)
      --numHeld_;
    path_ = std::move(other.path_);
    stream_ = std::move(other.stream_);
    keepOpen_ = other.keepOpen_;
    fresh_ = other.fresh_;
    other.keepOpen_ = false;
  }
  return *this;
}

void HistoryFile::Open(bool append) {
  stream_ = std::make_unique<std::ofstream>(
      path_, std::ios::out | std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!stream_->is_open()) {
    stream_.reset();
    RaiseError("Cannot open the history file '" << path_ << "'"
                                                << (append ? " for appending" : ""));
  }
}

void HistoryFile::Close() {
  if (!CloseWritten(stream_))
    RaiseError("Could not write the history file '" << path_ << "'");
}

void HistoryFile::Write(const std::string& text) {
  if (!stream_)
    Open(true);
  stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  stream_->flush();
  if (!stream_->good()) {
    // Gives the slot back once: with keepOpen_ cleared, the destructor leaves the count alone.
    if (keepOpen_)
      --numHeld_;
    keepOpen_ = false;
    stream_.reset();
    RaiseError("Could not write the history file '" << path_ << "'");
  }
  if (!keepOpen_)
    Close();
}

} // namespace Tessaron
