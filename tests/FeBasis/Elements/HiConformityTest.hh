#ifndef TESSARON_TESTS_FEELEMENTS_HICONFORMITYTEST_HH
#define TESSARON_TESTS_FEELEMENTS_HICONFORMITYTEST_HH

// Two elements placed in space so that they share a face, with global node
// numbers from a random numbering of the physical vertices: the orientation
// of every shared edge and face then depends on the numbering only.

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "HiTestSupport.hh"

namespace Tessaron::Test {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>; // columns

//! An element as an affine image of its reference shape: physical point
//! p0 + J (r - R_1), R_1 the reference coordinates of vertex 1.
struct Placement {
  FEType type;
  Vec3 p0;
  Mat3 J; // J[c] is column c
};

inline Vec3 RefVertex(FEType type, UInt v) {
  const ElemShape& s = Elem::shapes.at(type);
  Vec3 r{0, 0, 0};
  for (UInt d = 0; d < s.dim; ++d)
    r[d] = s.nodeCoords[v][d];
  return r;
}

inline Vec3 ToPhysical(const Placement& pl, const Vec3& r) {
  const Vec3 r1 = RefVertex(pl.type, 0);
  Vec3 x = pl.p0;
  for (UInt c = 0; c < 3; ++c)
    for (UInt d = 0; d < 3; ++d)
      x[d] += pl.J[c][d] * (r[c] - r1[c]);
  return x;
}

inline Vec3 ToLocal(const Placement& pl, const Vec3& x) {
  const Mat3& J = pl.J; // J[c][d]: row d, column c
  auto a = [&](int d, int c) { return J[c][d]; };
  const double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                     a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                     a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
  double inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv[i][j] = (a(i1, j1) * a(i2, j2) - a(i1, j2) * a(i2, j1)) / det;
    }
  const Vec3 r1 = RefVertex(pl.type, 0);
  Vec3 r = r1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[i] += inv[i][j] * (x[j] - pl.p0[j]);
  return r;
}

inline std::vector<Vec3> PhysicalVertices(const Placement& pl) {
  std::vector<Vec3> v;
  for (UInt i = 0; i < Elem::shapes.at(pl.type).numVertices; ++i)
    v.push_back(ToPhysical(pl, RefVertex(pl.type, i)));
  return v;
}

//! Global node numbers of both elements from a random numbering of their
//! distinct physical vertices.
inline std::pair<std::vector<UInt>, std::vector<UInt>> NumberVertices(const Placement& a, const Placement& b,
                                                                       std::mt19937& rng) {
  auto key = [](const Vec3& x) {
    return std::array<long, 3>{std::lround(x[0] * 1e6), std::lround(x[1] * 1e6), std::lround(x[2] * 1e6)};
  };
  std::map<std::array<long, 3>, UInt> ids;
  for (const Placement* pl : {&a, &b})
    for (const Vec3& x : PhysicalVertices(*pl))
      ids.emplace(key(x), 0);
  std::vector<UInt> numbers(ids.size());
  std::iota(numbers.begin(), numbers.end(), 1u);
  std::shuffle(numbers.begin(), numbers.end(), rng);
  UInt k = 0;
  for (auto& id : ids)
    id.second = numbers[k++] * 3; // gaps: node numbers need not be dense
  std::vector<UInt> na, nb;
  for (const Vec3& x : PhysicalVertices(a))
    na.push_back(ids.at(key(x)));
  for (const Vec3& x : PhysicalVertices(b))
    nb.push_back(ids.at(key(x)));
  return {na, nb};
}

//! First function index of every vertex, edge, face and the interior.
struct EntityOffsets {
  std::vector<UInt> vertex, edge, face;
  UInt interior = 0, total = 0;
};

template <class FE>
EntityOffsets Offsets(FE& fe) {
  EntityOffsets o;
  UInt at = 0;
  for (auto [type, list] : {std::pair{BaseFE::VERTEX, &o.vertex}, std::pair{BaseFE::EDGE, &o.edge},
                            std::pair{BaseFE::FACE, &o.face}}) {
    StdVector<UInt> counts;
    fe.GetNumFncsPerEntity(counts, type);
    for (UInt c : counts) {
      list->push_back(at);
      at += c;
    }
  }
  o.interior = at;
  o.total = fe.GetNumFncs();
  return o;
}

//! Pairs (function of a, function of b) of the entities the two elements
//! share on the face of a with local number faceA, matched by global
//! node numbers; and the functions of each element outside that closure.
struct SharedFunctions {
  std::vector<std::pair<UInt, UInt>> pairs;
  std::vector<UInt> onlyA, onlyB;
};

template <class FA, class FB>
SharedFunctions MatchFaceClosure(FA& a, const std::vector<UInt>& na, UInt faceA, FB& b,
                                 const std::vector<UInt>& nb, UInt faceB) {
  SharedFunctions s;
  const ElemShape& sa = Elem::shapes.at(a.GetFeType());
  const ElemShape& sb = Elem::shapes.at(b.GetFeType());
  const EntityOffsets oa = Offsets(a), ob = Offsets(b);
  std::set<UInt> inA, inB;
  auto count = [](auto& fe, BaseFE::EntityType t, UInt i) {
    StdVector<UInt> c;
    fe.GetNumFncsPerEntity(c, t);
    return c[i];
  };
  auto faceNodes = [](const ElemShape& s, const std::vector<UInt>& n, UInt f) {
    std::set<UInt> v;
    for (UInt x : s.faceVertices[f])
      v.insert(n[x - 1]);
    return v;
  };
  const std::set<UInt> shared = faceNodes(sa, na, faceA);
  for (UInt va = 0; va < sa.numVertices; ++va)
    for (UInt vb = 0; vb < sb.numVertices; ++vb)
      if (na[va] == nb[vb] && shared.count(na[va])) {
        for (UInt k = 0; k < count(a, BaseFE::VERTEX, va); ++k)
          s.pairs.push_back({oa.vertex[va] + k, ob.vertex[vb] + k});
      }
  for (UInt ea = 0; ea < sa.numEdges; ++ea)
    for (UInt eb = 0; eb < sb.numEdges; ++eb) {
      const std::set<UInt> ka = {na[sa.edgeVertices[ea][0] - 1], na[sa.edgeVertices[ea][1] - 1]};
      const std::set<UInt> kb = {nb[sb.edgeVertices[eb][0] - 1], nb[sb.edgeVertices[eb][1] - 1]};
      if (ka == kb && shared.count(*ka.begin()) && shared.count(*ka.rbegin()))
        for (UInt k = 0; k < count(a, BaseFE::EDGE, ea); ++k)
          s.pairs.push_back({oa.edge[ea] + k, ob.edge[eb] + k});
    }
  for (UInt k = 0; k < count(a, BaseFE::FACE, faceA); ++k)
    s.pairs.push_back({oa.face[faceA] + k, ob.face[faceB] + k});
  for (auto [i, j] : s.pairs) {
    inA.insert(i);
    inB.insert(j);
  }
  for (UInt i = 0; i < oa.total; ++i)
    if (!inA.count(i))
      s.onlyA.push_back(i);
  for (UInt j = 0; j < ob.total; ++j)
    if (!inB.count(j))
      s.onlyB.push_back(j);
  return s;
}

//! Random physical points on face f of the placed element.
inline std::vector<Vec3> FacePoints(const Placement& pl, UInt f, UInt count, std::mt19937& rng) {
  const ElemShape& s = Elem::shapes.at(pl.type);
  const std::vector<Vec3> X = PhysicalVertices(pl);
  const StdVector<UInt>& fv = s.faceVertices[f];
  std::uniform_real_distribution<double> u(0.05, 0.95);
  std::vector<Vec3> pts;
  while (pts.size() < count) {
    double a = u(rng), b = u(rng);
    if (fv.GetSize() == 3 && a + b > 0.95)
      continue;
    Vec3 p;
    for (UInt d = 0; d < 3; ++d) {
      const double v0 = X[fv[0] - 1][d];
      const double e1 = X[fv[1] - 1][d] - v0;
      const double e2 = X[fv[fv.GetSize() - 1] - 1][d] - v0;
      p[d] = v0 + a * e1 + b * e2;
    }
    pts.push_back(p);
  }
  return pts;
}

inline Vector<double> LocalPoint(const Placement& pl, const Vec3& x) {
  const Vec3 r = ToLocal(pl, x);
  return Pt({r[0], r[1], r[2]});
}

//! The pairs of elements with a shared face used by the conformity tests.
struct FacePair {
  const char* name;
  Placement a;
  UInt faceA;
  Placement b;
  UInt faceB;
};

inline std::vector<FacePair> VolumeFacePairs() {
  const Mat3 I = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  return {
      // B at x in [1, 3], its face eta = +1 on x = 1.
      {"hex-hex", {ET_HEXA8, {-1, -1, -1}, I}, 1, {ET_HEXA8, {3, -1, -1}, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}}, 2},
      {"hex-hex rotated", {ET_HEXA8, {-1, -1, -1}, I}, 5,
       {ET_HEXA8, {1, -1, 3}, {{{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}}}, 1},
      {"tet-tet", {ET_TET4, {0, 0, 0}, I}, 3, {ET_TET4, {0, 1, 0}, {{{1, 0, 1}, {0, -1, 1}, {1, -1, 0}}}}, 2},
      {"wedge-wedge triangle", {ET_WEDGE6, {0, 0, -1}, I}, 1,
       {ET_WEDGE6, {1, 0, 1}, {{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}}, 0},
      {"wedge-wedge quadrilateral", {ET_WEDGE6, {0, 0, -1}, I}, 2,
       {ET_WEDGE6, {0.5, -1, -1}, {{{-0.5, 1, 0}, {0.5, 1, 0}, {0, 0, 1}}}}, 3},
      {"tet-wedge", {ET_WEDGE6, {0, 0, -1}, I}, 1, {ET_TET4, {1, 0, 1}, {{{-1, 1, 0}, {-1, 0, 0}, {-1, 0, 1}}}}, 0},
      {"hex-wedge", {ET_WEDGE6, {0, 0, -1}, I}, 2,
       {ET_HEXA8, {0, 0, -1}, {{{0, -0.5, 0}, {0.5, 0, 0}, {0, 0, 1}}}}, 3},
  };
}

} // namespace Tessaron::Test

#endif
