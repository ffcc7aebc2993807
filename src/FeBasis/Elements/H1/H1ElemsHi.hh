#ifndef TESSARON_FEBASIS_ELEMENTS_H1_H1ELEMSHI_HH
#define TESSARON_FEBASIS_ELEMENTS_H1_H1ELEMSHI_HH

#include <array>

#include "FeBasis/Elements/FeH1.hh"
#include "FeBasis/Elements/FeHi.hh"

namespace Tessaron {

//! Hierarchical H1 element of any order: vertex functions, then the
//! integrated-Legendre functions of every edge, face and the interior, with
//! the orders of the FeHi part. Each shape has one kernel, CalcShFncT,
//! written over an arithmetic type and run with double (values),
//! DualNumber (local derivatives) and Polynomial (degrees). The values depend
//! on the point and on the orders and edge and face orientations of the
//! element, which change from element to element: GetShFnc keeps the values
//! of the integration points met since these last changed.
class FeH1Hi : public FeH1, public FeHi {
public:
  explicit FeH1Hi(FEType type);
  FeH1Hi(const FeH1Hi& other) = default;
  ~FeH1Hi() override = default;

  FeH1Hi* Clone() const override = 0;
  bool IsIsotropic() const override { return isIsotropic; }
  void GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt dof = 1) override;
  //! Recounts first when the orders changed.
  UInt GetNumFncs() const override;
  //! The identity of the entity's count: the kernels orient shared edge
  //! and face functions themselves.
  void GetNodalPermutation(StdVector<UInt>& perm, const Elem* elem, EntityType type, UInt entity) override;
  //! isoOrder when isotropic, else 0.
  UInt GetIsoOrder() const override { return isIsotropic ? isoOrder : 0; }
  UInt GetMaxOrder() const override { return maxOrder; }
  //! isoOrder per local direction when isotropic, else the last
  //! SetAnisoOrder argument.
  void GetAnisoOrder(StdVector<UInt>& order) const override;
  bool CoordIsInsideElem(const Vector<double>& coord, double tol) override;
  void UpdateNumFncs() override;
  //! The values of CalcShFnc; those of an integration point are kept while
  //! the orders and the orientations stay as they are (a consecutive run
  //! of alike elements) and returned for the same point again.
  void GetShFnc(Vector<double>& out, const LocPoint& lp, const Elem* elem, UInt comp = 1) override;
  using FeH1::GetShFnc;

  //! Same type and isotropy, then the same isotropic order or the same
  //! anisotropic, edge, face and interior orders (vectors of different
  //! length differ).
  bool operator==(const FeH1Hi& other) const { return SameOrders(other); }

protected:
  //! Functions of local face f and of the interior for the current orders;
  //! the defaults are the rules of the tensor-product shapes.
  virtual UInt FaceCount(UInt f) const;
  virtual UInt InteriorCount() const;
  //! Number of functions the current orders give.
  UInt CountFromOrders() const;
  //! Refuses to evaluate when the element's function count is not what the
  //! orders give (the output would be overrun or left short).
  void CheckCount() const;

private:
  //! The values of one integration point (by its number) and the
  //! generation of the orientation and orders they were computed for.
  struct KeptValues {
    Vector<double> coords;
    Vector<double> values;
    UInt generation = 0;
  };
  //! Integration points beyond this number are not kept.
  static constexpr int MAX_KEPT_POINTS = 1024;
  //! Compares the orders and elem's edge signs and face flags with those
  //! of the last element and takes them; a change starts a new generation.
  //! Only a new element or an order setter since makes it look. False
  //! when elem lacks the data (the kernel then names the fault).
  bool TakeOrientation(const Elem* elem);

  //! What the orders gave at the last recount.
  UInt countedFncs = 0;
  //! Orders, edge signs and face flags of the last element, and their count.
  std::array<int, 64> orientation_{};
  UInt orientationSize_ = 0;
  UInt generation_ = 1;
  const Elem* lastElem_ = nullptr;
  UInt lastOrderStamp_ = 0;
  StdVector<KeptValues> kept_;
};

//! The three callers of a shape's kernel, shared by all shapes: values with
//! double, local derivatives with DualNumber<D>, degrees with Polynomial<D>.
template <class Shape, UInt D>
class FeH1HiShape : public FeH1Hi {
public:
  using FeH1Hi::FeH1Hi;
  void CalcShFnc(Vector<double>& out, const Vector<double>& coord, const Elem* elem, UInt comp = 1) override;
  //! One row per function, one column per local direction.
  void CalcLocDerivShFnc(Matrix<double>& out, const Vector<double>& coord, const Elem* elem,
                         UInt comp = 1) override;
  void CalcShFncDegrees(Matrix<UInt>& degrees, const Elem* elem) override;
};

class FeH1HiLine : public FeH1HiShape<FeH1HiLine, 1> {
public:
  FeH1HiLine() : FeH1HiShape(ET_LINE2) {}
  FeH1HiLine* Clone() const override { return new FeH1HiLine(*this); }
  //! x: the local coordinate.
  template <class T, class Out>
  void CalcShFncT(const T* x, const Elem* elem, Out& out) const;
};

class FeH1HiQuad : public FeH1HiShape<FeH1HiQuad, 2> {
public:
  FeH1HiQuad() : FeH1HiShape(ET_QUAD4) {}
  FeH1HiQuad* Clone() const override { return new FeH1HiQuad(*this); }
  template <class T, class Out>
  void CalcShFncT(const T* x, const Elem* elem, Out& out) const;
};

class FeH1HiHex : public FeH1HiShape<FeH1HiHex, 3> {
public:
  FeH1HiHex() : FeH1HiShape(ET_HEXA8) {}
  FeH1HiHex* Clone() const override { return new FeH1HiHex(*this); }
  template <class T, class Out>
  void CalcShFncT(const T* x, const Elem* elem, Out& out) const;
};

class FeH1HiTria : public FeH1HiShape<FeH1HiTria, 2> {
public:
  FeH1HiTria() : FeH1HiShape(ET_TRIA3) {}
  FeH1HiTria* Clone() const override { return new FeH1HiTria(*this); }
  template <class T, class Out>
  void CalcShFncT(const T* x, const Elem* elem, Out& out) const;

protected:
  UInt FaceCount(UInt f) const override;
};

class FeH1HiTet : public FeH1HiShape<FeH1HiTet, 3> {
public:
  FeH1HiTet() : FeH1HiShape(ET_TET4) {}
  FeH1HiTet* Clone() const override { return new FeH1HiTet(*this); }
  template <class T, class Out>
  void CalcShFncT(const T* x, const Elem* elem, Out& out) const;

protected:
  UInt FaceCount(UInt f) const override;
  UInt InteriorCount() const override;
};

class FeH1HiWedge : public FeH1HiShape<FeH1HiWedge, 3> {
public:
  FeH1HiWedge() : FeH1HiShape(ET_WEDGE6) {}
  FeH1HiWedge* Clone() const override { return new FeH1HiWedge(*this); }
  template <class T, class Out>
  void CalcShFncT(const T* x, const Elem* elem, Out& out) const;

protected:
  UInt FaceCount(UInt f) const override;
  UInt InteriorCount() const override;
};

//! Functions of one triangular face of order p >= 3 in the barycentric
//! coordinates a, b, c of its oriented vertices, written from out[at] on;
//! returns their number, (p - 1)(p - 2)/2.
template <class T, class Out>
UInt CalcTriaFaceShFncT(UInt at, UInt p, const T& a, const T& b, const T& c, Out& out);
//! Interior functions of a tetrahedron of order p >= 4, from out[at] on;
//! returns their number, (p - 1)(p - 2)(p - 3)/6.
template <class T, class Out>
UInt CalcTetInnerShFncT(UInt at, UInt p, const T& l1, const T& l2, const T& l3, const T& l4, Out& out);

} // namespace Tessaron

#endif
