#ifndef TESSARON_FEBASIS_ELEMENTS_HCURL_HCURLELEMSHI_HH
#define TESSARON_FEBASIS_ELEMENTS_HCURL_HCURLELEMSHI_HH

#include "FeBasis/Elements/FeHi.hh"
#include "FeBasis/Elements/HCurl/HCurlElems.hh"
#include "FeBasis/Elements/HCurl/HCurlField.hh"

namespace Tessaron {

//! Receives the functions of a kernel column by column: their local
//! components, their curls (three rows, or one scalar row on 2-D shapes),
//! or both. Refuses to write past the element's function count.
class HCurlColumns {
public:
  HCurlColumns(Matrix<double>* fn, Matrix<double>* curl, UInt dirs, UInt count);
  void Put(const HField& f);
  //! A gradient function: its curl is 0.
  void PutGradient(const HScalar& s) { Put(Grad(s)); }
  UInt Written() const { return col_; }

private:
  Matrix<double>* fn_;
  Matrix<double>* curl_;
  UInt dirs_, count_, col_ = 0;
};

//! Hierarchical HCurl element: one lowest-order function per edge, the
//! higher-order functions of edges, faces and the interior from the orders
//! of the FeHi part, and gradient functions on the entities whose gradient
//! flag is set. One kernel per shape gives the functions and their exact
//! curls in local coordinates; the mapping operations carry them to the
//! element.
class FeHCurlHi : public FeHCurl, public FeHi {
public:
  explicit FeHCurlHi(FEType type);
  FeHCurlHi(const FeHCurlHi& other) = default;
  ~FeHCurlHi() override = default;

  FeHCurlHi* Clone() const override = 0;
  bool IsIsotropic() const override { return isIsotropic; }
  void GetNumFncsPerEntity(StdVector<UInt>& out, EntityType type, UInt dof = 1) override;
  UInt GetNumFncs() const override;
  void GetNodalPermutation(StdVector<UInt>& perm, const Elem* elem, EntityType type, UInt entity) override;
  //! isoOrder; refused for an anisotropic element.
  UInt GetIsoOrder() const override;
  UInt GetMaxOrder() const override { return maxOrder; }
  void GetAnisoOrder(StdVector<UInt>& order) const override;
  void UpdateNumFncs() override;

  //! Gradient fields on one local edge, one local face, or everywhere.
  //! Every call marks the element changed.
  void SetEdgeGradients(UInt edge, bool flag);
  void SetFaceGradients(UInt face, bool flag);
  void SetUseGradients(bool flag);
  const StdVector<bool>& GetEdgeGradients() const { return edgeGradients; }
  const StdVector<bool>& GetFaceGradients() const { return faceGradients; }
  bool GetInteriorGradients() const { return interiorGradients; }

  //! As the H1 elements: the orders decide, the gradient flags do not.
  bool operator==(const FeHCurlHi& other) const { return SameOrders(other); }

  using FeHCurl::GetShFnc;
  void GetShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1) override;
  //! Three rows on volume shapes; one row of scalar curls divided by det J
  //! on the triangle and the quadrilateral.
  void GetCurlShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1) override;

  //! Local functions (one row per local direction) and local curls (three
  //! rows; one on 2-D shapes), one column per function.
  void CalcLocShFnc2(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem);
  void CalcLocCurlShFnc2(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem);

protected:
  //! The shape's functions at local coordinates x, in the element's order.
  virtual void Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const = 0;
  //! Functions of local edge e, face f and the interior for the current
  //! orders and flags; the defaults serve the tensor-product shapes.
  virtual UInt EdgeCount(UInt e) const;
  virtual UInt FaceCount(UInt f) const;
  virtual UInt InteriorCount() const;
  //! Runs the kernel into fn and/or curl, after recounting when needed.
  void Evaluate(Matrix<double>* fn, Matrix<double>* curl, const Vector<double>& x, const Elem* elem);

  StdVector<bool> edgeGradients;
  StdVector<bool> faceGradients;
  bool interiorGradients = false;

private:
  //! The last evaluation: one kernel run yields functions and curls, and
  //! callers usually ask for both at the same point. Valid for the same
  //! local point, mesh element and edge and face data, and dropped at every
  //! recount (any order or flag change).
  struct LastEvaluation {
    bool valid = false;
    const Elem* elem = nullptr;
    double x[3] = {0, 0, 0};
    StdVector<int> edges, faceFlags;
    Matrix<double> fn, curl;
  };
  bool MatchesLast(const Vector<double>& x, const Elem* elem) const;
  LastEvaluation last;
};

//! Has no functions: every count is 0 and the mappings leave their output.
class FeHCurlHiLine : public FeHCurlHi {
public:
  FeHCurlHiLine() : FeHCurlHi(ET_LINE2) {}
  FeHCurlHiLine* Clone() const override { return new FeHCurlHiLine(*this); }
  void UpdateNumFncs() override;
  void GetShFnc(Matrix<double>&, const LocPointMapped&, const Elem*, UInt = 1) override {}
  void GetCurlShFnc(Matrix<double>&, const LocPointMapped&, const Elem*, UInt = 1) override {}

protected:
  void Kernel(HCurlColumns&, const Vector<double>&, const Elem*) const override {}
};

//! Lowest order: one function per edge, and with a gradient flag the
//! gradient of the edge's quadratic bubble (edge orders 0 and 1 only).
class FeHCurlHiTria : public FeHCurlHi {
public:
  FeHCurlHiTria() : FeHCurlHi(ET_TRIA3) {}
  FeHCurlHiTria* Clone() const override { return new FeHCurlHiTria(*this); }

protected:
  void Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const override;
  UInt FaceCount(UInt) const override { return 0; }
};

//! The four lowest-order edge functions and the hexahedron's face
//! construction on the element itself.
class FeHCurlHiQuad : public FeHCurlHi {
public:
  FeHCurlHiQuad() : FeHCurlHi(ET_QUAD4) {}
  FeHCurlHiQuad* Clone() const override { return new FeHCurlHiQuad(*this); }
  //! The refusal of gradient fields on the edges, which have no gradient
  //! functions: who names the element, order its order.
  static std::string EdgeGradientsRefusal(const std::string& who, const std::string& order) {
    return who + " of order " + order +
           ": gradient fields on the edges of HCurl quadrilaterals are not available; switch them off";
  }

protected:
  void Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const override;
};

class FeHCurlHiHex : public FeHCurlHi {
public:
  FeHCurlHiHex() : FeHCurlHi(ET_HEXA8) {}
  FeHCurlHiHex* Clone() const override { return new FeHCurlHiHex(*this); }
  //! The local operations of the base: the kernel's functions and curls.
  void CalcLocShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1) override;
  void CalcLocCurlShFnc(Matrix<double>& out, const LocPointMapped& lpm, const Elem* elem, UInt comp = 1) override;

protected:
  void Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const override;
  UInt InteriorCount() const override;
};

class FeHCurlHiTet : public FeHCurlHi {
public:
  FeHCurlHiTet() : FeHCurlHi(ET_TET4) {}
  FeHCurlHiTet* Clone() const override { return new FeHCurlHiTet(*this); }

protected:
  void Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const override;
  UInt FaceCount(UInt f) const override;
  UInt InteriorCount() const override;
};

class FeHCurlHiWedge : public FeHCurlHi {
public:
  FeHCurlHiWedge() : FeHCurlHi(ET_WEDGE6) {}
  FeHCurlHiWedge* Clone() const override { return new FeHCurlHiWedge(*this); }

protected:
  void Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const override;
  UInt FaceCount(UInt f) const override;
  UInt InteriorCount() const override;
};

//! Lowest order only: the eight edge functions. Orders that would give
//! face or interior functions, and every gradient flag, are refused.
class FeHCurlHiPyra : public FeHCurlHi {
public:
  FeHCurlHiPyra() : FeHCurlHi(ET_PYRA5) {}
  FeHCurlHiPyra* Clone() const override { return new FeHCurlHiPyra(*this); }
  void UpdateNumFncs() override;
  //! The five vertex functions with their gradients; the rational term
  //! is dropped at and above the apex (1 - zeta < 1e-12).
  static void VertexFunctions(const Vector<double>& x, HScalar* N);

protected:
  void Kernel(HCurlColumns& out, const Vector<double>& x, const Elem* elem) const override;
  UInt FaceCount(UInt) const override { return 0; }
};

} // namespace Tessaron

#endif
