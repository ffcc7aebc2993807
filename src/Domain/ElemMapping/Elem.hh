#ifndef TESSARON_DOMAIN_ELEMMAPPING_ELEM_HH
#define TESSARON_DOMAIN_ELEMMAPPING_ELEM_HH

#include <map>
#include <memory>
#include <utility>

#include "Domain/ElemMapping/ElemShape.hh"
#include "General/Enum.hh"
#include "General/ElementTypes.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Region id: the index in the grid's region table; -1 no region, -2 all.
using RegionIdType = int;

struct Elem;

//! Extension record of one element: edge and face numbers, neighbours and
//! midpoint. Most runs (comparison, conversion) never need them, so a grid
//! makes its elements' records only when one of these is asked for; until
//! then its elements read the shared empty record.
struct ElemExtendedInfo {
  //! Per local edge the global edge number (from 1), signed: + when the
  //! global number of the edge's first local vertex is the smaller one.
  StdVector<int> edges;
  //! Per local face the global face number (from 1).
  StdVector<UInt> faces;
  //! Per local face the orientation code of its local vertex order.
  StdVector<int> faceFlags;
  //! (element, number of shared nodes) for every other element that shares a
  //! node; null until the grid builds it, replaced when rebuilt.
  std::unique_ptr<StdVector<std::pair<Elem*, UInt>>> neighbours;
  //! Global midpoint of the element.
  Vector<double> midPoint = Vector<double>(3, 0.0);

  //! The empty record that elements read before they get their own; never
  //! written.
  static const ElemExtendedInfo& Empty();
};

//! A mesh element. The grid owns the records; other code keeps plain pointers.
struct Elem {
  Elem() = default;
  //! Records own their extension record, so they are not copied.
  Elem(const Elem&) = delete;
  Elem& operator=(const Elem&) = delete;
  //! Deletes the extension record when it owns it; the connectivity frees
  //! its storage unless it wraps an array owned elsewhere.
  virtual ~Elem();

  //! The extension record: null for an element that has none, the shared
  //! empty record (ElemExtendedInfo::Empty()) for a grid element whose own
  //! record is not made yet. Safe to call from parallel code.
  const ElemExtendedInfo* Extended() const { return extended; }
  //! The element's own record, to be filled: made here (and owned by the
  //! element) when it has none or reads the shared empty one. Making records
  //! one by one is not for parallel loops: a grid makes those of all its
  //! elements in one pass before it fills them.
  ElemExtendedInfo& ExtendedForUpdate();
  //! Makes the element use record (null: the shared empty one), kept
  //! elsewhere unless owned is true; a record it owned before is deleted.
  void SetExtended(ElemExtendedInfo* record, bool owned);
  //! Drops the element's own record: it reads the shared empty one again.
  void DeferExtended() { SetExtended(nullptr, false); }
  //! Whether the element reads the shared empty record.
  bool ExtendedPending() const { return extended == &ElemExtendedInfo::Empty(); }

  UInt elemNum = 0;          //!< 1-based within the grid; 0 in a fresh record
  FEType type = ET_UNDEF;
  RegionIdType regionId = -1;
  //! False when the extension record lies in storage of the grid, which
  //! frees it with all others, or is the shared empty record.
  bool ownsExtended = true;
  //! Global node numbers (1-based) in local node order.
  StdVector<UInt> connect;
  //! The storage behind Extended(): read the record through Extended(),
  //! change it through ExtendedForUpdate() or SetExtended(). Const, so that
  //! no one writes into the shared empty record through it.
  const ElemExtendedInfo* extended = nullptr;

  //! Reference shape of an element type; UNDEF for types without one.
  static ShapeType GetShapeType(FEType type);
  //! Record of the linear element type of a shape (HEX gives HEXA8).
  static const ElemShape& GetShapeByShapeType(ShapeType shape);
  //! Fills the reference-shape table with the 19 element types.
  static void InitShapes();

  //! The two end nodes (global numbers) of the element's edge whose
  //! absolute global number is edgeNum, in the edge's local order.
  void GetEdgeNodes(int edgeNum, StdVector<UInt>& nodes) const;
  //! All nodes (global numbers) of the element's face with global number faceNum.
  void GetFaceNodes(UInt faceNum, StdVector<UInt>& nodes) const;
  //! Permutes the connectivity of an inverted element into proper
  //! orientation; regionNames gives the name of the region for the message
  //! of a type that has no correction (then nothing is changed).
  void CorrectConnectivity(const Enum<RegionIdType>& regionNames);

  //! The global reference-shape table. Only the 19 element types have an
  //! entry; a lookup of any other type inserts an empty record, so read
  //! only present types from parallel code.
  static std::map<FEType, ElemShape> shapes;
};

//! An element of a surface region; knows its neighbouring volume elements.
struct SurfElem : public Elem {
  SurfElem() = default;
  //! First and second neighbour; null when absent.
  Elem* volElems[2] = {nullptr, nullptr};
};

//! Element of a non-conforming interface or a discontinuous-Galerkin
//! surface element; held by shared pointers.
struct NcSurfElem : public SurfElem {
  NcSurfElem();
  //! Local coordinates of each node in the reference element of the first
  //! volume neighbour.
  StdVector<Vector<double>> locCoords;
  //! The interface elements that lie on the same face.
  StdVector<std::shared_ptr<NcSurfElem>> neighbours;
};

} // namespace Tessaron

#endif
