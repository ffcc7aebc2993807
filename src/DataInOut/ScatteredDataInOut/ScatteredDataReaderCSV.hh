#ifndef TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATAREADERCSV_HH
#define TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATAREADERCSV_HH

#include "DataInOut/ScatteredDataInOut/ScatteredDataColumns.hh"
#include "DataInOut/ScatteredDataInOut/ScatteredDataReader.hh"

namespace Tessaron {

//! Scattered data whose coordinates and values stand together in one CSV
//! file, a line per point and a column per coordinate or component. The
//! data do not change during the analysis. Every full reading starts from
//! empty tables, so repeated readings keep points and values together.
class ScatteredDataReaderCSV : public ScatteredDataReader {
public:
  //! The `csv` element; reads nothing yet.
  explicit ScatteredDataReaderCSV(std::shared_ptr<ParamNode> node);
  ~ScatteredDataReaderCSV() override;

  //! Lines skipped at the start of the file (the registry sets 1).
  void SetHeaderLines(UInt lines) { headerLines = lines; }
  //! The file name and the columns of the coordinates and quantities.
  void ReadParams();
  void Read() override;

private:
  std::string fileName;
  UInt headerLines = 0;
  ColumnMap coordColumns;
  std::map<std::string, ColumnMap> quantityColumns;
};

} // namespace Tessaron

#endif
