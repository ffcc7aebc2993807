#ifndef TESSARON_DATAINOUT_POSTPROC_POSTPROCFUNC_HH
#define TESSARON_DATAINOUT_POSTPROC_POSTPROCFUNC_HH

#include <vector>

#include "DataInOut/PostProc/PostProc.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

class BasePDE;
class CoordSystem;
class NodeList;

//! A result computed by user expressions ("func"): each component is an
//! expression of the input's values at an entity (V + dof name; for complex
//! inputs V + dof + "_real" and "_imag") and of the entity's coordinates,
//! real inputs with one expression per component, complex inputs with a
//! real and an imaginary one. Node lists see the node, element and
//! surface-element lists the element midpoint; on other lists the
//! coordinate variables are NaN. An input variable named like a coordinate
//! hides that coordinate.
//!
//! When the output's name is a solution-type name, the expression is also
//! handed back to the input's PDE as the coefficient function of that type.
class PostProcFunc : public PostProc {
public:
  //! Takes the domain's expression parser and "default" coordinate system.
  explicit PostProcFunc(Grid* grid);
  ~PostProcFunc() override;

  //! Reads the keys of the `function` element.
  void ReadKeys(const std::shared_ptr<ParamNode>& method);

  void SetInputResult(std::shared_ptr<BaseResult> input) override;
  void Apply() override;

  //! Back-coupling into the given PDE (the one that computes the input):
  //! orders the expressions by coordinate, renames the input variable to the
  //! compound's names and registers the compound for the output's type.
  void CoupleBack(BasePDE& pde);
  const StdVector<std::string>& GetCompoundExprs() const { return compoundExprs; }

private:
  //! Binds the entity values and coordinates to every handle and sets the
  //! expressions.
  void PrepareHandles(bool isComplex);
  void SetEntityCoordinates(const EntityIterator& it);
  //! The list as a node list whose coordinates can be read from the grid a
  //! block at a time (expressions with coordinates, identity "default"
  //! system); null when every entity takes the per-entity path.
  const NodeList* GatheredNodes(const EntityList& list) const;
  template <class T>
  void ApplyTyped();

  std::string resultName;
  std::string unit;
  StdVector<std::string> dofNames;
  StdVector<std::string> realFuncs;
  StdVector<std::string> imagFuncs;
  StdVector<std::string> variableNames;
  StdVector<std::string> coordExprs;
  StdVector<std::string> compoundExprs;
  StdVector<MathParser::Handle> realHandles;
  StdVector<MathParser::Handle> imagHandles;
  MathParser* parser;
  //! Whether parser still exists when the handles are given back.
  ParserLifetime parserLife_;
  CoordSystem* coordSys_;

  // What the handles read: the input values of the current entity (real
  // parts, then imaginary parts) and its coordinates. Sized once before
  // binding, so the bound addresses never move.
  std::vector<double> entityValues_;
  std::vector<double> entityCoords_;
  // Scratch points of SetEntityCoordinates, kept to spare an allocation per entity.
  bool usesCoordinates_ = true;
  Vector<double> globalPoint_;
  Vector<double> localPoint_;
  // Node numbers (a view of the list's) and coordinates of one block of a
  // node list.
  StdVector<UInt> blockNodes_;
  Matrix<double> blockCoords_;
  // The parsers of the real handles, then of the imaginary ones.
  std::vector<mu::Parser*> handleParsers_;
  //! Number of dof names of the input.
  UInt inputDofs_ = 0;
};

} // namespace Tessaron

#endif
