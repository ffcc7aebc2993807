#ifndef TESSARON_DOMAIN_ELEMMAPPING_INTEGORDER_HH
#define TESSARON_DOMAIN_ELEMMAPPING_INTEGORDER_HH

#include <cstddef>
#include <cstdint>
#include <string>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! Requested integration order: one order per local direction, and whether
//! the first one stands for all (isotropic) and whether it was given.
class IntegOrder {
public:
  //! Orders 0, 0, 0; isotropic; not set.
  IntegOrder() = default;
  //! Orders p, p, p; isotropic; set.
  explicit IntegOrder(UInt p) { SetIsoOrder(p); }

  void SetIsoOrder(UInt p);
  //! Orders 0, 0, 0 overwritten by the (at most three) entries; anisotropic; set.
  void SetAnisoOrder(const StdVector<UInt>& orders);

  UInt GetOrder(UInt direction) const { return orders_[direction]; }
  //! The first order when isotropic, else the third.
  UInt GetSingleOrder() const { return isotropic_ ? orders_[0] : orders_[2]; }
  bool IsIsotropic() const { return isotropic_; }
  bool IsSet() const { return set_; }

  //! Each order plus, minus or times k; isotropic copied; set. An order
  //! that would leave the unsigned range is refused.
  IntegOrder operator+(int k) const;
  IntegOrder operator-(int k) const;
  IntegOrder operator*(int k) const;
  //! Orders added; isotropic only if both are; set unchanged.
  IntegOrder& operator+=(const IntegOrder& other);
  //! Orders plus k; flags unchanged.
  IntegOrder& operator+=(int k);
  bool operator==(const IntegOrder& other) const;

  //! "3 (isotropic)" or "1, 2, 3 (anisotropic)".
  std::string ToString() const;
  //! 64-bit hash combination over the three orders (flags not included).
  std::uint64_t Hash() const;

private:
  static UInt Checked(long long value);

  UInt orders_[3] = {0, 0, 0};
  bool isotropic_ = true;
  bool set_ = false;
};

struct IntegOrderHash {
  std::size_t operator()(const IntegOrder& order) const { return order.Hash(); }
};

} // namespace Tessaron

#endif
