// libFuzzer target over the CSV scattered-data reader: every input is the
// data file, read twice; a refusal is an Exception, unequal table lengths
// or anything else is a finding.
#include <cstdint>

#include "DataInOut/ScatteredDataInOut/ScatteredDataReaderCSV.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"
#include "ScatteredDataFuzz.hh"

using namespace Tessaron;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetToolEnums();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = Fuzz::TempFile("data.csv");
  Fuzz::WriteFile(file, reinterpret_cast<const char*>(data), size);
  Fuzz::Checked<ScatteredDataReaderCSV> reader(Fuzz::ReaderElement("csv", file));
  reader.SetHeaderLines(1);
  reader.Request();
  for (int reading = 0; reading < 2; ++reading) {
    try {
      reader.Read();
    } catch (const Exception&) {
    }
    reader.CheckLengths();
  }
  return 0;
}
