#ifndef TESSARON_VELAX_EXTERNAL_FEAST_FEASTSUBSPACE_HH
#define TESSARON_VELAX_EXTERNAL_FEAST_FEASTSUBSPACE_HH

// The contour-integral subspace iteration behind the FEAST-shaped drivers.

#include <complex>
#include <vector>

namespace Tessaron::FeastLayer {

using Cx = std::complex<double>;

//! A pencil (A, B) of order n in full compressed rows numbered from 1, both
//! on one pattern (the union of theirs).
struct Pencil {
  int n = 0;
  std::vector<int> ia, ja;
  std::vector<Cx> a, b;
  //! A and B Hermitian, B positive definite: real eigenvalues.
  bool hermitian = false;
  //! A and B real (Hermitian real kinds keep their vectors real).
  bool realData = false;
  //! A and B complex symmetric: the left vectors are the conjugated right ones.
  bool complexSymmetric = false;
};

//! The contour: nodes and weights of the whole contour, or of its upper half
//! (half) for the Hermitian kinds; [emin, emax] selects the eigenvalues
//! inside when emin < emax, else the nodes' winding sum does.
struct Search {
  std::vector<Cx> z, w;
  bool half = false;
  double emin = 0.0, emax = 0.0;
};

struct Settings {
  int m0 = 0;
  int tolExponent = 12;
  int maxLoops = 20;
  bool estimateOnly = false;
  bool print = false;
};

//! Eigenpairs found inside the contour, the first m of m0 columns: right
//! vectors x and (non-Hermitian kinds) left vectors y, n entries each, unit
//! norm (B-normalised for the Hermitian kinds).
struct Outcome {
  int info = 0, loops = 0, m = 0;
  double eps = 0.0;
  std::vector<Cx> lambda, x, y;
  std::vector<double> resRight, resLeft;
};

//! Runs the iteration; fills out (out.info as the drivers report it).
void RunSubspace(const Pencil& p, const Search& s, const Settings& set, Outcome& out);

//! The winding sum sum_e w_e / (z_e - l) of the full contour.
Cx WindingSum(const Search& s, Cx l);

} // namespace Tessaron::FeastLayer

#endif
