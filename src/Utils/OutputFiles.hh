#ifndef TESSARON_UTILS_OUTPUTFILES_HH
#define TESSARON_UTILS_OUTPUTFILES_HH

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tessaron {

// An output is written whole into a temporary file beside it and then
// renamed onto its name: the name always holds one complete output (the old
// one or the new one), also when a write fails half way (a full disk) or two
// runs write the same name at once. Every temporary these helpers make is
// registered for removal on an interrupt (InterruptCleanup) until it is
// moved into place or removed.

//! Creates a new empty file in the folder of `path` under a name no other
//! run uses, and returns that name. The name fits into a folder entry
//! wherever the name of `path` does; a `path` whose own name does not fit
//! gets none (ENAMETOOLONG), before anything is written. The temporary of
//! an output that is written through (WrittenThrough) goes into the
//! system's folder of temporary files.
std::string CreateTemporaryBeside(const std::string& path);

//! Refuses, as CreateTemporaryBeside would, an output name whose last part
//! no folder entry there can take: for names known before they are written.
void CheckOutputNameFits(const std::string& path);

//! CreateTemporaryBeside without raising: "" (nothing left behind) with
//! the system's reason in error when no temporary can be made there.
std::string CreateTemporaryBeside(const std::string& path, int& error);

//! CreateTemporaryBeside, and `out` opened on that file with `mode`.
//! Returns the temporary's name, or "" (nothing left behind, errno set to
//! the reason) when no temporary can be made or opened there: the caller
//! raises its own text.
std::string OpenTemporaryBeside(const std::string& path, std::ofstream& out,
                                std::ios::openmode mode = std::ios::out | std::ios::trunc);

//! Renames the completed temporary file onto `path`; raises naming both
//! when that fails. An output made from the run's inputs (fromInputs) is
//! put in place only while the watched inputs are unchanged (InputWatch):
//! else the temporary is removed and the change raised.
void MoveIntoPlace(const std::string& temporary, const std::string& path,
                   bool fromInputs = true);

//! Whether an output of that name is written into what the name leads to
//! rather than renamed onto it: a device (/dev/null, /dev/full), a named
//! pipe, or a link into /proc (/dev/stdout, /dev/fd/N). Such a name is
//! never replaced.
bool WrittenThrough(const std::string& path);

//! MoveIntoPlace for a set of files that together make one output
//! (temporary, name; in the order of their renames): all of them take
//! their names or none does. Every check that can fail (the watched inputs,
//! a name that is a folder or a socket or too long for a folder entry, an
//! earlier file that cannot be kept aside) is made before the first rename;
//! a rename that still fails puts back what the names held before (kept
//! aside under a hard link, or renamed aside where no link can be made,
//! until the set is in place) and removes the temporaries. A name that is
//! written through (WrittenThrough) is written before the first rename. The
//! renames hold an advisory lock (flock) on the folders of the names, so
//! that runs writing one output set do it one after the other, and an
//! interrupt waits until they are done (not while the lock is awaited).
//! While an OutputSet is open, the files join it instead.
void MoveAllIntoPlace(const std::vector<std::pair<std::string, std::string>>& files,
                      bool fromInputs = true);

//! The outputs of a run that take their names together (wvt's table, MATLAB
//! file, points file and grid-results file with its step files): while one
//! is open, MoveAllIntoPlace and MoveIntoPlace collect their files into it;
//! PutInPlace puts them all in place as one set (one check, one lock, one
//! put-back). A set that ends without PutInPlace removes its temporaries.
class OutputSet {
public:
  OutputSet();
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  void Add(const std::vector<std::pair<std::string, std::string>>& files, bool fromInputs);
  void PutInPlace();

private:
  OutputSet* outer_;
  std::vector<std::pair<std::string, std::string>> files_;
  bool fromInputs_ = false;
};

//! Whether an output made from the run's inputs has been put in place.
bool AnOutputWasPutInPlace();

//! A check that the run has not failed already, made (for outputs made
//! from the inputs) before MoveAllIntoPlace renames anything; it raises
//! when the run has failed (a standard output that took nothing), so that
//! a failed run leaves earlier outputs as they were.
void SetCommitCheck(std::function<void()> check);

//! The output name that a temporary of these helpers is written for, or
//! the name itself for any other name: messages name the output.
std::string OutputNameOf(const std::string& name);

//! Closes an output stream and lets it go. False when a write to it or the
//! close itself failed: a full disk often shows only when the last buffer
//! is flushed, so the close is part of the write. On false, errno holds
//! the system's reason (EIO when the stream gave none).
bool CloseWritten(std::unique_ptr<std::ofstream>& stream);

//! The system's reason of the write that just failed (errno's text; that of
//! EIO when errno holds none).
std::string WriteFailureReason();

//! Removes a temporary file that will not be completed; failures are
//! ignored (it runs on error paths and in destructors).
void RemoveTemporary(const std::string& temporary) noexcept;

} // namespace Tessaron

#endif
