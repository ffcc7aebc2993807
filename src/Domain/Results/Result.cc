/*
 * Implements the typed value container and instantiates it for real and complex values, the two
 * types the header declares as extern templates.
 */
#include "Domain/Results/Result.hh"

#include "General/Exception.hh"

namespace Tessaron {

template <class T>
Result<T>::~Result() = default;

template <class T>
MatrixEntryType Result<T>::GetEntryType() const {
  // Any type but double reports COMPLEX, which holds for the two instantiations below.
  return std::is_same_v<T, double> ? DOUBLE : COMPLEX;
}

template <class T>
std::shared_ptr<BaseResult> Result<T>::Clone() const {
  auto copy = std::make_shared<Result<T>>();
  copy->resultInfo = resultInfo;
  copy->entityList = entityList;
  copy->data = data;
  return copy;
}

template <class T>
void Result<T>::Init() {
  // The descriptor may be missing as well, so the message then shows an empty name.
  if (!entityList)
    RaiseError("Cannot initialise result '" << (resultInfo ? resultInfo->resultName : "")
                                            << "' without an entity list");
  data.Resize(entityList->GetSize());
  for (UInt i = 0; i < data.GetSize(); ++i)
    data[i] = T(0.0);
}

template class Result<double>;
template class Result<std::complex<double>>;

} // namespace Tessaron
