/*
 * Reports the summary of a run on the console and as two files, a CSV table and a MATLAB file.
 * Write derives one set of ten values and puts it into temporaries beside the final names, which
 * the object owns until PutInPlace hands them over for the move. Until then a new Write, Discard
 * or the destructor removes them, so an unfinished run leaves the final files untouched.
 */
#include "vrttool/wvt/WvtOutputs.hh"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "General/Exception.hh"
#include "Utils/OutputFiles.hh"
#include "vrttool/MatFile.hh"

namespace Tessaron {

const char* const wvtReferenceTag = "[wvt]";
const char* const wvtCsvFile = "output.csv";
const char* const wvtMatFile = "wvtout.mat";

namespace {

//! The values both writers derive from the six inputs, in table order.
struct SummaryValues {
  // The order is shared by names, the CSV header and the index 6 used for the console, so a change
  // to one must be made in all.
  double values[10];
  static constexpr const char* names[10] = {
      "freq",          "u_p_prime_real", "u_p_prime_imag", "u_p_prime_ampl",
      "u_p_prime_phase", "deltaPhi_rad", "deltaPhi_deg",   "fluid_volume",
      "mean_velocity", "mean_velocity_correction_factor"};

  // For up = 3 + 4i the amplitude is 5 and the phase about 0.927 rad; a deltaPhi of pi/2 gives 90
  // in the degree entry.
  SummaryValues(double freq, std::complex<double> up, double deltaPhi, double volume,
                double meanVelocity, double factor)
      : values{freq,
               up.real(),
               up.imag(),
               std::hypot(up.real(), up.imag()),
               std::atan2(up.imag(), up.real()),
               deltaPhi,
               (deltaPhi / 3.141592653589793) * 180.0,
               volume,
               meanVelocity,
               factor} {}
};

// The label for (u')_P has 28 characters and the one for DeltaPhi 30, so both are padded to the
// same column.
constexpr int labelWidth = 44;

//! A new temporary file beside `name`; "" when none can be made there.
std::string TemporaryBeside(const std::string& name) {
  // Turning the exception into an empty name lets the caller raise its own message with the final
  // file name.
  try {
    return CreateTemporaryBeside(name);
  } catch (const Exception&) {
    return "";
  }
}

std::string Label(const char* quantity, const char* equation) {
  std::ostringstream label;
  label << quantity << " (cf. eq. " << equation << " " << wvtReferenceTag << "):";
  return label.str();
}

//! The table written whole into a new temporary beside its name; returns
//! the temporary's name.
std::string WriteCsvTemporary(const SummaryValues& summary) {
  std::ofstream out;
  const std::string temporary =
      OpenTemporaryBeside(wvtCsvFile, out, std::ios::out | std::ios::binary | std::ios::trunc);
  if (temporary.empty())
    RaiseError("Cannot write the wvt result table '" << wvtCsvFile << "'");
  // The header writes deltaPhi[rad] where names has deltaPhi_rad, since brackets are not allowed
  // in a MATLAB variable name.
  out << "freq,u_p_prime_real,u_p_prime_imag,u_p_prime_ampl,"
      << "u_p_prime_phase,deltaPhi[rad],deltaPhi[deg],fluid_volume,mean_velocity,"
         "mean_velocity_correction_factor\n";
  // The stream keeps its default precision of six significant digits, so 0.123456789 appears as
  // 0.123457; the MATLAB file receives the full doubles.
  for (int i = 0; i < 10; ++i)
    out << (i > 0 ? "," : "") << summary.values[i];
  out << "\n";
  // Closing flushes what is still buffered, so the state is tested afterwards to catch a write
  // that fails only at the end.
  out.close();
  if (!out) {
    RemoveTemporary(temporary);
    RaiseError("Cannot write the wvt result table '" << wvtCsvFile << "'");
  }
  return temporary;
}

//! The MATLAB file written whole into a new temporary beside its name;
//! returns the temporary's name.
std::string WriteMatTemporary(const SummaryValues& summary) {
  const std::string temporary = TemporaryBeside(wvtMatFile);
  if (temporary.empty())
    RaiseError("Cannot create the MATLAB file '" << wvtMatFile << "'");
  try {
    MatFile mat(temporary);
    if (!mat.IsOpen())
      RaiseError("Cannot create the MATLAB file '" << wvtMatFile << "'");
    for (int i = 0; i < 10; ++i)
      if (!mat.WriteVector(SummaryValues::names[i], 1, &summary.values[i]))
        RaiseError("Cannot write the variable '" << SummaryValues::names[i]
                                                 << "' into the MATLAB file '" << wvtMatFile
                                                 << "'");
    try {
      if (!mat.Close())
        RaiseError("Cannot close the MATLAB file '" << wvtMatFile << "'");
    } catch (const Exception& e) {
      RaiseError("Cannot write the MATLAB file '" << wvtMatFile << "': " << e.GetMsg());
    }
  } catch (...) {
    // mat is local to the try block and already destroyed here, so the temporary is removed after
    // its writer is gone.
    RemoveTemporary(temporary);
    throw;
  }
  return temporary;
}

} // namespace

WvtSummaryFiles::~WvtSummaryFiles() { Discard(); }

void WvtSummaryFiles::Discard() noexcept {
  RemoveTemporary(csvTemporary_);
  RemoveTemporary(matTemporary_);
  // With the names cleared, a later call, such as the destructor's, cannot remove the same files
  // again.
  csvTemporary_.clear();
  matTemporary_.clear();
}

void WvtSummaryFiles::Write(const WvtSummary& s) {
  const SummaryValues summary(s.freq, s.upPrime, s.deltaPhi, s.fluidVolume, s.meanVelocity,
                              s.correctionFactor);
  std::cout << "\n" << std::left << std::setw(labelWidth) << Label("(u')_P", "(13)")
            << std::right << s.upPrime << "\n";
  std::cout << "\n" << std::left << std::setw(labelWidth) << Label("DeltaPhi", "(18)")
            << std::right << summary.values[6] << " deg\n";
  // Only the last summary is kept: the earlier one's temporaries go first.
  Discard();
  // Stored in the member before the MATLAB file is started, so that if that one fails, Discard
  // still finds and removes the table.
  csvTemporary_ = WriteCsvTemporary(summary);
  matTemporary_ = WriteMatTemporary(summary);
}

void WvtSummaryFiles::PutInPlace() {
  if (!HasSummary())
    return;
  // The names are copied and the members cleared before the move, so the destructor no longer acts
  // on these temporaries, even when the move throws.
  const std::string csv = csvTemporary_;
  const std::string mat = matTemporary_;
  csvTemporary_.clear();
  matTemporary_.clear();
  // Both, or neither; within the run's output set, with the other outputs.
  MoveAllIntoPlace({{csv, wvtCsvFile}, {mat, wvtMatFile}});
}

} // namespace Tessaron
