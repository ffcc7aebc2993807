#ifndef TESSARON_DATAINOUT_SIMINPUTREFELEMS_HH
#define TESSARON_DATAINOUT_SIMINPUTREFELEMS_HH

#include "DataInOut/SimInput.hh"
#include "General/ElementTypes.hh"

namespace Tessaron {

//! A reader that reads no file: its name (for example "HEXA8.refelem")
//! names an element type, and the mesh is that one element in its reference
//! position, in a region named after the type. It delivers no results.
class SimInputRefElems : virtual public SimInput {
public:
  SimInputRefElems(const std::string& fileName, std::shared_ptr<ParamNode> param,
                   std::shared_ptr<ParamNode> info);

  void InitModule() override;
  void ReadMesh(Grid* grid) override;
  UInt GetDim() override { return dim; }
  //! Does nothing: the reader has no results.
  void GetResult(UInt sequenceStep, UInt stepNum, std::shared_ptr<BaseResult> result,
                 bool isHistory) override;

  //! Reference coordinates (x, y, z per node, in node order) of an element
  //! type with a reference layout; empty for other types.
  static const StdVector<double>& ReferenceCoordinates(FEType type);

private:
  FEType feType = ET_UNDEF;
  UInt numNodes = 0;
  UInt numElems = 0;
};

} // namespace Tessaron

#endif
