#ifndef TESSARON_FEBASIS_ELEMENTS_H1_QUADRATICLINE_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_QUADRATICLINE_HH

namespace Tessaron {

//! The three quadratic Lagrange functions on the nodes -1, 0, 1 at one
//! coordinate t, chosen by the node's coordinate: l-(t) = t(t - 1)/2,
//! l0(t) = 1 - t^2, l+(t) = t(t + 1)/2.
class QuadraticLine {
public:
  explicit QuadraticLine(double t) : t_(t) {}
  double Value(double node) const {
    return node < 0.0 ? 0.5 * t_ * (t_ - 1.0) : node > 0.0 ? 0.5 * t_ * (t_ + 1.0) : 1.0 - t_ * t_;
  }
  double Deriv(double node) const { return node < 0.0 ? t_ - 0.5 : node > 0.0 ? t_ + 0.5 : -2.0 * t_; }

private:
  double t_;
};

} // namespace Tessaron

#endif
