// Life cycle of the finite-element functions: construction, result
// description, coefficient vector, scale factor and parser handle.
#include "FeBasis/FeSpace/FeFunction.hh"

#include <cmath>
#include <sstream>

#include "Domain/Mesh/EntityList.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/BaseBOperator.hh"
#include "General/Exception.hh"

namespace Tessaron {

// Only a complex function with a parser registers the expression and the callback. A real
// function, or one with a null parser, leaves scaleConnection empty and scaleFactor at 1.
template <class T>
FeFunction<T>::FeFunction(MathParser* parser) : BaseFeFunction(parser) {
  isComplex_ = std::is_same_v<T, Complex>;
  if constexpr (std::is_same_v<T, Complex>) {
    if (mp != nullptr) {
      mp->SetExpr(mpHandle, "2*pi*f");
      scaleConnection = mp->AddChangeCallback([this] { UpdateScaleFactor(); }, mpHandle);
    }
  }
}

// Defined here, where BaseBOperator.hh is included, because deleting interpolOp needs the complete
// operator type.
template <class T>
FeFunction<T>::~FeFunction() = default;

// Runs from the parser callback. With f = 50, omega is about 314.16, so order 1 gives about
// 314.16i and order 2 about -98696. Any other order leaves the factor as it was.
template <class T>
void FeFunction<T>::UpdateScaleFactor() {
  if constexpr (std::is_same_v<T, Complex>) {
    if (mp == nullptr)
      return;
    const double omega = mp->Eval(mpHandle);
    if (timeDerivOrder == 0)
      scaleFactor = Complex(1.0, 0.0);
    else if (timeDerivOrder == 1)
      scaleFactor = Complex(0.0, omega);
    else if (timeDerivOrder == 2)
      scaleFactor = Complex(-omega * omega, 0.0);
  }
}

template <class T>
void FeFunction<T>::SetResultInfo(std::shared_ptr<ResultInfo> info) {
  if (!info)
    RaiseError("FeFunction: the result description to set is missing");
  const CoefDimType dim = DimensionOf(*info);
  if (grid == nullptr)
    RaiseError("FeFunction: the grid must be set before the result description");
  if (!feSpace)
    RaiseError("FeFunction: the space must be set before the result description");
  // The dof count of the new description: the space would read it from the
  // function only after the description is replaced.
  const UInt dofs = feSpace->GetSpaceType() == FeSpace::SPACE_HCURL ? 1 : info->dofNames.GetSize();
  // A constant space yields null here without failing. interpolOp then stays empty, and GetScalar
  // reads the element's coefficient directly.
  std::unique_ptr<BaseBOperator> op(GetIdentityOperator(grid->GetDim(), dofs));
  resultInfo = std::move(info);
  dimType_ = dim;
  interpolOp = std::move(op);
}

template <class T>
void FeFunction<T>::Finalize() {
  if (fctId == -1)
    RaiseError("No fctId was set!");
  if (!feSpace)
    RaiseError("FeFunction: Finalize needs a space, but none was set");
  // Only order 0 allocates a vector. A second Finalize replaces the old one, so its coefficients
  // are lost and pointers from GetSingleVector dangle.
  if (timeDerivOrder == 0)
    solVec = std::make_unique<Vector<T>>(feSpace->GetNumEqns(), T(0));
  if (feSpace->UsesVirtualNodes())
    WarnNodeListConditions();
}

template <class T>
void FeFunction<T>::WarnNodeListConditions() const {
  std::string lists;
  // Null lists and lists of a single node pass without a warning.
  auto collect = [&lists](const std::shared_ptr<EntityList>& list) {
    if (list && list->GetType() == EntityList::NODE_LIST && list->GetSize() > 1)
      lists += "\t" + list->GetName() + "\n";
  };
  for (UInt i = 0; i < homDirichletBcs.GetSize(); ++i)
    collect(homDirichletBcs[i]->entities);
  for (UInt i = 0; i < inhomDirichletBcs.GetSize(); ++i)
    collect(inhomDirichletBcs[i]->entities);
  if (lists.empty())
    return;
  const std::string type = resultInfo ? SolutionTypeEnum.ToString(resultInfo->resultType) : std::string();
  RaiseWarning("In case of general / higher order approximation, boundary "
               << "conditions should be applied on (surface) elements instead "
               << "of node lists. For the quantity '" << type << "' the following node lists are used in boundary "
               << "conditions:\n\n"
               << lists << "\nPlease consider changing them to (surface) element lists "
               << "or use Lagrangian polynomials with grid order!");
}

template <class T>
void FeFunction<T>::ReleaseParser() {
  if (mp == nullptr || !parserLife.ParserAlive())
    return;
  // The callback goes first, so that no frequency change can reach the function once its handle is
  // released. The null mp then makes UpdateScaleFactor and a second ReleaseParser return at once.
  scaleConnection.disconnect();
  mp->ReleaseHandle(mpHandle);
  mp = nullptr;
}

// Instantiates the members whose definitions are visible here. Those defined in the other
// FeFunction sources are instantiated there, one by one.
template class FeFunction<double>;
template class FeFunction<std::complex<double>>;

} // namespace Tessaron
