/*
 * Registers grids and coordinate systems, keeps them and the shared parser alive, and answers
 * lookups by key. Each registered object is held twice, as a raw pointer in an ordered map for
 * lookup and as a shared pointer in a vector for lifetime, and both must change together.
 * Construction publishes the domain and its parser through process-wide pointers, and destruction
 * withdraws them. Driver, PDEs and timers are only borrowed, so they must outlive their use here.
 */
#include "Domain/Domain/Domain.hh"

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/ProgramOptions.hh"
#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/Mesh/Grid.hh"
#include "General/Exception.hh"
#include "Utils/Timer.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

Domain* domain = nullptr;

Domain::Domain(std::shared_ptr<ParamNode> infoRoot) : infoRoot_(std::move(infoRoot)) {
  // Tested before anything is published. A constructor that throws runs no destructor, so the
  // existing domain keeps its process-wide pointers.
  if (domain != nullptr)
    RaiseError("A domain exists already; only one domain can be created");
  ownedParser_ = std::make_unique<MathParser>();
  mathParser_ = ownedParser_.get();
  domain = this;
  SetDomainMathParser(mathParser_);
}

Domain::~Domain() {
  // Grids and coordinate systems may hold functions with handles on the
  // parser (the ALE velocity of a mortar interface): they go first.
  grids_.clear();
  coordSystems_.clear();
  // ownedParser_ is the last member declared and would be destroyed first, so without these
  // explicit clears the parser would be gone before the grids and coordinate systems.
  ownedGrids_.clear();
  ownedCoordSystems_.clear();
  if (domain == this) {
    domain = nullptr;
    SetDomainMathParser(nullptr);
  }
}

void Domain::AddGrid(const std::string& id, std::shared_ptr<Grid> grid) {
  if (!grid)
    RaiseError("Cannot register grid '" << id << "': no grid given");
  if (grids_.count(id))
    RaiseError("Grid with id '" << id << "' is already defined");
  // The raw pointer has to be taken first, because the move below empties grid.
  grids_[id] = grid.get();
  ownedGrids_.push_back(std::move(grid));
}

void Domain::AddCoordSystem(std::shared_ptr<CoordSystem> coordSys) {
  if (!coordSys)
    RaiseError("Cannot register an empty coordinate system");
  const std::string& name = coordSys->GetName();
  if (coordSystems_.count(name))
    RaiseError("A coordinate system with name '" << name << "' is already registered!");
  coordSystems_[name] = coordSys.get();
  ownedCoordSystems_.push_back(std::move(coordSys));
}

void Domain::WriteCoordSystemsInfo(std::shared_ptr<ParamNode> info, bool force) const {
  std::shared_ptr<ParamNode> systems = info->Get("coordinateSystems", ParamNode::INSERT);
  for (const auto& [name, system] : coordSystems_) {
    std::shared_ptr<ParamNode> entry = systems->Get("system", ParamNode::APPEND);
    entry->Get("name", ParamNode::INSERT)->SetValue(name);
    system->ToInfo(entry);
  }
  // Without program options the output counts as not detailed, so only force brings the bounding
  // box.
  const bool detailed = programOptions != nullptr && programOptions->IsDetailed();
  if (!(force || detailed) || grids_.empty())
    return;
  const Matrix<double>& box = grids_.begin()->second->GetBoundingBox();
  std::shared_ptr<ParamNode> entry = systems->Get("domain", ParamNode::APPEND);
  static const char* const axes[3] = {"x", "y", "z"};
  // Each row is one axis with its minimum in column 0 and its maximum in column 1. A box of two
  // rows writes min_x, max_x, min_y and max_y.
  for (UInt row = 0; row < box.GetNumRows() && row < 3; ++row) {
    entry->Get(std::string("min_") + axes[row], ParamNode::INSERT)->SetValue(box[row][0]);
    entry->Get(std::string("max_") + axes[row], ParamNode::INSERT)->SetValue(box[row][1]);
  }
}

Grid* Domain::GetGrid(const std::string& id) const {
  auto it = grids_.find(id);
  if (it == grids_.end())
    RaiseError("Grid with id '" << id << "' is not defined");
  return it->second;
}

CoordSystem* Domain::GetCoordSystem(const std::string& name) const {
  auto it = coordSystems_.find(name);
  if (it == coordSystems_.end())
    RaiseError("A coordinate system with name '" << name << "' is not registered!");
  return it->second;
}

UInt Domain::GetDim() const {
  if (grids_.empty())
    RaiseError("The domain holds no grid, so it has no dimension");
  return grids_.begin()->second->GetDim();
}

void Domain::SetPDEs(const StdVector<BasePDE*>& singlePDEs, const StdVector<BasePDE*>& otherPDEs,
                     BasePDE* coupledPDE) {
  singlePDEs_ = singlePDEs;
  otherPDEs_ = otherPDEs;
  // GetPDE decides by these counts, so they have to be set together with the lists.
  numSinglePDEs_ = static_cast<int>(singlePDEs.GetSize());
  numOtherPDEs_ = static_cast<int>(otherPDEs.GetSize());
  coupledPDE_ = coupledPDE;
}

BasePDE* Domain::GetPDE() const {
  if (numSinglePDEs_ == 1)
    return singlePDEs_[0];
  // Two single PDEs and one other give the other one, unless a coupled PDE is set. Two single PDEs
  // with neither give null, which callers must expect.
  if (numOtherPDEs_ == 1 && coupledPDE_ == nullptr)
    return otherPDEs_[0];
  return coupledPDE_;
}

void Domain::SetPhaseTimers(Timer* first, Timer* second) {
  firstTimer_ = first;
  secondTimer_ = second;
}

Timer* Domain::GetRunningTimer() const {
  // A depth above 0 counts as running. Both timers may run at once, so the order of the tests
  // decides which one is returned.
  if (secondTimer_ && secondTimer_->GetDepth() > 0)
    return secondTimer_;
  if (firstTimer_ && firstTimer_->GetDepth() > 0)
    return firstTimer_;
  return nullptr;
}

} // namespace Tessaron
