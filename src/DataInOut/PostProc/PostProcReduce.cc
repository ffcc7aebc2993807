#include "DataInOut/PostProc/PostProcReduce.hh"

#include <cmath>
#include <complex>

#include "Domain/Results/Result.hh"

namespace Tessaron {

namespace {

using Complex = std::complex<double>;

double Magnitude(const Complex& z) { return std::hypot(z.real(), z.imag()); }

// The running value is kept unless the input beats it; a NaN on either side
// makes the comparison false, so a NaN input is taken and later replaced.
inline double Larger(double running, double in) { return running > in ? running : in; }
inline Complex Larger(const Complex& running, const Complex& in) {
  return Magnitude(in) < Magnitude(running) ? running : in;
}

template <class T>
inline T Combine(PostProcReduce::Operation op, const T& running, const T& in) {
  return op == PostProcReduce::SUM ? running + in : Larger(running, in);
}

// Entries of out below a size not equal to n are dropped and zeroed.
template <class T>
void ZeroTo(Vector<T>& out, UInt n) {
  out.Resize(n);
  out.Init(T(0.0));
}

// What a limit is compared with: a real value itself, a complex magnitude.
inline double Level(double value) { return value; }
inline double Level(const Complex& value) { return Magnitude(value); }

} // namespace

PostProcReduce::PostProcReduce(Grid* grid, Operation op, ReductionType red)
    : PostProc(grid), op_(op) {
  name = op == SUM ? "sum" : "max";
  reduction = red == SPACE ? SPACE : STEPS;
}

void PostProcReduce::SetInputResult(std::shared_ptr<BaseResult> input) {
  BuildOutput(input, op_ == SUM ? "-sum" : "-max");
}

void PostProcReduce::Apply() {
  if (outputResult->GetEntryType() == DOUBLE)
    ApplyTyped<double>();
  else
    ApplyTyped<Complex>();
}

template <class T>
void PostProcReduce::ApplyTyped() {
  const Vector<T>& in = static_cast<Result<T>&>(*inputResult).data;
  Vector<T>& out = static_cast<Result<T>&>(*outputResult).data;
  const UInt numIn = in.GetSize();
  if (reduction == SPACE) {
    const UInt n = inputResult->resultInfo->dofNames.GetSize();
    ZeroTo(out, n);
    const UInt numEntities = inputResult->entityList->GetSize();
    const T* src = in.GetPointer();
    T* dst = out.GetPointer();
    // A container shorter than its list holds values for its first entities only.
    for (UInt p = 0; p < numEntities && (p + 1) * n <= numIn; ++p)
      for (UInt d = 0; d < n; ++d)
        dst[d] = Combine(op_, dst[d], src[d + n * p]);
    return;
  }
  if (out.GetSize() != numIn)
    ZeroTo(out, numIn);
  if (numIn == 0)
    return;
  const T* src = in.GetPointer();
  T* dst = out.GetPointer();
  for (UInt i = 0; i < numIn; ++i)
    dst[i] = Combine(op_, dst[i], src[i]);
}

PostProcLimit::PostProcLimit(Grid* grid) : PostProc(grid) {
  name = "limit";
  reduction = NONE;
}

void PostProcLimit::SetLowerLimit(double value) {
  lowerLimit = value;
  hasLowerLimit = true;
}

void PostProcLimit::SetUpperLimit(double value) {
  upperLimit = value;
  hasUpperLimit = true;
}

void PostProcLimit::SetInputResult(std::shared_ptr<BaseResult> input) {
  BuildOutput(input, "-limit");
}

void PostProcLimit::Apply() {
  if (outputResult->GetEntryType() == DOUBLE)
    ApplyTyped<double>();
  else
    ApplyTyped<Complex>();
}

template <class T>
void PostProcLimit::ApplyTyped() {
  Vector<T>& out = static_cast<Result<T>&>(*outputResult).data;
  out = static_cast<Result<T>&>(*inputResult).data;
  const UInt size = out.GetSize();
  for (UInt i = 0; i < size; ++i) {
    if (hasLowerLimit && lowerLimit > Level(out[i]))
      out[i] = T(lowerLimit);
    if (hasUpperLimit && upperLimit < Level(out[i]))
      out[i] = T(upperLimit);
  }
}

} // namespace Tessaron
