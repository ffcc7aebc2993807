#ifndef TESSARON_VELAX_PRECOND_BNPRECOND_HH
#define TESSARON_VELAX_PRECOND_BNPRECOND_HH

#include "General/Exception.hh"
#include "MatVec/Vector.hh"
#include "VELAX/precond/BasePrecond.hh"

namespace Tessaron {

//! Narrows the abstract operands of BasePrecond to the concrete matrix class
//! and Vector<T> (a wrong class raises std::bad_cast), calls the typed
//! operation of the concrete preconditioner Precond and keeps the set-up
//! state that guards Apply.
template <class Precond, class Matrix, class T>
class BNPrecond : public BasePrecond {
public:
  void Setup(BaseMatrix& sysMat) override {
    Matrix& mat = dynamic_cast<Matrix&>(sysMat);
    // A failed set-up must not leave an earlier, now overwritten one usable.
    isSetup = false;
    Self().Setup(mat);
    isSetup = true;
  }

  //! Only preconditioners with a typed auxiliary set-up (they declare
  //! HAS_TYPED_SETUP_AUX) accept it; the others refuse instead of claiming a
  //! set-up that did not happen.
  void SetupAux(BaseMatrix& sysMat, BaseMatrix& auxMat, int kind,
                const StdVector<StdVector<UInt>>& edges, const StdVector<UInt>& nodes) override {
    Matrix& mat = dynamic_cast<Matrix&>(sysMat);
    Matrix& aux = dynamic_cast<Matrix&>(auxMat);
    if constexpr (requires { Precond::HAS_TYPED_SETUP_AUX; }) {
      isSetup = false;
      Self().SetupAux(mat, aux, kind, edges, nodes);
      isSetup = true;
    } else {
      RaiseError("This preconditioner has no set-up with an auxiliary matrix");
    }
  }

  void Apply(const BaseMatrix& sysMat, const BaseVector& r, BaseVector& z) override {
    const Matrix& mat = dynamic_cast<const Matrix&>(sysMat);
    const Vector<T>& rr = dynamic_cast<const Vector<T>&>(r);
    Vector<T>& zz = dynamic_cast<Vector<T>&>(z);
    if (!isSetup)
      RaiseError("Preconditioner used before Setup!");
    Self().Apply(mat, rr, zz);
  }

private:
  Precond& Self() { return static_cast<Precond&>(*this); }
};

} // namespace Tessaron

#endif
