#ifndef TESSARON_FEBASIS_FESPACE_BASEFEFUNCTION_HH
#define TESSARON_FEBASIS_FESPACE_BASEFEFUNCTION_HH

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/Results/ResultInfo.hh"
#include "FeBasis/FeSpace/BoundaryConditions.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

class AlgebraicSys;
class BaseBOperator;
class BasePDE;
class BiLinearForm;
class FeSpace;
class LinearForm;

//! A coefficient function whose values come from one coefficient per
//! equation of its finite-element space, with everything that belongs to one
//! field: its entity lists, its conditions and external data, its result
//! description, its grid and its id in the algebraic system. Always held by
//! shared pointer; the function owns its space, the space keeps a weak
//! reference back.
//!
//! Built in this order: SetGrid, SetFeSpace, FeSpace::SetFeFunction,
//! SetResultInfo, AddEntityList and the conditions, SetFctId, then
//! FeSpace::Finalize and Finalize.
class BaseFeFunction : public CoefFunction, public std::enable_shared_from_this<BaseFeFunction> {
public:
  //! Coefficient functions with the lists they act on, ordered by identity.
  using CoefListMap = std::map<std::shared_ptr<CoefFunction>, EntityLists>;

  ~BaseFeFunction() override;

  std::string GetName() const override { return "BaseFeFunction"; }
  //! Number of dof names of the result.
  UInt GetVecSize() const override;
  //! Tensor values are not offered.
  void GetTensorSize(UInt& numRows, UInt& numCols) const override;
  bool IsComplex() const override = 0;
  //! "FeFunction for result '<result type>'".
  std::string ToString() const override;
  //! A point found in a volume element outside the function's regions,
  //! where it has no coefficients of its own: an element of its regions when
  //! the point lies on their border, else refused with the point and the
  //! regions named. Elements of lower dimension (boundaries) are kept.
  const Elem* ElemToEvaluate(const Elem* elem, LocPoint& local, const Vector<double>& point,
                             Grid* grid, bool updatedGeo) override;

  //! Creates the coefficient vector once the space is numbered.
  virtual void Finalize() = 0;
  //! Gives the function's parser handle back while its parser exists (the
  //! domain's parser: while that domain exists).
  virtual void ReleaseParser() = 0;
  //! Takes the result description; the grid and the space must be set.
  virtual void SetResultInfo(std::shared_ptr<ResultInfo> info) = 0;
  //! Adds a list unless it duplicates one already added.
  virtual void AddEntityList(std::shared_ptr<EntityList> list);
  virtual EntityLists GetEntityLists() const { return entityLists; }

  //! New operators and integrators on the function's own space (owned by
  //! the caller; null where the table of the space kind gives none).
  virtual BaseBOperator* GetIdentityOperator(UInt dim, UInt dofs) = 0;
  virtual BiLinearForm* CreateMassIntegrator(UInt dim, UInt dofs, bool updatedGeo) = 0;
  virtual LinearForm* CreateRhsIntegrator(UInt dim, UInt dofs, std::shared_ptr<CoefFunction> f,
                                          bool updatedGeo) = 0;

  std::shared_ptr<FeSpace> GetFeSpace() const { return feSpace; }
  //! An HCurl space makes the function vector-valued.
  void SetFeSpace(std::shared_ptr<FeSpace> space);
  std::shared_ptr<ResultInfo> GetResultInfo() const { return resultInfo; }
  Grid* GetGrid() const { return grid; }
  void SetGrid(Grid* g) { grid = g; }
  BasePDE* GetPDE() const { return pde; }
  //! -999 for functions outside any algebraic system.
  void SetFctId(int id) { fctId = id; }
  int GetFctId() const { return fctId; }
  std::set<int>& GetRegions() { return regions; }
  AlgebraicSys* GetAlgSys() const { return algSys; }
  //! The parser the function was built with; null without one.
  MathParser* GetMathParser() const { return mp; }
  //! Set by the code that builds the analysis; the system is not owned.
  void SetAlgSys(AlgebraicSys* sys) { algSys = sys; }

  //! externalData[data] = lists, replacing an earlier vector of that function.
  void SetExternalData(std::shared_ptr<CoefFunction> data, const EntityLists& lists);
  //! Appends a list to the entry of data; no duplicate test.
  void AddExternalData(std::shared_ptr<CoefFunction> data, std::shared_ptr<EntityList> list);
  const CoefListMap& GetExternalData() const { return externalData; }
  const CoefListMap& GetLoads() const { return loads; }
  //! The loads, filled by the code that sets up an analysis.
  CoefListMap& GetLoads() { return loads; }

  //! The condition records, filled by the code that sets up an analysis.
  StdVector<std::shared_ptr<HomDirichletBc>>& GetHomDirichletBcs() { return homDirichletBcs; }
  StdVector<std::shared_ptr<InhomDirichletBc>>& GetInhomDirichletBcs() { return inhomDirichletBcs; }
  StdVector<std::shared_ptr<ConstraintBc>>& GetConstraintBcs() { return constraintBcs; }

protected:
  //! Refused inside a parallel region; takes a handle of mp when one is given.
  explicit BaseFeFunction(MathParser* mp);

  //! The dimension the result's entry type gives: SCALAR or VECTOR, always
  //! VECTOR on an HCurl space; other entry types are refused.
  CoefDimType DimensionOf(const ResultInfo& info) const;

  int fctId = -1;
  std::shared_ptr<FeSpace> feSpace;
  std::set<int> regions;
  EntityLists entityLists;
  //! For node lists of two nodes: first node -> the second nodes met with it.
  std::map<UInt, std::list<UInt>> nodePairs;
  StdVector<std::shared_ptr<HomDirichletBc>> homDirichletBcs;
  StdVector<std::shared_ptr<InhomDirichletBc>> inhomDirichletBcs;
  StdVector<std::shared_ptr<ConstraintBc>> constraintBcs;
  CoefListMap loads;
  CoefListMap externalData;
  std::shared_ptr<ResultInfo> resultInfo;
  BasePDE* pde = nullptr;
  Grid* grid = nullptr;
  MathParser::Handle mpHandle = 0;
  AlgebraicSys* algSys = nullptr;
  MathParser* mp = nullptr;
  //! Whether mp still exists when the handle is given back.
  ParserLifetime parserLife;
};

} // namespace Tessaron

#endif
