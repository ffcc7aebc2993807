// What a finite-element function hands on after numbering: external data
// into its coefficients, loads and Dirichlet values to the algebraic system,
// and the geometry of its equations.
#include <cmath>

#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/EntityList.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "General/Exception.hh"
#include "VELAX/algsys/AlgebraicSys.hh"

namespace Tessaron {

namespace {

//! The system a function feeds and its id there; refused when either is missing.
UInt SystemId(const BaseFeFunction& fn, AlgebraicSys* sys, const char* operation) {
  // The id is tested while still signed: the unset value -1 would turn into a huge unsigned id in
  // the cast below.
  if (sys == nullptr)
    RaiseError("FeFunction::" << operation << ": '" << fn.ToString() << "' is not registered with an algebraic system");
  if (fn.GetFctId() < 0)
    RaiseError("FeFunction::" << operation << ": '" << fn.ToString() << "' has no function id in the algebraic system");
  return static_cast<UInt>(fn.GetFctId());
}

//! The harmonic of a Dirichlet value in a multiharmonic system.
int HarmonicOf(const InhomDirichletBc& bc, const LocPointMapped& lp, const std::string& list) {
  if (bc.harmonicFct == nullptr)
    RaiseError("FeFunction::ApplyBCs: the Dirichlet condition on '" << list << "' of a multiharmonic system has no "
               << "harmonic function");
  std::complex<double> h;
  bc.harmonicFct->GetScalar(h, lp);
  // Truncation goes towards zero, so 2.9 gives harmonic 2 and -1.5 gives -1. The imaginary part is
  // ignored.
  return static_cast<int>(std::trunc(h.real()));
}

} // namespace

// Maps each data set onto the space and overwrites the coefficients it reaches; the others keep
// their values. Where two sets reach the same equation, the one visited later wins.
template <class T>
void FeFunction<T>::ApplyExternalData() {
  Vector<T>& sol = Coefficients();
  for (const auto& [data, lists] : externalData) {
    std::map<int, T> vals;
    MapOntoSpace(lists, data, vals, false, {}, true);
    // Equation 0 has no coefficient, and a negative equation is stored through its master, so both
    // are left out.
    for (const auto& [e, v] : vals)
      if (e > 0 && static_cast<UInt>(e) <= sol.GetSize())
        sol[e - 1] = v;
  }
}

// Each load takes one of two routes. An ordinary load is mapped onto its lists and handed over
// equation by equation; a conservative one fills a whole vector itself, and its lists are not
// used.
template <class T>
void FeFunction<T>::ApplyLoads() {
  const UInt id = SystemId(*this, algSys, "ApplyLoads");
  for (const auto& [load, lists] : loads) {
    if (!load->UseConservativeMapping()) {
      std::map<int, T> vals;
      MapOntoSpace(lists, load, vals, false, {}, true);
      // Negative equations are passed on with their sign, unlike in ApplyExternalData. Only
      // equation 0, which has no row, is dropped.
      for (const auto& [e, v] : vals)
        if (e != 0)
          algSys->SetNodeRHS(v, id, e);
      continue;
    }
    // Sized like the coefficient vector, so a conservative load needs Finalize to have allocated
    // it.
    Vector<T> rhs(Coefficients().GetSize(), T(0));
    load->MapConservative(feSpace, rhs);
    // The mapping runs in any case, but the vector is withheld when setting 1 is 1 and setting 2
    // is not 2. Settings (1, 2) hand it over and (1, 0) do not; with any other setting 1 it is
    // handed over.
    if (!(load->GetLoadMappingSetting(1) == 1 && load->GetLoadMappingSetting(2) != 2))
      algSys->SetFncRHS(rhs, id);
  }
}

// Does not ask for UseConservativeMapping, so here even conservative loads go through MapOntoSpace
// and the two methods can give different right-hand sides.
template <class T>
void FeFunction<T>::ApplyEqnLoads() {
  const UInt id = SystemId(*this, algSys, "ApplyEqnLoads");
  for (const auto& [load, lists] : loads) {
    std::map<int, T> vals;
    MapOntoSpace(lists, load, vals, false, {}, true);
    for (const auto& [e, v] : vals)
      if (e != 0)
        algSys->SetNodeRHS(v, id, e);
  }
}

// Conditions take one of three routes: element lists are mapped onto the space, node lists with a
// space-dependent value are evaluated node by node, and the rest get one value for the whole list.
// All three end in hand, which picks the harmonic or the plain call.
template <class T>
void FeFunction<T>::ApplyBCs() {
  const UInt id = SystemId(*this, algSys, "ApplyBCs");
  const bool multHarm = algSys->IsMultHarm();
  const UInt numDofs = feSpace->GetNumDofs();
  auto hand = [&](int eqn, const T& value, int harmonic) {
    if (multHarm)
      algSys->SetDirichlet_MultHarm(id, eqn, value, harmonic);
    else
      algSys->SetDirichlet(id, eqn, value);
  };
  for (UInt r = 0; r < inhomDirichletBcs.GetSize(); ++r) {
    const InhomDirichletBc& bc = *inhomDirichletBcs[r];
    if (!bc.entities || !bc.value)
      RaiseError("FeFunction::ApplyBCs: a Dirichlet condition of '" << ToString() << "' has no list or no value");
    const std::string listName = bc.entities->GetName();
    const EntityList::ListType type = bc.entities->GetType();
    if (type == EntityList::ELEM_LIST || type == EntityList::SURF_ELEM_LIST) {
      std::map<int, T> vals;
      // The only mapping in these sources that passes reuse as true. It also passes on the
      // condition's dofs and its choice of geometry, where loads and external data use an empty
      // set and the updated geometry.
      MapOntoSpace(EntityLists(1, bc.entities), bc.value, vals, true, bc.dofs, bc.updatedGeo);
      // Evaluated at an empty point, so one harmonic holds for the whole list and the harmonic
      // function must not depend on position here.
      const int harmonic = multHarm ? HarmonicOf(bc, LocPointMapped(), listName) : 0;
      for (const auto& [e, v] : vals)
        hand(e, v, harmonic);
      continue;
    }
    const CoefDependType depend = bc.value->GetDependType();
    if (depend == CoefFunction::SOLUTION)
      RaiseError("Boundary condition, which are not defined on elements are not allowed to be solution dependent!");
    // w has one entry per dof of the space, so with 3 dofs only 0, 1 and 2 may be indexed below.
    for (UInt d : bc.dofs)
      if (d >= numDofs)
        RaiseError("FeFunction::ApplyBCs: the Dirichlet condition on '" << listName << "' names dof " << d
                   << ", but '" << ToString() << "' has " << numDofs << " dofs");
    // The value per dof at a point; a scalar serves every dof.
    LocPointMapped p;
    Vector<T> w(numDofs, T(0));
    // Reads p and writes w by reference, so p has to be set before each call. A vector value may
    // be shorter than the space's dof count as long as it covers the prescribed dofs: 2 components
    // serve dofs {0, 1} of 3.
    auto evaluate = [&] {
      if (bc.value->GetDimType() == CoefFunction::SCALAR) {
        T s;
        bc.value->GetScalar(s, p);
        w.Init(s);
        return;
      }
      Vector<T> v;
      bc.value->GetVector(v, p);
      for (UInt d : bc.dofs)
        if (d >= v.GetSize())
          RaiseError("FeFunction::ApplyBCs: the value on '" << listName << "' gives " << v.GetSize()
                     << " components, but dof " << d << " is prescribed");
      for (UInt d = 0; d < numDofs && d < v.GetSize(); ++d)
        w[d] = v[d];
    };
    const bool atNodes = (depend == CoefFunction::SPACE || depend == CoefFunction::GENERAL) &&
                         type == EntityList::NODE_LIST;
    if (atNodes) {
      // Every node with its own equations and its own value.
      StdVector<int> eqns;
      for (EntityIterator it = bc.entities->GetIterator(); !it.IsEnd(); ++it) {
        // Only the node number is set; the point carries no element, so the value function has to
        // work from the number alone.
        p.lp.number = static_cast<int>(it.GetNode());
        evaluate();
        const int harmonic = multHarm ? HarmonicOf(bc, p, listName) : 0;
        for (UInt d : bc.dofs) {
          feSpace->GetEqns(eqns, it, d);
          for (int e : eqns)
            hand(e, w[d], harmonic);
        }
      }
      continue;
    }
    // One evaluation at an empty point covers every equation of the list, so the value cannot vary
    // from entity to entity on this route.
    evaluate();
    const int harmonic = multHarm ? HarmonicOf(bc, p, listName) : 0;
    StdVector<int> eqns;
    for (UInt d : bc.dofs) {
      feSpace->GetListEqns(eqns, bc.entities, d, BaseFE::ALL);
      for (int e : eqns)
        hand(e, w[d], harmonic);
    }
  }
}

// Edge spaces hand over the length and nodes of each edge, other spaces one coordinate vector per
// index. Both need the numbering of the space to be complete, since the mapping is built from its
// equations.
template <class T>
void FeFunction<T>::SetAlgSysGeometry() {
  // Called for its checks alone; the id is not needed, as the geometry calls take none.
  SystemId(*this, algSys, "SetAlgSysGeometry");
  std::unordered_map<int, FeSpace::IndexGeometry> map;
  int maxIndex = 0;
  UInt numDofs = 0;
  feSpace->GetIndexGeometryMapping(map, maxIndex, numDofs);
  if (feSpace->GetSpaceType() == FeSpace::SPACE_HCURL) {
    std::unordered_map<int, double> lengths;
    std::unordered_map<int, StdVector<UInt>> nodes;
    for (const auto& [eqn, geo] : map) {
      if (geo.points.GetSize() < 2 || geo.points[0].GetSize() != geo.points[1].GetSize())
        RaiseError("incompatible sizes");
      // The length is the straight distance between the first two points: (0, 0, 0) and (3, 4, 0)
      // give 5. Further points are ignored.
      double sum = 0.0;
      for (UInt k = 0; k < geo.points[0].GetSize(); ++k) {
        const double diff = geo.points[1][k] - geo.points[0][k];
        sum += diff * diff;
      }
      // Indices count from 1 and the keys from 0, so index 1 becomes key 0.
      const int key = static_cast<int>(geo.index) - 1;
      lengths[key] = std::sqrt(sum);
      nodes[key] = geo.nodes;
    }
    algSys->SetEdgeData(lengths, nodes);
    return;
  }
  StdVector<Vector<double>> coords(static_cast<UInt>(map.size()));
  // The map is unordered, so the index and not the visiting order decides the slot: of 4 entries,
  // index 4 goes to coords[3]. An index outside 1 to 4 would miss the array and is passed over.
  for (const auto& [eqn, geo] : map)
    if (geo.index >= 1 && geo.index <= coords.GetSize())
      coords[geo.index - 1] = geo.coords;
  algSys->SetEqnCoordinates(coords, numDofs);
}

// As in the other sources, each member defined here is instantiated by name for both entry types.
#define VRT_INSTANTIATE_SYSTEM(T)                                                                            \
  template void FeFunction<T>::ApplyExternalData();                                                          \
  template void FeFunction<T>::ApplyLoads();                                                                 \
  template void FeFunction<T>::ApplyEqnLoads();                                                              \
  template void FeFunction<T>::ApplyBCs();                                                                   \
  template void FeFunction<T>::SetAlgSysGeometry();
VRT_INSTANTIATE_SYSTEM(double)
VRT_INSTANTIATE_SYSTEM(std::complex<double>)
#undef VRT_INSTANTIATE_SYSTEM

} // namespace Tessaron
