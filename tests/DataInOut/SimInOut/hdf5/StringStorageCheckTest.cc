// Files whose global heap makes the HDF5 library crash or loop are refused
// with an Exception that names the file, and the program goes on.

#include <hdf5.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "DataInOut/SimInOut/hdf5/StringStorageCheck.hh"
#include "Hdf5TestSupport.hh"

namespace Tessaron {
namespace {

std::string DamagedFile(const std::string& name) {
  return (std::filesystem::path(Tessaron::Test::Hdf5ScriptDir()) / "../../../data/hdf5/damaged-heap" / name)
      .lexically_normal()
      .string();
}

// Opens the file read-only with the library's own calls, runs the check with
// the given time limit and returns the message (empty when it passed).
std::string CheckMessage(const std::string& file, double seconds) {
  hid_t id = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  EXPECT_GE(id, 0) << file;
  std::string message;
  try {
    CheckStringStorage(id, file, seconds);
  } catch (const Exception& e) {
    message = e.GetMsg();
  }
  H5Fclose(id);
  return message;
}

TEST(StringStorageCheck, LibraryCrashOnDamagedHeapBecomesAnError) {
  // Out-of-memory reads in H5HG_read: of an attribute, of a dataset.
  for (const char* name : {"heap-segv.vrt", "heap-overlap-1.vrt", "heap-overlap-2.vrt"}) {
    const std::string file = DamagedFile(name);
    const std::string message = CheckMessage(file, kStringCheckSeconds);
    EXPECT_NE(message.find("The HDF5 file '" + file + "' holds damaged variable-length strings"),
              std::string::npos)
        << name << ": " << message;
  }
}

TEST(StringStorageCheck, LibraryHangOnDamagedHeapEndsInAnError) {
  const std::string file = DamagedFile("heap-hang.vrt");
  const std::string message = CheckMessage(file, 1.0);
  EXPECT_NE(message.find("'" + file + "'"), std::string::npos) << message;
  EXPECT_NE(message.find("did not finish reading them within 1 s"), std::string::npos)
      << message;
}

// The reader itself refuses the file when it opens it, before any read.
TEST(StringStorageCheck, ReaderRefusesTheFileAtOpen) {
  Tessaron::Test::InitStartupTables();
  const std::string file = DamagedFile("heap-segv.vrt");
  SimInputHDF5 reader(file, Tessaron::Test::ReaderSettings(), nullptr);
  try {
    reader.InitModule();
    FAIL() << "no error for " << file;
  } catch (const Exception& e) {
    EXPECT_NE(e.GetMsg().find("damaged variable-length strings"), std::string::npos)
        << e.GetMsg();
  }
}

} // namespace
} // namespace Tessaron
