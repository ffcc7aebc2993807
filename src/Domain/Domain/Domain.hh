#ifndef TESSARON_DOMAIN_DOMAIN_DOMAIN_HH
#define TESSARON_DOMAIN_DOMAIN_DOMAIN_HH

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

class BaseDriver;
class BasePDE;
class CoordSystem;
class Grid;
class MathParser;
class ParamNode;
class Timer;

//! The holder of a simulation's grids by id, its coordinate systems by name,
//! the analysis driver, the PDE objects, the information tree, two phase
//! timers and the expression parser the whole simulation shares.
//!
//! At most one domain exists; while it lives the process-wide pointer
//! `domain` and the domain parser (Utils/mathParser/DomainParser.hh) point
//! to it and its parser. The conversion tool creates none.
class Domain {
public:
  //! Creates the shared expression parser. A second domain is refused.
  explicit Domain(std::shared_ptr<ParamNode> infoRoot);
  //! Resets the process-wide pointers.
  ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  //! Registers a grid under its id; the domain keeps it alive.
  void AddGrid(const std::string& id, std::shared_ptr<Grid> grid);
  //! Registers a coordinate system under its name; the domain keeps it alive.
  void AddCoordSystem(std::shared_ptr<CoordSystem> coordSys);

  Grid* GetGrid(const std::string& id) const;
  CoordSystem* GetCoordSystem(const std::string& name) const;
  //! Dimension of the grid with the smallest id.
  UInt GetDim() const;
  //! The grids by id, in id order.
  const std::map<std::string, Grid*>& GetGrids() const { return grids_; }

  void SetDriver(BaseDriver* driver) { driver_ = driver; }
  BaseDriver* GetDriver() const { return driver_; }
  void SetPDEs(const StdVector<BasePDE*>& singlePDEs, const StdVector<BasePDE*>& otherPDEs,
               BasePDE* coupledPDE);
  //! The single PDE when there is one, else the only one of the second
  //! list when there is no coupled PDE, else the coupled PDE (may be none).
  BasePDE* GetPDE() const;

  void SetPhaseTimers(Timer* first, Timer* second);
  //! The second phase timer when it runs, else the first when it runs, else none.
  Timer* GetRunningTimer() const;

  std::shared_ptr<ParamNode> GetInfoRoot() const { return infoRoot_; }

  //! Appends the coordinate systems, in name order, below info/coordinateSystems;
  //! with force or detailed output also the bounding box of the first grid.
  void WriteCoordSystemsInfo(std::shared_ptr<ParamNode> info, bool force) const;
  MathParser* GetMathParser() const { return mathParser_; }

private:
  Timer* firstTimer_ = nullptr;
  Timer* secondTimer_ = nullptr;
  std::shared_ptr<ParamNode> infoRoot_;
  int numSinglePDEs_ = 0;
  int numOtherPDEs_ = 0;
  StdVector<BasePDE*> singlePDEs_;
  StdVector<BasePDE*> otherPDEs_;
  BasePDE* coupledPDE_ = nullptr;
  BaseDriver* driver_ = nullptr;
  std::map<std::string, Grid*> grids_;
  std::map<std::string, CoordSystem*> coordSystems_;
  MathParser* mathParser_ = nullptr;

  std::vector<std::shared_ptr<Grid>> ownedGrids_;
  std::vector<std::shared_ptr<CoordSystem>> ownedCoordSystems_;
  std::unique_ptr<MathParser> ownedParser_;
};

//! The process-wide domain; null while none exists.
extern Domain* domain;

} // namespace Tessaron

#endif
