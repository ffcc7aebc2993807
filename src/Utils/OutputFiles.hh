#ifndef TESSARON_UTILS_OUTPUTFILES_HH
#define TESSARON_UTILS_OUTPUTFILES_HH

#include <fstream>
#include <memory>
#include <string>

namespace Tessaron {

// An output is written whole into a temporary file beside it and then
// renamed onto its name: the name always holds one complete output (the old
// one or the new one), also when a write fails half way (a full disk) or two
// runs write the same name at once. Every temporary these helpers make is
// registered for removal on an interrupt (InterruptCleanup) until it is
// moved into place or removed.

//! Creates a new empty file in the folder of `path` under a name no other
//! run uses, and returns that name. The name fits into a folder entry
//! wherever the name of `path` does.
std::string CreateTemporaryBeside(const std::string& path);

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

//! Closes an output stream and lets it go. False when a write to it or the
//! close itself failed: a full disk often shows only when the last buffer
//! is flushed, so the close is part of the write.
bool CloseWritten(std::unique_ptr<std::ofstream>& stream);

//! Removes a temporary file that will not be completed; failures are
//! ignored (it runs on error paths and in destructors).
void RemoveTemporary(const std::string& temporary) noexcept;

} // namespace Tessaron

#endif
