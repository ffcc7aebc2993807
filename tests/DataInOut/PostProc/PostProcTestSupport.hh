#ifndef TESSARON_TESTS_DATAINOUT_POSTPROC_POSTPROCTESTSUPPORT_HH
#define TESSARON_TESTS_DATAINOUT_POSTPROC_POSTPROCTESTSUPPORT_HH

#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ParamHandling/Xerces.hh"
#include "DataInOut/PostProc/PostProc.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/MeshTestSupport.hh"
#include "Domain/Results/Result.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "support/TestSupport.hh"

#include <nlohmann/json.hpp>

namespace Tessaron::Test {

template <class T>
void SetResultValues(Result<T>& result, const std::vector<T>& values) {
  result.data.Resize(static_cast<UInt>(values.size()));
  for (UInt i = 0; i < values.size(); ++i)
    result.data[i] = values[i];
}

//! A result in unit V on the grid's list of that type and name, scalar for
//! one dof name, vector for more.
template <class T>
std::shared_ptr<Result<T>> MakeResultOn(Grid& grid, const std::string& name,
                                        EntityList::ListType type, const std::string& list,
                                        const std::vector<std::string>& dofs,
                                        const std::vector<T>& values,
                                        ResultInfo::EntityUnknownType on) {
  auto info = std::make_shared<ResultInfo>();
  info->resultName = name;
  info->unit = "V";
  info->definedOn = on;
  info->entryType = dofs.size() > 1 ? ResultInfo::VECTOR : ResultInfo::SCALAR;
  for (const std::string& d : dofs)
    info->dofNames.Push_back(d);
  auto result = std::make_shared<Result<T>>();
  result->resultInfo = info;
  result->entityList = grid.GetEntityList(type, list);
  SetResultValues(*result, values);
  return result;
}

//! The post-processing objects of one `postProc` section given as XML.
inline StdVector<std::shared_ptr<PostProc>> GenerateOn(Grid* grid, const std::string& xml) {
  StdVector<std::shared_ptr<PostProc>> out;
  GeneratePostProcs(Xerces::ParseString(xml), grid, out);
  return out;
}

//! A domain holding one grid "default": one triangle in region "tri"
//! (nodes 1..3), a quadrilateral in region "quad" (nodes 2, 4, 5, 3), the
//! named nodes "pair" (1, 2) and the named elements "both" (1, 2).
class PostProcGrid {
public:
  PostProcGrid() {
    info = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
    info->SetName("vrtInfo");
    auto g = std::shared_ptr<GridVRT>(MakeGrid(2, {"tri", "quad"},
                                               {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {2, 1}},
                                               {{ET_TRIA3, 0, {1, 2, 3}},
                                                {ET_QUAD4, 1, {2, 4, 5, 3}}}));
    g->AddNamedNodes("pair", StdVector<UInt>{1, 2});
    g->AddNamedElems("both", StdVector<UInt>{1, 2});
    g->FinishInit();
    grid = g.get();
    dom = std::make_unique<Domain>(info);
    dom->AddGrid("default", g);
    dom->AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid));
  }

  template <class T>
  std::shared_ptr<Result<T>> MakeResult(const std::string& name, EntityList::ListType type,
                                        const std::string& list, std::vector<std::string> dofs,
                                        std::vector<T> values,
                                        ResultInfo::EntityUnknownType on = ResultInfo::NODE) {
    return MakeResultOn<T>(*grid, name, type, list, dofs, values, on);
  }

  template <class T>
  static void SetValues(Result<T>& result, const std::vector<T>& values) {
    SetResultValues(result, values);
  }

  //! The post-processing objects of one `postProc` section given as XML.
  StdVector<std::shared_ptr<PostProc>> Generate(const std::string& xml) {
    return GenerateOn(grid, xml);
  }

  std::shared_ptr<ParamNode> info;
  Grid* grid = nullptr;
  std::unique_ptr<Domain> dom;
};

template <class T>
std::vector<T> ValuesOf(const BaseResult& result) {
  const Vector<T>& data = static_cast<const Result<T>&>(result).data;
  return std::vector<T>(data.GetPointer(), data.GetPointer() + data.GetSize());
}

//! A finite-element function as an equation of a simulation holds one: it
//! belongs to a PDE, lies on a grid and carries a result description. The
//! values come from the PDE's coefficient functions, not from this object.
template <class T>
class PdeFunction : public FeFunction<T> {
public:
  PdeFunction(BasePDE* owner, Grid* g, std::shared_ptr<ResultInfo> info) : FeFunction<T>(nullptr) {
    this->pde = owner;
    this->grid = g;
    this->resultInfo = std::move(info);
  }
};

//! A PDE with a parameter tree giving domain/geometryType.
struct GeometryPDE : BasePDE {
  explicit GeometryPDE(const std::string& geometry) {
    param_ = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
    param_->Get("domain/geometryType")->SetValue(geometry);
  }
};

//! What postproc_reference.py wrote for its arguments (without the output
//! file): the gmsh mesh and the reference values.
inline nlohmann::json PostProcReference(const TempDir& dir, const std::string& args) {
  const std::string file = dir.File("postproc_reference.json");
  std::string output;
  EXPECT_EQ(RunCommand("PYTHONPATH=" + DataFile("../Domain/Mesh") + " " + Python() + " " +
                           DataFile("../DataInOut/PostProc/postproc_reference.py") + " " + args +
                           " " + file,
                       &output),
            0)
      << output;
  return nlohmann::json::parse(ReadFile(file));
}

//! A domain whose grid "default" is a reference mesh (cells of one type) in
//! region "body".
class ReferenceBody {
public:
  ReferenceBody(const nlohmann::json& data, UInt dim, FEType type) {
    info = std::make_shared<ParamNode>(ParamNode::INSERT, ParamNode::ELEMENT);
    std::vector<std::vector<double>> coords;
    for (const auto& node : data["nodes"])
      coords.push_back(node.get<std::vector<double>>());
    std::vector<ElemSpec> elems;
    for (const auto& cell : data["cells"])
      elems.push_back({type, 0, cell.get<std::vector<UInt>>()});
    auto g = std::shared_ptr<GridVRT>(MakeGrid(dim, {"body"}, coords, elems));
    g->FinishInit();
    grid = g.get();
    dom = std::make_unique<Domain>(info);
    dom->AddGrid("default", g);
    dom->AddCoordSystem(std::make_shared<DefaultCoordSystem>(grid));
  }

  std::shared_ptr<ParamNode> info;
  Grid* grid = nullptr;
  std::unique_ptr<Domain> dom;
};

} // namespace Tessaron::Test

#endif
