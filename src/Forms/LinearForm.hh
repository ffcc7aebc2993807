#ifndef TESSARON_FORMS_LINEARFORM_HH
#define TESSARON_FORMS_LINEARFORM_HH

#include <complex>
#include <memory>
#include <string>

#include "Domain/ElemMapping/IntScheme.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "General/Exception.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

class EntityIterator;

//! The interface of the element right-hand-side integrators. A form keeps
//! work buffers and is used by one thread at a time: the assembly gives
//! every thread its own clone.
//!
//! What the assembly uses: Clone, PrepareAssembly (once per context before
//! the element loop), CalcElementVector of the entry type IsComplex names
//! (or, with KeepsRealPartOfComplex, the complex one and its real part),
//! SetFeSpace, IsMarked, GetKind and GetName.
class LinearForm {
public:
  using Complex = std::complex<double>;

  explicit LinearForm(bool updatedGeo) : updatedGeo_(updatedGeo) {}
  LinearForm(const LinearForm&) = default;
  LinearForm& operator=(const LinearForm&) = delete;
  virtual LinearForm* Clone() const = 0;
  virtual ~LinearForm() = default;

  //! The forms of the other entry type refuse.
  virtual void CalcElementVector(Vector<Complex>&, const EntityIterator&) { Refuse(); }
  virtual void CalcElementVector(Vector<double>&, const EntityIterator&) { Refuse(); }
  virtual std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  virtual bool IsComplex() const = 0;
  //! The space whose elements are integrated, and its integration rules.
  virtual void SetFeSpace(std::shared_ptr<FeSpace> space) {
    feSpace_ = std::move(space);
    intScheme_ = feSpace_ ? feSpace_->GetIntScheme() : nullptr;
  }
  virtual void PrepareAssembly() {}
  virtual bool IsMarked() const { return marked_; }
  virtual void SetMarked() { marked_ = true; }
  //! Entry i multiplies component i of a vector coefficient.
  virtual void SetComponentFactors(const Vector<double>& factors) { componentFactors_ = factors; }
  //! Divides the element vector by the element's volume.
  virtual void SetNormalizeByVolume() { normalizeByVolume_ = true; }

  int GetKind() const { return kind_; }
  bool UsesUpdatedGeo() const { return updatedGeo_; }
  bool NormalizesByVolume() const { return normalizeByVolume_; }
  bool KeepsRealPartOfComplex() const { return realPartOfComplex_; }
  std::shared_ptr<FeSpace> GetFeSpace() const { return feSpace_; }
  const Vector<double>& GetComponentFactors() const { return componentFactors_; }

protected:
  std::string name_;
  int kind_ = 0;
  bool updatedGeo_;
  bool marked_ = false;
  bool normalizeByVolume_ = false;
  std::shared_ptr<FeSpace> feSpace_;
  std::shared_ptr<IntScheme> intScheme_;
  //! The assembly computes the complex element vector and keeps its real part.
  bool realPartOfComplex_ = false;
  Vector<double> componentFactors_;

private:
  [[noreturn]] static void Refuse() { RaiseError("RhsIntegrator::CalcElementVector called this may not happen!"); }
};

} // namespace Tessaron

#endif
