#ifndef TESSARON_VRTTOOL_WVT_WVTOUTPUTS_HH
#define TESSARON_VRTTOOL_WVT_WVTOUTPUTS_HH

#include <complex>
#include <string>

namespace Tessaron {

//! The citation tag of the reference paper in the wvt console lines.
extern const char* const wvtReferenceTag;

//! Writes the table "output.csv" in the current folder (header and one data
//! line, LF only) and prints the two headline values. A table that cannot
//! be written is an error naming the file, and leaves the previous table
//! (or none): the table is completed beside its name, then moved onto it.
void WriteWvtCsv(double freq, std::complex<double> upPrime, double deltaPhi, double fluidVolume,
                 double meanVelocity, double correctionFactor);

//! Writes the ten summary values into the MATLAB 7.3 file "wvtout.mat" in
//! the current folder; a file that cannot be written is an error naming it
//! and, as the table, leaves the previous file or none.
void WriteWvtMat(double freq, std::complex<double> upPrime, double deltaPhi, double fluidVolume,
                 double meanVelocity, double correctionFactor);

//! The file names the two writers use.
extern const char* const wvtCsvFile;
extern const char* const wvtMatFile;

} // namespace Tessaron

#endif
