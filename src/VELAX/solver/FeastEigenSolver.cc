/*
 * Solves standard, generalised and quadratic eigenproblems with the FEAST library, which finds the
 * eigenvalues inside a contour by numerical integration. A setup reads the settings, keeps
 * pointers to the caller's matrices and makes one-based copies of their index arrays. A request
 * computes the contour nodes and weights, then SolveWithRetries calls RunFeast, which picks the
 * library routine by problem type and degree and copies the results out. GetEigenMode serves
 * vectors from the last run. The matrices must outlive the requests, because their values are read
 * only during a run.
 */
#include "VELAX/solver/FeastEigenSolver.hh"

#include <algorithm>
#include <iostream>
#include <sstream>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "General/Exception.hh"
#include "MatVec/SparseVELAXMatrix.hh"
#include "VELAX/external/feast/FeastLayer.hh"

namespace Tessaron {

namespace fl = FeastLayer;

namespace {

constexpr int ATTEMPTS = 3;
//! The most integration nodes of a contour or of one of its segments.
constexpr UInt MAX_NODES = 100000;
//! N M0 complex values beyond this need an explicit m0.
constexpr double SUBSPACE_LIMIT_BYTES = 1024.0 * 1024.0 * 1024.0;

//! The value array of a sparse matrix as doubles (complex interleaved).
const double* ValuesOf(const StdMatrix& m) {
  // The cast relies on a complex entry being stored as its real part followed by its imaginary
  // part. A matrix of another class gives null, which RunFeast reports as an error before it reads
  // any values.
  if (m.GetEntryType() == COMPLEX) {
    const auto* s = dynamic_cast<const SparseVELAXMatrix<Complex>*>(&m);
    return s ? reinterpret_cast<const double*>(s->GetDataPointer()) : nullptr;
  }
  const auto* s = dynamic_cast<const SparseVELAXMatrix<Double>*>(&m);
  return s ? s->GetDataPointer() : nullptr;
}

// Picks every second number, starting at part: from {1, 2, 3, 4}, part 0 gives "1 3" and part 1
// gives "2 4".
std::string Joined(const std::vector<double>& pairs, int part) {
  std::ostringstream out;
  for (std::size_t k = static_cast<std::size_t>(part); k < pairs.size(); k += 2)
    out << (k > 1 ? " " : "") << pairs[k];
  return out.str();
}

//! Codes after which the results are usable: success, nothing found, the
//! subspace or the estimate only, not bi-orthonormal.
bool IsUsable(int code) { return code == 0 || code == 1 || (code >= 4 && code <= 6); }

} // namespace

// xmlNode and info are copied into the base, not moved, because the members initialised after it
// still need them.
FeastEigenSolver::FeastEigenSolver(std::shared_ptr<SolStrategy> strat, ParamPtr xmlNode,
                                   ParamPtr solvers, ParamPtr preconds, ParamPtr info)
    : BaseEigenSolver(std::move(strat), xmlNode, std::move(solvers), std::move(preconds), info),
      infoNode_(info), xml_(xmlNode), fpm_(128, 0) {
  eigenSolverType = EIGEN_FEAST;
  InitTimers();
}

FeastEigenSolver::~FeastEigenSolver() = default;

const StdMatrix& FeastEigenSolver::Narrow(const BaseMatrix& mat) {
  const StdMatrix* m = dynamic_cast<const StdMatrix*>(&mat);
  if (!m)
    RaiseError("FEAST is currently only implemented for sparse matrices.");
  return *m;
}

// FEAST has a Fortran interface, which counts rows and columns from 1 and takes signed integers,
// so the index arrays are copied while the values stay in the matrix.
void FeastEigenSolver::OneBased(const StdMatrix& mat, std::vector<int>& rowPtr,
                                std::vector<int>& colInd) {
  StdVector<UInt> rows, cols;
  mat.CopyRowPointers(rows, true, true);
  mat.CopyColIndices(cols, true);
  rowPtr.assign(rows.begin(), rows.end());
  colInd.assign(cols.begin(), cols.end());
  if (rowPtr.empty())
    RaiseError("FEAST is currently only implemented for sparse matrices.");
  rowPtr.back() += 1;
}

// standardSetup is false for the two Freq set-ups. Those take the node count here and do not read
// the stochastic estimate or the inner precision.
void FeastEigenSolver::ReadSettings(bool standardSetup) {
  bool logging = false;
  UInt stopCrit = 12, maxLoops = 20;
  xml_->GetValue("logging", logging, ParamNode::INSERT);
  xml_->GetValue("stopCrit", stopCrit, ParamNode::INSERT);
  xml_->GetValue("maxRefinementLoops", maxLoops, ParamNode::INSERT);
  if (standardSetup)
    xml_->GetValue("stochasticEstimate", stochasticEstimate_, ParamNode::INSERT);
  // feastinit fills the whole parameter array with defaults, so it has to come before the
  // individual settings.
  fl::feastinit(fpm_.data());
  if (logging)
    Fpm(1) = 1;
  if (!standardSetup) {
    UInt ne = 8;
    xml_->GetValue("Ne", ne, ParamNode::INSERT);
    Fpm(2) = static_cast<int>(ne);
  }
  Fpm(3) = static_cast<int>(stopCrit);
  Fpm(4) = static_cast<int>(maxLoops);
  Fpm(5) = 0;
  // With this value FEAST only estimates how many eigenvalues the contour holds, and RunFeast
  // leaves by a separate path without eigenvectors.
  if (standardSetup && stochasticEstimate_)
    Fpm(14) = 2;
  Fpm(27) = 1;
  Fpm(28) = 1;
  if (standardSetup) {
    // Any text other than "double" selects single precision for the inner solver.
    if (xml_->Has("precision"))
      singlePrecision_ = xml_->Get("precision")->As<std::string>() == "double" ? 0 : 1;
    Fpm(42) = singlePrecision_;
  }
}

// degree_ must be set before this call, as it decides how many eigenvalues the problem can have
// and so the largest m0.
void FeastEigenSolver::SizeProblem(const BaseMatrix& A) {
  const StdMatrix& a = Narrow(A);
  size_ = static_cast<int>(a.GetNumRows());
  UInt m0 = 0;
  xml_->GetValue("m0", m0, ParamNode::INSERT);
  // A quadratic problem has 2 N eigenvalues.
  const UInt limit = UInt(size_) * (degree_ == 2 ? 2 : 1);
  if (m0 > limit)
    RaiseError("FEAST: m0 (" << m0 << ") exceeds the " << limit << " eigenvalues of the problem");
  // With m0 0 the subspace takes N vectors of N complex values. At 16 bytes each, 8192 unknowns
  // give exactly 1 GiB and pass, while 8193 are refused.
  if (m0 == 0 && double(size_) * double(size_) * sizeof(Complex) > SUBSPACE_LIMIT_BYTES)
    RaiseError("FEAST: m0 0 makes the search subspace as wide as the " << size_
               << " unknowns, whose vectors would pass 1 GiB: set m0 to the expected number of "
                  "eigenvalues with a margin (about 1.5 times)");
  subspaceSize_ = m0 == 0 ? size_ : static_cast<int>(m0);
  modes_.assign(std::size_t(subspaceSize_) * size_, Complex(0.0));
  // Only the address is kept. The caller owns the matrix and must keep it alive, with an unchanged
  // pattern, until the last request is done.
  matA_ = &a;
  OneBased(a, rowPtrA_, colIndA_);
}

// The settings come first because SizeProblem relies on none of the matrices having been taken
// yet, and size_ must be known before Take can compare the second matrix with it.
void FeastEigenSolver::SetupMatrices(const BaseMatrix& A, const BaseMatrix* B, bool isHermitian) {
  ReadSettings(true);
  SetProblemType(A, isHermitian);
  SizeProblem(A);
  if (B == nullptr)
    return;
  SetProblemType(*B, isHermitian);
  matB_ = Take(*B, "second", rowPtrB_, colIndB_);
}

void FeastEigenSolver::SetupStandard(const BaseMatrix& A, bool isHermitian) {
  // Set before SetupMatrices, which sizes the problem by it.
  degree_ = 0;
  SetupMatrices(A, nullptr, isHermitian);
}

void FeastEigenSolver::SetupGeneralized(const BaseMatrix& A, const BaseMatrix& B,
                                        bool isHermitian) {
  degree_ = 1;
  SetupMatrices(A, &B, isHermitian);
}

// Accepts a further matrix of the same problem. Its row count must match size_, because the
// library gets a single N for all matrices.
const StdMatrix* FeastEigenSolver::Take(const BaseMatrix& mat, const char* which,
                                        std::vector<int>& rowPtr, std::vector<int>& colInd) {
  const StdMatrix& m = Narrow(mat);
  if (m.GetNumRows() != UInt(size_))
    RaiseError("FEAST: the " << which << " matrix has " << m.GetNumRows() << " rows, the first "
               << size_);
  OneBased(m, rowPtr, colInd);
  return &m;
}

// The problem is (K + lambda C + lambda^2 M) x = 0. M is stored as the second matrix and C as the
// third, but the polynomial arrays below hold them by rising power: K, C, M.
void FeastEigenSolver::SetupQuadratic(const BaseMatrix& K, const BaseMatrix& C,
                                      const BaseMatrix& M) {
  degree_ = 2;
  SetupMatrices(K, &M, false);
  SetProblemType(C, false);
  matC_ = Take(C, "third", rowPtrC_, colIndC_);
  nnzA_ = static_cast<int>(colIndA_.size());
  nnzB_ = static_cast<int>(colIndB_.size());
  nnzC_ = static_cast<int>(colIndC_.size());
  nnzMax_ = std::max({nnzA_, nnzB_, nnzC_});
  // Each matrix has N + 1 row pointers, so the three sets start at 0, N + 1 and 2(N + 1). The
  // pointers of each block still count from 1 within their own matrix.
  const std::size_t n1 = std::size_t(size_) + 1;
  rowPtrPoly_.assign(3 * n1, 0);
  for (std::size_t i = 0; i < n1; ++i) {
    rowPtrPoly_[i] = rowPtrA_[i];
    rowPtrPoly_[n1 + i] = rowPtrC_[i];
    rowPtrPoly_[2 * n1 + i] = rowPtrB_[i];
  }
  // The blocks share the length of the largest matrix. With 10, 4 and 7 entries for K, C and M, C
  // starts at 10 and M at 20, and the unused slots stay 0.
  colIndPoly_.assign(3 * std::size_t(nnzMax_), 0);
  std::copy(colIndA_.begin(), colIndA_.end(), colIndPoly_.begin());
  std::copy(colIndC_.begin(), colIndC_.end(), colIndPoly_.begin() + nnzMax_);
  std::copy(colIndB_.begin(), colIndB_.end(), colIndPoly_.begin() + 2 * nnzMax_);
}

// The requested count and the shift are ignored; the interval or contour of the later request
// decides which eigenvalues are found.
void FeastEigenSolver::SetupStandardFreq(const BaseMatrix& A, UInt, double) {
  degree_ = 0;
  ReadSettings(false);
  SizeProblem(A);
}

void FeastEigenSolver::SetupGeneralizedFreq(const BaseMatrix& A, const BaseMatrix& B, UInt num,
                                            double shift, bool, bool) {
  SetupStandardFreq(A, num, shift);
  // This must follow SetupStandardFreq, which resets the degree to 0.
  degree_ = 1;
  matB_ = Take(B, "second", rowPtrB_, colIndB_);
}

void FeastEigenSolver::CalcEigenFrequencies(BaseVector&, BaseVector&) {
  RaiseError("obsolete - should be removed from interface");
}

// Requests by count and shift are refused; this solver searches an interval or a configured
// contour.
void FeastEigenSolver::CalcEigenValues(BaseVector&, BaseVector&, UInt, double) {
  RaiseError("not implemented yet");
}

void FeastEigenSolver::CalcEigenValuesComplexShift(BaseVector&, BaseVector&, UInt, Complex) {
  RaiseError("not implemented yet");
}

UInt FeastEigenSolver::ReadNodeCount(UInt def) {
  UInt ne = def;
  xml_->GetValue("Ne", ne, ParamNode::INSERT);
  // The count sizes the contour arrays.
  if (ne < 1 || ne > MAX_NODES)
    RaiseError("FEAST: Ne (" << ne << ") must give 1 to " << MAX_NODES << " integration nodes");
  return ne;
}

// Real symmetric (1) and Hermitian (4) problems have real eigenvalues, so an interval on the real
// axis is enough. A quadratic problem can have complex eigenvalues even with symmetric matrices
// and therefore needs a contour in the plane.
bool FeastEigenSolver::HermitianContour() const {
  return (problemType == 1 || problemType == 4) && degree_ < 2;
}

void FeastEigenSolver::CalcEigenValuesInInterval(BaseVector& vals, BaseVector& errs, double min,
                                                 double max) {
  if (HermitianContour()) {
    // For a real spectrum, entries 0 and 2 of the search region are the lower and upper bound.
    searchRegion_[0] = min;
    searchRegion_[1] = 0.0;
    searchRegion_[2] = max;
    const UInt ne = ReadNodeCount(8);
    Fpm(2) = static_cast<int>(ne);
    Fpm(16) = 0;
    Fpm(18) = 100;
    contourNodes_.assign(2 * std::size_t(ne), 0.0);
    contourWeights_.assign(2 * std::size_t(ne), 0.0);
    fl::zfeast_contour(&searchRegion_[0], &searchRegion_[2], &Fpm(2), &Fpm(16), &Fpm(18),
                       contourNodes_.data(), contourWeights_.data());
  } else {
    // Otherwise the region is a circle: entries 0 and 1 are the real and imaginary part of its
    // centre, entry 2 is the radius. The interval from 2 to 10 gives centre 6 and radius 4, so
    // complex eigenvalues near the interval are found as well.
    searchRegion_[0] = 0.5 * (min + max);
    searchRegion_[1] = 0.0;
    searchRegion_[2] = 0.5 * (max - min);
    const UInt ne = ReadNodeCount(16);
    Fpm(8) = static_cast<int>(ne);
    Fpm(16) = 1;
    Fpm(18) = 100;
    Fpm(19) = 0;
    // Each node and each weight is complex and takes two doubles, hence twice the count.
    contourNodes_.assign(2 * std::size_t(ne), 0.0);
    contourWeights_.assign(2 * std::size_t(ne), 0.0);
    fl::zfeast_gcontour(&searchRegion_[0], &searchRegion_[2], &Fpm(8), &Fpm(16), &Fpm(18),
                        &Fpm(19), contourNodes_.data(), contourWeights_.data());
  }
  SolveWithRetries(vals, errs);
  WriteInfo();
}

void FeastEigenSolver::CalcEigenValuesFromSettings(BaseVector& vals, BaseVector& errs) {
  if (xml_->Has("rectangularContour"))
    RaiseError("Currently not implemented!");
  if (!xml_->Has("eigenValues/customContour"))
    RaiseError("Should only be called if customContour is defined in the solver definition of "
               "the xml scheme.");
  const ParamNode::List& segments = xml_->Get("eigenValues/customContour")->GetChildren();
  const int count = static_cast<int>(segments.GetSize());
  std::vector<double> ends(2 * std::size_t(count));
  std::vector<int> types(static_cast<std::size_t>(count)), nodes(static_cast<std::size_t>(count));
  long long total = 0;
  for (int i = 0; i < count; ++i) {
    const ParamPtr& seg = segments[UInt(i)];
    // Endpoints are stored as pairs of real and imaginary part, so segment i uses entries 2i and
    // 2i + 1.
    ends[2 * i] = seg->Get("endpoint/real", ParamNode::MUST_EXIST)->As<double>();
    ends[2 * i + 1] = seg->Get("endpoint/imag", ParamNode::MUST_EXIST)->As<double>();
    if (seg->Has("ellipsoid")) {
      const double ratio = seg->Get("ellipsoid/ratio", ParamNode::MUST_EXIST)->As<double>();
      if (ratio > 1.0)
        RaiseError("The ratio of elliptical radii a/b has to be less or equal to 1.");
      // An ellipse is passed on as its ratio in whole per cent, so 0.5 becomes 50, while 0 stands
      // for a straight line.
      types[i] = static_cast<int>(ratio * 100.0);
    } else if (seg->Has("line")) {
      types[i] = 0;
    } else {
      RaiseError("Unknown segment type!");
    }
    nodes[i] = seg->Get("nodes", ParamNode::MUST_EXIST)->As<int>();
    // The node counts size the contour arrays.
    if (nodes[i] < 1 || UInt(nodes[i]) > MAX_NODES)
      RaiseError("FEAST: segment " << i + 1 << " of the custom contour asks for " << nodes[i]
                 << " integration nodes; give 1 to " << MAX_NODES);
    total += nodes[i];
  }
  // The members change only after all segments have been read, so an error in one of them leaves
  // the contour of an earlier request intact.
  numSegments_ = count;
  segmentEnds_ = ends;
  segmentTypes_ = types;
  segmentNodes_ = nodes;
  numContourNodes_ = static_cast<int>(total);
  // The node count goes into a different parameter for each family of routines: fpm(2) for the
  // interval kind and fpm(8) for the kind with a contour in the plane.
  if (HermitianContour()) {
    Fpm(2) = numContourNodes_;
    Fpm(16) = 0;
  } else {
    Fpm(8) = numContourNodes_;
    Fpm(16) = 1;
  }
  // The nodes and weights define a custom contour, so no interval or circle is given.
  searchRegion_[0] = searchRegion_[1] = searchRegion_[2] = 0.0;
  contourNodes_.assign(2 * std::size_t(numContourNodes_), 0.0);
  contourWeights_.assign(2 * std::size_t(numContourNodes_), 0.0);
  fl::zfeast_customcontour(&numContourNodes_, &numSegments_, segmentNodes_.data(),
                           segmentTypes_.data(), segmentEnds_.data(), contourNodes_.data(),
                           contourWeights_.data());
  SolveWithRetries(vals, errs);
  WriteInfo();
}

// Runs FEAST once on the contour already stored in contourNodes_ and contourWeights_. It leaves
// the outcome in info_ for SolveWithRetries to judge and does not raise for a library code itself.
void FeastEigenSolver::RunFeast(BaseVector& vals, BaseVector& errs) {
  if (!matA_)
    RaiseError("Did you set the Problem Type? Use Setup(...)");
  if (matA_->GetStructureType() != SPARSE)
    RaiseError("FEAST is currently only implemented for sparse matrices.");
  if (problemType < 1 || problemType > 5)
    RaiseError("Did you set the Problem Type? Use Setup(...)");
  if (problemType == 4 && degree_ == 2)
    RaiseError("Quadratic hermitian EVP is not implemented");
  // These flags follow from the problem type: types 3 to 5 hold complex values, and types 2 and 5
  // store the full matrix instead of one triangle.
  const bool hermitianOut = HermitianContour();
  const bool complexData = problemType >= 3;
  const bool symmetricStorage = problemType != 2 && problemType != 5;
  // The type is checked before the costly solve, since the results are written below as real or
  // complex entries according to hermitianOut.
  if (vals.GetEntryType() != (hermitianOut ? DOUBLE : COMPLEX) ||
      errs.GetEntryType() != (hermitianOut ? DOUBLE : COMPLEX))
    RaiseError("FEAST: eigenvalues and error bounds of this problem go into "
               << (hermitianOut ? "real" : "complex") << " vectors");
  // One library call takes all matrices in the same format, so a mixed set must be refused here.
  // Absent matrices are skipped.
  for (const StdMatrix* m : {matA_, matB_, matC_}) {
    if (!m)
      continue;
    if (m->GetStorageType() != (symmetricStorage ? SPARSE_SYM : SPARSE_NON_SYM) ||
        (m->GetEntryType() == COMPLEX) != complexData || !ValuesOf(*m))
      RaiseError("FEAST: the matrices of one problem need the same storage and entry type");
  }
  const int n = size_, m0 = subspaceSize_;
  const std::size_t N = std::size_t(n), M0 = std::size_t(m0), width = complexData ? 2 : 1;
  const bool leftVectors = !hermitianOut && problemType != 3;
  // The buffers are sized for all M0 candidates, not just for those found. With N 100 and M0 10,
  // type 1 needs 1000 doubles for X, type 4 needs 2000, and type 5 needs 4000 because it holds
  // complex right and left vectors.
  std::vector<double> E(hermitianOut ? M0 : 2 * M0, 0.0), res(hermitianOut ? M0 : 2 * M0, 0.0);
  std::vector<double> X(hermitianOut ? N * M0 * (problemType == 4 ? 2 : 1)
                                     : N * M0 * 2 * (leftVectors ? 2 : 1),
                        0.0);
  const double* sa = ValuesOf(*matA_);
  const double* sb = matB_ ? ValuesOf(*matB_) : nullptr;
  std::vector<double> sp;
  if (degree_ == 2) {
    // K, C, M values in blocks of nnzMax, as the index arrays.
    sp.assign(3 * std::size_t(nnzMax_) * width, 0.0);
    // The offsets count doubles, so they are scaled by width: with nnzMax_ 10 and complex data,
    // the values of C start at 20 and those of M at 40.
    std::copy_n(sa, std::size_t(nnzA_) * width, sp.begin());
    std::copy_n(ValuesOf(*matC_), std::size_t(nnzC_) * width, sp.begin() + nnzMax_ * width);
    std::copy_n(sb, std::size_t(nnzB_) * width, sp.begin() + 2 * nnzMax_ * width);
  }
  double epsout = 0.0;
  int M = 0;
  // The routines for a circle receive the centre and the radius through these same two pointers.
  const double* lower = &searchRegion_[0];
  const double* upper = &searchRegion_[2];
  const double* Zne = contourNodes_.data();
  const double* Wne = contourWeights_.data();
  int* fpm = fpm_.data();
  const int* ia = rowPtrA_.data();
  const int* ja = colIndA_.data();
  const int* ib = rowPtrB_.data();
  const int* jb = colIndB_.data();
  const int* ip = rowPtrPoly_.data();
  const int* jp = colIndPoly_.data();
  double *e = E.data(), *x = X.data(), *r = res.data();
  // The tens digit is the problem type and the units digit the degree, so 31 is a complex
  // symmetric generalised problem. There is no 42, as that case was refused above.
  switch (problemType * 10 + degree_) {
  case 10: fl::dfeast_scsrevx(&uplo_, &n, sa, ia, ja, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 11: fl::dfeast_scsrgvx(&uplo_, &n, sa, ia, ja, sb, ib, jb, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 12: fl::dfeast_scsrpevx(&uplo_, &degree_, &n, sp.data(), ip, jp, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 20: fl::dfeast_gcsrevx(&n, sa, ia, ja, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 21: fl::dfeast_gcsrgvx(&n, sa, ia, ja, sb, ib, jb, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 22: fl::dfeast_gcsrpevx(&degree_, &n, sp.data(), ip, jp, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 30: fl::zfeast_scsrevx(&uplo_, &n, sa, ia, ja, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 31: fl::zfeast_scsrgvx(&uplo_, &n, sa, ia, ja, sb, ib, jb, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 32: fl::zfeast_scsrpevx(&uplo_, &degree_, &n, sp.data(), ip, jp, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 40: fl::zfeast_hcsrevx(&uplo_, &n, sa, ia, ja, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 41: fl::zfeast_hcsrgvx(&uplo_, &n, sa, ia, ja, sb, ib, jb, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 50: fl::zfeast_gcsrevx(&n, sa, ia, ja, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 51: fl::zfeast_gcsrgvx(&n, sa, ia, ja, sb, ib, jb, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  case 52: fl::zfeast_gcsrpevx(&degree_, &n, sp.data(), ip, jp, fpm, &epsout, &loop_, lower, upper, &m0, e, x, &M, r, &info_, Zne, Wne); break;
  default: RaiseError("Did you set the Problem Type? Use Setup(...)");
  }
  // The library may report more eigenvalues than the subspace holds; the clamp keeps the copy
  // loops below inside their buffers.
  numFound_ = std::clamp(M, 0, m0);
  // M is an estimate here, not a number of computed pairs. Setting numFound_ to 0 makes
  // GetEigenMode refuse each index, and the estimate itself is reported by WriteInfo.
  if (stochasticEstimate_) {
    std::cout << "Stochastic estimate for the number of eigenvalues: " << M << "\n";
    estimate_ = M;
    vals.Resize(1);
    errs.Resize(1);
    modes_.assign(N, Complex(0.0));
    leftModes_.assign(leftVectors ? N : 0, Complex(0.0));
    numFound_ = 0;
    return;
  }
  // The output vectors keep their earlier content in this case; SolveWithRetries decides between
  // another attempt and an error.
  if (!IsUsable(info_))
    return;
  const std::size_t found = std::size_t(numFound_);
  vals.Resize(numFound_);
  errs.Resize(numFound_);
  modes_.resize(std::max(modes_.size(), found * N));
  leftModes_.assign(leftVectors ? found * N : 0, Complex(0.0));
  for (std::size_t i = 0; i < found; ++i) {
    if (hermitianOut) {
      vals.SetEntry(UInt(i), E[i]);
      errs.SetEntry(UInt(i), res[i]);
    } else {
      vals.SetEntry(UInt(i), Complex(E[2 * i], E[2 * i + 1]));
      // The error bound of a pair: the right residual, the left one as imaginary part.
      errs.SetEntry(UInt(i), Complex(res[i], res[M0 + i]));
    }
    for (std::size_t j = 0; j < N; ++j) {
      // Vector i occupies N consecutive entries from i * N on, in X as well as in modes_.
      const std::size_t k = i * N + j;
      // Only a real symmetric problem of degree 0 or 1 returns real vectors; the others come as
      // pairs of doubles.
      if (problemType == 1 && hermitianOut)
        modes_[k] = Complex(X[k], 0.0);
      else
        modes_[k] = Complex(X[2 * k], X[2 * k + 1]);
      if (leftVectors) {
        // The left vectors follow the block of all M0 right ones, whatever number was found. With
        // N 100 and M0 10, left vector 2 starts at entry 1200 of X and goes to entry 200 of
        // leftModes_.
        const std::size_t l = (M0 + i) * N + j;
        leftModes_[k] = Complex(X[2 * l], X[2 * l + 1]);
      }
    }
  }
  if (info_ != 0)
    RaiseWarning(GetInfoText(info_));
}

// Repeats the run for info -3 alone, up to ATTEMPTS times. The contour stays the same, so it has
// to be computed before this call.
void FeastEigenSolver::SolveWithRetries(BaseVector& vals, BaseVector& errs) {
  for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
    std::cout << ">> FEAST: solve attempt " << attempt << " of " << ATTEMPTS << std::endl;
    RunFeast(vals, errs);
    if (info_ == 0) {
      if (attempt > 1)
        std::cout << ">> FEAST: SUCCEEDED on attempt " << attempt << " of " << ATTEMPTS
                  << std::endl;
      return;
    }
    // Repeating does not help with the other codes, so they end the loop after one run.
    if (info_ != -3)
      break;
    if (attempt < ATTEMPTS)
      std::cout << ">> FEAST: info=-3 (reduced system / B not positive definite, retry with "
                   "another random subspace"
                << std::endl;
    else
      std::cout << ">> FEAST: still info=-3 after " << ATTEMPTS << " attempts -> giving up "
                << std::endl;
  }
  // The codes 1 and 4 to 6 pass as usable, and RunFeast has already warned about them. For the
  // others the count is cleared first, so that a caller who catches the error cannot read modes of
  // a failed run.
  if (!stochasticEstimate_ && !IsUsable(info_)) {
    numFound_ = 0;
    RaiseError(GetInfoText(info_));
  }
}

std::string FeastEigenSolver::GetInfoText(int code) {
  // The codes 200 to 202 have meanings of their own and must be matched before the range above
  // 100, which would take them for parameter numbers.
  switch (code) {
  case 0: return "Successful exit";
  case 1: return "No Eigenvalue found in the search interval";
  case 2: return "No Convergence (#iteration loops greater than fpm(4))";
  case 3: return "Size of the subspace M0 is too small (M0 less than M)";
  case 4: return "Only the subspace has been returned using fpm(14)=1";
  case 5: return "Only stochastic estimation of #eigenvalues returned fpm(14)=2";
  case 6: return "FEAST converges but subspace is not bi-orthonormal";
  case 200: return "Problem with Emin,Emax or Emid,r";
  case 201: return "Problem with size of subspace M0";
  case 202: return "Problem with size of the system N";
  case -1: return "Internal error for allocation memory";
  case -2: return "Internal error of the inner system solver in FEAST predefined interfaces";
  case -3:
    return "Internal error of the reduced eigenvalue solverPossible cause for Hermitian problem: "
           "matrix B may not be positive definite";
  default: break;
  }
  // Code -103 names argument 3 of the library call, and code 102 below names fpm(2).
  if (code < -100)
    return "Problem with the " + std::to_string(-100 - code) + "th argument of the FEAST interface";
  if (code > 100)
    return "Problem with " + std::to_string(code - 100) +
           "th value of the input FEAST parameter (i.e fpm(" + std::to_string(code - 100) + "))";
  return "Unknown Error Code.";
}

void FeastEigenSolver::CalcConditionNumber(const BaseMatrix&, double&, Vector<double>&, Vector<double>&) {
  RaiseError("FeastEigenSolver::CalcConditionNumber: the FEAST eigensolver estimates no condition number; "
             "use the ARPACK eigensolver");
}

void FeastEigenSolver::GetEigenMode(UInt index, Vector<Complex>& mode, bool right) {
  // Covers the state before any successful request too, provided that no eigenvalues have been
  // counted yet.
  if (index >= UInt(std::max(numFound_, 0)))
    RaiseError("FEAST: mode " << index << " asked for, but the last search found " << numFound_
               << " eigenvalues");
  // For the symmetric and Hermitian types the right vector is returned even if the left one is
  // asked for.
  if (problemType == 1 || problemType == 3 || problemType == 4)
    right = true;
  const std::vector<Complex>& from = right ? modes_ : leftModes_;
  const std::size_t N = std::size_t(size_);
  mode.Resize(UInt(size_));
  mode.Init();
  for (std::size_t i = 0; i < N; ++i)
    mode[UInt(i)] = from[index * N + i];
}

// Runs after the solve, so a request that ends in an error records nothing here.
void FeastEigenSolver::WriteInfo() {
  if (stochasticEstimate_)
    infoNode_->Get("header")->Get("N_estimated")->SetValue(estimate_);
  infoNode_->Get("innerSolverPrecision")->SetValue(std::string(singlePrecision_ ? "single" : "double"));
  ParamPtr contour = infoNode_->Get("contour", ParamNode::APPEND);
  ParamPtr nodes = contour->Get("integrationNodes", ParamNode::APPEND);
  ParamPtr weights = contour->Get("integrationWeights", ParamNode::APPEND);
  // Real and imaginary parts are written as separate lists; the numbers at the same position in
  // the node and weight lists belong together.
  nodes->Get("real")->SetValue(Joined(contourNodes_, 0));
  nodes->Get("imag")->SetValue(Joined(contourNodes_, 1));
  weights->Get("real")->SetValue(Joined(contourWeights_, 0));
  weights->Get("imag")->SetValue(Joined(contourWeights_, 1));
}

} // namespace Tessaron
