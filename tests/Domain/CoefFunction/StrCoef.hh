/*
 * Feeds fixed texts to code that reads analytic operands. The constructor stores the real and
 * imaginary texts with the dimension type, and the getters copy them out unparsed, so scalar,
 * vector and tensor reads all draw on the same two lists.
 */
#ifndef TESSARON_TESTS_DOMAIN_COEFFUNCTION_STRCOEF_HH
#define TESSARON_TESTS_DOMAIN_COEFFUNCTION_STRCOEF_HH

#include "Domain/CoefFunction/CoefFunctionAnalytic.hh"

namespace Tessaron::Test {

//! An analytic operand that hands out given strings: a scalar (one entry),
//! a vector or a rows × cols tensor (row by row).
class StrCoef : public CoefFunctionAnalytic {
public:
  StrCoef(CoefDimType dim, StdVector<std::string> re, StdVector<std::string> im, UInt rows = 0,
          UInt cols = 0, bool complex = false)
      : re_(std::move(re)), im_(std::move(im)), rows_(rows), cols_(cols) {
    dimType_ = dim;
    isComplex_ = complex;
    // Tests the member, because the parameter im has already been moved from. The fill keeps im_
    // as long as re_.
    if (im_.GetSize() == 0)
      im_ = ZeroTexts(re_.GetSize());
  }
  std::string GetName() const override { return "StrCoef"; }
  UInt GetVecSize() const override { return re_.GetSize(); }
  void GetTensorSize(UInt& r, UInt& c) const override { r = rows_, c = cols_; }
  // Reads entry 0 unchecked, so re must not be empty here.
  void GetStrScalar(std::string& re, std::string& im) override { re = re_[0], im = im_[0]; }
  void GetStrVector(StdVector<std::string>& re, StdVector<std::string>& im) override {
    re = re_, im = im_;
  }
  void GetStrTensor(UInt& r, UInt& c, StdVector<std::string>& re, StdVector<std::string>& im) override {
    r = rows_, c = cols_, re = re_, im = im_;
  }
  void SetCoordSys(CoordSystem* cs) { coordSys_ = cs; }

private:
  StdVector<std::string> re_, im_;
  UInt rows_, cols_;
};

} // namespace Tessaron::Test

#endif
