/*
 * Wraps the HDF5 C library for reading and writing attributes, datasets, strings and groups, and
 * turns failed calls into raised errors whose text names the file and the path. A dataset read
 * goes through CheckStorage, which holds the declared size against what the file stores and the
 * memory at hand, before any values are read. Dataset writers and appenders end in CloseWritten,
 * because buffered data may reach the file only when the object is closed. Functions that return a
 * raw hid_t hand it to the caller to close. HDF5SystemReason has to run straight after a failed
 * call, since DescribeLocation makes library calls that clear the error stack.
 */
#include "DataInOut/SimInOut/hdf5/CommonHDF5.hh"

#include <H5LTpublic.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <type_traits>
#include <vector>

#include "DataInOut/SimInOut/hdf5/ParallelRead.hh"
#include "General/Exception.hh"
#include "Utils/AvailableMemory.hh"
#include "Utils/FreshPages.hh"
#include "Utils/OutputFiles.hh"

namespace Tessaron {

namespace {

//! Variable-length ASCII string type as every string entry is written.
hid_t MakeVarStringType() {
  // A failed copy is returned as the negative id it is, so the caller's next library call fails on
  // it. The caller owns the returned type and has to close it.
  hid_t type = H5Tcopy(H5T_C_S1);
  if (type >= 0) {
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, H5T_CSET_ASCII);
  }
  return type;
}

//! Number of points of a dataspace, -1 when it cannot be told.
hssize_t NumPoints(hid_t space) {
  // A scalar dataspace counts as 1 point and a null dataspace as 0, so only real failures give a
  // negative number.
  return space < 0 ? -1 : H5Sget_simple_extent_npoints(space);
}

// Used for the wording of messages only; the library is given object and attribute name
// separately.
std::string JoinPath(const std::string& obj, const std::string& attr) {
  return obj + "/" + attr;
}

// Native memory type of the numeric element types.
template <class T> hid_t NativeType();
// These ids belong to the library and must not be closed, which is why callers pass them on
// directly instead of putting them into an HDF5Handle. An element type without a specialisation
// here does not link.
template <> hid_t NativeType<int>() { return H5T_NATIVE_INT; }
template <> hid_t NativeType<unsigned>() { return H5T_NATIVE_UINT; }
template <> hid_t NativeType<double>() { return H5T_NATIVE_DOUBLE; }

//! Integer targets accept only integer data: a floating-point entry would be
//! truncated silently by the library's conversion.
template <class T>
bool AcceptsClass(H5T_class_t cls) {
  // A double target takes integer data too: a stored 3 arrives as 3.0 without loss of meaning,
  // whereas a stored 2.7 read into an int would become 2.
  if constexpr (std::is_integral_v<T>)
    return cls == H5T_INTEGER;
  else
    return cls == H5T_INTEGER || cls == H5T_FLOAT;
}

// Reads one number in steps that each have their own message: open the attribute, demand exactly
// one value, demand a fitting type class, then read. The kind text only goes into messages; the
// conversion follows T.
template <class T>
void ReadNumericAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                          T& value, const char* kind) {
  SuppressHDF5ErrorPrinting();
  const std::string what = std::string("cannot read ") + kind + " attribute " + JoinPath(obj, attr);
  HDF5Handle a(H5Aopen_by_name(loc, obj.c_str(), attr.c_str(), H5P_DEFAULT, H5P_DEFAULT));
  if (!a.IsOpen())
    RaisePlainError(what << DescribeLocation(loc));
  HDF5Handle space(H5Aget_space(a.Id()));
  // When the dataspace cannot be opened, n is -1, so the same test refuses that case and the
  // message shows the -1.
  const hssize_t n = NumPoints(space.Id());
  if (n != 1)
    RaisePlainError(what << ": it holds " << n << " values instead of one" << DescribeLocation(loc));
  HDF5Handle type(H5Aget_type(a.Id()));
  if (!type.IsOpen() || !AcceptsClass<T>(H5Tget_class(type.Id())))
    RaisePlainError(what << ": it holds no " << kind << " value" << DescribeLocation(loc));
  // The library reads into a local first, so the caller's variable is assigned in one step at the
  // very end and never holds a partly read value.
  T read{};
  if (H5Aread(a.Id(), NativeType<T>(), &read) < 0)
    RaisePlainError(what << DescribeLocation(loc));
  value = read;
}

// Deflate, the one compression the suite writes, shrinks data at most about
// 1032 times; a dataset declaring more than this many times what the file
// stores for it cannot be what was written.
constexpr unsigned long long MOST_COMPRESSION = 1100;
// Room for a dataset of up to this many bytes is made whatever it stores.
constexpr unsigned long long ALWAYS_READ_BYTES = 16ull << 20;

//! Whether a dataset keeps its values outside the file: a virtual dataset or
//! external raw data.
bool KeepsValuesElsewhere(hid_t dcpl) {
  // H5Pget_external_count returns a negative number on failure. Testing for anything but 0
  // therefore treats a list that cannot be examined like one that names external files.
  return H5Pget_layout(dcpl) == H5D_VIRTUAL || H5Pget_external_count(dcpl) != 0;
}

//! Refuses, before room for its values is made, a dataset that keeps its
//! values outside the file (external raw data, virtual datasets), declares
//! far more values than the file stores for it (chunks never written read as
//! fill values, gigabytes of them from a file of kilobytes), or declares more
//! than the memory this process can be given: deflated zeros declare a
//! thousand times what they store, and reading them for minutes would end in
//! running out of memory all the same.
void CheckStorage(hid_t loc, hid_t ds, const std::string& name, unsigned long long count,
                  std::size_t valueSize) {
  // The checks run from cheap to costly and each relies on the one before: the overflow test makes
  // the product below valid, and small datasets leave before storage size and free memory are
  // asked for.
  HDF5Handle dcpl(H5Dget_create_plist(ds));
  if (!dcpl.IsOpen())
    RaisePlainError("cannot read the storage of dataset " << name << DescribeLocation(loc));
  if (KeepsValuesElsewhere(dcpl.Id()))
    RaisePlainError("dataset " << name << " keeps its values in other files (a virtual dataset "
                    "or external raw data), which are not read" << DescribeLocation(loc));
  // Dividing the maximum instead of multiplying avoids the overflow being tested for. With 8-byte
  // values, counts above 2305843009213693951 are refused. The first half of the test keeps a value
  // size of 0 out of the division.
  if (valueSize == 0 || count > std::numeric_limits<unsigned long long>::max() / valueSize)
    RaisePlainError("dataset " << name << " declares " << count << " values, more than can be "
                    "held" << DescribeLocation(loc));
  const unsigned long long bytes = count * valueSize;
  if (bytes <= ALWAYS_READ_BYTES)
    return;
  // For chunked data this counts only chunks that were really written, so a dataset with none of
  // them gives 0. Example: 10,000,000 doubles are 80,000,000 bytes, and the file must store at
  // least 80,000,000 / 1100 = 72,727 bytes for them to be accepted.
  const unsigned long long stored = H5Dget_storage_size(ds);
  if (stored < bytes / MOST_COMPRESSION)
    RaisePlainError("dataset " << name << " declares " << count << " values (" << bytes
                    << " bytes) but the file stores only " << stored
                    << " bytes for it: the declared size cannot be right" << DescribeLocation(loc));
  // Asked last, because a dataset can pass the compression test and still be too large: the file
  // may store a thousandth of what has to be held in memory.
  const unsigned long long available = AvailableMemoryBytes();
  if (bytes > available)
    RaisePlainError("dataset " << name << " declares " << count << " values (" << bytes
                    << " bytes), more than the " << available
                    << " bytes of memory available to this program" << DescribeLocation(loc));
}

//! One string entry as read: null pointers of variable-length strings are
//! told apart from empty texts.
struct ReadString {
  // Stays false for a null pointer, in which case text is empty. ReadStringDataSet uses the
  // difference to leave its output alone, while ReadStringArray takes the empty text.
  bool present = false;
  std::string text;
};

//! Text of a fixed-size string of `size` bytes: up to the first zero byte,
//! trailing blanks removed for blank-padded strings.
std::string FixedString(const char* bytes, std::size_t size, H5T_str_t pad) {
  // Six bytes holding "ab", two blanks and two zero bytes give "ab" when blank-padded, and "ab"
  // with its two blanks for the other paddings.
  std::size_t len = 0;
  // The length bound comes first, because a fixed-size string that fills all its bytes need not
  // end in a zero byte.
  while (len < size && bytes[len] != '\0')
    ++len;
  if (pad == H5T_STR_SPACEPAD)
    while (len > 0 && bytes[len - 1] == ' ')
      --len;
  return std::string(bytes, len);
}

//! Reads every string of an open dataset. A dataset of any other type, or
//! of more strings than a StdVector can count, is refused with `readText`.
//! `sized` is called with the count before the read, so that callers can
//! size their output first.
template <class Sized>
std::vector<ReadString> ReadStrings(hid_t loc, hid_t ds, const std::string& readText,
                                    Sized sized) {
  // The order matters: type, count and storage are checked before sized is called and before any
  // vector grows, so a damaged header cannot cause a huge allocation. After that, variable-length
  // and fixed-size strings take separate ways, since the library allocates the texts of the former
  // itself.
  HDF5Handle type(H5Dget_type(ds));
  if (!type.IsOpen() || H5Tget_class(type.Id()) != H5T_STRING)
    RaisePlainError(readText << ": it holds no strings" << DescribeLocation(loc));
  HDF5Handle space(H5Dget_space(ds));
  const hssize_t n = NumPoints(space.Id());
  if (n < 0 || static_cast<unsigned long long>(n) > std::numeric_limits<UInt>::max())
    RaisePlainError(readText << ": no usable number of entries" << DescribeLocation(loc));
  const std::size_t count = static_cast<std::size_t>(n);
  // For variable-length strings only the pointers can be counted in advance, as the text lengths
  // are not known before the read. A size of 0 is raised to 1 for CheckStorage, so that it is
  // reported by the string size test further down and not as too many values.
  const std::size_t valueSize =
      H5Tis_variable_str(type.Id()) > 0 ? sizeof(char*) : H5Tget_size(type.Id());
  CheckStorage(loc, ds, readText, count, std::max<std::size_t>(valueSize, 1));
  // Called before the early return for empty datasets, so the caller's output is also set to
  // length 0 instead of keeping old entries.
  sized(count);
  std::vector<ReadString> out(count);
  if (count == 0)
    return out;

  // Memory type and file type are the same, so the library converts neither character set nor
  // padding, and the padding looked up from the file type below still describes the bytes read.
  HDF5Handle memType(H5Tcopy(type.Id()));
  if (H5Tis_variable_str(type.Id()) > 0) {
    // Starting from null lets H5Dvlen_reclaim pass over entries that a failed read never filled.
    std::vector<char*> ptrs(count, nullptr);
    // Has to stay in scope until H5Dread returns, because the read uses the property list that
    // this object holds.
    const ReadTransfer transfer(count, H5Tget_size(type.Id()));
    const herr_t status =
        H5Dread(ds, memType.Id(), H5S_ALL, H5S_ALL, transfer.Get(), ptrs.data());
    // The texts are copied only after a successful read. An entry whose pointer is null keeps
    // present == false.
    if (status >= 0)
      for (std::size_t i = 0; i < count; ++i)
        if (ptrs[i]) {
          out[i].present = true;
          out[i].text = ptrs[i];
        }
    // The library allocated the texts; give them back also after a failure.
    H5Dvlen_reclaim(memType.Id(), space.Id(), H5P_DEFAULT, ptrs.data());
    if (status < 0)
      RaisePlainError(readText << DescribeLocation(loc));
    return out;
  }

  // From here on the strings have one common size and lie back to back in a single buffer.
  const std::size_t size = H5Tget_size(type.Id());
  // H5Tget_size reports a failure as 0. The division guards count * size in size_t, which may be
  // narrower than the type in which CheckStorage multiplied.
  if (size == 0 || count > std::numeric_limits<std::size_t>::max() / size)
    RaisePlainError(readText << ": invalid string size" << DescribeLocation(loc));
  const H5T_str_t pad = H5Tget_strpad(type.Id());
  std::vector<char> bytes;
  try {
    bytes.assign(count * size, '\0');
  } catch (const std::bad_alloc&) {
    RaisePlainError(readText << ": " << count << " strings of " << size
                    << " bytes do not fit into memory" << DescribeLocation(loc));
  }
  if (H5Dread(ds, memType.Id(), H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.data()) < 0)
    RaisePlainError(readText << DescribeLocation(loc));
  for (std::size_t i = 0; i < count; ++i) {
    // A fixed-size string has no null form, so even one made of zero bytes counts as present, with
    // an empty text.
    out[i].present = true;
    // Entry i starts at byte i * size: with strings of 8 bytes, entry 2 covers bytes 16 to 23.
    out[i].text = FixedString(bytes.data() + i * size, size, pad);
  }
  return out;
}

//! The dataset's type, refused unless its values are of T's kind (integer
//! for integer T), after the storage check of count values.
template <class T>
hid_t CheckedValueType(hid_t loc, hid_t ds, const std::string& name, unsigned long long count) {
  // The size counted is that of T in memory, not that of the stored type: a file of 4-byte
  // integers read as double is checked with 8 bytes per value, which is the room it will take.
  CheckStorage(loc, ds, name, count, sizeof(T));
  HDF5Handle type(H5Dget_type(ds));
  if (!type.IsOpen() || !AcceptsClass<T>(H5Tget_class(type.Id())))
    RaiseError("error reading dataset " << name << ": it holds no "
               << (std::is_integral_v<T> ? "integer" : "numeric") << " values"
               << DescribeLocation(loc));
  // The caller takes over the id and has to close it. ReadNumericDataSet puts it into a handle,
  // and ReadRowBlocks, which needs the check alone, closes it at once.
  return type.Release();
}

// Reads a whole dataset of any rank into the caller's buffer as one flat run of values. The
// capacity counts values, not bytes, and may be larger than the dataset; entries behind the last
// value read are left as they were.
template <class T>
void ReadNumericDataSet(hid_t loc, const std::string& name, T* buffer, std::size_t capacity) {
  SuppressHDF5ErrorPrinting();
  HDF5Handle ds(H5Dopen2(loc, name.c_str(), H5P_DEFAULT));
  if (!ds.IsOpen())
    RaiseError("cannot open dataset " << name << " for reading: " << ds.Id()
               << DescribeLocation(loc));
  HDF5Handle space(H5Dget_space(ds.Id()));
  const hssize_t n = NumPoints(space.Id());
  if (n < 0)
    RaiseError("error reading dataset " << name << ": no simple data space"
               << DescribeLocation(loc));
  // n is known not to be negative here, so the cast keeps its value. This test is what keeps the
  // read inside the buffer, because H5S_ALL below always transfers the whole dataset.
  if (static_cast<unsigned long long>(n) > capacity)
    RaiseError("error reading dataset " << name << ": its " << n
               << " values do not fit into room for " << capacity << DescribeLocation(loc));
  HDF5Handle type(CheckedValueType<T>(loc, ds.Id(), name, static_cast<unsigned long long>(n)));
  // An empty dataset has passed the type check by now; nothing is transferred, and the buffer is
  // not touched and may be null.
  if (n == 0)
    return;
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(T);
  // The direct way is tried first. When it returns false, the ordinary library read below fills
  // the buffer from its start, so nothing depends on what the attempt left there.
  if (ReadContiguousInParallel(ds.Id(), NativeType<T>(), buffer, bytes))
    return;
  // The conversion works in place on values of the stored or the native size, whichever is larger,
  // so the buffer is sized for the wider of the two.
  const ReadTransfer transfer(static_cast<std::size_t>(n),
                              std::max(sizeof(T), H5Tget_size(type.Id())));
  // The read replaces the first n values; their pages are mapped in parallel
  // first, instead of one by one inside the library's copy.
  TouchPagesForWrite(buffer, bytes);
  const herr_t status =
      H5Dread(ds.Id(), NativeType<T>(), H5S_ALL, H5S_ALL, transfer.Get(), buffer);
  if (status < 0)
    RaiseError("error reading dataset " << name << ": " << status << DescribeLocation(loc));
}

//! VEC is StdVector<T> or std::vector<T>: sized to the dataset, then read.
template <class T, class VEC>
void ReadNumericDataSet(hid_t loc, const std::string& name, VEC& data) {
  // Raises when the count exceeds what UInt can hold, so the sizes passed on below are not
  // shortened by a cast.
  const UInt n = GetNumberOfElements(loc, name);
  {
    // The storage check has to come before the resize, which would otherwise ask for whatever the
    // file declares. The braces close this handle before the dataset is opened again for reading.
    HDF5Handle ds(OpenDataSet(loc, name));
    CheckStorage(loc, ds.Id(), name, n, sizeof(T));
  }
  try {
    // The branch is chosen at compile time, because each container offers only its own way of
    // being resized.
    if constexpr (std::is_same_v<VEC, StdVector<T>>) {
      data.Resize(n);
    } else {
      ResizeWithFreshPages(data, n); // the read replaces every entry
    }
  } catch (const std::bad_alloc&) {
    RaisePlainError("error reading dataset " << name << ": its " << n
                    << " values do not fit into memory" << DescribeLocation(loc));
  }
  // Keeps &data[0] from naming an element that an empty container does not have.
  if (n == 0)
    return;
  // Four arguments select the overload for a plain buffer. Its capacity test then compares the
  // dataset once more with the room just made.
  ReadNumericDataSet(loc, name, &data[0], n);
}

// Creates a new dataset and writes all its values at once. The dimensions must multiply to exactly
// numElems: {3, 4} needs 12 values. If a dimension is 0, numElems must be 0 too, data may be null,
// and an empty dataset of that shape is created.
template <class T>
void WriteNumericDataSet(hid_t loc, const std::string& name, int rank, const hsize_t* dims,
                         std::size_t numElems, const T* data, int level) {
  SuppressHDF5ErrorPrinting();
  const std::string create = "cannot create dataset '" + name + "'";
  // The rank is checked before the loop below reads dims[0] to dims[rank - 1].
  if (rank < 1 || rank > H5S_MAX_RANK || !dims)
    RaisePlainError(create << ": invalid rank " << rank << DescribeLocation(loc));
  std::size_t product = 1;
  for (int i = 0; i < rank; ++i)
    product *= dims[i];
  if (product != numElems)
    RaisePlainError(create << ": " << numElems << " values do not fill its dimensions"
                    << DescribeLocation(loc));
  if (numElems > 0 && !data)
    RaisePlainError(create << ": no data" << DescribeLocation(loc));

  HDF5Handle space(H5Screate_simple(rank, dims, nullptr));
  if (!space.IsOpen())
    RaisePlainError(create << DescribeLocation(loc));
  // Only data of 64 KiB and more is worth a chunk and the filters.
  if (numElems * sizeof(T) < 65536)
    level = 0;
  HDF5Handle dcpl(H5Pcreate(H5P_DATASET_CREATE));
  // The level is still 1 or more only for at least 65536 bytes, such as 8192 doubles, so no
  // dimension can be 0 here, which H5Pset_chunk would refuse. The dataset becomes one single
  // chunk. Filters run in the order they are set: shuffle first groups bytes of equal
  // significance, which deflate then shrinks better.
  if (level >= 1) {
    if (H5Pset_chunk(dcpl.Id(), rank, dims) < 0 || H5Pset_shuffle(dcpl.Id()) < 0 ||
        H5Pset_deflate(dcpl.Id(), static_cast<unsigned>(level)) < 0)
      RaisePlainError(create << ": compression level " << level << " cannot be set"
                      << DescribeLocation(loc));
  }
  // With the default link properties this fails if the name is already taken or a parent group is
  // missing. Existing data is therefore not overwritten, and parents have to be created first, as
  // CreateGroup does.
  HDF5Handle ds(H5Dcreate2(loc, name.c_str(), NativeType<T>(), space.Id(), H5P_DEFAULT,
                       dcpl.Id(), H5P_DEFAULT));
  if (!ds.IsOpen())
    RaisePlainError(create << DescribeLocation(loc));
  if (numElems > 0 &&
      H5Dwrite(ds.Id(), NativeType<T>(), H5S_ALL, H5S_ALL, H5P_DEFAULT, data) < 0) {
    // Taken before the next call of the library clears its error stack.
    const std::string reason = HDF5SystemReason();
    RaisePlainError("cannot write dataset '" << name << "'" << DescribeLocation(loc) << reason);
  }
  // A chunked dataset below the chunk cache's size is written only here.
  CloseWritten(ds, "dataset '" + name + "'", loc);
}

//! Opens the dataset or creates it empty with unlimited first dimension.
hid_t OpenOrCreateExtendible(hid_t loc, const std::string& name, hid_t type, int rank,
                             const hsize_t* chunk) {
  // An existing dataset is opened as it is and the chunk argument is ignored. Whether its rank and
  // columns fit is left to AppendRows.
  if (LinkExists(loc, name))
    return H5Dopen2(loc, name.c_str(), H5P_DEFAULT);
  // For a chunk of {16, 8} the dataset starts as {0, 8} and may grow to {unlimited, 8}, so only
  // rows can be added. For rank 1 the library reads just the first entry of each array.
  hsize_t dims[2] = {0, rank > 1 ? chunk[1] : 0};
  hsize_t maxDims[2] = {H5S_UNLIMITED, dims[1]};
  HDF5Handle space(H5Screate_simple(rank, dims, maxDims));
  HDF5Handle dcpl(H5Pcreate(H5P_DATASET_CREATE));
  // HDF5 allows an unlimited dimension only with chunked storage, so a failure to set the chunk
  // has to end the creation. The negative id returned is reported by the callers.
  if (!space.IsOpen() || !dcpl.IsOpen() || H5Pset_chunk(dcpl.Id(), rank, chunk) < 0)
    return -1;
  return H5Dcreate2(loc, name.c_str(), type, space.Id(), H5P_DEFAULT, dcpl.Id(),
                    H5P_DEFAULT);
}

//! Appends `rows` rows of `cols` values (cols 0 for one-dimensional
//! datasets) below the current end of an open extendible dataset. Returns
//! an empty text on success, else what went wrong.
std::string AppendRows(hid_t ds, hid_t memType, std::size_t rows, std::size_t cols,
                       const void* data) {
  // Problems come back as text instead of being raised, so that each caller can put its own
  // wording and the dataset's name in front.
  const int rank = cols == 0 ? 1 : 2;
  HDF5Handle space(H5Dget_space(ds));
  // The rank has to be confirmed before the dimensions are fetched, because dims has room for just
  // two entries.
  if (!space.IsOpen() || H5Sget_simple_extent_ndims(space.Id()) != rank)
    return rank == 1 ? "it is not one-dimensional" : "it is not two-dimensional";
  hsize_t dims[2] = {0, 0};
  H5Sget_simple_extent_dims(space.Id(), dims, nullptr);
  if (rank == 2 && dims[1] != cols)
    return "it has " + std::to_string(dims[1]) + " columns, not " + std::to_string(cols);
  // Tested before the extent is changed: nothing to append counts as success and leaves the
  // dataset at its present length.
  if (rows == 0 || !data)
    return "";
  // Appending 20 rows to 100 gives a new extent of 120 rows, a start at row 100 and a count of 20.
  // Rows are counted from 0, so the old length is the index of the first new row.
  hsize_t newDims[2] = {dims[0] + rows, dims[1]};
  if (H5Dset_extent(ds, newDims) < 0)
    return "it cannot be extended";
  // The dataspace has to be fetched again after the extension: the earlier one still describes the
  // old extent, in which the new rows do not exist.
  HDF5Handle fileSpace(H5Dget_space(ds));
  hsize_t start[2] = {dims[0], 0};
  hsize_t count[2] = {rows, cols};
  HDF5Handle memSpace(H5Screate_simple(rank, count, nullptr));
  if (!fileSpace.IsOpen() || !memSpace.IsOpen() ||
      H5Sselect_hyperslab(fileSpace.Id(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0)
    return "its new rows cannot be selected";
  if (H5Dwrite(ds, memType, memSpace.Id(), fileSpace.Id(), H5P_DEFAULT, data) < 0)
    return "its new rows cannot be written" + HDF5SystemReason();
  return "";
}

// A 1D append is AppendRows with cols 0, and the address of chunk serves as an array of one entry.
// The dataset is opened and closed in each call, so its data is handed over, and failures are
// reported, call by call.
template <class T>
void Append1D(hid_t loc, const std::string& name, const T* data, std::size_t count,
              hsize_t chunk) {
  SuppressHDF5ErrorPrinting();
  HDF5Handle ds(OpenOrCreateExtendible(loc, name, NativeType<T>(), 1, &chunk));
  if (!ds.IsOpen())
    RaisePlainError("cannot open/create 1D dataset '" << name << "'" << DescribeLocation(loc));
  const std::string problem = AppendRows(ds.Id(), NativeType<T>(), count, 0, data);
  if (!problem.empty())
    RaisePlainError("cannot open/create 1D dataset '" << name << "': " << problem
                    << DescribeLocation(loc));
  CloseWritten(ds, "1D dataset '" + name + "'", loc);
}

} // namespace

// ---------------------------------------------------------------------------

ReadTransfer::ReadTransfer(std::size_t count, std::size_t valueSize) {
  // Gives small reads a conversion buffer of their own size in place of the 1 MiB default.
  // Example: 1000 values of 8 bytes count as 16 bytes each, and 1000 is below 1048576 / 16 =
  // 65536, so 16,000 bytes are set. From 65536 such values on, no list is created.
  constexpr std::size_t libraryBuffer = std::size_t(1) << 20;
  // Room for at least one value of the widest type the library converts.
  const std::size_t width = std::max<std::size_t>(valueSize, 16);
  if (count >= libraryBuffer / width)
    return;
  // A count of 0 is raised to 1, because H5Pset_buffer refuses a size of 0.
  const std::size_t bytes = std::max<std::size_t>(count, 1) * width;
  // Failing to create or adjust the list is not an error: list_ then holds no list, just as for
  // large reads, because the buffer size does not change the values read.
  list_.Reset(H5Pcreate(H5P_DATASET_XFER));
  if (list_.IsOpen() && H5Pset_buffer(list_.Id(), bytes, nullptr, nullptr) < 0)
    list_.Reset(-1);
}

// Only the automatic printing is switched off. The library still records its error stack, from
// which HDF5SystemReason takes the system error.
void SuppressHDF5ErrorPrinting() {
  // Cheap enough to repeat on every call; the setting is per thread in a
  // thread-safe library build.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

// Takes effect only when called before the library is first used. Afterwards the library no longer
// closes open files at program exit, so each file has to be closed explicitly for its data to be
// written.
void SkipHDF5CleanupAtExit() { H5dont_atexit(); }

// Compares the version of the headers, fixed at compile time, with the one the loaded library
// reports. All three numbers must agree. If the library cannot even be asked, the check fails as
// well.
void CheckHDF5LibraryVersion() {
  unsigned major = 0, minor = 0, release = 0;
  if (H5get_libversion(&major, &minor, &release) < 0 || major != H5_VERS_MAJOR ||
      minor != H5_VERS_MINOR || release != H5_VERS_RELEASE)
    RaisePlainError("The HDF5 library in use (version " << major << "." << minor << "."
                    << release << ") is not the version " << H5_VERS_MAJOR << "."
                    << H5_VERS_MINOR << "." << H5_VERS_RELEASE
                    << " this program was built with");
}

std::string DescribeLocation(hid_t loc) {
  SuppressHDF5ErrorPrinting();
  // This runs while an error message is being put together, so an unusable id gives a plain phrase
  // instead of a second error.
  if (H5Iis_valid(loc) <= 0)
    return " (no valid HDF5 location)";
  std::string file = "?";
  // Called without a buffer, the library returns the length without the closing zero byte, hence
  // the extra byte for the second call. The path below is fetched in the same way.
  const ssize_t fileLen = H5Fget_name(loc, nullptr, 0);
  if (fileLen >= 0) {
    std::vector<char> buf(static_cast<std::size_t>(fileLen) + 1, '\0');
    H5Fget_name(loc, buf.data(), buf.size());
    file = OutputNameOf(buf.data());
  }
  std::string path = "?";
  // An object without a name has length 0 and shows as an empty path; the question mark stays only
  // when the call itself fails.
  const ssize_t pathLen = H5Iget_name(loc, nullptr, 0);
  if (pathLen >= 0) {
    std::vector<char> buf(static_cast<std::size_t>(pathLen) + 1, '\0');
    H5Iget_name(loc, buf.data(), buf.size());
    path = buf.data();
  }
  const H5I_type_t kind = H5Iget_type(loc);
  // A file id stands for the root group of the file, so it is described as a group.
  const char* word = kind == H5I_GROUP || kind == H5I_FILE ? "group" : "object";
  return " (file '" + file + "', " + word + " '" + path + "')";
}

namespace {

//! Takes the errno that the library's file driver records in the
//! description of a failed system call ("..., errno = 28, error message =
//! ...").
herr_t FindSystemError(unsigned, const H5E_error2_t* error, void* data) {
  // From "..., errno = 28, error message = ..." the pointer is moved behind the equals sign, and
  // atoi stops at the comma, giving 28. The first number found is kept, since later entries see a
  // value other than 0.
  const char* text = error && error->desc ? std::strstr(error->desc, "errno = ") : nullptr;
  if (text && *static_cast<int*>(data) == 0)
    *static_cast<int*>(data) = std::atoi(text + std::strlen("errno = "));
  // Returning 0 lets H5Ewalk2 go on to the next entry of the stack.
  return 0;
}

} // namespace

// The text starts with a colon so that it can be appended to a finished message: on Linux, errno
// 28 gives ": No space left on device". When no entry names a system error, the result is empty
// and the message stays as it was.
std::string HDF5SystemReason() {
  int error = 0;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, FindSystemError, &error);
  return error > 0 ? std::string(": ") + std::strerror(error) : std::string();
}

void CloseWritten(HDF5Handle& object, const std::string& what, hid_t parent) {
  if (!object.IsOpen())
    return;
  SuppressHDF5ErrorPrinting();
  // Without a parent, the object has to describe itself, which is possible only while it is open,
  // so the text is made before Close. With a parent, the description can wait until a failure
  // needs it.
  const std::string own = parent >= 0 ? std::string() : DescribeLocation(object.Id());
  if (object.Close() >= 0)
    return;
  // Taken before the next call of the library clears its error stack.
  const std::string reason = HDF5SystemReason();
  RaisePlainError("cannot write " << what << (parent >= 0 ? DescribeLocation(parent) : own)
                  << reason);
}

// Takes over a raw id. The caller's variable is set to -1 before the close, so that the caller
// cannot close the same id again even when an error is raised.
void CloseWritten(hid_t& object, const std::string& what, hid_t parent) {
  HDF5Handle handle(object);
  object = -1;
  CloseWritten(handle, what, parent);
}

// ---------------------------------------------------------------------------

namespace {

//! The walk over every link below a group: the groups still to list (paths
//! from the start, "" for the start itself) and the groups met so far, by
//! address. The library's own walk recurses and keeps track only of objects
//! that count more than one link to them, so that a damaged file whose group
//! links to itself exhausts the stack; this walk lists every group once and
//! keeps its to-do list on the heap.
struct LinkWalk {
  std::vector<std::string> pending;
  std::set<haddr_t> seen;
  // Path of the group being listed. WalkLinks sets it before each H5Literate call, because the
  // callback is told only the bare name of a link.
  std::string current;
  // Path of the first refused link. It stays empty while none is met, and anything else ends the
  // walk.
  std::string found;
};

// Callback of H5Literate, where 0 goes on to the next link, a positive value stops quietly and a
// negative one reports a failure. Hard links to groups are queued here and not entered, so the
// depth of the file's tree does not add to the call stack.
herr_t RefuseOuterLink(hid_t group, const char* name, const H5L_info_t* info, void* data) {
  LinkWalk& walk = *static_cast<LinkWalk*>(data);
  // With current "A/B" the link "c" becomes "A/B/c"; in the start group it is just "c", without a
  // leading slash.
  const std::string path = walk.current.empty() ? name : walk.current + "/" + name;
  if (info->type == H5L_TYPE_SOFT)
    return 0; // names a path of this file; not followed, as by the library's walk
  if (info->type != H5L_TYPE_HARD) {
    walk.found = path;
    return 1; // stops the walk
  }
  H5O_info_t object{};
  if (H5Oget_info_by_name2(group, name, &object, H5O_INFO_BASIC, H5P_DEFAULT) < 0)
    return -1;
  // insert reports false for an address already met, so a group reachable by several links, or
  // linked to from within itself, is queued once. Datasets hold no links and are passed over.
  if (object.type == H5O_TYPE_GROUP && walk.seen.insert(object.addr).second)
    walk.pending.push_back(path);
  return 0;
}

//! Lists every link below start once; false when the library fails.
bool WalkLinks(hid_t start, LinkWalk& walk) {
  H5O_info_t root{};
  if (H5Oget_info2(start, &root, H5O_INFO_BASIC) < 0)
    return false;
  // The start group is recorded before the walk, so a link leading back to it does not queue it a
  // second time.
  walk.seen.insert(root.addr);
  walk.pending.push_back("");
  while (!walk.pending.empty() && walk.found.empty()) {
    walk.current = walk.pending.back();
    walk.pending.pop_back();
    HDF5Handle group(H5Gopen2(start, walk.current.empty() ? "." : walk.current.c_str(), H5P_DEFAULT));
    // The library moves index along while iterating, so it has to begin at 0 for each group.
    hsize_t index = 0;
    // Only a negative result is a failure. The positive one sent for a refused link lets this
    // function return true, with found telling the caller about it.
    if (!group.IsOpen() ||
        H5Literate(group.Id(), H5_INDEX_NAME, H5_ITER_NATIVE, &index, RefuseOuterLink, &walk) < 0)
      return false;
  }
  return true;
}

} // namespace

void CheckNoExternalLinks(hid_t file, const std::string& fileName) {
  SuppressHDF5ErrorPrinting();
  LinkWalk walk;
  if (!WalkLinks(file, walk))
    RaisePlainError("The links of the HDF5 file '" << fileName << "' cannot be listed");
  const std::string found = walk.found;
  if (found.empty())
    return;
  std::string target;
  H5L_info_t info{};
  // Only external links carry a file and an object name; a user-defined link is reported without a
  // target. This part merely improves the message: if a call fails, the link is refused all the
  // same.
  if (H5Lget_info(file, found.c_str(), &info, H5P_DEFAULT) >= 0 &&
      info.type == H5L_TYPE_EXTERNAL && info.u.val_size > 0) {
    std::vector<char> value(info.u.val_size, '\0');
    const char* targetFile = nullptr;
    const char* targetObject = nullptr;
    unsigned flags = 0;
    // The unpacked names point into value, so the text is put together while that buffer still
    // exists.
    if (H5Lget_val(file, found.c_str(), value.data(), value.size(), H5P_DEFAULT) >= 0 &&
        H5Lunpack_elink_val(value.data(), value.size(), &flags, &targetFile, &targetObject) >= 0 &&
        targetFile && targetObject)
      target = std::string(" to '") + targetFile + ":" + targetObject + "'";
  }
  RaisePlainError("The HDF5 file '" << fileName << "' holds the link '/" << found << "'"
                  << target
                  << " into another file; external and user-defined links are not followed");
}

// Tests a path one part at a time, because H5Lexists fails instead of answering no when a parent
// is missing. "/a//b/." is tested as "/a" and then "/a/b"; empty parts and "." are skipped. The
// last part only has to exist as a link, so a soft link whose target is missing still counts.
bool LinkExists(hid_t loc, const std::string& path) {
  SuppressHDF5ErrorPrinting();
  // An invalid location is raised, since answering false would look like an ordinary missing link
  // and lead callers to create one.
  if (H5Iis_valid(loc) <= 0)
    RaisePlainError("cannot look for link '" << path << "': no valid HDF5 location");
  if (path == "." || path == "/")
    return true;
  // Keeps an absolute path absolute; a relative one is looked up from loc.
  std::string prefix = !path.empty() && path[0] == '/' ? "/" : "";
  bool any = false;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos)
      end = path.size();
    const std::string part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".")
      continue;
    if (!prefix.empty() && prefix.back() != '/')
      prefix += '/';
    prefix += part;
    any = true;
    // A parent that is missing, dangling or no group makes this fail (< 0).
    if (H5Lexists(loc, prefix.c_str(), H5P_DEFAULT) <= 0)
      return false;
  }
  // False when the path had no real part, as for an empty path or "//"; the plain "." and "/" were
  // answered at the top.
  return any;
}

bool AttributeExists(hid_t loc, const std::string& obj, const std::string& attr) {
  if (obj != "." && !LinkExists(loc, obj))
    return false;
  SuppressHDF5ErrorPrinting();
  // A negative result, such as for an object that cannot be opened, counts as no attribute.
  return H5Aexists_by_name(loc, obj.c_str(), attr.c_str(), H5P_DEFAULT) > 0;
}

// True only when each step succeeded: the path is a dataset, its creation properties can be read,
// no filter is set and its values lie in this file. A missing path or a group gives false without
// an error. Chunked data without filters also gives true.
bool StoredWithoutFilters(hid_t loc, const std::string& path) {
  if (!LinkExists(loc, path))
    return false;
  SuppressHDF5ErrorPrinting();
  HDF5Handle ds(H5Dopen2(loc, path.c_str(), H5P_DEFAULT));
  if (!ds.IsOpen())
    return false;
  HDF5Handle dcpl(H5Dget_create_plist(ds.Id()));
  return dcpl.IsOpen() && H5Pget_nfilters(dcpl.Id()) == 0 && !KeepsValuesElsewhere(dcpl.Id());
}

// ---------------------------------------------------------------------------

void ReadAttribute(hid_t loc, const std::string& obj, const std::string& attr, int& value) {
  ReadNumericAttribute(loc, obj, attr, value, "int");
}

void ReadAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                   unsigned& value) {
  ReadNumericAttribute(loc, obj, attr, value, "uint");
}

// Handles both ways of storing a string: a fixed-size one is read into a local buffer, a
// variable-length one into memory that the library allocates. A null variable-length string leaves
// value unchanged and is not an error.
void ReadAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                   std::string& value) {
  SuppressHDF5ErrorPrinting();
  HDF5Handle o(H5Oopen(loc, obj.c_str(), H5P_DEFAULT));
  if (!o.IsOpen())
    RaisePlainError("ReadAttribute: cannot open object " << obj << DescribeLocation(loc));
  HDF5Handle a(H5Aopen(o.Id(), attr.c_str(), H5P_DEFAULT));
  if (!a.IsOpen())
    RaisePlainError("ReadAttribute: cannot open attribute " << JoinPath(obj, attr)
                    << DescribeLocation(loc));
  const std::string what = "cannot obtain string attribute value for " + JoinPath(obj, attr);
  HDF5Handle type(H5Aget_type(a.Id()));
  if (!type.IsOpen() || H5Tget_class(type.Id()) != H5T_STRING)
    RaisePlainError(what << ": it holds no string" << DescribeLocation(loc));
  HDF5Handle space(H5Aget_space(a.Id()));
  const hssize_t n = NumPoints(space.Id());
  if (n != 1)
    RaisePlainError(what << ": it holds " << n << " values instead of one"
                    << DescribeLocation(loc));
  HDF5Handle memType(H5Tcopy(type.Id()));

  if (H5Tis_variable_str(type.Id()) <= 0) {
    const std::size_t size = H5Tget_size(type.Id());
    // The extra byte keeps the buffer from being empty when size is 0, the case refused in the
    // next statement.
    std::vector<char> buf(size + 1, '\0');
    if (size == 0 || H5Aread(a.Id(), memType.Id(), buf.data()) < 0)
      RaisePlainError(what << DescribeLocation(loc));
    value = FixedString(buf.data(), size, H5Tget_strpad(type.Id()));
    return;
  }

  char* text = nullptr;
  const herr_t status = H5Aread(a.Id(), memType.Id(), &text);
  if (status >= 0 && text)
    value = text;
  // The text is given back before the status is looked at, because raising the error first would
  // leave it allocated. The scalar dataspace tells the library that there is exactly one pointer
  // to free.
  if (text) {
    HDF5Handle scalar(H5Screate(H5S_SCALAR));
    H5Dvlen_reclaim(memType.Id(), scalar.Id(), H5P_DEFAULT, &text);
  }
  if (status < 0)
    RaisePlainError(what << DescribeLocation(loc));
}

// The H5LT call replaces an attribute of the same name and stores one element, which is the count
// that ReadNumericAttribute insists on. The object itself must already exist.
void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr, int value) {
  SuppressHDF5ErrorPrinting();
  if (H5LTset_attribute_int(loc, obj.c_str(), attr.c_str(), &value, 1) < 0)
    RaiseError("cannot write int attribute " << JoinPath(obj, attr) << DescribeLocation(loc));
}

void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                    unsigned value) {
  SuppressHDF5ErrorPrinting();
  if (H5LTset_attribute_uint(loc, obj.c_str(), attr.c_str(), &value, 1) < 0)
    RaiseError("cannot write uint attribute " << JoinPath(obj, attr) << DescribeLocation(loc));
}

void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                    double value) {
  SuppressHDF5ErrorPrinting();
  if (H5LTset_attribute_double(loc, obj.c_str(), attr.c_str(), &value, 1) < 0)
    RaiseError("cannot write double attribute " << JoinPath(obj, attr)
               << DescribeLocation(loc));
}

// Stored as the integer 0 or 1 and readable as such. The conditional yields an int and so selects
// the int overload; passing value on directly would call this function again without end.
void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr, bool value) {
  WriteAttribute(loc, obj, attr, value ? 1 : 0);
}

void WriteAttribute(hid_t loc, const std::string& obj, const std::string& attr,
                    const std::string& value) {
  SuppressHDF5ErrorPrinting();
  HDF5Handle type(MakeVarStringType());
  HDF5Handle o(H5Oopen(loc, obj.c_str(), H5P_DEFAULT));
  if (!o.IsOpen())
    RaiseError("cannot write string attribute: cannot open object " << obj
               << DescribeLocation(loc));
  // H5Acreate2 fails when the name is taken, so an old attribute is deleted first, whatever its
  // type was.
  if (H5Aexists(o.Id(), attr.c_str()) > 0)
    H5Adelete(o.Id(), attr.c_str());
  HDF5Handle space(H5Screate(H5S_SCALAR));
  HDF5Handle a(H5Acreate2(o.Id(), attr.c_str(), type.Id(), space.Id(), H5P_DEFAULT,
                      H5P_DEFAULT));
  if (!a.IsOpen())
    RaiseError("cannot create string attribute " << JoinPath(obj, attr)
               << DescribeLocation(loc));
  // For a variable-length string the library expects the address of a pointer to the text. The
  // length is not passed, so the stored text ends at the first zero byte.
  const char* text = value.c_str();
  if (H5Awrite(a.Id(), type.Id(), &text) < 0)
    RaiseError("cannot write string attribute " << JoinPath(obj, attr)
               << DescribeLocation(loc));
  // The attribute is closed before the object that carries it, each with its own check, so a
  // failure that shows only on closing is reported too.
  CloseWritten(a, "string attribute " + JoinPath(obj, attr), loc);
  CloseWritten(o, "object " + obj, loc);
}

// ---------------------------------------------------------------------------

void ReadDataSet(hid_t loc, const std::string& name, int* buffer, std::size_t capacity) {
  ReadNumericDataSet(loc, name, buffer, capacity);
}
void ReadDataSet(hid_t loc, const std::string& name, unsigned* buffer, std::size_t capacity) {
  ReadNumericDataSet(loc, name, buffer, capacity);
}
void ReadDataSet(hid_t loc, const std::string& name, double* buffer, std::size_t capacity) {
  ReadNumericDataSet(loc, name, buffer, capacity);
}
void ReadDataSet(hid_t loc, const std::string& name, StdVector<int>& data) {
  ReadNumericDataSet<int>(loc, name, data);
}
// ReadNumericDataSet compares the container with StdVector<unsigned> to choose how to resize it,
// so this relies on UInt being the same type as unsigned.
void ReadDataSet(hid_t loc, const std::string& name, StdVector<UInt>& data) {
  ReadNumericDataSet<unsigned>(loc, name, data);
}
void ReadDataSet(hid_t loc, const std::string& name, StdVector<double>& data) {
  ReadNumericDataSet<double>(loc, name, data);
}
void ReadDataSet(hid_t loc, const std::string& name, std::vector<double>& data) {
  ReadNumericDataSet<double>(loc, name, data);
}

namespace {

//! Rows per block of ReadRowBlocks: whole chunks of chunked storage, about
//! 256 KiB of contiguous storage.
hsize_t RowsPerBlock(hid_t ds, hsize_t rows, hsize_t rowBytes) {
  // Example with 4 doubles per row, 32 bytes: plain is 262144 / 32 = 8192 rows. With chunks of
  // 3000 rows, 8192 / 3000 gives 2 chunks, so 6000 rows. With chunks of 10,000 rows the quotient 0
  // is raised to 1, so 10,000 rows. Rows wider than 256 KiB are read one by one.
  constexpr hsize_t blockBytes = hsize_t(1) << 18;
  const hsize_t plain = std::max<hsize_t>(1, blockBytes / std::max<hsize_t>(rowBytes, 1));
  HDF5Handle dcpl(H5Dget_create_plist(ds));
  if (!dcpl.IsOpen() || H5Pget_layout(dcpl.Id()) != H5D_CHUNKED)
    return std::min(rows, plain);
  hsize_t chunk[H5S_MAX_RANK] = {0};
  // Without a usable chunk size, all rows form one block, which is correct but needs room for the
  // whole dataset.
  if (H5Pget_chunk(dcpl.Id(), H5S_MAX_RANK, chunk) < 1 || chunk[0] == 0)
    return rows;
  // Blocks of whole chunks: a chunk is read and inflated once.
  const hsize_t chunks = std::max<hsize_t>(1, plain / chunk[0]);
  return std::min(rows, chunks * chunk[0]);
}

} // namespace

// Hands a table to use in consecutive blocks, in row order, so that large data need not be held at
// once. The rows are counted from 0. The buffer is reused for each block, so values may be used
// only during the call. A one-dimensional dataset counts as rows of one value.
template <class T>
void ReadRowBlocks(hid_t loc, const std::string& name, UInt cols,
                   const std::function<void(UInt firstRow, UInt numRows, const T* values)>& use) {
  SuppressHDF5ErrorPrinting();
  HDF5Handle ds(H5Dopen2(loc, name.c_str(), H5P_DEFAULT));
  if (!ds.IsOpen())
    RaiseError("cannot open dataset " << name << " for reading" << DescribeLocation(loc));
  HDF5Handle space(H5Dget_space(ds.Id()));
  const int rank = space.IsOpen() ? H5Sget_simple_extent_ndims(space.Id()) : -1;
  hsize_t dims[2] = {0, 0};
  // The order of the tests matters: the rank is limited to 2 before the library fills dims, which
  // has two entries. Limiting the rows to UInt keeps the casts below exact and rows * cols within
  // 64 bits.
  if (rank < 1 || rank > 2 || H5Sget_simple_extent_dims(space.Id(), dims, nullptr) != rank ||
      (rank == 2 ? dims[1] != cols : cols != 1) || cols == 0 ||
      dims[0] > std::numeric_limits<UInt>::max())
    RaiseError("error reading dataset " << name << ": it holds no rows of " << cols << " values"
               << DescribeLocation(loc));
  const hsize_t rows = dims[0];
  H5Tclose(CheckedValueType<T>(loc, ds.Id(), name, static_cast<unsigned long long>(rows * cols)));
  // For an empty dataset use is never called.
  if (rows == 0)
    return;
  const hsize_t blockRows = RowsPerBlock(ds.Id(), rows, cols * sizeof(T));
  std::vector<T> buffer;
  try {
    ResizeWithFreshPages(buffer, static_cast<std::size_t>(blockRows * cols));
  } catch (const std::bad_alloc&) {
    RaisePlainError("error reading dataset " << name << ": its values do not fit into memory"
                    << DescribeLocation(loc));
  }
  // With 20,000 rows and blocks of 8192, the blocks start at 0, 8192 and 16384, and the last one
  // holds the remaining 3616 rows.
  for (hsize_t first = 0; first < rows; first += blockRows) {
    const hsize_t count[2] = {std::min(blockRows, rows - first), cols};
    const hsize_t start[2] = {first, 0};
    // Can hold only in the first round, when one block covers everything.
    if (count[0] == rows) {
      // One block: the whole read (a selection of the whole chunk would be
      // walked value by value).
      ReadNumericDataSet(loc, name, buffer.data(), buffer.size());
      use(0, static_cast<UInt>(rows), buffer.data());
      return;
    }
    // The block in memory has the block's shape in the file.
    HDF5Handle memory(H5Screate_simple(rank, count, nullptr));
    herr_t status = -1;
    // H5S_SELECT_SET replaces the selection of the previous round, so the same dataspace serves
    // for all blocks.
    if (memory.IsOpen() &&
        H5Sselect_hyperslab(space.Id(), H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0)
      status = H5Dread(ds.Id(), NativeType<T>(), memory.Id(), space.Id(), H5P_DEFAULT,
                       buffer.data());
    // The message counts rows from 1, unlike the row numbers passed to use.
    if (status < 0)
      RaiseError("error reading dataset " << name << " at row " << first + 1
                 << DescribeLocation(loc));
    use(static_cast<UInt>(first), static_cast<UInt>(count[0]), buffer.data());
  }
}

// The template is defined in this source file, so other sources can link only to the element types
// instantiated here. A further type needs its own line, and a NativeType as well.
template void ReadRowBlocks<unsigned>(
    hid_t, const std::string&, UInt,
    const std::function<void(UInt, UInt, const unsigned*)>&);
template void ReadRowBlocks<double>(hid_t, const std::string&, UInt,
                                    const std::function<void(UInt, UInt, const double*)>&);

// A compression level of 0 or less stores the values without chunk or filters; the same happens at
// any level for data below 64 KiB.
void WriteDataSet(hid_t loc, const std::string& name, int rank, const hsize_t* dims,
                  std::size_t numElems, const int* data, int compressionLevel) {
  WriteNumericDataSet(loc, name, rank, dims, numElems, data, compressionLevel);
}
void WriteDataSet(hid_t loc, const std::string& name, int rank, const hsize_t* dims,
                  std::size_t numElems, const unsigned* data, int compressionLevel) {
  WriteNumericDataSet(loc, name, rank, dims, numElems, data, compressionLevel);
}
void WriteDataSet(hid_t loc, const std::string& name, int rank, const hsize_t* dims,
                  std::size_t numElems, const double* data, int compressionLevel) {
  WriteNumericDataSet(loc, name, rank, dims, numElems, data, compressionLevel);
}

// ---------------------------------------------------------------------------

void ReadStringDataSet(hid_t loc, const std::string& name, std::string& value) {
  SuppressHDF5ErrorPrinting();
  HDF5Handle ds(H5Dopen2(loc, name.c_str(), H5P_DEFAULT));
  if (!ds.IsOpen())
    RaisePlainError("cannot open string dataset " << name << DescribeLocation(loc));
  const std::string readText = "cannot read string dataset " + name;
  // There is nothing to size before the read, so the callback does nothing. Only the first entry
  // is used, and further ones are ignored.
  const std::vector<ReadString> strings =
      ReadStrings(loc, ds.Id(), readText, [](std::size_t) {});
  if (strings.empty())
    RaisePlainError(readText << ": it holds no string" << DescribeLocation(loc));
  // A null string leaves value as the caller set it, so a default put there beforehand survives.
  if (strings[0].present)
    value = strings[0].text;
}

void ReadStringArray(hid_t loc, const std::string& name, StdVector<std::string>& values) {
  SuppressHDF5ErrorPrinting();
  HDF5Handle ds(H5Dopen2(loc, name.c_str(), H5P_DEFAULT));
  if (!ds.IsOpen())
    RaisePlainError("cannot open string array dataset " << name << DescribeLocation(loc));
  const std::vector<ReadString> strings =
      ReadStrings(loc, ds.Id(), "cannot read string array dataset " + name,
                  [&values](std::size_t n) { values.Resize(static_cast<UInt>(n)); });
  // A null entry has an empty text, so it overwrites whatever the resized vector held at that
  // place.
  for (std::size_t i = 0; i < strings.size(); ++i)
    values[static_cast<UInt>(i)] = strings[i].text;
}

void WriteStringArray(hid_t loc, const std::string& name,
                      const StdVector<std::string>& values) {
  SuppressHDF5ErrorPrinting();
  // Its address serves as the array of one dimension. With no strings, a dataset of 0 entries is
  // still created, which ReadStringArray reads back as an empty vector.
  const hsize_t n = values.GetSize();
  HDF5Handle type(MakeVarStringType());
  HDF5Handle space(H5Screate_simple(1, &n, nullptr));
  HDF5Handle ds(H5Dcreate2(loc, name.c_str(), type.Id(), space.Id(), H5P_DEFAULT, H5P_DEFAULT,
                       H5P_DEFAULT));
  if (!ds.IsOpen())
    RaisePlainError("cannot create string array dataset " << name << DescribeLocation(loc));
  if (n > 0) {
    // The pointers refer to the strings inside values, so those must stay unchanged until H5Dwrite
    // has returned.
    std::vector<const char*> ptrs;
    ptrs.reserve(n);
    for (const std::string& s : values)
      ptrs.push_back(s.c_str());
    if (H5Dwrite(ds.Id(), type.Id(), H5S_ALL, H5S_ALL, H5P_DEFAULT, ptrs.data()) < 0) {
      const std::string reason = HDF5SystemReason();
      RaisePlainError("cannot write string array dataset " << name << DescribeLocation(loc)
                      << reason);
    }
  }
  CloseWritten(ds, "string array dataset " + name, loc);
}

// Stored as an array of one entry, of which ReadStringDataSet takes the first.
void WriteStringDataSet(hid_t loc, const std::string& name, const std::string& value) {
  StdVector<std::string> one(1, value);
  WriteStringArray(loc, name, one);
}

// ---------------------------------------------------------------------------

void AppendTo1DDataSet(hid_t loc, const std::string& name, const unsigned* data,
                       std::size_t count) {
  // 256 values of 4 bytes make chunks of 1 KiB. The number matters only when the dataset is
  // created.
  Append1D(loc, name, data, count, 256);
}

void AppendTo1DDataSet(hid_t loc, const std::string& name, const double* data,
                       std::size_t count) {
  // Half as many entries as for unsigned, as 128 values of 8 bytes again make 1 KiB.
  Append1D(loc, name, data, count, 128);
}

// Appends rows stored one after another in data, rows * cols values in all, and creates the
// dataset on first use. Later calls must give the same number of columns. With 10 columns a chunk
// holds 1024 / 80 = 12 rows; with 200 columns the quotient is 0 and is raised to one row.
void AppendRowsTo2DDataSet(hid_t loc, const std::string& name, std::size_t rows,
                           std::size_t cols, const double* data) {
  SuppressHDF5ErrorPrinting();
  const std::string what = "cannot open/create growing 2D dataset '" + name + "'";
  // Refused before the division by cols below; AppendRows would also take 0 columns to mean a
  // one-dimensional dataset.
  if (cols == 0)
    RaisePlainError(what << ": it needs at least one column" << DescribeLocation(loc));
  // About 1 KiB per chunk, but never less than one row.
  const hsize_t chunk[2] = {std::max<hsize_t>(1, 1024 / (8 * cols)), cols};
  HDF5Handle ds(OpenOrCreateExtendible(loc, name, H5T_NATIVE_DOUBLE, 2, chunk));
  if (!ds.IsOpen())
    RaisePlainError(what << DescribeLocation(loc));
  const std::string problem = AppendRows(ds.Id(), H5T_NATIVE_DOUBLE, rows, cols, data);
  if (!problem.empty())
    RaisePlainError(what << ": " << problem << DescribeLocation(loc));
  CloseWritten(ds, "growing 2D dataset '" + name + "'", loc);
}

// ---------------------------------------------------------------------------

hid_t CreateGroup(hid_t loc, const std::string& name, bool openIfExists) {
  // The existing link is looked for first, so that the caller's choice decides between opening it
  // and an error. If the link is no group, OpenGroup raises its own error.
  if (LinkExists(loc, name)) {
    if (openIfExists)
      return OpenGroup(loc, name);
    RaiseError("Group '" << name << "' already exists" << DescribeLocation(loc));
  }
  SuppressHDF5ErrorPrinting();
  HDF5Handle lcpl(H5Pcreate(H5P_LINK_CREATE));
  // Lets H5Gcreate2 create missing parents too, so "a/b/c" works in an empty file.
  H5Pset_create_intermediate_group(lcpl.Id(), 1);
  const hid_t group = H5Gcreate2(loc, name.c_str(), lcpl.Id(), H5P_DEFAULT, H5P_DEFAULT);
  if (group < 0)
    RaiseError("cannot create group '" << name << "': " << group << DescribeLocation(loc));
  return group;
}

hid_t OpenGroup(hid_t loc, const std::string& name) {
  SuppressHDF5ErrorPrinting();
  const hid_t group = H5Gopen2(loc, name.c_str(), H5P_DEFAULT);
  if (group < 0)
    RaisePlainError("cannot open hdf5 group '" << name << "'" << DescribeLocation(loc));
  return group;
}

hid_t OpenDataSet(hid_t loc, const std::string& name) {
  SuppressHDF5ErrorPrinting();
  const hid_t ds = H5Dopen2(loc, name.c_str(), H5P_DEFAULT);
  if (ds < 0)
    RaisePlainError("cannot open hdf5 data set '" << name << "'" << DescribeLocation(loc));
  return ds;
}

// The link count in the result bounds the indices for GetObjNameByIdx, which run from 0 to one
// less than that count.
H5G_info_t GetGroupInfo(hid_t group) {
  SuppressHDF5ErrorPrinting();
  H5G_info_t info{};
  if (H5Gget_info(group, &info) < 0)
    RaisePlainError("cannot get hdf5 group info" << DescribeLocation(group));
  return info;
}

// The native order is whatever the library finds quickest and not necessarily alphabetical. An
// index therefore identifies a link only as long as no links are added to or removed from the
// group.
std::string GetObjNameByIdx(hid_t group, hsize_t index) {
  SuppressHDF5ErrorPrinting();
  // The first call only asks for the length, without the closing zero byte, so the buffer gets one
  // byte more for the second call.
  const ssize_t n = H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_NATIVE, index,
                                       nullptr, 0, H5P_DEFAULT);
  if (n < 0)
    RaiseError("Was not able to determine name" << DescribeLocation(group));
  std::vector<char> buf(static_cast<std::size_t>(n) + 1, '\0');
  const ssize_t r = H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_NATIVE, index,
                                       buf.data(), buf.size(), H5P_DEFAULT);
  if (r < 0)
    RaiseError("error obtaining obj name with index " << index << " of size " << n
               << DescribeLocation(group));
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

// Multiplies over all dimensions: a 3 by 4 dataset gives 12, a scalar 1. Counts above 4294967295
// are raised instead of being cut to 32 bits.
UInt GetNumberOfElements(hid_t loc, const std::string& name) {
  HDF5Handle ds(OpenDataSet(loc, name));
  HDF5Handle space(H5Dget_space(ds.Id()));
  if (!space.IsOpen())
    RaisePlainError("no simple data space " << name << DescribeLocation(loc));
  const hssize_t n = H5Sget_simple_extent_npoints(space.Id());
  if (n < 0)
    RaisePlainError("cannot get number of elements for " << name << DescribeLocation(loc));
  if (static_cast<unsigned long long>(n) > std::numeric_limits<UInt>::max())
    RaisePlainError("cannot get number of elements for " << name << ": its " << n
                    << " entries exceed the 32-bit range" << DescribeLocation(loc));
  return static_cast<UInt>(n);
}

StdVector<UInt> GetDims(hid_t loc, const std::string& name) {
  HDF5Handle ds(OpenDataSet(loc, name));
  HDF5Handle space(H5Dget_space(ds.Id()));
  const int rank = space.IsOpen() ? H5Sget_simple_extent_ndims(space.Id()) : -1;
  if (rank < 0)
    RaisePlainError("no simple data space " << name << DescribeLocation(loc));
  // The extra entry keeps the array from being empty for a scalar dataset, whose rank is 0 and for
  // which an empty vector is returned.
  std::vector<hsize_t> dims(static_cast<std::size_t>(rank) + 1, 0);
  if (H5Sget_simple_extent_dims(space.Id(), dims.data(), nullptr) != rank)
    RaisePlainError("read dimensions not as expected for " << name << DescribeLocation(loc));
  StdVector<UInt> out(static_cast<UInt>(rank));
  for (int i = 0; i < rank; ++i) {
    // Without this test a dimension of 5,000,000,000 would turn into 705,032,704 in the cast
    // below.
    if (dims[i] > std::numeric_limits<UInt>::max())
      RaisePlainError("read dimensions not as expected for " << name << ": dimension "
                      << dims[i] << " exceeds the 32-bit range" << DescribeLocation(loc));
    out[static_cast<UInt>(i)] = static_cast<UInt>(dims[i]);
  }
  return out;
}

// MultiStepPath(2, true) gives "/Results/History/MultiStep_2". The path is absolute, so it can be
// opened from any location in the file.
std::string MultiStepPath(UInt multiStep, bool isHistory) {
  return std::string(isHistory ? "/Results/History/MultiStep_" : "/Results/Mesh/MultiStep_") +
         std::to_string(multiStep);
}

// StepPath(2, 5) gives "/Results/Mesh/MultiStep_2/Step_5"; steps are looked up in the mesh branch
// only.
std::string StepPath(UInt multiStep, UInt step) {
  return MultiStepPath(multiStep, false) + "/Step_" + std::to_string(step);
}

// Raises when the group does not exist; the caller closes the returned id. The same holds for
// GetStepGroup.
hid_t GetMultiStepGroup(hid_t file, UInt multiStep, bool isHistory) {
  return OpenGroup(file, MultiStepPath(multiStep, isHistory));
}

hid_t GetStepGroup(hid_t file, UInt multiStep, UInt step) {
  return OpenGroup(file, StepPath(multiStep, step));
}

// ---------------------------------------------------------------------------

unsigned DefinedOnToFileCode(unsigned definedOn) {
  using namespace HDF5Codes;
  // Not reversible throughout: SURF_ELEM shares 4 with ELEMENT, and REGION_AVERAGE shares 7 with
  // REGION, so FileCodeToDefinedOn returns ELEMENT and REGION for them. Values without a code give
  // 0.
  switch (definedOn) {
  case NODE: return 1;
  case EDGE: return 2;
  case FACE: return 3;
  case ELEMENT:
  case SURF_ELEM: return 4;
  case REGION:
  case REGION_AVERAGE: return 7;
  case SURF_REGION: return 8;
  case NODELIST: return 9;
  case COIL: return 10;
  case FREE: return 11;
  default: return 0;
  }
}

unsigned FileCodeToDefinedOn(unsigned code) {
  using namespace HDF5Codes;
  // Must be kept in step with DefinedOnToFileCode. Code 5 is understood here although that
  // function does not produce it. Code 1 reaches NODE by way of the default, as do 0, 6 and all
  // unknown codes.
  switch (code) {
  case 2: return EDGE;
  case 3: return FACE;
  case 4: return ELEMENT;
  case 5: return SURF_ELEM;
  case 7: return REGION;
  case 8: return SURF_REGION;
  case 9: return NODELIST;
  case 10: return COIL;
  case 11: return FREE;
  default: return NODE;
  }
}

unsigned EntryTypeToFileCode(unsigned entryType) {
  using namespace HDF5Codes;
  // These four values come back unchanged through FileCodeToEntryType; everything else becomes 0,
  // which that function turns into NO_DIM.
  switch (entryType) {
  case SCALAR: return 1;
  case VECTOR: return 3;
  case TENSOR: return 6;
  case STRING: return 32;
  default: return 0;
  }
}

unsigned FileCodeToEntryType(unsigned code) {
  using namespace HDF5Codes;
  // Unlike FileCodeToDefinedOn, an unknown code is not mapped to an ordinary type but to NO_DIM,
  // so callers can recognise it.
  switch (code) {
  case 1: return SCALAR;
  case 3: return VECTOR;
  case 6: return TENSOR;
  case 32: return STRING;
  default: return NO_DIM;
  }
}

} // namespace Tessaron
