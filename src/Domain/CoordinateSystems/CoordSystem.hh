#ifndef TESSARON_DOMAIN_COORDINATESYSTEMS_COORDSYSTEM_HH
#define TESSARON_DOMAIN_COORDINATESYSTEMS_COORDSYSTEM_HH

#include <complex>
#include <memory>
#include <string>

#include "Domain/ElemMapping/LocPointMapped.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"

namespace Tessaron {

class Grid;
class ParamNode;

//! A coordinate system: translates between the grid's global Cartesian
//! coordinates and the coordinates in which points, vectors and tensors are
//! stated, and names the components of vectors.
//!
//! Everything is defined in this header, so that code which only calls the
//! virtual operations (the expression parser) needs no link to the mesh.
//! Operations a kind of system does not provide fail with a fixed text.
class CoordSystem {
public:
  //! dim is the grid's dimension, or 3 without a grid.
  explicit CoordSystem(const std::string& name = "", Grid* grid = nullptr,
                       std::shared_ptr<ParamNode> paramNode = nullptr);
  virtual ~CoordSystem() = default;

  //! Writes a description into the information tree; nothing here.
  virtual void ToInfo(std::shared_ptr<ParamNode> info) const { (void)info; }
  virtual void Local2GlobalCoord(Vector<double>& global, const Vector<double>& local) const {
    (void)global, (void)local;
    Refuse("Local2GlobalCoord");
  }
  virtual void Global2LocalCoord(Vector<double>& local, const Vector<double>& global) const {
    (void)local, (void)global;
    Refuse("Global2LocalCoord");
  }
  virtual void GetGlobRotationMatrix(Matrix<double>& rot, const Vector<double>& globalPoint) const {
    (void)rot, (void)globalPoint;
    Refuse("GetGlobRotationMatrix");
  }
  //! Maps the point through its shape map, then the overload above.
  virtual void GetGlobRotationMatrix(Matrix<double>& rot, const LocPointMapped& lpm) const;
  virtual void GetFullGlobRotationMatrix(Matrix<double>& rot) const {
    (void)rot;
    Refuse("GetFullGlobRotationMatrix");
  }
  virtual void Local2GlobalVector(Vector<std::complex<double>>& global,
                                  const Vector<std::complex<double>>& local) const {
    (void)global, (void)local;
    Refuse("Local2GlobalVector");
  }
  virtual void Local2GlobalVector(Vector<double>& global, const Vector<double>& local) const {
    (void)global, (void)local;
    Refuse("Local2GlobalVector");
  }
  //! The vector given in the system's components at globalPoint, in global
  //! Cartesian components. A system whose directions are the same
  //! everywhere answers through the forms above; a curvilinear one
  //! overrides these.
  virtual void Local2GlobalVector(Vector<std::complex<double>>& global,
                                  const Vector<std::complex<double>>& local,
                                  const Vector<double>& globalPoint) const {
    (void)globalPoint;
    Local2GlobalVector(global, local);
  }
  virtual void Local2GlobalVector(Vector<double>& global, const Vector<double>& local,
                                  const Vector<double>& globalPoint) const {
    (void)globalPoint;
    Local2GlobalVector(global, local);
  }
  //! Component number (from 1) of a component name.
  virtual UInt GetVecComponent(const std::string& name, bool noThrow) const {
    (void)name, (void)noThrow;
    Refuse("GetVecComponent");
  }
  //! Name of component c, counted from 1.
  virtual std::string GetDofName(UInt c) const {
    (void)c;
    Refuse("GetDofName");
  }

  virtual UInt GetDim() const { return dim_; }
  const std::string& GetName() const { return name_; }
  const Grid* GetGrid() const { return grid_; }
  std::shared_ptr<ParamNode> GetParamNode() const { return paramNode_; }

protected:
  [[noreturn]] void Refuse(const char* operation) const {
    RaiseError("CoordSystem::" << operation << " not overwritten by coordinate system '" << name_
               << "'");
  }

  std::string name_;
  UInt dim_;
  Vector<double> origin_;
  Matrix<double> rotationMatrix_;
  Vector<double> axisA_;
  Matrix<double> globRotationMatrix_;
  Matrix<double> fullGlobRotationMatrix_;
  Vector<double> axisB_;
  Grid* grid_;
  std::shared_ptr<ParamNode> paramNode_;
};

} // namespace Tessaron

#include "Domain/Mesh/Grid.hh"

namespace Tessaron {

__attribute__((no_sanitize("vptr"))) inline CoordSystem::CoordSystem(const std::string& name, Grid* grid,
                                std::shared_ptr<ParamNode> paramNode)
    : name_(name), dim_(grid ? grid->GetDim() : 3), grid_(grid), paramNode_(std::move(paramNode)) {}

// A plain virtual call: the dynamic-type check of the sanitizer would tie
// every user of this header (the expression parser) to the mesh library.
__attribute__((no_sanitize("vptr"))) inline void
CoordSystem::GetGlobRotationMatrix(Matrix<double>& rot, const LocPointMapped& lpm) const {
  if (!lpm.shapeMap)
    RaiseError("CoordSystem::GetGlobRotationMatrix: the local point has no shape map");
  Vector<double> globalPoint;
  lpm.shapeMap->Local2Global(globalPoint, lpm.lp);
  GetGlobRotationMatrix(rot, globalPoint);
}

} // namespace Tessaron

#endif
