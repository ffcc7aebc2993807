#ifndef TESSARON_FEBASIS_FESPACE_FESPACE_HH
#define TESSARON_FEBASIS_FESPACE_FESPACE_HH

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/ElemMapping/IntegOrder.hh"
#include "FeBasis/FeSpace/ApproxOrder.hh"
#include "General/FeSpaceTypes.hh"

namespace Tessaron {

class Grid;
class SolStrategy;
class BaseFeFunction;

//! Abstract base of the finite-element spaces: serves one finite-element
//! function, keeps the approximation and integration settings of every
//! region (read from the space's parameter tree) and the equation counts.
//! Region -2 stands for the default region.
class FeSpace : public FeSpaceEnums {
public:
  //! Integration settings of one region.
  struct RegionIntegration {
    IntScheme::IntegMethod method = IntScheme::UNDEFINED;
    IntegOrder order;
    //! Order relative to the element's polynomial order.
    bool relative = false;
  };

  virtual ~FeSpace() = default;
  FeSpace(const FeSpace&) = delete;
  FeSpace& operator=(const FeSpace&) = delete;

  //! Stores the strategy; the concrete spaces then read the lists.
  virtual void Init(std::shared_ptr<SolStrategy> strategy);
  //! Reads the default region's settings from the info node; called once,
  //! right after creation.
  void ReadDefaultRegion();

  //! Fills integSchemes and polynomials from the root of the parameter tree.
  virtual void ReadIntegSchemeList();
  virtual void ReadPolynomialList();
  virtual void ReadIntegScheme(std::shared_ptr<ParamNode> schemeNode, IntScheme::IntegMethod& method,
                               IntegOrder& order, IntegOrderMode& mode);
  //! mappingKind 0: the order follows the grid; 1: the entry gives it.
  virtual void ReadPolynomial(std::shared_ptr<ParamNode> polyNode, int& mappingKind, ApproxOrder& approx);
  virtual void SetRegionIntegration(RegionIdType region, IntScheme::IntegMethod method, const IntegOrder& order,
                                    bool relative, std::shared_ptr<ParamNode> node);

  virtual void SetRegionMapping(RegionIdType region, int mappingKind, const ApproxOrder& approx,
                                std::shared_ptr<ParamNode> regionNode) = 0;
  virtual void SetDefaultIntegration(std::shared_ptr<ParamNode> defaultNode) = 0;
  virtual void SetDefaultApproximation(std::shared_ptr<ParamNode> defaultNode) = 0;

  //! Stores a weak reference; the space never keeps its function alive.
  virtual void SetFeFunction(std::shared_ptr<BaseFeFunction> function) { feFunction = function; }
  //! Number of dofs per carrier: the dof names of the function's result.
  virtual UInt GetNumDofs() const = 0;
  //! Numbering pass: phase 1 numbers the free dofs 1 ... numFreeEqns;
  //! phase 2 numbers the inhomogeneous Dirichlet dofs after them, sets the
  //! homogeneous ones to 0 and gives each slave -n of its root master n.
  virtual void MapNodalEqns(int phase);
  virtual UInt GetNumFreeEqns() const { return numFreeEqns; }
  virtual UInt GetNumEqns() const { return numEqns; }

  SpaceType GetSpaceType() const { return spaceType; }
  PolyType GetPolyType() const { return polyType; }
  //! The grid's integration-rule store.
  std::shared_ptr<IntScheme> GetIntScheme() const { return intScheme; }
  const std::map<std::string, std::shared_ptr<ParamNode>>& GetIntegSchemes() const { return integSchemes; }
  const std::map<std::string, std::shared_ptr<ParamNode>>& GetPolynomials() const { return polynomials; }
  const std::map<RegionIdType, RegionIntegration>& GetRegionIntegrations() const { return regionIntegration; }
  const std::map<RegionIdType, std::set<RegionIdType>>& GetIntegRegions() const { return integRegions; }
  const std::map<int, UInt>& GetBcTypeCounts() const { return bcTypeCounts; }
  const std::unordered_map<UInt, StdVector<int>>& GetCarrierEqns() const { return carrierEqns; }

  //! Equation number of a dof that no numbering phase has reached.
  static constexpr int unsetEqn = std::numeric_limits<int>::max();

protected:
  FeSpace(std::shared_ptr<ParamNode> paramNode, std::shared_ptr<ParamNode> infoNode, Grid* grid);

  bool skipVolNeighbour = false;
  std::shared_ptr<ParamNode> paramNode;
  std::shared_ptr<ParamNode> infoNode;
  Grid* grid = nullptr;
  SpaceType spaceType = SPACE_UNDEF;
  int useVirtualNodes = 0;
  PolyType polyType = POLY_UNDEF;
  UInt defaultOrder = 0;
  std::map<std::string, std::shared_ptr<ParamNode>> integSchemes;
  std::map<std::string, std::shared_ptr<ParamNode>> polynomials;
  std::weak_ptr<BaseFeFunction> feFunction;
  std::set<RegionIdType> regions;
  std::shared_ptr<SolStrategy> solStrategy;
  bool isFinalized = false;
  bool useGridNodes = true;
  bool isHierarchical = false;
  UInt numEqns = 0;
  UInt numFreeEqns = 0;
  std::map<int, UInt> bcTypeCounts;
  std::shared_ptr<IntScheme> intScheme;
  std::map<RegionIdType, RegionIntegration> regionIntegration;
  std::map<RegionIdType, std::set<RegionIdType>> integRegions;
  //! Per carrier the entity type of its entity.
  std::unordered_map<UInt, int> carrierEntityType;
  //! Per carrier one equation number per dof.
  std::unordered_map<UInt, StdVector<int>> carrierEqns;
  //! Per marked carrier one BcType marker per dof.
  std::unordered_map<UInt, StdVector<int>> carrierBcTypes;
  //! Slave (carrier, dof) to master (carrier, dof), dofs from 0.
  std::map<std::pair<UInt, UInt>, std::pair<UInt, UInt>> constraints;

private:
  //! Stores the children of list named name under their id; a repeated id
  //! fails with the given text.
  void ReadIdList(const std::string& listName, const std::string& entryName,
                  std::map<std::string, std::shared_ptr<ParamNode>>& store, const char* repeatedText);
  void NumberFreeDofs(UInt numDofs);
  void NumberFixedDofs(UInt numDofs);
  void ResolveConstraints(UInt numDofs);
  void ReadAnisoOrder(std::shared_ptr<ParamNode> anIsoNode, const std::string& id, ApproxOrder& approx);
};

} // namespace Tessaron

#endif
