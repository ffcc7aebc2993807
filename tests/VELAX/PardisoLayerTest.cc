// The PARDISO-shaped layer over CHOLMOD and UMFPACK: the nine matrix types
// through the phases against scipy's spsolve (plain, transposed and
// conjugate-transposed solves), refactorisation on the analysed pattern,
// orderings, refinement and the error codes.

#include <complex>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NumpyReference.hh"
#include "VELAX/external/suitesparse/LayerMatrix.hh"
#include "VELAX/external/suitesparse/PardisoLayer.hh"

namespace Tessaron {
namespace {

namespace ref = Tessaron::Test;
namespace pl = Tessaron::PardisoLayer;
using C = std::complex<double>;

// Builds 5-point grid operators for nine matrix types, sends each through phases 11, 22 and 33 of
// the layer and compares the results with those of this Python script. The script reads the arrays
// the test wrote as doubles to a temporary folder and leaves one solution file per case and mode.
// Solver keeps the handle and its own copies of the arrays numbered from 1, and a solve needs an
// analysis and a factorisation on the same object first. The other tests do without the script:
// they compute residuals from the stored arrays, compare solutions with each other or check error
// codes.
constexpr const char* SPSOLVE_SCRIPT = R"PY(
import sys
import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla
d = sys.argv[1]
def f(n): return np.fromfile(f"{d}/{n}", dtype=np.float64)
for name in open(f"{d}/cases").read().split():
    n, kind = f(name + "_meta").astype(np.int64)
    v = f(name + "_val")
    v = v[0::2] + 1j * v[1::2]
    U = sp.csr_matrix((v, f(name + "_ja").astype(np.int64), f(name + "_ia").astype(np.int64)), shape=(n, n))
    if kind == 0:
        A = U
    elif kind == 1:
        A = U + U.T - sp.diags(U.diagonal())
    else:
        A = U + U.conj().T - sp.diags(U.diagonal().real)
    A = sp.csc_matrix(A)
    b = f(name + "_b")
    b = b[0::2] + 1j * b[1::2]
    for mode, M in (("plain", A), ("conjtrans", A.conj().T), ("trans", A.T)):
        x = spla.spsolve(sp.csc_matrix(M), b)
        np.asarray(x, dtype=np.complex128).view(np.float64).tofile(f"{d}/{name}_{mode}_ref")
)PY";

//! Which half of a square grid operator is stored, as the reference reads it.
enum Kind { FULL = 0, SYMMETRIC = 1, HERMITIAN = 2 };

//! A matrix in compressed rows numbered from 0, values as complex numbers.
struct Csr {
  int n = 0;
  // ia starts with the leading 0, so Grid only appends the end of each row and finishes with n + 1
  // entries.
  std::vector<int> ia{0}, ja;
  std::vector<C> val;
};

//! The 5-point operator of a k x k grid: value(row, col, dir) with dir 0 on
//! the diagonal, +1 towards the right or upper neighbour, -1 back. Upper
//! keeps the columns >= row; reversed lists every row's columns descending.
Csr Grid(int k, const std::function<C(int, int, int)>& value, bool upper, bool reversed = false) {
  Csr m;
  m.n = k * k;
  for (int y = 0; y < k; ++y)
    for (int x = 0; x < k; ++x) {
      // For k = 3 the centre x = 1, y = 1 is row 4, with columns 1, 3, 4, 5, 7 in the full
      // operator and 4, 5, 7 in the upper one.
      const int row = x + k * y;
      std::vector<std::pair<int, int>> cols; // (column, dir), ascending
      if (y > 0) cols.push_back({row - k, -1});
      if (x > 0) cols.push_back({row - 1, -1});
      cols.push_back({row, 0});
      if (x + 1 < k) cols.push_back({row + 1, 1});
      if (y + 1 < k) cols.push_back({row + k, 1});
      // Column and dir travel as a pair, so reversing changes the storage order but not the value
      // that belongs to a column.
      if (reversed)
        std::reverse(cols.begin(), cols.end());
      for (auto [col, dir] : cols)
        if (!upper || col >= row) {
          m.ja.push_back(col);
          m.val.push_back(value(row, col, dir));
        }
      // The entry count after a row is the start of the next: for k = 3 and full storage, corner
      // row 0 has 3 entries and ia begins 0, 3.
      m.ia.push_back(static_cast<int>(m.ja.size()));
    }
  return m;
}

// mtype tells the layer how to read the arrays, kind tells the script and ResidualNorm; both must
// describe the same storage.
struct TypeCase {
  std::string name;
  int mtype;
  Kind kind;
  Csr matrix;
};

// For these types each value takes two doubles, real then imaginary part, in the matrix, the
// right-hand side and the solution.
bool IsComplexType(int mtype) { return mtype == 3 || mtype == 4 || mtype == -4 || mtype == 6 || mtype == 13; }

std::vector<TypeCase> NineTypes() {
  const int k = 13;
  auto poisson = [](int, int, int dir) { return C(dir == 0 ? 4.0 : -1.0); };
  // The diagonal 1.63 moves the spectrum to about -2.27 up to 5.53 for k = 13, so the matrix is
  // indefinite but not singular.
  auto shifted = [](int, int, int dir) { return C(dir == 0 ? 4.0 - 2.37 : -1.0); };
  // The coupling is -0.6 forwards and -1.4 backwards: the pattern is symmetric, the values are
  // not. This lets one operator serve types 1 and 11.
  auto convection = [](int, int, int dir) { return C(dir == 0 ? 4.0 : -1.0 + 0.4 * dir); };
  auto complexConvection = [](int, int, int dir) {
    return dir == 0 ? C(4.0, 0.5) : C(-1.0 + 0.4 * dir, 0.3 * dir - 0.1);
  };
  // Both directions get the same complex value without conjugation, which makes the matrix
  // symmetric but not Hermitian.
  auto complexSymmetric = [](int, int, int dir) { return dir == 0 ? C(1.6, 0.5) : C(-1.0, 0.2); };
  const double theta = 0.7;
  // The values for dir +1 and -1 are conjugates and the diagonal is real, so the matrix is
  // Hermitian. The phases cancel around each grid cell, which leaves the eigenvalues of the
  // Poisson operator: positive for shift 0, of both signs for 2.37.
  auto magnetic = [theta](double shift) {
    return [theta, shift](int, int, int dir) {
      return dir == 0 ? C(4.0 - shift) : -std::polar(1.0, theta * dir);
    };
  };
  // Types 11 and 13 list their columns in descending order, so the layer also has to cope with
  // rows that are not sorted.
  return {
      {"spd", 2, SYMMETRIC, Grid(k, poisson, true)},
      {"symindef", -2, SYMMETRIC, Grid(k, shifted, true)},
      {"structsym", 1, FULL, Grid(k, convection, false)},
      {"nonsym", 11, FULL, Grid(k, convection, false, true)},
      {"cstructsym", 3, FULL, Grid(k, complexConvection, false)},
      {"hpd", 4, HERMITIAN, Grid(k, magnetic(0.0), true)},
      {"hindef", -4, HERMITIAN, Grid(k, magnetic(2.37), true)},
      {"csym", 6, SYMMETRIC, Grid(k, complexSymmetric, true)},
      {"cnonsym", 13, FULL, Grid(k, complexConvection, false, true)},
  };
}

//! One handle with its parameters, driven through the phases.
class Solver {
public:
  // SetValues reads mtype_, so that member must be set before it runs. pardisoinit fills iparm_
  // last; a test that wants other parameters changes them after construction.
  Solver(int mtype, const Csr& m) : mtype_(mtype), n_(m.n), ia_(m.ia), ja_(m.ja) {
    // Shifts the copies to numbering from 1, as the layer expects: {0, 2, 4} becomes {1, 3, 5}.
    // The caller's matrix stays as it was.
    for (int& v : ia_) ++v;
    for (int& v : ja_) ++v;
    SetValues(m.val);
    pl::pardisoinit(pt_, &mtype_, iparm_);
  }
  // Phase -1 releases what the handle holds. It runs in the destructor body, while the arrays
  // passed along still exist.
  ~Solver() { Phase(-1); }

  // Replaces the values only. The layer sees them at the next Phase call, which passes the array
  // again, so a phase 22 must follow before they affect a solve.
  void SetValues(const std::vector<C>& val) {
    values_.clear();
    for (const C& v : val) {
      values_.push_back(v.real());
      if (IsComplexType(mtype_))
        values_.push_back(v.imag());
    }
  }
  int Phase(int phase, void* b = nullptr, void* x = nullptr) {
    // error starts at 99, a value no test expects, so a call that failed to set it would show up.
    int error = 99, one = 1, nrhs = 1, msglvl = 0;
    // An empty perm_ is passed as null; the bad-input test relies on this to ask for a user
    // permutation without giving one.
    pl::pardiso(pt_, &one, &one, &mtype_, &phase, &n_, values_.data(), ia_.data(), ja_.data(),
                perm_.empty() ? nullptr : perm_.data(), &nrhs, iparm_, &msglvl, b, x, &error);
    return error;
  }
  //! Solves with b given as complex values; the result as complex values.
  std::vector<C> Solve(const std::vector<C>& b, int transpose, int* error) {
    // Mode 0 solves with A, 1 with its conjugate transpose, 2 with its transpose. The setting
    // stays in iparm_ for later calls of phase 33.
    iparm_[11] = transpose;
    // The solution starts at -7 rather than 0, so entries the layer did not write stand out in the
    // comparison.
    std::vector<double> rhs, sol(IsComplexType(mtype_) ? 2 * n_ : n_, -7.0);
    for (const C& v : b) {
      rhs.push_back(v.real());
      if (IsComplexType(mtype_))
        rhs.push_back(v.imag());
    }
    *error = Phase(33, rhs.data(), sol.data());
    std::vector<C> x(n_);
    for (int i = 0; i < n_; ++i)
      x[i] = IsComplexType(mtype_) ? C(sol[2 * i], sol[2 * i + 1]) : C(sol[i]);
    return x;
  }

  int mtype_;
  int n_;
  // Numbered from 1 after construction. perm_ stays empty unless a test fills it, also from 1.
  std::vector<int> ia_, ja_, perm_;
  std::vector<double> values_;
  // PARDISO requires a handle of zeros before its first call; later calls find their data through
  // it.
  void* pt_[64] = {};
  // Indexed from 0 here, so iparm_[11] is the entry that PARDISO's numbering from 1 calls
  // iparm(12).
  int iparm_[64] = {};
};

// Real types get no imaginary part, because Solve would drop it and the reference would then solve
// another system. Entry 0 is 1 for real types and 1 + 1i for complex ones.
std::vector<C> RightHandSide(int n, bool complex) {
  std::vector<C> b(n);
  for (int i = 0; i < n; ++i)
    b[i] = C(std::sin(0.3 * i) + 1.0, complex ? std::cos(0.7 * i) : 0.0);
  return b;
}

//! max |x - r| / max |r|
double Deviation(const std::vector<C>& x, const std::vector<C>& r) {
  // A size mismatch fails the test but does not stop it, so the loop below is bounded by both
  // sizes.
  EXPECT_EQ(x.size(), r.size());
  // The tiny starting scale keeps the quotient defined when the reference is all zeros.
  double scale = 1e-300, worst = 0;
  for (std::size_t i = 0; i < x.size() && i < r.size(); ++i) {
    scale = std::max(scale, std::abs(r[i]));
    worst = std::max(worst, std::abs(x[i] - r[i]));
  }
  return worst / scale;
}

// The layer's copy and the library calls index with 64 bits.
static_assert(sizeof(PardisoLayer::Index) == 8);

TEST(PardisoLayerTest, NineTypesMatchSpsolveInAllThreeTranspositions) {
  ref::TempDir dir;
  const std::vector<TypeCase> cases = NineTypes();
  std::string names;
  // Indexed by case, then by mode. All solves run first, so that a single run of the script can
  // serve every case.
  std::vector<std::vector<std::vector<C>>> solutions;
  for (const TypeCase& c : cases) {
    names += c.name + " ";
    // The script reads each numeric file as float64, so sizes, kinds and indices are written as
    // doubles and turned back into integers there.
    const double meta[] = {double(c.matrix.n), double(c.kind)};
    ref::WriteDoubles(dir.File(c.name + "_meta"), meta, 2);
    std::vector<double> ia(c.matrix.ia.begin(), c.matrix.ia.end()), ja(c.matrix.ja.begin(), c.matrix.ja.end());
    ref::WriteDoubles(dir.File(c.name + "_ia"), ia.data(), ia.size());
    ref::WriteDoubles(dir.File(c.name + "_ja"), ja.data(), ja.size());
    ref::WriteComplex(dir.File(c.name + "_val"), c.matrix.val.data(), c.matrix.val.size());
    const std::vector<C> b = RightHandSide(c.matrix.n, IsComplexType(c.mtype));
    ref::WriteComplex(dir.File(c.name + "_b"), b.data(), b.size());

    Solver s(c.mtype, c.matrix);
    ASSERT_EQ(s.Phase(11), 0) << c.name;
    // The 64-bit index routines: 32-bit ones would bound the factor by
    // 32-bit positions (a few GB), not by memory.
    const bool cholesky = c.mtype == 2 || c.mtype == 4;
    // Only the positive definite types 2 and 4 go to CHOLMOD. The indefinite types -2 and -4 go to
    // UMFPACK with the rest, where the entry type picks the routine family.
    EXPECT_EQ(PardisoLayer::DescribeRoutines(s.pt_),
              cholesky                   ? "CHOLMOD cholmod_l_* (64-bit indices)"
              : IsComplexType(c.mtype) ? "UMFPACK umfpack_zl_* (64-bit indices)"
                                       : "UMFPACK umfpack_dl_* (64-bit indices)")
        << c.name;
    ASSERT_EQ(s.Phase(22), 0) << c.name;
    // The factors hold at least a diagonal, and these grids have couplings too, so the reported
    // count must exceed n.
    EXPECT_GT(s.iparm_[17], c.matrix.n) << c.name << ": factor entries reported";
    solutions.emplace_back();
    for (int mode : {0, 1, 2}) {
      int error = 0;
      solutions.back().push_back(s.Solve(b, mode, &error));
      EXPECT_EQ(error, 0) << c.name << " mode " << mode;
    }
  }
  ref::WriteFile(dir.File("cases"), names);
  std::string log;
  ASSERT_EQ(ref::RunReference(dir, SPSOLVE_SCRIPT, &log), 0) << log;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The order must follow the modes 0, 1, 2 of the solves above, since m indexes both.
    const char* modes[] = {"plain", "conjtrans", "trans"};
    for (int m = 0; m < 3; ++m) {
      const std::vector<C> expected = ref::ReadComplex(dir.File(cases[i].name + "_" + modes[m] + "_ref"));
      EXPECT_LT(Deviation(solutions[i][m], expected), 1e-10) << cases[i].name << " " << modes[m];
    }
  }
}

//! r = b - A x for the full matrix of a grid case.
double ResidualNorm(const TypeCase& c, const std::vector<C>& val, const std::vector<C>& x,
                    const std::vector<C>& b) {
  // The values come as a separate argument so that a caller can check changed values against the
  // unchanged pattern of the case.
  std::vector<C> r = b;
  const Csr& m = c.matrix;
  for (int i = 0; i < m.n; ++i)
    for (int k = m.ia[i]; k < m.ia[i + 1]; ++k) {
      const int j = m.ja[k];
      r[i] -= val[k] * x[j];
      // A stored off-diagonal entry of a half matrix stands for two: v at (0, 1) also takes v *
      // x[0], conjugated if Hermitian, from r[1]. The diagonal is excluded or it would count
      // twice.
      if (c.kind != FULL && j != i)
        r[j] -= (c.kind == HERMITIAN ? std::conj(val[k]) : val[k]) * x[i];
    }
  double worst = 0, scale = 0;
  for (int i = 0; i < m.n; ++i) {
    worst = std::max(worst, std::abs(r[i]));
    scale = std::max(scale, std::abs(b[i]));
  }
  return worst / scale;
}

TEST(PardisoLayerTest, PhaseTwentyTwoFactorisesNewValuesOnTheAnalysedPattern) {
  for (const TypeCase& c : NineTypes()) {
    Solver s(c.mtype, c.matrix);
    ASSERT_EQ(s.Phase(11), 0) << c.name;
    // New values on the same pattern: a stronger diagonal, rescaled couplings.
    std::vector<C> changed = c.matrix.val;
    // Raises the diagonal by 0.5 and scales couplings by 1.00 to 1.04. The positive definite cases
    // remain so: a diagonal of 4.5 exceeds four couplings of at most 1.04.
    for (int i = 0; i < c.matrix.n; ++i)
      for (int k = c.matrix.ia[i]; k < c.matrix.ia[i + 1]; ++k)
        changed[k] = c.matrix.ja[k] == i ? changed[k] + 0.5 : changed[k] * (1.0 + 0.01 * (k % 5));
    // Both value sets go through phase 22 after the single analysis above. The cast gives the
    // braced list one pointer type, since changed is not const.
    for (const std::vector<C>* values : {&c.matrix.val, static_cast<const std::vector<C>*>(&changed)}) {
      s.SetValues(*values);
      ASSERT_EQ(s.Phase(22), 0) << c.name;
      int error = 0;
      const std::vector<C> b = RightHandSide(c.matrix.n, IsComplexType(c.mtype));
      const std::vector<C> x = s.Solve(b, 0, &error);
      EXPECT_EQ(error, 0);
      EXPECT_LT(ResidualNorm(c, *values, x, b), 1e-12) << c.name;
    }
  }
}

TEST(PardisoLayerTest, OrderingsAndRefinementGiveTheSameSolution) {
  struct OrderCase { const char* what; int iparm1, iparm4, refine; };
  const OrderCase orders[] = {
      {"nested dissection", 2, 0, 0}, {"minimum degree", 0, 0, 0}, {"identity perm", 0, 1, 0},
      {"refined", 2, 0, 5}};
  for (const TypeCase& c : NineTypes()) {
    const std::vector<C> b = RightHandSide(c.matrix.n, IsComplexType(c.mtype));
    std::vector<C> first;
    for (const OrderCase& o : orders) {
      // The ordering is chosen in the analysis, so each variant needs a fresh handle, with its
      // parameters set before phase 11.
      Solver s(c.mtype, c.matrix);
      s.iparm_[1] = o.iparm1;
      s.iparm_[4] = o.iparm4;
      s.iparm_[7] = o.refine;
      if (o.iparm4 == 1)
        for (int i = 1; i <= c.matrix.n; ++i)
          s.perm_.push_back(i);
      ASSERT_EQ(s.Phase(11), 0) << c.name << " " << o.what;
      ASSERT_EQ(s.Phase(22), 0) << c.name << " " << o.what;
      int error = 0;
      const std::vector<C> x = s.Solve(b, 0, &error);
      EXPECT_EQ(error, 0);
      // iparm_[6] reports the refinement steps taken; with a limit of 0 it must be 0.
      EXPECT_LE(s.iparm_[6], o.refine) << c.name << " " << o.what;
      if (first.empty())
        first = x;
      else
        EXPECT_LT(Deviation(x, first), 1e-11) << c.name << " " << o.what;
    }
  }
}

TEST(PardisoLayerTest, RepeatedSolvesOfOneHandleWithChangingRefinement) {
  // The solve keeps its workspace from one call to the next; a limit raised
  // after unrefined solves needs more of it, in every transposition.
  for (const TypeCase& c : NineTypes()) {
    Solver s(c.mtype, c.matrix);
    ASSERT_EQ(s.Phase(11), 0) << c.name;
    ASSERT_EQ(s.Phase(22), 0) << c.name;
    const std::vector<C> b = RightHandSide(c.matrix.n, IsComplexType(c.mtype));
    std::vector<C> first[3];
    // The limit rises, falls back to 0 and rises further, so the workspace has to grow twice on
    // one handle.
    for (int refine : {0, 4, 0, 10}) {
      s.iparm_[7] = refine;
      for (int mode : {0, 1, 2}) {
        int error = 0;
        const std::vector<C> x = s.Solve(b, mode, &error);
        ASSERT_EQ(error, 0) << c.name << " refine " << refine << " mode " << mode;
        EXPECT_LE(s.iparm_[6], refine) << c.name;
        if (first[mode].empty())
          first[mode] = x;
        else
          EXPECT_LT(Deviation(x, first[mode]), 1e-11) << c.name << " refine " << refine << " mode " << mode;
      }
    }
    // The comparisons above only show that the solves agree; this residual shows that the plain
    // solution is also right.
    int error = 0;
    EXPECT_LT(ResidualNorm(c, c.matrix.val, s.Solve(b, 0, &error), b), 1e-12) << c.name;
  }
}

TEST(PardisoLayerTest, SeveralRightHandSidesWithBuiltInParameters) {
  // iparm[0] = 0: the layer takes its own defaults and still reports.
  for (const TypeCase& c : NineTypes()) {
    Solver s(c.mtype, c.matrix);
    std::fill(s.iparm_, s.iparm_ + 64, 0);
    ASSERT_EQ(s.Phase(11), 0) << c.name;
    ASSERT_EQ(s.Phase(22), 0) << c.name;
    const bool complex = IsComplexType(c.mtype);
    const int n = c.matrix.n, width = complex ? 2 : 1;
    // The two right-hand sides lie one after the other, each n entries of width doubles.
    std::vector<double> b(2 * width * n), x(2 * width * n);
    for (std::size_t i = 0; i < b.size(); ++i)
      b[i] = std::cos(0.1 * double(i));
    int error = 0, one = 1, two = 2, phase = 33, msglvl = 0;
    // Called directly because Phase passes a count of one right-hand side.
    pl::pardiso(s.pt_, &one, &one, &s.mtype_, &phase, &s.n_, s.values_.data(), s.ia_.data(),
                s.ja_.data(), nullptr, &two, s.iparm_, &msglvl, b.data(), x.data(), &error);
    ASSERT_EQ(error, 0) << c.name;
    for (int column = 0; column < 2; ++column) {
      std::vector<C> rhs(n), sol(n);
      for (int i = 0; i < n; ++i) {
        // With n = 169 and complex values, entry 0 of column 1 starts at (169 + 0) * 2 = 338.
        const std::size_t at = std::size_t(column * n + i) * width;
        rhs[i] = complex ? C(b[at], b[at + 1]) : C(b[at]);
        sol[i] = complex ? C(x[at], x[at + 1]) : C(x[at]);
      }
      EXPECT_LT(ResidualNorm(c, c.matrix.val, sol, rhs), 1e-12) << c.name << " column " << column;
    }
  }
}

TEST(PardisoLayerTest, SingularOrIndefiniteFactorisationGivesMinusFour) {
  // [1 1; 1 1] in every storage; type 2 and 4 also with an indefinite matrix.
  Csr fullSingular{2, {0, 2, 4}, {0, 1, 0, 1}, {1.0, 1.0, 1.0, 1.0}};
  Csr upperSingular{2, {0, 2, 3}, {0, 1, 1}, {1.0, 1.0, 1.0}};
  // This is [1 2; 2 1] with eigenvalues 3 and -1: regular, but not positive definite, so it is
  // tried with types 2 and 4 only.
  Csr upperIndefinite{2, {0, 2, 3}, {0, 1, 1}, {1.0, 2.0, 1.0}};
  // Row 1 and column 1 hold no entry at all, so the pattern alone makes the matrix singular. Phase
  // 11 must still accept it.
  Csr zeroRow{3, {0, 2, 2, 4}, {0, 2, 0, 2}, {2.0, 1.0, 1.0, 3.0}};
  const struct { int mtype; const Csr* m; } cases[] = {
      {11, &fullSingular}, {1, &fullSingular}, {13, &fullSingular}, {3, &fullSingular},
      {-2, &upperSingular}, {6, &upperSingular}, {-4, &upperSingular}, {2, &upperSingular},
      {4, &upperSingular}, {2, &upperIndefinite}, {4, &upperIndefinite}, {11, &zeroRow}};
  for (const auto& c : cases) {
    Solver s(c.mtype, *c.m);
    ASSERT_EQ(s.Phase(11), 0) << c.mtype;
    EXPECT_EQ(s.Phase(22), -4) << c.mtype;
    double b[4] = {1, 1, 1, 1}, x[4];
    // A failed phase 22 must leave the handle without a usable factorisation, so the solve is
    // refused.
    EXPECT_EQ(s.Phase(33, b, x), -1) << c.mtype << ": no factorisation to solve with";
  }
}

TEST(PardisoLayerTest, BadInputGivesMinusOne) {
  // An upper triangle with a full diagonal, valid both as a general matrix and as the stored half
  // of a symmetric one. In the solver's copies ia_ is {1, 3, 5, 6} and ja_ is {1, 2, 2, 3, 3}.
  const Csr good{3, {0, 2, 4, 5}, {0, 1, 1, 2, 2}, {4.0, -1.0, 4.0, -1.0, 4.0}};
  struct BadCase {
    const char* what;
    int mtype;
    std::function<void(Solver&)> spoil;
  };
  // Each entry breaks one rule of that input. For instance ja_[2] is the first column of row 2, so
  // setting it to 1 puts an entry below the diagonal.
  const BadCase cases[] = {
      {"column 0", 11, [](Solver& s) { s.ja_[1] = 0; }},
      {"column n + 1", 11, [](Solver& s) { s.ja_[1] = 4; }},
      {"lower entry for a symmetric type", -2, [](Solver& s) { s.ja_[2] = 1; }},
      {"lower entry for a Hermitian type", 4, [](Solver& s) { s.ja_[2] = 1; }},
      {"repeated column", 11, [](Solver& s) { s.ja_[1] = 1; }},
      {"row pointers not from 1", 11, [](Solver& s) { s.ia_[0] = 0; }},
      {"decreasing row pointers", 11, [](Solver& s) { s.ia_[2] = 1; }},
      {"unknown matrix type", 5, [](Solver&) {}},
      {"no permutation for iparm[4] = 1", 11, [](Solver& s) { s.iparm_[4] = 1; }},
      {"permutation with a repeated index", 11,
       [](Solver& s) { s.iparm_[4] = 1; s.perm_ = {1, 1, 3}; }},
      {"indices from 0 requested", 11, [](Solver& s) { s.iparm_[34] = 1; }},
      {"unknown transpose mode", 11, [](Solver& s) { s.iparm_[11] = 3; }},
      {"n = 0", 11, [](Solver& s) { s.n_ = 0; }},
  };
  for (const BadCase& c : cases) {
    // The unknown type is set only after construction, so pardisoinit still runs with a known one.
    Solver s(c.mtype == 5 ? 11 : c.mtype, good);
    s.mtype_ = c.mtype;
    c.spoil(s);
    EXPECT_EQ(s.Phase(11), -1) << c.what;
  }
  // Phases out of order or unknown, and a count that differs from the analysis.
  Solver s(11, good);
  // One handle serves all the checks below; a refused call must not prevent the correct phases
  // from working afterwards.
  EXPECT_EQ(s.Phase(22), -1) << "factorisation before analysis";
  EXPECT_EQ(s.Phase(12), -1) << "unknown phase";
  ASSERT_EQ(s.Phase(11), 0);
  double b[3] = {1, 2, 3}, x[3];
  EXPECT_EQ(s.Phase(33, b, x), -1) << "solve before factorisation";
  // The last row pointer now promises 3 entries where 5 were analysed. Setting it back to 6 makes
  // the same analysis usable again.
  s.ia_[3] = 4;
  EXPECT_EQ(s.Phase(22), -1) << "another entry count than analysed";
  s.ia_[3] = 6;
  ASSERT_EQ(s.Phase(22), 0);
  // The refusal must leave the factorisation intact, as the next solve on it succeeds.
  EXPECT_EQ(s.Phase(33, b, nullptr), -1) << "no solution array";
  EXPECT_EQ(s.Phase(33, b, x), 0);
}

} // namespace
} // namespace Tessaron
