#ifndef TESSARON_DATAINOUT_SIMINOUT_HDF5_COMMONHDF5_HH
#define TESSARON_DATAINOUT_SIMINOUT_HDF5_COMMONHDF5_HH

// Typed access to the HDF5 simulation file. The reader and the writer never
// call the library for single values or arrays themselves: these functions
// fix how every kind of entry is encoded and turn every library failure into
// an Exception.
//
// Every failure message starts with the operation's fixed text and ends with
// " (file '<file>', group '<group>')": the file the location belongs to and
// the location's own path inside it, so that the failing entry can be found.
//
// Handles returned by CreateGroup, OpenGroup, OpenDataSet, GetMultiStepGroup
// and GetStepGroup belong to the caller; every other function closes what it
// opened, also when it fails.

#include <hdf5.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "DataInOut/SimInOut/hdf5/HDF5Handle.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

// ---------------------------------------------------------------------------
// Library set-up
// ---------------------------------------------------------------------------

//! Switches the library's automatic printing of its error stack off for the
//! calling thread (the stack is per thread). Every function below does this
//! itself; code that calls the library directly calls it first.
void SuppressHDF5ErrorPrinting();

//! Refuses to go on when the HDF5 library actually linked is not the version
//! this program was compiled against.
void CheckHDF5LibraryVersion();

//! Keeps the library from closing, at the program's exit, the files still
//! open: a file whose close already failed (its disk full) crashes that
//! clean-up. Call it before any other HDF5 call; the operating system
//! releases everything at exit, and every writer closes its files itself.
void SkipHDF5CleanupAtExit();

//! Transfer settings for reading count values of valueSize bytes each. The
//! library converts values (other integer widths, variable-length strings)
//! through a buffer of 1 MiB unless told otherwise, which it allocates zeroed
//! for every read that converts: a read of fewer values gets a buffer that
//! just fits them, larger reads the default list.
class ReadTransfer {
public:
  ReadTransfer(std::size_t count, std::size_t valueSize);
  ReadTransfer(const ReadTransfer&) = delete;
  ReadTransfer& operator=(const ReadTransfer&) = delete;
  hid_t Get() const { return list_.IsOpen() ? list_.Id() : H5P_DEFAULT; }

private:
  HDF5Handle list_;
};

//! "<context>" suffix of the failure messages for a location: the file the
//! location belongs to (the output a temporary is written for) and its path
//! inside the file.
std::string DescribeLocation(hid_t loc);

//! ": <reason>" for the HDF5 call that just failed, when the library's
//! error stack holds the system's reason of a failed read or write (a full
//! disk, a file-size limit); else empty.
std::string HDF5SystemReason();

//! Closes an object that was written: a dataset, attribute, group or file.
//! Its close is a write (a dataset's cached chunks reach the file only
//! then), so a failed close fails like a write: "cannot write <what>" with
//! the location and the system's reason. The location is the parent's
//! when one is given, else the object's own, taken before the close. The
//! handle is closed either way.
void CloseWritten(HDF5Handle& object, const std::string& what, hid_t parent = -1);
//! The same for an identifier held without a handle; it is -1 afterwards.
void CloseWritten(hid_t& object, const std::string& what, hid_t parent = -1);

//! Refuses a file that holds a link into another file (an external or a
//! user-defined link): the file's content would choose which file is read.
void CheckNoExternalLinks(hid_t file, const std::string& fileName);

// ---------------------------------------------------------------------------
// Existence tests. A path is walked one link at a time, so a missing (or
// non-group) parent answers "no" instead of failing.
// ---------------------------------------------------------------------------

//! True when every link of the '/'-separated path exists below loc (an
//! absolute path starts at the file's root group). "." and "/" exist.
bool LinkExists(hid_t loc, const std::string& path);

//! True when the object at path (below loc, "." for loc itself) exists and
//! carries an attribute of that name.
bool AttributeExists(hid_t loc, const std::string& obj, const std::string& attr);

//! True when the dataset at path (walked as by LinkExists) exists and keeps
//! its values in this file without filters: reading it is a plain copy.
bool StoredWithoutFilters(hid_t loc, const std::string& path);

// ---------------------------------------------------------------------------
// Attributes: one value in a one-element, one-dimensional attribute; strings
// as a variable-length ASCII string in a scalar attribute. Writing replaces
// an attribute of the same name.
// ---------------------------------------------------------------------------

void ReadAttribute(hid_t loc, const std::string& obj, const std::string& attr, int& value);
void ReadAttribute(hid_t loc, const std::string& obj, const std::string& attr, unsigned& value);
//! Accepts variable-length and fixed-size strings.
void ReadAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                   std::string& value);

void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr, int value);
void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                    unsigned value);
void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr, double value);
//! Stored as the int attribute 1 or 0.
void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr, bool value);
void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                    const std::string& value);
// A string literal is text, not a bool.
inline void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                           const char* value) {
  WriteAttribute(loc, obj, attr, std::string(value));
}

// ---------------------------------------------------------------------------
// Numeric datasets, read whole with the native type.
// ---------------------------------------------------------------------------

//! Reads the whole dataset into a caller buffer of `capacity` entries; a
//! dataset with more entries is refused before anything is read.
void ReadDataSet(hid_t loc, const std::string& name, int* buffer, std::size_t capacity);
void ReadDataSet(hid_t loc, const std::string& name, unsigned* buffer, std::size_t capacity);
void ReadDataSet(hid_t loc, const std::string& name, double* buffer, std::size_t capacity);

//! Resizes the vector to the dataset's number of entries and reads them; an
//! empty dataset gives an empty vector.
void ReadDataSet(hid_t loc, const std::string& name, StdVector<int>& data);
void ReadDataSet(hid_t loc, const std::string& name, StdVector<UInt>& data);
void ReadDataSet(hid_t loc, const std::string& name, StdVector<double>& data);
void ReadDataSet(hid_t loc, const std::string& name, std::vector<double>& data);

//! Reads a dataset of rows of `cols` values (two-dimensional, or
//! one-dimensional with cols 1) block by block into one buffer it reuses,
//! calling use(firstRow, numRows, values) for each block in row order:
//! contiguous storage in blocks of about 256 KiB, chunked storage in whole
//! chunks (a chunk that spans the dataset comes in one piece). A dataset of
//! any other shape, or values of another kind, is refused. T is unsigned or
//! double.
template <class T>
void ReadRowBlocks(hid_t loc, const std::string& name, UInt cols,
                   const std::function<void(UInt firstRow, UInt numRows, const T* values)>& use);

//! Writes `numElems` entries (which must equal the product of the
//! dimensions) in one piece. From 65536 bytes of data and a level of at least
//! 1 the dataset is one chunk spanning the whole dataset with shuffle and
//! deflate at that level; otherwise it is contiguous and unfiltered.
void WriteDataSet(hid_t loc, const std::string& name, int rank, const hsize_t* dims,
                  std::size_t numElems, const int* data, int compressionLevel);
void WriteDataSet(hid_t loc, const std::string& name, int rank, const hsize_t* dims,
                  std::size_t numElems, const unsigned* data, int compressionLevel);
void WriteDataSet(hid_t loc, const std::string& name, int rank, const hsize_t* dims,
                  std::size_t numElems, const double* data, int compressionLevel);

// ---------------------------------------------------------------------------
// String datasets: one-dimensional, variable-length ASCII strings; a single
// string dataset is a string array of one entry. Reading also accepts
// fixed-size strings.
// ---------------------------------------------------------------------------

//! The first string of the dataset; a dataset without any string is refused.
void ReadStringDataSet(hid_t loc, const std::string& name, std::string& value);
void ReadStringArray(hid_t loc, const std::string& name, StdVector<std::string>& values);
void WriteStringArray(hid_t loc, const std::string& name,
                      const StdVector<std::string>& values);
void WriteStringDataSet(hid_t loc, const std::string& name, const std::string& value);

// ---------------------------------------------------------------------------
// Datasets that grow step by step; never compressed.
// ---------------------------------------------------------------------------

//! Appends `count` values to the one-dimensional dataset, creating it empty
//! and unlimited first (chunks of 256 unsigned or 128 double values). No data
//! or a count of 0 only creates it.
void AppendTo1DDataSet(hid_t loc, const std::string& name, const unsigned* data,
                       std::size_t count);
void AppendTo1DDataSet(hid_t loc, const std::string& name, const double* data,
                       std::size_t count);

//! Appends `rows` rows of `cols` doubles (row-major) to the two-dimensional
//! dataset of unlimited rows, creating it with 0 rows first. A chunk holds
//! 1024 / (8 x cols) rows, at least one. An existing dataset must have
//! exactly `cols` columns.
void AppendRowsTo2DDataSet(hid_t loc, const std::string& name, std::size_t rows,
                           std::size_t cols, const double* data);

// ---------------------------------------------------------------------------
// Groups, names and sizes
// ---------------------------------------------------------------------------

//! Creates the group at the path with its missing parents; an existing link
//! is opened when `openIfExists`, else refused.
hid_t CreateGroup(hid_t loc, const std::string& name, bool openIfExists = false);
hid_t OpenGroup(hid_t loc, const std::string& name);
hid_t OpenDataSet(hid_t loc, const std::string& name);

H5G_info_t GetGroupInfo(hid_t group);
//! Name of the index-th link of the group, counted by the name index in the
//! library's native order.
std::string GetObjNameByIdx(hid_t group, hsize_t index);

//! Number of entries of the dataset; more than fit into 32 bits is refused.
UInt GetNumberOfElements(hid_t loc, const std::string& name);
//! One entry per dimension of the dataset.
StdVector<UInt> GetDims(hid_t loc, const std::string& name);

//! "/Results/Mesh/MultiStep_<n>" or "/Results/History/MultiStep_<n>".
std::string MultiStepPath(UInt multiStep, bool isHistory);
//! "/Results/Mesh/MultiStep_<m>/Step_<s>".
std::string StepPath(UInt multiStep, UInt step);
hid_t GetMultiStepGroup(hid_t file, UInt multiStep, bool isHistory);
hid_t GetStepGroup(hid_t file, UInt multiStep, UInt step);

// ---------------------------------------------------------------------------
// File codes of the result description entries `DefinedOn` and `EntryType`.
// The conversions take and give the numeric values of the result
// descriptor's enumerations (ResultInfoEnums), named here by value.
// ---------------------------------------------------------------------------

namespace HDF5Codes {
enum EntityValue : unsigned {
  NODE = 0, EDGE = 1, FACE = 2, ELEMENT = 3, SURF_ELEM = 4, REGION = 5,
  REGION_AVERAGE = 6, SURF_REGION = 7, NODELIST = 8, COIL = 9, FREE = 10
};
enum EntryValue : unsigned { NO_DIM = 0, SCALAR = 1, VECTOR = 2, TENSOR = 3, STRING = 4 };
} // namespace HDF5Codes

unsigned DefinedOnToFileCode(unsigned definedOn);
unsigned FileCodeToDefinedOn(unsigned code);
unsigned EntryTypeToFileCode(unsigned entryType);
unsigned FileCodeToEntryType(unsigned code);

} // namespace Tessaron

#endif
