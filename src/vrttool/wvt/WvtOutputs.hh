#ifndef TESSARON_VRTTOOL_WVT_WVTOUTPUTS_HH
#define TESSARON_VRTTOOL_WVT_WVTOUTPUTS_HH

#include <complex>
#include <string>

namespace Tessaron {

//! The citation tag of the reference paper in the wvt console lines.
extern const char* const wvtReferenceTag;

//! The file names of the result table and the MATLAB file.
extern const char* const wvtCsvFile;
extern const char* const wvtMatFile;

//! The six values a region's summary gives; the files derive the rest.
struct WvtSummary {
  double freq = 0.0;
  std::complex<double> upPrime;
  double deltaPhi = 0.0;
  double fluidVolume = 0.0;
  double meanVelocity = 0.0;
  double correctionFactor = 0.0;
};

//! The table "output.csv" (header and one data line, LF only) and the
//! MATLAB 7.3 file "wvtout.mat" of a run, in the current folder. Every
//! summary is written whole into new temporaries beside the two names (the
//! previous summary's temporaries removed); PutInPlace moves the last ones
//! onto the names when the run ends well, with the run's other outputs
//! (OutputSet). A run that fails or is stopped
//! leaves the earlier files as they were: the destructor (and an interrupt)
//! removes what was not put in place.
class WvtSummaryFiles {
public:
  WvtSummaryFiles() = default;
  ~WvtSummaryFiles();
  WvtSummaryFiles(const WvtSummaryFiles&) = delete;
  WvtSummaryFiles& operator=(const WvtSummaryFiles&) = delete;

  //! Writes the summary into both temporaries and prints the two headline
  //! values; a file that cannot be written is an error naming it.
  void Write(const WvtSummary& summary);
  //! Whether a summary waits to be put in place.
  bool HasSummary() const { return !csvTemporary_.empty(); }
  //! Moves the table and the MATLAB file onto their names, both or neither
  //! (within an open OutputSet, with the run's other outputs); raises naming
  //! the file that cannot take its name.
  void PutInPlace();

private:
  void Discard() noexcept;

  std::string csvTemporary_;
  std::string matTemporary_;
};

} // namespace Tessaron

#endif
