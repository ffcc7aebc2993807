#ifndef TESSARON_VELAX_EXTERNAL_ARPACK_ARPACKSOLVER_HH
#define TESSARON_VELAX_EXTERNAL_ARPACK_ARPACKSOLVER_HH

#include <memory>
#include <string>

#include "MatVec/Vector.hh"

namespace Tessaron {

class ArpackMatInterface;
class ParamNode;

//! The driver that talks to ARPACK (arpack-ng through its C interface):
//! settings from the eigensolver's element, the reverse-communication loops
//! of the implicitly restarted Lanczos (DSAUPD/DSEUPD) and Arnoldi
//! (ZNAUPD/ZNEUPD) methods in shift-and-invert mode, and the results of the
//! last run. Every product and shifted solve goes to the ArpackMatInterface
//! given to Init; the driver never sees a matrix.
//!
//! Settings (read only when present): tolerance (1e-8), maxIt (5000, the
//! limit of ARPACK's update iterations and of the request loop),
//! arnoldiFactor (2.0; NCV = max(NEV + 2, NEV * factor)), which ("LM"),
//! logging (false: ARPACK's own trace output).
//!
//! ARPACK's trace settings live in one global block of the library: the
//! last driver constructed or initialised for a quadratic problem decides.
class ArpackSolver {
public:
  explicit ArpackSolver(std::shared_ptr<ParamNode> xml);
  virtual ~ArpackSolver();
  ArpackSolver(const ArpackSolver&) = delete;
  ArpackSolver& operator=(const ArpackSolver&) = delete;

  //! The problem: n unknowns, WHICH, BMAT ("I" or "G"), compute mode (1
  //! shift_and_invert, 2 buckling, else regular: OP = A of a standard
  //! problem, products with A only) and the result entry type.
  void Init(ArpackMatInterface* matInterface, int size, const std::string& which,
            const std::string& bmat, int computeMode, bool isComplex);
  //! The linearised quadratic problem of size = 2n unknowns; sets tolerance
  //! 1e-10 and maxIt 10000 and switches the trace output off.
  void InitQuadratic(ArpackMatInterface* matInterface, int size, const std::string& which,
                     int computeMode);

  //! The runs; each returns the number of eigenpairs stored.
  int SolveSymmetric(int nev, Double shift);
  int SolveComplex(int nev, const Complex& shift);
  //! Keeps the eigenvalues with a non-negative imaginary part, sorted by it.
  int SolveQuadratic(int nev, const Complex& shift);

  void GetRealEigenValue(UInt index, Double& value) const;
  void GetComplexEigenValue(UInt index, Complex& value) const;
  //! The first of the size entries of eigenvector index.
  const Double* GetRealEigenVector(UInt index) const;
  const Complex* GetComplexEigenVector(UInt index) const;
  //! ||A x - lambda B x|| / |lambda| of eigenpair index.
  void GetRelativeResidual(UInt index, Double& value) const;

  static std::string GetInfoText(int info);
  //! The settings of the last run below node.
  void WriteInfo(const std::shared_ptr<ParamNode>& node) const;

  int GetNev() const { return nev_; }
  int GetNcv() const { return ncv_; }
  unsigned GetMaxIt() const { return maxIt_; }
  Double GetTolerance() const { return tolerance_; }
  const std::string& GetWhich() const { return which_; }
  Complex GetShift() const { return shift_; }

  // Requests served in the last SolveSymmetric or SolveComplex.
  int rciTotal_ = 0;
  int rciSolveX_ = 0;
  int rciSolveBX_ = 0;
  int rciMatvecBX_ = 0;

private:
  //! NEV, NCV (capped at N with a warning) and the result sizes of a run.
  void SizeRun(int nev, const Complex& shift);
  template <class T> int SolveShiftInvert(int nev, const Complex& shift);
  template <class T> Vector<T>& Values() const;
  template <class T> Vector<T>& Vectors() const;
  //! Runs aupd and serves its requests until ARPACK is done or maxIt_ calls
  //! have been made; true when done.
  template <class Aupd, class Serve> bool ReverseCommunication(int& ido, Aupd aupd, Serve serve,
                                                              const char* routine);
  [[noreturn]] void IterationLimit() const;

  ArpackMatInterface* matInterface_ = nullptr;
  int computeMode_ = 1;
  std::string which_;
  std::string whichParam_;
  std::string bmat_ = "G";
  Double tolerance_ = 1e-8;
  Complex shift_ = Complex(0.0, 0.0);
  int nev_ = 0;
  unsigned maxIt_ = 5000;
  int ncv_ = 0;
  Double arnoldiFactor_ = 2.0;
  int size_ = 0;
  bool logging_ = false;
  bool isComplex_ = false;
  std::unique_ptr<Vector<Double>> realValues_;
  std::unique_ptr<Vector<Double>> realVectors_;
  std::unique_ptr<Vector<Complex>> complexValues_;
  std::unique_ptr<Vector<Complex>> complexVectors_;
  Vector<Double> residuals_;
  //! Eigenpairs stored by the last run; the getters refuse an index beyond.
  int numStored_ = 0;
};

} // namespace Tessaron

#endif
