/*
 * Computes a new result by evaluating user expressions at each entity of the input's list, one per
 * output dof plus a second for the imaginary part of complex data. ReadKeys collects the
 * expressions, SetInputResult binds them to parser handles and builds the output, and Apply fills
 * in the values, in that order. The handles hold addresses inside entityValues_ and entityCoords_,
 * so evaluating means writing an entity's numbers there and then calling the parser. When the
 * result name is a known solution type, the expressions are also given to the PDE as a coefficient
 * function.
 */
#include "DataInOut/PostProc/PostProcFunc.hh"

#include <algorithm>
#include <complex>
#include <limits>
#include <map>
#include <typeinfo>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoefFunction/CoefFunctionCompound.hh"
#include "Domain/CoordinateSystems/CoordSystem.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/BasePDE.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Mesh/NodeList.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "Domain/Results/Result.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "General/Exception.hh"

namespace Tessaron {

namespace {

using Complex = std::complex<double>;

//! The solution type of a name, or none when the table lacks the name.
bool ParseSolutionType(const std::string& name, SolutionType& type) {
  // An unknown name is an ordinary case here, so the exception becomes a false return and type
  // keeps its previous value.
  try {
    type = SolutionTypeEnum.Parse(name);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

//! Replaces every occurrence of from in text by to, except occurrences of a
//! bare variable name directly followed by a component letter.
void RenameVariable(std::string& text, const std::string& from, const std::string& to,
                    bool skipComponents) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
    const std::size_t end = pos + from.size();
    if (skipComponents && end < text.size() &&
        (text[end] == 'x' || text[end] == 'y' || text[end] == 'z')) {
      pos = end;
      continue;
    }
    text.replace(pos, from.size(), to);
    // Continuing after the inserted text keeps the loop finite: to may contain from, as when u
    // becomes u_R, and would otherwise be found again and again.
    pos += to.size();
  }
}

} // namespace

PostProcFunc::PostProcFunc(Grid* grid) : PostProc(grid) {
  name = "func";
  reduction = NONE;
  if (domain == nullptr)
    RaiseError("PostProcFunc needs the domain's expression parser and coordinate systems, "
               "but no domain exists");
  parser = domain->GetMathParser();
  parserLife_ = ParserLifetime(parser);
  coordSys_ = domain->GetCoordSystem("default");
}

PostProcFunc::~PostProcFunc() {
  // The handles read this object's storage; they must not outlive it.
  if (!parserLife_.ParserAlive())
    return;
  for (MathParser::Handle h : realHandles)
    parser->ReleaseHandle(h);
  for (MathParser::Handle h : imagHandles)
    parser->ReleaseHandle(h);
}

// Appends one entry per component to dofNames, realFuncs and imagFuncs, so an index means the same
// component in all three. A scalar definition is one component with an empty dof name and takes
// precedence over a vector one. The number of input variables is checked later, in SetInputResult.
void PostProcFunc::ReadKeys(const std::shared_ptr<ParamNode>& method) {
  method->GetValue("resultName", resultName, ParamNode::MUST_EXIST);
  method->GetValue("unit", unit, ParamNode::MUST_EXIST);
  for (const auto& input : method->GetList("inputResult")) {
    std::string variable;
    input->GetValue("variableName", variable, ParamNode::MUST_EXIST);
    variableNames.Push_back(variable);
  }
  auto readComponent = [this](const std::shared_ptr<ParamNode>& node, const std::string& dof) {
    std::string re, im;
    node->GetValue("realFunc", re, ParamNode::MUST_EXIST);
    node->GetValue("imagFunc", im, ParamNode::MUST_EXIST);
    dofNames.Push_back(dof);
    realFuncs.Push_back(re);
    imagFuncs.Push_back(im);
  };
  if (auto scalar = method->Get("scalar", ParamNode::PASS)) {
    readComponent(scalar, "");
  } else if (auto vector = method->Get("vector", ParamNode::PASS)) {
    for (const auto& comp : vector->GetList("comp")) {
      std::string dof;
      comp->GetValue("dof", dof, ParamNode::MUST_EXIST);
      readComponent(comp, dof);
    }
  } else {
    RaiseError("No definition of scalar/vectorial postprocessing found!");
  }
  coordExprs.Resize(dofNames.GetSize());
}

// Gives each component its own handle, and a second one for the imaginary part when the input is
// complex, with the names bound to this object's storage. variableNames must hold an entry, which
// SetInputResult checks first.
void PostProcFunc::PrepareHandles(bool isComplex) {
  const std::string& var = variableNames[0];
  const StdVector<std::string>& inDofs = inputResult->resultInfo->dofNames;
  const UInt m = inDofs.GetSize();
  inputDofs_ = m;
  const UInt n = dofNames.GetSize();
  // Sized before any address is taken: the parser is given pointers into both vectors, so a later
  // resize could leave it reading freed memory. Complex input keeps its real parts first, then its
  // imaginary parts.
  entityValues_.assign(isComplex ? 2 * m : m, 0.0);
  entityCoords_.assign(coordSys_->GetDim(), 0.0);
  realHandles.Resize(n);
  if (isComplex)
    imagHandles.Resize(n);

  // The input's values are bound after the coordinates: an input named like
  // a coordinate (variable x, or dofs x and y without a variable name) is
  // read as the input, never as the coordinate it hides.
  std::map<std::string, double*> inputs;
  for (UInt k = 0; k < m; ++k) {
    if (isComplex) {
      // With variable u and dofs x, y (m = 2), ux_real and uy_real point to slots 0 and 1, ux_imag
      // and uy_imag to slots 2 and 3.
      inputs[var + inDofs[k] + "_real"] = &entityValues_[k];
      inputs[var + inDofs[k] + "_imag"] = &entityValues_[m + k];
    } else {
      inputs[var + inDofs[k]] = &entityValues_[k];
    }
  }
  StdVector<UInt> coordsRead;
  // GetDofName counts coordinates from 1, entityCoords_ from 0. A coordinate whose name an input
  // already uses is left out, so it is neither bound nor makes the expressions count as using
  // coordinates.
  for (UInt i = 0; i < entityCoords_.size(); ++i)
    if (!inputs.count(coordSys_->GetDofName(i + 1)))
      coordsRead.Push_back(i);
  auto bind = [&](MathParser::Handle h) {
    for (UInt i : coordsRead)
      parser->RegisterExternalVariable(h, coordSys_->GetDofName(i + 1), &entityCoords_[i]);
    for (const auto& [name, address] : inputs)
      parser->RegisterExternalVariable(h, name, address);
  };
  for (UInt c = 0; c < n; ++c) {
    realHandles[c] = parser->GetNewHandle(true);
    bind(realHandles[c]);
    if (isComplex) {
      imagHandles[c] = parser->GetNewHandle(true);
      bind(imagHandles[c]);
      if (realFuncs[c].empty())
        realFuncs[c] = "0";
      if (imagFuncs[c].empty())
        imagFuncs[c] = "0";
      parser->SetExpr(imagHandles[c], imagFuncs[c]);
    }
    // An empty real expression keeps the handle's initial one.
    if (!realFuncs[c].empty())
      parser->SetExpr(realHandles[c], realFuncs[c]);
  }
  // Expressions without coordinates spare the point (a shape map per element).
  usesCoordinates_ = false;
  for (UInt i : coordsRead)
    for (UInt c = 0; c < n; ++c)
      usesCoordinates_ = usesCoordinates_ ||
                         parser->IsVariableUsed(realHandles[c], coordSys_->GetDofName(i + 1)) ||
                         (isComplex && parser->IsVariableUsed(imagHandles[c],
                                                              coordSys_->GetDofName(i + 1)));
}

// Does not go through BuildOutput, because name, dofs, unit and entry type come from the method's
// keys. The entity list is the input's own, so positions in input and output match.
void PostProcFunc::SetInputResult(std::shared_ptr<BaseResult> input) {
  inputResult = input;
  if (variableNames.GetSize() != 1)
    RaiseError("PostProcFunc: More than one variable name specified, please only specify one "
               "variable name for your result evaluation!");
  const bool isComplex = input->GetEntryType() != DOUBLE;
  PrepareHandles(isComplex);

  auto info = std::make_shared<ResultInfo>(*input->resultInfo);
  SolutionType type = static_cast<SolutionType>(0);
  const bool namesSolution = ParseSolutionType(resultName, type);
  info->resultType = namesSolution ? type : static_cast<SolutionType>(0);
  info->resultName = resultName;
  info->dofNames = dofNames;
  info->unit = unit;
  info->entryType = dofNames.GetSize() < 2 ? ResultInfo::SCALAR : ResultInfo::VECTOR;
  outputResult = NewResultOfEntryType(input->GetEntryType());
  outputResult->resultInfo = info;
  outputResult->entityList = input->entityList;

  if (!namesSolution)
    return;
  if (isComplex)
    RaiseError("PostProcFunc: CoefFunction definitions for complex valued input is not "
               "implemented yet! Only real valued functions are allowed for back-coupling!");
  // The output must exist by now, as CoupleBack reads its result type. The pointer returned by
  // InputFunction is a temporary that lives until this call ends, which keeps the function alive
  // meanwhile.
  CoupleBack(*InputFunction("couple back")->GetPDE());
}

// Registers the expressions with the PDE under the output's result type, as a function of the
// coefficient it already holds for the input. The user's variable is rewritten in two passes:
// first a suffix, then a number taken from the result type's name.
void PostProcFunc::CoupleBack(BasePDE& pde) {
  const UInt n = dofNames.GetSize();
  const ResultInfo& inInfo = *inputResult->resultInfo;
  std::shared_ptr<CoefFunction> inputCoef = pde.GetCoefFct(inInfo.resultType);
  if (!inputCoef)
    RaiseError("Cannot couple back result '" << resultName << "': the PDE holds no coefficient "
               "function of its input '" << inInfo.resultName << "'");
  std::string geometryType;
  if (auto param = pde.GetParamNode())
    param->GetValue("domain/geometryType", geometryType, ParamNode::MUST_EXIST);
  else
    RaiseError("Cannot couple back result '" << resultName
               << "': the PDE has no parameter tree with domain/geometryType");

  coordExprs.Resize(n);
  if (n < 2) {
    coordExprs[0] = realFuncs[0];
  } else {
    OrderByCoordinate(geometryType,
                      "DefineCoefFunction for postProcFunc is not implemented for "
                      "axi-symmetric simulations, please implement me!",
                      dofNames, realFuncs, coordExprs,
                      "Cannot couple back result '" + resultName + "'");
  }

  const std::string& var = variableNames[0];
  compoundExprs = coordExprs;
  // The bare name has to go first. For variable u, "u*ux" becomes "u_R*ux" and then "u_R*u_0_R";
  // the other way round, the u of the new u_0_R would be renamed again, giving u_R_0_R.
  const std::string from[] = {var, var + "x", var + "y", var + "z"};
  const std::string to[] = {var + "_R", var + "_0_R", var + "_1_R", var + "_2_R"};
  for (UInt e = 0; e < n; ++e)
    for (int k = 0; k < 4; ++k)
      RenameVariable(compoundExprs[e], from[k], to[k], k == 0);

  const std::string& typeName = SolutionTypeEnum.ToString(outputResult->resultInfo->resultType);
  const std::size_t underscore = typeName.rfind('_');
  // The text after the last underscore, or the whole type name when it has none; a name ending in
  // an underscore leaves this empty and is refused.
  const std::string number = underscore == std::string::npos ? typeName
                                                             : typeName.substr(underscore + 1);
  if (number.empty())
    RaiseError("PostProc: Could not identify result number of generic result");
  for (UInt e = 0; e < n; ++e) {
    std::string& text = compoundExprs[e];
    for (std::size_t pos = text.find(var); pos != std::string::npos;
         pos = text.find(var, pos)) {
      // With number 3, u_R*u_0_R turns into u3_R*u3_0_R, in line with the key u3 in vars below.
      // Skipping the number as well avoids a second match inside it.
      text.insert(pos + var.size(), number);
      pos += var.size() + number.size();
    }
  }

  auto compound = std::make_shared<CoefFunctionCompound<double>>(parser);
  std::map<std::string, std::shared_ptr<CoefFunction>> vars{{var + number, inputCoef}};
  if (n < 2)
    compound->SetScalar(compoundExprs[0], vars);
  else
    compound->SetVector(compoundExprs, vars);
  pde.SetCoefFct(compound, outputResult->resultInfo->resultType);
}

void PostProcFunc::SetEntityCoordinates(const EntityIterator& it) {
  Vector<double>& global = globalPoint_;
  switch (it.GetType()) {
  case EntityList::NODE_LIST:
    grid->GetNodeCoordinate(global, it.GetNode(), true);
    break;
  case EntityList::ELEM_LIST:
  case EntityList::SURF_ELEM_LIST:
    grid->GetElemShapeMap(it.GetElem(), true)->CalcMidPoint(global);
    break;
  // NaN replaces the previous contents, so that a coordinate read here does not pass for a real
  // position.
  default:
    // Regions and names have no single point.
    for (double& c : entityCoords_)
      c = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  Vector<double>& local = localPoint_;
  coordSys_->Global2LocalCoord(local, global);
  for (UInt i = 0; i < entityCoords_.size(); ++i)
    entityCoords_[i] = i < local.GetSize() ? local[i] : 0.0;
}

// Returns the list as a node list when coordinates are needed and can be fetched in blocks,
// otherwise null, which sends ApplyTyped to its entity-by-entity loop. The exact type of the
// system is compared because a derived one could map points differently.
const NodeList* PostProcFunc::GatheredNodes(const EntityList& list) const {
  // The default system is the identity, so the grid's coordinates are the
  // expression's; any other system maps every node on its own.
  if (!usesCoordinates_ || typeid(*coordSys_) != typeid(DefaultCoordSystem))
    return nullptr;
  return dynamic_cast<const NodeList*>(&list);
}

void PostProcFunc::Apply() {
  // The output was created with the input's entry type, so this one test also settles the cast of
  // the input in ApplyTyped.
  if (outputResult->GetEntryType() == DOUBLE)
    ApplyTyped<double>();
  else
    ApplyTyped<Complex>();
}

template <class T>
void PostProcFunc::ApplyTyped() {
  const Vector<T>& in = static_cast<Result<T>&>(*inputResult).data;
  Vector<T>& out = static_cast<Result<T>&>(*outputResult).data;
  const UInt m = inputDofs_;
  const UInt n = dofNames.GetSize();
  const EntityList& list = *inputResult->entityList;
  // Surplus values are accepted; too few would make the loop read past the end of the input.
  if (in.GetSize() < list.GetSize() * m)
    RaiseError("PostProcFunc: result '" << inputResult->resultInfo->resultName << "' holds "
               << in.GetSize() << " values, but its list '" << list.GetName() << "' needs "
               << list.GetSize() * m);
  out.Resize(list.GetSize() * n);

  // Everything the entity loop touches, in locals: the evaluations are calls
  // the compiler cannot see through, so members would be read again after
  // each. The parsers are looked up once, so that an entity costs the
  // library's evaluation and the copies of its values alone.
  MathParser& mp = *parser;
  const UInt numHandles = realHandles.GetSize() + imagHandles.GetSize();
  handleParsers_.resize(numHandles);
  for (UInt c = 0; c < realHandles.GetSize(); ++c)
    handleParsers_[c] = &mp.GetParser(realHandles[c]);
  for (UInt c = 0; c < imagHandles.GetSize(); ++c)
    handleParsers_[realHandles.GetSize() + c] = &mp.GetParser(imagHandles[c]);
  mu::Parser* const* realP = handleParsers_.data();
  // Real parsers come first, imaginary ones after them: with n = 3 they fill slots 0 to 2 and 3 to
  // 5. For real data there are no imaginary handles and imagP is never read.
  mu::Parser* const* imagP = realP + realHandles.GetSize();
  double* values = entityValues_.data();
  double* coords = entityCoords_.data();
  const UInt numCoords = static_cast<UInt>(entityCoords_.size());
  const T* inData = in.GetPointer();
  T* outData = out.GetPointer();
  // The parser evaluated last, for the message of a failed evaluation.
  UInt evaluating = 0;
  // Handles entity p: copies its m inputs to the bound storage, then writes n outputs. With m = 3,
  // n = 1 and p = 5 it reads elements 15 to 17 and writes element 5. Coordinates, if used, must
  // already be in place.
  auto evaluate = [&](UInt p) {
    for (UInt k = 0; k < m; ++k) {
      if constexpr (std::is_same_v<T, double>) {
        values[k] = inData[k + m * p];
      } else {
        values[k] = inData[k + m * p].real();
        values[m + k] = inData[k + m * p].imag();
      }
    }
    for (UInt c = 0; c < n; ++c) {
      evaluating = c;
      if constexpr (std::is_same_v<T, double>) {
        outData[c + n * p] = realP[c]->Eval();
      } else {
        // Evaluated in its own statement, so that evaluating points to the right parser whichever
        // part fails.
        const double re = realP[c]->Eval();
        evaluating = n + c;
        outData[c + n * p] = T(re, imagP[c]->Eval());
      }
    }
  };

  try {
    if (const NodeList* nodes = GatheredNodes(list)) {
      // Node coordinates a block at a time: one grid call per block, and the
      // block's coordinates stay in cache while its nodes are evaluated.
      constexpr UInt blockSize = 128;
      const StdVector<UInt>& all = nodes->GetNodes();
      for (UInt first = 0; first < all.GetSize(); first += blockSize) {
        // The last block may be shorter: 300 nodes give 128, 128 and 44.
        const UInt count = std::min(blockSize, all.GetSize() - first);
        // A view of the list's own numbers: the grid only reads them.
        blockNodes_.Assign(const_cast<UInt*>(all.GetPointer()) + first, count, false);
        grid->GetNodeCoordMatrix(blockCoords_, blockNodes_, true);
        // Coordinates the grid does not have (a 2-D grid's z) are 0.
        const UInt given = std::min({numCoords, blockCoords_.GetNumRows(), UInt(3)});
        const double* rows[3] = {nullptr, nullptr, nullptr};
        for (UInt i = 0; i < numCoords; ++i) {
          if (i < given)
            rows[i] = blockCoords_[i];
          else
            coords[i] = 0.0;
        }
        for (UInt k = 0; k < count; ++k) {
          for (UInt i = 0; i < given; ++i)
            coords[i] = rows[i][k];
          evaluate(first + k);
        }
      }
      return;
    }
    for (EntityIterator it = list.GetIterator(); !it.IsEnd(); ++it) {
      if (usesCoordinates_)
        SetEntityCoordinates(it);
      evaluate(it.GetPos());
    }
  } catch (const mu::ParserError& e) {
    // Indices below n are real handles; with n = 3, index 4 means the imaginary handle of
    // component 1. Entities evaluated before the failure have already been written to the output.
    mp.RaiseEvalError(evaluating < n ? realHandles[evaluating] : imagHandles[evaluating - n], e);
  }
}

} // namespace Tessaron
