#ifndef TESSARON_FEBASIS_ELEMENTS_POLY_POLYNOMIAL_HH
#define TESSARON_FEBASIS_ELEMENTS_POLY_POLYNOMIAL_HH

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "Utils/StdVector.hh"

namespace Tessaron {

//! A sparse polynomial in D variables x_1 ... x_D: an ordered map from the
//! exponent vector to the coefficient. The shape-function kernels run once
//! on this type to learn the degree of every function per local direction.
//! Terms with coefficient 0 are terms like any other; only RemoveSmallTerms
//! (and GetMaxExponent through it) drops terms.
template <UInt D>
class Polynomial {
public:
  //! Exponents of x_1 ... x_D. std::array compares lexicographically with
  //! unsigned components, which is the key order of the terms.
  using Exponents = std::array<UInt, D>;
  using Terms = std::map<Exponents, double>;

  //! No term.
  Polynomial() = default;
  //! One term: the zero exponent vector with coefficient c (also for c = 0).
  Polynomial(double c) { terms_[Exponents{}] = c; }
  //! c * x_j^e.
  static Polynomial Monomial(double c, UInt j, UInt e) {
    Polynomial p;
    Exponents k{};
    k[j] = e;
    p.terms_[k] = c;
    return p;
  }

  //! Replaces all terms by the constant c.
  Polynomial& operator=(double c) {
    terms_.clear();
    terms_[Exponents{}] = c;
    return *this;
  }

  //! Coefficient of a key, inserted with 0 when absent.
  double& operator[](const Exponents& k) { return terms_[k]; }
  const Terms& GetTerms() const { return terms_; }

  Polynomial& operator+=(const Polynomial& q) {
    for (const auto& [k, c] : q.terms_)
      terms_[k] += c;
    return *this;
  }

  friend Polynomial operator+(const Polynomial& p, const Polynomial& q) {
    Polynomial r(p);
    return r += q;
  }
  friend Polynomial operator-(const Polynomial& p, const Polynomial& q) {
    Polynomial r(p);
    for (const auto& [k, c] : q.terms_)
      r.terms_[k] -= c;
    return r;
  }
  friend Polynomial operator*(const Polynomial& p, const Polynomial& q) {
    Polynomial r;
    for (const auto& [kp, cp] : p.terms_)
      for (const auto& [kq, cq] : q.terms_) {
        Exponents k;
        for (UInt j = 0; j < D; ++j)
          k[j] = kp[j] + kq[j];
        r.terms_[k] += cq * cp;
      }
    return r;
  }
  friend Polynomial operator*(double s, const Polynomial& p) {
    Polynomial r(p);
    for (auto& term : r.terms_)
      term.second = s * term.second;
    return r;
  }
  friend Polynomial operator*(const Polynomial& p, double s) { return s * p; }
  friend Polynomial operator+(double s, const Polynomial& p) {
    Polynomial r(p);
    r.terms_[Exponents{}] += s;
    return r;
  }
  friend Polynomial operator+(const Polynomial& p, double s) { return s + p; }
  friend Polynomial operator-(const Polynomial& p, double s) {
    Polynomial r(p);
    r.terms_[Exponents{}] -= s;
    return r;
  }
  friend Polynomial operator-(double s, const Polynomial& p) {
    Polynomial r;
    for (const auto& [k, c] : p.terms_)
      r.terms_.emplace(k, -c);
    r.terms_[Exponents{}] += s;
    return r;
  }

  //! Removes every term with |coefficient| < threshold; NaN terms stay.
  void RemoveSmallTerms(double threshold) {
    std::vector<Exponents> small;
    for (const auto& [k, c] : terms_)
      if (std::fabs(c) < threshold)
        small.push_back(k);
    for (const Exponents& k : small)
      terms_.erase(k);
  }

  //! Largest exponent of x_{j+1} after removing terms below 1e-16 (kept
  //! removed); 0 without terms.
  UInt GetMaxExponent(UInt j) {
    RemoveSmallTerms(1e-16);
    UInt m = 0;
    for (const auto& term : terms_)
      if (term.first[j] > m)
        m = term.first[j];
    return m;
  }

private:
  Terms terms_;
};

} // namespace Tessaron

#endif
