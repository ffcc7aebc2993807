#ifndef TESSARON_TESTS_FEELEMENTS_HITESTSUPPORT_HH
#define TESSARON_TESTS_FEELEMENTS_HITESTSUPPORT_HH

// Mesh elements with the edge and face data the hierarchical elements read,
// filled here the way the grid fills them: signed edge numbers from the
// global node numbers of each edge's vertices and face flags from sorting
// each face's global node numbers.

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Domain/ElemMapping/Elem.hh"
#include "Domain/ElemMapping/FaceOrientation.hh"
#include "FeBasis/Elements/Poly/Polynomial.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {

//! An element record; the record owns (and deletes) its extension record.
struct HiElem {
  std::unique_ptr<Elem> elem = std::make_unique<Elem>();
  ElemExtendedInfo* ext = nullptr;
  const Elem* get() const { return elem.get(); }
};

//! Edge numbers are the same for the same pair of nodes across elements.
inline int EdgeId(UInt a, UInt b) {
  static std::map<std::pair<UInt, UInt>, int> ids;
  auto key = std::minmax(a, b);
  auto it = ids.find(key);
  if (it == ids.end())
    it = ids.emplace(key, static_cast<int>(ids.size()) + 1).first;
  return it->second;
}

//! Element of type with the given global node numbers in local vertex order.
inline HiElem MakeHiElem(FEType type, const std::vector<UInt>& nodes, UInt number = 1) {
  HiElem h;
  h.ext = new ElemExtendedInfo;
  h.elem->SetExtended(h.ext, true);
  const ElemShape& s = Elem::shapes.at(type);
  if (nodes.size() != s.numVertices)
    throw std::invalid_argument("MakeHiElem: wrong number of nodes");
  h.elem->elemNum = number;
  h.elem->type = type;
  h.elem->connect.Resize(static_cast<UInt>(nodes.size()));
  for (UInt i = 0; i < nodes.size(); ++i)
    h.elem->connect[i] = nodes[i];
  h.ext->edges.Resize(s.numEdges);
  for (UInt k = 0; k < s.numEdges; ++k) {
    const UInt a = nodes[s.edgeVertices[k][0] - 1], b = nodes[s.edgeVertices[k][1] - 1];
    h.ext->edges[k] = (a < b ? 1 : -1) * EdgeId(a, b);
  }
  h.ext->faces.Resize(s.numFaces);
  h.ext->faceFlags.Resize(s.numFaces);
  for (UInt f = 0; f < s.numFaces; ++f) {
    StdVector<UInt> v(s.faceVertices[f].GetSize());
    for (UInt i = 0; i < v.GetSize(); ++i)
      v[i] = nodes[s.faceVertices[f][i] - 1];
    int flag = 0;
    SortFaceVertices(flag, v);
    h.ext->faces[f] = f + 1;
    h.ext->faceFlags[f] = flag;
  }
  return h;
}

//! Element whose global node numbers are 1 ... n in local order.
inline HiElem MakeHiElem(FEType type) {
  const UInt n = Elem::shapes.at(type).numVertices;
  std::vector<UInt> nodes(n);
  for (UInt i = 0; i < n; ++i)
    nodes[i] = i + 1;
  return MakeHiElem(type, nodes);
}

inline Vector<double> Pt(std::initializer_list<double> c) {
  Vector<double> v(static_cast<UInt>(c.size()));
  UInt i = 0;
  for (double x : c)
    v[i++] = x;
  return v;
}

//! Random points strictly inside the reference shape.
inline std::vector<Vector<double>> RefPoints(ShapeType shape, UInt count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.02, 0.98);
  std::vector<Vector<double>> pts;
  while (pts.size() < count) {
    const double a = u(rng), b = u(rng), c = u(rng);
    switch (shape) {
    case ST_LINE: pts.push_back(Pt({2 * a - 1})); break;
    case ST_QUAD: pts.push_back(Pt({2 * a - 1, 2 * b - 1})); break;
    case ST_HEX: pts.push_back(Pt({2 * a - 1, 2 * b - 1, 2 * c - 1})); break;
    case ST_TRIA: if (a + b < 0.98) pts.push_back(Pt({a, b})); break;
    case ST_TET: if (a + b + c < 0.98) pts.push_back(Pt({a, b, c})); break;
    case ST_WEDGE: if (a + b < 0.98) pts.push_back(Pt({a, b, 2 * c - 1})); break;
    case ST_PYRA: {
      const double z = 0.9 * c;
      pts.push_back(Pt({(1 - z) * (2 * a - 1), (1 - z) * (2 * b - 1), z}));
      break;
    }
    default: break;
    }
  }
  return pts;
}

inline std::string Json(const Vector<double>& v) {
  std::ostringstream s;
  s.precision(17);
  s << "[";
  for (UInt i = 0; i < v.GetSize(); ++i)
    s << (i ? ", " : "") << v[i];
  return s.str() + "]";
}

template <class M>
std::string JsonMatrix(const M& m) {
  std::ostringstream s;
  s.precision(17);
  s << "[";
  for (UInt i = 0; i < m.GetNumRows(); ++i) {
    s << (i ? ", [" : "[");
    for (UInt j = 0; j < m.GetNumCols(); ++j)
      s << (j ? ", " : "") << m[i][j];
    s << "]";
  }
  return s.str() + "]";
}

//! The terms of a polynomial in key order: [[e_1, ..., e_D, coefficient], ...].
template <UInt D>
std::string TermsJson(const Polynomial<D>& p) {
  std::ostringstream s;
  s.precision(17);
  s << "[";
  bool first = true;
  for (const auto& [k, c] : p.GetTerms()) {
    s << (first ? "[" : ", [");
    for (UInt j = 0; j < D; ++j)
      s << k[j] << ", ";
    s << c << "]";
    first = false;
  }
  return s.str() + "]";
}

template <UInt D>
std::string PolysJson(const StdVector<Polynomial<D>>& polys) {
  std::string s = "[";
  for (UInt i = 0; i < polys.GetSize(); ++i)
    s += (i ? ", " : "") + TermsJson(polys[i]);
  return s + "]";
}

//! Runs tests/data/FeElements/<script> <mode> on json; empty when it passes,
//! else its output.
inline std::string RunHiCheck(const std::string& script, const std::string& mode, const std::string& json) {
  TempDir dir;
  const std::string file = dir.File(mode + ".json");
  WriteFile(file, json);
  std::string out;
  // One BLAS thread: the checks are small, and spinning threads cost more.
  const int rc = RunCommand("OPENBLAS_NUM_THREADS=1 " + Python() + " " + DataFile("FeElements/" + script) + " " + mode + " " + file + " 2>&1",
                            &out);
  return rc == 0 ? std::string() : out.empty() ? "exit status " + std::to_string(rc) : out;
}

} // namespace Tessaron::Test

#endif
