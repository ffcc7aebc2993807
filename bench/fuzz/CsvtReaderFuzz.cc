// libFuzzer target over the CSVT scattered-data reader. An input holds up
// to four parts separated by NUL bytes: the step values of two steps (one
// a line), the geometry file and the two value files. The reader reads at
// the times 0 and 1 in a transient analysis; a refusal is an Exception,
// unequal table lengths or anything else is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "DataInOut/ScatteredDataInOut/ScatteredDataReaderCSVT.hh"
#include "Domain/Domain/BaseDriver.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "General/Environment.hh"
#include "General/Exception.hh"
#include "ScatteredDataFuzz.hh"
#include "Utils/mathParser/MathParser.hh"

using namespace Tessaron;

namespace {

struct Analysis {
  Analysis() : domain(nullptr), driver(BasePDEEnums::TRANSIENT) {
    domain.SetDriver(&driver);
    domain.SetPDEs(StdVector<BasePDE*>{&pde}, StdVector<BasePDE*>(), nullptr);
  }
  Domain domain;
  BaseDriver driver;
  BasePDE pde;
};

Analysis* analysis = nullptr;
int step = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetToolEnums();
  analysis = new Analysis();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(4);
  std::size_t part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && part < 3)
      ++part;
    else
      parts[part] += static_cast<char>(data[i]);
  }
  const std::string org = Fuzz::TempFile("steps.csv"), geo = Fuzz::TempFile("geometry.csv");
  const std::string v0 = Fuzz::TempFile("v0.csv"), v1 = Fuzz::TempFile("v1.csv");
  const std::size_t cut = parts[0].find('\n');
  const std::string first = parts[0].substr(0, cut);
  const std::string second = cut == std::string::npos ? "" : parts[0].substr(cut + 1);
  const std::string steps = geo + "\n" + v0 + "," + first + "\n" + v1 + "," + second + "\n";
  Fuzz::WriteFile(org, steps.data(), steps.size());
  Fuzz::WriteFile(geo, parts[1].data(), parts[1].size());
  Fuzz::WriteFile(v0, parts[2].data(), parts[2].size());
  Fuzz::WriteFile(v1, parts[3].data(), parts[3].size());

  MathParser& parser = *analysis->domain.GetMathParser();
  {
    Fuzz::Checked<ScatteredDataReaderCSVT> reader(Fuzz::ReaderElement("csvt", org));
    reader.Request();
    for (double t : {0.0, 1.0, 1.0}) {
      analysis->pde.SetActStep(++step);
      parser.RegisterVariable(MathParser::GLOBAL, "t", t);
      try {
        reader.Read();
      } catch (const Exception&) {
      }
      reader.CheckLengths();
    }
  }
  // The reader keeps its expression handle; the next free one is one above.
  const MathParser::Handle next = parser.GetNewHandle(false);
  parser.ReleaseHandle(next);
  parser.ReleaseHandle(next - 1);
  return 0;
}
