#ifndef TESSARON_VELAX_SOLVER_FEASTEIGENSOLVER_HH
#define TESSARON_VELAX_SOLVER_FEASTEIGENSOLVER_HH

#include <memory>
#include <string>
#include <vector>

#include "VELAX/solver/BaseEigenSolver.hh"

namespace Tessaron {

class StdMatrix;

//! All eigenvalues inside a contour (an interval of the real axis or a
//! contour of segments from the parameters) of standard, generalised and
//! quadratic problems of every problem type, by the FEAST-shaped
//! contour-integral layer of external/feast (its inner solves always run in
//! double precision; "precision" is recorded only).
//!
//! Settings (inserted when missing): logging (false), stopCrit (12: stop at
//! a relative residual of 10^-stopCrit), maxRefinementLoops (20),
//! stochasticEstimate (false: true returns only an estimate of the count),
//! precision ("double" or single), m0 (0: the subspace size M0 is N; refused
//! when N M0 complex values would pass 1 GiB), Ne (contour nodes: 8 for a
//! Hermitian half contour, 16 for a full one), eigenValues/customContour.
//! A search that fails (no convergence, M0 too small, bad input, a failed
//! inner or reduced solve) raises an Exception after up to three attempts
//! for code -3; an empty search and the estimate only warn.
class FeastEigenSolver : public BaseEigenSolver {
public:
  FeastEigenSolver(std::shared_ptr<SolStrategy> strategy, ParamPtr xml, ParamPtr solverList,
                   ParamPtr precondList, ParamPtr infoNode);
  ~FeastEigenSolver() override;

  void SetupQuadraticFreq(const BaseMatrix&, const BaseMatrix&, const BaseMatrix&, UInt,
                          double) override {}
  void SetupGeneralizedFreq(const BaseMatrix& A, const BaseMatrix& B, UInt numFreq,
                            double freqShift, bool sort, bool bloch) override;
  void SetupStandardFreq(const BaseMatrix& A, UInt numFreq, double freqShift) override;
  //! (K + lambda C + lambda^2 M) x = 0
  void SetupQuadratic(const BaseMatrix& K, const BaseMatrix& C, const BaseMatrix& M) override;
  void SetupGeneralized(const BaseMatrix& A, const BaseMatrix& B, bool isHermitian) override;
  void SetupStandard(const BaseMatrix& A, bool isHermitian) override;
  void CalcEigenFrequencies(BaseVector&, BaseVector&) override;
  void CalcEigenValues(BaseVector&, BaseVector&, UInt, double) override;
  void CalcEigenValuesComplexShift(BaseVector&, BaseVector&, UInt, Complex) override;
  //! Real eigenvalues and error bounds for real symmetric and Hermitian
  //! problems of degree 0 and 1, complex ones otherwise.
  void CalcEigenValuesInInterval(BaseVector& vals, BaseVector& errs, double min,
                                 double max) override;
  void CalcEigenValuesFromSettings(BaseVector& vals, BaseVector& errs) override;
  //! Right (or, for non-Hermitian problems, left) eigenvector of the last search.
  void GetEigenMode(UInt index, Vector<Complex>& mode, bool right = true) override;
  void GetEigenModeUnscaled(UInt, Vector<Complex>&) override {}
  //! Refused: a contour search over an interval gives no extremal eigenvalues.
  void CalcConditionNumber(const BaseMatrix&, double&, Vector<double>&, Vector<double>&) override;

  static std::string GetInfoText(int code);

  // For inspection.
  const std::vector<int>& GetFpm() const { return fpm_; }
  int GetInfo() const { return info_; }
  int GetNumFound() const { return numFound_; }
  int GetEstimate() const { return estimate_; }
  int GetSubspaceSize() const { return subspaceSize_; }
  int GetDegree() const { return degree_; }
  const std::vector<int>& GetRowPtrA() const { return rowPtrA_; }
  const std::vector<int>& GetColIndPoly() const { return colIndPoly_; }
  int GetNnzMax() const { return nnzMax_; }
  const std::vector<double>& GetContourNodes() const { return contourNodes_; }
  const std::vector<double>& GetContourWeights() const { return contourWeights_; }
  const std::vector<int>& GetSegmentTypes() const { return segmentTypes_; }

protected:
  //! One call of the layer's driver for the set-up and the contour.
  virtual void RunFeast(BaseVector& vals, BaseVector& errs);
  //! RunFeast up to three times while the code is -3; failures raise.
  void SolveWithRetries(BaseVector& vals, BaseVector& errs);

  int info_ = -10;
  //! Eigenpairs of the last search; 0 after an estimate, which is in estimate_.
  int numFound_ = 0;
  int estimate_ = 0;

private:
  //! The settings of a set-up and fpm from them; precision only with readAll.
  void ReadSettings(bool readAll);
  //! N, M0, the mode storage and A's index arrays.
  void SizeProblem(const BaseMatrix& A);
  //! The set-up shared by the standard (B null), generalized and quadratic
  //! problems; degree_ is set by the caller first, as SizeProblem reads it.
  void SetupMatrices(const BaseMatrix& A, const BaseMatrix* B, bool isHermitian);
  static const StdMatrix& Narrow(const BaseMatrix& mat);
  static void OneBased(const StdMatrix& mat, std::vector<int>& rowPtr, std::vector<int>& colInd);
  //! mat, checked against N, with its 1-based index arrays.
  const StdMatrix* Take(const BaseMatrix& mat, const char* which, std::vector<int>& rowPtr,
                        std::vector<int>& colInd);
  bool HermitianContour() const;
  //! Ne with its default, inserted when missing; refused beyond 1 to 100000.
  UInt ReadNodeCount(UInt def);
  void WriteInfo();
  int& Fpm(int i) { return fpm_[static_cast<std::size_t>(i - 1)]; }

  ParamPtr infoNode_;
  ParamPtr xml_;
  const StdMatrix* matA_ = nullptr;
  const StdMatrix* matB_ = nullptr;
  const StdMatrix* matC_ = nullptr;
  std::vector<int> rowPtrA_, rowPtrB_, rowPtrC_, rowPtrPoly_;
  std::vector<int> colIndA_, colIndB_, colIndC_, colIndPoly_;
  std::vector<int> fpm_;
  int size_ = 0;
  int nnzA_ = 0, nnzB_ = 0, nnzC_ = 0, nnzMax_ = 0;
  int subspaceSize_ = 0;
  int singlePrecision_ = 1;
  std::vector<Complex> modes_;
  std::vector<Complex> leftModes_;
  int degree_ = 0;
  bool stochasticEstimate_ = false;
  int numSegments_ = 0;
  std::vector<double> segmentEnds_;
  std::vector<int> segmentTypes_;
  std::vector<int> segmentNodes_;
  int numContourNodes_ = 0;
  std::vector<double> contourNodes_;
  std::vector<double> contourWeights_;
  double searchRegion_[3] = {0.0, 0.0, 0.0};
  char uplo_ = 'U';
  int loop_ = -1;
};

} // namespace Tessaron

#endif
