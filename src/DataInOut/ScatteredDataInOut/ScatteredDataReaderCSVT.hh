#ifndef TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATAREADERCSVT_HH
#define TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATAREADERCSVT_HH

#include "DataInOut/ScatteredDataInOut/ScatteredDataColumns.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataReader.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

class ScatteredDataFile;

//! Scattered data that change with the analysis step: an organisation file
//! names a geometry file (one point a line) and lists the steps, each with
//! its time or frequency and a value file (one line a point, real or
//! complex numbers). Whenever the analysis has moved to another step, the
//! value files whose step value equals the current time (frequency in a
//! harmonic analysis) within 1e-10 are loaded.
class ScatteredDataReaderCSVT : public ScatteredDataReader {
public:
  //! The `csvt` element. Needs the domain with its expression parser and
  //! analysis driver.
  explicit ScatteredDataReaderCSVT(std::shared_ptr<ParamNode> node);
  ~ScatteredDataReaderCSVT() override;

  //! Lines skipped at the start of every file (the registry sets 0).
  void SetHeaderLines(UInt lines) { headerLines = lines; }
  void ReadParams();
  void Read() override;

private:
  //! Reads the organisation and geometry files once.
  void SetUp();
  void ReadGeometry(const std::string& geometryFileName);
  void LoadValueFile(const std::string& valueFile);
  //! Real and imaginary part of a value field: "1.5+i2.3" is 1.5 + 2.3i.
  static void ConvertValue(const ScatteredDataFile& file, const std::string& field, double& re,
                           double& im);

  std::string fileName;
  UInt headerLines = 0;
  ColumnMap coordColumns;
  std::map<std::string, ColumnMap> quantityColumns;
  UInt stepValueColumn = 0;
  UInt stepFileColumn = 0;
  StdVector<double> stepValueList;
  StdVector<std::string> stepFileList;
  //! The analysis step of the last reading that loaded a value file.
  int lastStep = -1;
  //! The organisation and geometry files have been read.
  bool isSetUp = false;
  MathParser* mathParser = nullptr;
  MathParser::Handle parserHandle = 0;
};

} // namespace Tessaron

#endif
