/*
 * Holds the three per-direction orders of an integration rule with their isotropic and set flags,
 * and makes them usable as a key in hashed containers. The binary operators change a copy and mark
 * it as set, while the compound ones change the object itself and leave its set flag alone.
 * Results of order arithmetic pass one range check before they are stored.
 */
#include "Domain/ElemMapping/IntegOrder.hh"

#include <limits>
#include <sstream>

namespace Tessaron {

void IntegOrder::SetIsoOrder(UInt p) {
  orders_[0] = orders_[1] = orders_[2] = p;
  isotropic_ = true;
  set_ = true;
}

void IntegOrder::SetAnisoOrder(const StdVector<UInt>& orders) {
  if (orders.GetSize() > 3)
    RaiseError("An anisotropic integration order has at most 3 directions, got "
               << orders.GetSize());
  // Directions without an entry stay 0: {4, 2} becomes 4, 2, 0, and GetSingleOrder then returns
  // the third order, 0.
  orders_[0] = orders_[1] = orders_[2] = 0;
  for (UInt i = 0; i < orders.GetSize(); ++i)
    orders_[i] = orders[i];
  isotropic_ = false;
  set_ = true;
}

// Callers compute in long long, so a result below zero is still negative here: order 2 minus 3
// arrives as -1 and is refused instead of wrapping to a huge unsigned value.
UInt IntegOrder::Checked(long long value) {
  if (value < 0 || value > static_cast<long long>(std::numeric_limits<UInt>::max()))
    RaiseError("Integration order " << value << " is out of range");
  return static_cast<UInt>(value);
}

IntegOrder IntegOrder::operator+(int k) const {
  IntegOrder r(*this);
  for (UInt& o : r.orders_)
    o = Checked(static_cast<long long>(o) + k);
  r.set_ = true;
  return r;
}

IntegOrder IntegOrder::operator-(int k) const {
  IntegOrder r(*this);
  for (UInt& o : r.orders_)
    o = Checked(static_cast<long long>(o) - k);
  r.set_ = true;
  return r;
}

IntegOrder IntegOrder::operator*(int k) const {
  IntegOrder r(*this);
  for (UInt& o : r.orders_)
    o = Checked(static_cast<long long>(o) * k);
  r.set_ = true;
  return r;
}

IntegOrder& IntegOrder::operator+=(const IntegOrder& other) {
  for (int i = 0; i < 3; ++i)
    orders_[i] = Checked(static_cast<long long>(orders_[i]) + other.orders_[i]);
  isotropic_ = isotropic_ && other.isotropic_;
  return *this;
}

IntegOrder& IntegOrder::operator+=(int k) {
  for (UInt& o : orders_)
    o = Checked(static_cast<long long>(o) + k);
  return *this;
}

bool IntegOrder::operator==(const IntegOrder& other) const {
  return orders_[0] == other.orders_[0] && orders_[1] == other.orders_[1] &&
         orders_[2] == other.orders_[2] && isotropic_ == other.isotropic_ &&
         set_ == other.set_;
}

std::string IntegOrder::ToString() const {
  std::ostringstream s;
  if (isotropic_)
    s << orders_[0] << " (isotropic)";
  else
    s << orders_[0] << ", " << orders_[1] << ", " << orders_[2] << " (anisotropic)";
  return s.str();
}

// Each round starts from the previous result, so the sequence of directions matters: 1, 2, 3 is
// mixed differently from 3, 2, 1. Orders that differ only in a flag share a hash and are told
// apart by operator==.
std::uint64_t IntegOrder::Hash() const {
  const std::uint64_t m = 0xe9846af9b1a615dULL;
  std::uint64_t h = 0;
  for (UInt o : orders_) {
    std::uint64_t x = h + 0x9e3779b9ULL + o;
    x ^= x >> 32;
    x *= m;
    x ^= x >> 32;
    x *= m;
    x ^= x >> 28;
    h = x;
  }
  return h;
}

} // namespace Tessaron
