#ifndef TESSARON_MATVEC_ATOMICADD_HH
#define TESSARON_MATVEC_ATOMICADD_HH

#include <atomic>

#include "MatVec/opdefs.hh"

namespace Tessaron {

//! target += v by a compare-and-swap loop on the 64-bit value, safe against
//! other threads adding into the same entry.
inline void AtomicAdd(Double& target, Double v) {
  std::atomic_ref<Double> ref(target);
  Double current = ref.load(std::memory_order_relaxed);
  while (!ref.compare_exchange_weak(current, current + v, std::memory_order_relaxed))
    ;
}

//! Each part on its own: the two parts are atomic each, not jointly.
inline void AtomicAdd(Complex& target, const Complex& v) {
  Double* parts = reinterpret_cast<Double*>(&target);
  AtomicAdd(parts[0], v.real());
  AtomicAdd(parts[1], v.imag());
}

} // namespace Tessaron

#endif
