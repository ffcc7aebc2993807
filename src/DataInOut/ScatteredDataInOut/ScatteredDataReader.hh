#ifndef TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATAREADER_HH
#define TESSARON_DATAINOUT_SCATTEREDDATAINOUT_SCATTEREDDATAREADER_HH

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tessaron {

class ParamNode;

//! A reader of scattered data: values of named quantities at the points of
//! a point cloud read from text files. The process-wide registry creates
//! every reader once from the `scatteredData` element; consumers request
//! quantities, trigger reading and fetch the points with the values of one
//! quantity, entry i of the values belonging to point i.
class ScatteredDataReader {
public:
  using Table = std::vector<std::vector<double>>;

  //! The reader's own element of the parameter tree.
  explicit ScatteredDataReader(std::shared_ptr<ParamNode> node);
  virtual ~ScatteredDataReader();

  //! Reads the files of the requested quantities (nothing while none is).
  virtual void Read() = 0;

  // ---- the registry -----------------------------------------------------------
  //! Creates a reader per child of `scatteredData` ("csv" or "csvt") once:
  //! does nothing when readers exist. Reader ids and quantity ids must be
  //! unique; both are checked before any reader is created.
  static void CreateReaders(std::shared_ptr<ParamNode> scatteredData);
  //! Marks a quantity as needed by a consumer.
  static void RequestQuantity(const std::string& quantityId);
  //! Reads every reader, or with updateOnly only those whose data change
  //! during the analysis.
  static void ReadData(bool updateOnly);
  //! The points and the values of one quantity (empty before a reading).
  static void GetData(const std::string& quantityId, Table& coordinates, Table& values);
  //! Counts the readings of the quantity's reader that changed its points or
  //! values: a consumer copies the data again only when this has moved.
  static unsigned long GetDataVersion(const std::string& quantityId);

protected:
  std::shared_ptr<ParamNode> paramNode;
  std::set<std::string> requestedQuantities;
  //! One (x, y, z) per point, in file order.
  Table coordinates;
  //! Per requested quantity one entry per point, one double per component.
  std::map<std::string, Table> values;
  std::map<std::string, Table> imagValues;
  //! 1: the data stay the same during the analysis, so updates skip them.
  int staticData = 1;
  //! Moved by every reading that changes coordinates or values.
  unsigned long dataVersion = 0;

  static std::map<std::string, std::shared_ptr<ScatteredDataReader>> readers;
  static std::map<std::string, std::string> quantityReaders;

private:
  //! The reader that provides a quantity; refuses before creation and for
  //! quantities no reader declares.
  static ScatteredDataReader& ProviderOf(const std::string& quantityId);
};

} // namespace Tessaron

#endif
