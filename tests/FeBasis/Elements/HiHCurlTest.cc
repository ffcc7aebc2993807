/*
 * Exercises the hierarchical H(curl) elements of every shape MakeHCurl can build: function counts,
 * the spaces they span, curls, tangential traces across shared faces, and refused calls. The usual
 * path is to create an element, set its orders and gradient flags, build a mesh element whose node
 * numbers orient edges and faces, and evaluate at a LocPointMapped. CalcLocShFnc2 is used where
 * local coordinates suffice, while GetShFnc and GetCurlShFnc also get a Jacobian. The span and
 * curl tests write their samples as JSON and pass them to Python scripts through RunHiCheck, where
 * an empty reply means success.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"
#include "HiConformityTest.hh"

using namespace Tessaron;
using namespace Tessaron::Test;

namespace {

class HiHCurl : public ::testing::Test {
protected:
  // Runs once before the first test of the suite; the tests and their helpers read Elem::shapes,
  // which has to be filled by then.
  static void SetUpTestSuite() { Elem::InitShapes(); }
};

// ET_HEXA8 has no case of its own and is served by the default branch. A type that is not listed
// therefore yields a hexahedron instead of an error, so a new element type needs its own case
// here.
std::unique_ptr<FeHCurlHi> MakeHCurl(FEType type) {
  switch (type) {
  case ET_LINE2: return std::make_unique<FeHCurlHiLine>();
  case ET_TRIA3: return std::make_unique<FeHCurlHiTria>();
  case ET_QUAD4: return std::make_unique<FeHCurlHiQuad>();
  case ET_TET4: return std::make_unique<FeHCurlHiTet>();
  case ET_WEDGE6: return std::make_unique<FeHCurlHiWedge>();
  case ET_PYRA5: return std::make_unique<FeHCurlHiPyra>();
  default: return std::make_unique<FeHCurlHiHex>();
  }
}

//! A point of an affine volume element with its Jacobian.
LocPointMapped Mapped(const Placement& pl, const Vector<double>& local) {
  LocPointMapped lpm;
  lpm.lp.coords = local;
  lpm.jac.Resize(3, 3);
  // pl.J[c] is the image of local direction c, whereas jac keeps these images as columns, hence
  // the swapped indices. Without the swap a sheared element would be evaluated with the transposed
  // Jacobian.
  for (UInt d = 0; d < 3; ++d)
    for (UInt c = 0; c < 3; ++c)
      lpm.jac[d][c] = pl.J[c][d];
  lpm.jac.Invert(lpm.jacInv);
  lpm.jac.Determinant(lpm.jacDet);
  return lpm;
}

//! A point of a flat element (local directions xi, eta) placed in space:
//! J is 3 x 2 and K its left pseudo-inverse.
LocPointMapped MappedSurface(const Vec3& e1, const Vec3& e2, const Vector<double>& local) {
  LocPointMapped lpm;
  lpm.lp.coords = local;
  lpm.jac.Resize(3, 2);
  for (UInt d = 0; d < 3; ++d) {
    lpm.jac[d][0] = e1[d];
    lpm.jac[d][1] = e2[d];
  }
  lpm.jac.PseudoInverse(lpm.jacInv);
  // A 3 x 2 Jacobian has no determinant, so the length of e1 x e2, the area factor, takes its
  // place. It is never negative: e1 = (1, 0, 0) and e2 = (0, 0.5, 0) give 0.5, and so does the
  // swapped pair.
  Vec3 n;
  Cross(e1.data(), e2.data(), n.data());
  lpm.jacDet = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return lpm;
}

std::string Json3(const Matrix<double>& m) {
  return JsonMatrix(m);
}

} // namespace

// Totals are edge, face and interior functions added up. The hexahedron of order 1 has 12 * 1 + 6
// * 3 + 5 = 35 functions without gradients and 12 * 2 + 6 * 4 + 6 = 54 with them; the tetrahedron
// of order 3 has 6 * 1 + 4 * 5 + 3 = 29 and 6 * 4 + 4 * 8 + 4 = 60.
TEST_F(HiHCurl, CountsPerEntity) {
  struct Case { FEType type; UInt p; bool gradients; UInt total; const char* interior; };
  for (const Case& c : {Case{ET_HEXA8, 0, false, 12, "0"}, Case{ET_HEXA8, 1, false, 35, "5"},
                        Case{ET_HEXA8, 1, true, 54, "6"}, Case{ET_TET4, 3, false, 29, "3"},
                        Case{ET_TET4, 3, true, 60, "4"}, Case{ET_TET4, 4, false, 6 * 1 + 4 * 9 + 11, "11"},
                        Case{ET_TET4, 4, true, 6 * 5 + 4 * 15 + 15, "15"}, Case{ET_WEDGE6, 2, false, 44, "7"},
                        Case{ET_WEDGE6, 2, true, 9 * 3 + 2 * 3 + 3 * 12 + 9, "9"}, Case{ET_PYRA5, 0, false, 8, "0"},
                        Case{ET_TRIA3, 1, false, 3, "0"}, Case{ET_TRIA3, 1, true, 6, "0"},
                        Case{ET_QUAD4, 0, false, 4, "0"}, Case{ET_QUAD4, 2, false, 12, "0"}}) {
    auto fe = MakeHCurl(c.type);
    fe->SetIsoOrder(c.p);
    // The flag is touched only when it is wanted, so the rows without gradients also check that a
    // new element starts with them switched off.
    if (c.gradients)
      fe->SetUseGradients(true);
    EXPECT_EQ(fe->GetNumFncs(), c.total) << FETypeEnum.ToString(c.type) << " p " << c.p;
    StdVector<UInt> v;
    fe->GetNumFncsPerEntity(v, BaseFE::INTERIOR);
    EXPECT_EQ(v.ToString(), c.interior) << FETypeEnum.ToString(c.type) << " p " << c.p;
    // The kernel fills exactly the counted columns.
    auto el = MakeHiElem(c.type);
    // Only the local coordinates are filled in; the Jacobian stays as constructed because the
    // local functions are evaluated on the reference element.
    LocPointMapped lpm;
    lpm.lp.coords = RefPoints(Elem::GetShapeType(c.type), 1, 2)[0];
    Matrix<double> m;
    fe->CalcLocShFnc2(m, lpm, el.get());
    EXPECT_EQ(m.GetNumCols(), c.total);
  }
  FeHCurlHiTet tet;
  tet.SetIsoOrder(3);
  // Only face 0 is raised to order 4. It then holds 3 + 6 = 9 functions, while the three faces of
  // order 3 keep 2 + 3 = 5.
  tet.SetFaceOrder(0, {4, 4});
  StdVector<UInt> v;
  tet.GetNumFncsPerEntity(v, BaseFE::FACE);
  EXPECT_EQ(v.ToString(), "9 5 5 5");
  tet.GetNumFncsPerEntity(v, BaseFE::VERTEX);
  EXPECT_EQ(v.ToString(), "0 0 0 0");
  // A flag set to its stored value still marks the element changed.
  tet.GetNumFncs();
  tet.SetEdgeGradients(2, false);
  EXPECT_TRUE(tet.IsChanged());
  tet.SetEdgeGradients(2, true);
  // 29 functions of the uniform order 3, 4 more on face 0 (9 instead of 5) and 3 gradients on edge
  // 2, as many as its order.
  EXPECT_EQ(tet.GetNumFncs(), 29u + 4 + 3);
  FeHCurlHiLine line;
  line.SetIsoOrder(2);
  EXPECT_EQ(line.GetNumFncs(), 0u);
  // The line element has no functions at this order, so GetShFnc has to leave the passed matrix
  // alone; the preset 5.0 makes any resize or overwrite visible.
  Matrix<double> keep(2, 2);
  keep.Init(5.0);
  auto le = MakeHiElem(ET_LINE2);
  line.GetShFnc(keep, LocPointMapped(), le.get());
  EXPECT_EQ(keep[1][1], 5.0);
  // Gradient flags do not take part in the comparison; orders do.
  FeHCurlHiHex a, b;
  a.SetIsoOrder(1);
  b.SetIsoOrder(1);
  b.SetUseGradients(true);
  EXPECT_TRUE(a == b);
  b.SetEdgeOrder(3, 2);
  EXPECT_FALSE(a == b);
}

TEST_F(HiHCurl, TetrahedronCountsAreThoseOfTheWholeVectorPolynomialSpace) {
  // With every gradient flag the element of order p is the whole vector
  // P_p space, (p + 1)(p + 2)(p + 3)/2 functions; without the flags the
  // gradients of the scalar P_{p+1} functions that vanish at the vertices
  // are missing. The span itself is checked against Basix below.
  for (UInt p = 1; p <= 5; ++p) {
    // For p = 3, full is 4 * 5 * 6 / 2 = 60 and scalarBubbles is 5 * 6 * 7 / 6 - 4 = 31, which
    // leaves 29 functions without the flags.
    const UInt full = (p + 1) * (p + 2) * (p + 3) / 2, scalarBubbles = (p + 2) * (p + 3) * (p + 4) / 6 - 4;
    const UInt face = p >= 2 ? (p - 1) + p * (p - 1) / 2 : 0;
    const UInt interior = p >= 3 ? p * (p - 1) * (p - 2) / 3 + (p - 1) * (p - 2) / 2 : 0;
    for (bool flags : {true, false}) {
      FeHCurlHiTet tet;
      tet.SetIsoOrder(p);
      tet.SetUseGradients(flags);
      EXPECT_EQ(tet.GetNumFncs(), flags ? full : full - scalarBubbles) << "p " << p << " flags " << flags;
      StdVector<UInt> edges, faces, inner;
      tet.GetNumFncsPerEntity(edges, BaseFE::EDGE);
      tet.GetNumFncsPerEntity(faces, BaseFE::FACE);
      tet.GetNumFncsPerEntity(inner, BaseFE::INTERIOR);
      // The gradients are split over the entities: p on each edge, p(p - 1)/2 on each face and p(p
      // - 1)(p - 2)/6 inside. At p = 4 the flags give 6 * 5 + 4 * (9 + 6) + (11 + 4) = 105, which
      // equals 5 * 6 * 7 / 2.
      const UInt edgeCount = flags ? p + 1 : 1;
      const UInt faceCount = face + (flags && p >= 2 ? p * (p - 1) / 2 : 0);
      const UInt interiorCount = interior + (flags && p >= 3 ? p * (p - 1) * (p - 2) / 6 : 0);
      // Comparing the printed lists checks the number of entities together with the count on each
      // of them.
      EXPECT_EQ(edges.ToString(), StdVector<UInt>(6, edgeCount).ToString()) << "p " << p << " flags " << flags;
      EXPECT_EQ(faces.ToString(), StdVector<UInt>(4, faceCount).ToString()) << "p " << p << " flags " << flags;
      EXPECT_EQ(inner.ToString(), std::to_string(interiorCount)) << "p " << p << " flags " << flags;
    }
  }
  // Hand counts of the interior with the flags: gradients, product pairs
  // and edge-based functions 1 + 2 + 1, 4 + 8 + 3 and 10 + 20 + 6.
  for (auto [p, count] : {std::pair<UInt, UInt>{3, 4}, {4, 15}, {5, 36}}) {
    FeHCurlHiTet tet;
    tet.SetIsoOrder(p);
    tet.SetUseGradients(true);
    StdVector<UInt> inner;
    tet.GetNumFncsPerEntity(inner, BaseFE::INTERIOR);
    EXPECT_EQ(inner.ToString(), std::to_string(count)) << "p " << p;
  }
}

// Samples each element at many reference points and lets the script compare the span with a named
// family and degree. "equal" fits rows whose dimensions match, such as the hexahedron of order 1
// with flags and degree 2, both with 54 functions. "inside" is for elements that lack gradients,
// such as the same hexahedron with 35. Rows with family "none" name no reference space and ask for
// "rank".
TEST_F(HiHCurl, SpanNedelecSpaces) {
  struct Case { const char* name; FEType type; const char* shape; UInt p; bool flags; const char* family; UInt degree; const char* relation; };
  const std::vector<Case> cases = {
      {"hex p0 flags", ET_HEXA8, "hex", 0, true, "N1E", 1, "equal"},
      {"hex p1 flags", ET_HEXA8, "hex", 1, true, "N1E", 2, "equal"},
      {"hex p2 flags", ET_HEXA8, "hex", 2, true, "N1E", 3, "equal"},
      {"hex p1", ET_HEXA8, "hex", 1, false, "N1E", 2, "inside"},
      {"hex p2", ET_HEXA8, "hex", 2, false, "N1E", 3, "inside"},
      {"tet p1 flags", ET_TET4, "tet", 1, true, "N2E", 1, "equal"},
      {"tet p2 flags", ET_TET4, "tet", 2, true, "N2E", 2, "equal"},
      {"tet p3 flags", ET_TET4, "tet", 3, true, "N2E", 3, "equal"},
      {"tet p4 flags", ET_TET4, "tet", 4, true, "N2E", 4, "equal"},
      {"tet p5 flags", ET_TET4, "tet", 5, true, "N2E", 5, "equal"},
      {"tet p3", ET_TET4, "tet", 3, false, "N2E", 3, "inside"},
      {"tet p5", ET_TET4, "tet", 5, false, "N2E", 5, "inside"},
      {"tet p0", ET_TET4, "tet", 0, false, "N1E", 1, "equal"},
      {"tria p0", ET_TRIA3, "tria", 0, false, "N1E", 1, "equal"},
      {"quad p0", ET_QUAD4, "quad", 0, false, "N1E", 1, "equal"},
      {"quad p2 flags", ET_QUAD4, "quad", 2, true, "N1E", 3, "inside"},
      {"wedge p1 flags", ET_WEDGE6, "wedge", 1, true, "none", 0, "rank"},
      {"wedge p2", ET_WEDGE6, "wedge", 2, false, "none", 0, "rank"},
      {"wedge p3 flags", ET_WEDGE6, "wedge", 3, true, "none", 0, "rank"},
      {"pyramid p0", ET_PYRA5, "pyra", 0, false, "none", 0, "rank"},
  };
  std::ostringstream out;
  out << "{\"cases\": [";
  for (UInt c = 0; c < cases.size(); ++c) {
    const Case& k = cases[c];
    auto fe = MakeHCurl(k.type);
    fe->SetIsoOrder(k.p);
    fe->SetUseGradients(k.flags);
    if (k.type == ET_QUAD4) { // gradient fields on its edges are not defined
      fe->SetUseGradients(false);
      // Only the gradients belonging to the face itself come back, so the quadrilateral still
      // lacks those of its edges and is expected "inside" the family, not equal to it.
      fe->SetFaceGradients(0, k.flags);
    }
    const ShapeType st = Elem::GetShapeType(k.type);
    // Node numbers that orient edges and faces both ways.
    std::vector<UInt> nodes = {3, 8, 1, 6, 2, 7, 4, 5};
    nodes.resize(Elem::shapes.at(k.type).numVertices);
    // Keeps the relative order, because i stays below 10 while the old numbers are scaled by 10:
    // 3, 8, 1 become 30, 81, 12. Orientation depends on that order, so it is the same as before,
    // now with gaps between the numbers.
    for (UInt i = 0; i < nodes.size(); ++i)
      nodes[i] = nodes[i] * 10 + i;
    auto el = MakeHiElem(k.type, nodes);
    const UInt n = fe->GetNumFncs();
    // Each point yields one value per direction, at least two, so n / 2 + 20 points give more
    // samples than there are functions, and the number of points cannot limit the rank. With n =
    // 54 there are 47 points and 141 values per function.
    const auto pts = RefPoints(st, n / 2 + 20, 17 + c);
    out << (c ? ",\n" : "") << "{\"name\": \"" << k.name << "\", \"shape\": \"" << k.shape << "\", \"family\": \""
        << k.family << "\", \"degree\": " << k.degree << ", \"relation\": \"" << k.relation << "\", \"points\": [";
    for (UInt i = 0; i < pts.size(); ++i)
      out << (i ? ", " : "") << Json(pts[i]);
    out << "], \"functions\": [";
    for (UInt i = 0; i < pts.size(); ++i) {
      LocPointMapped lpm;
      lpm.lp.coords = pts[i];
      Matrix<double> m;
      fe->CalcLocShFnc2(m, lpm, el.get());
      Matrix<double> t;
      m.Transpose(t); // functions x directions
      out << (i ? ", " : "") << Json3(t);
    }
    out << "]}";
  }
  out << "]}\n";
  EXPECT_EQ(RunHiCheck("check_hier_span.py", "hcurl", out.str()), "");
}

// For every physical direction k the functions are evaluated at x + h e_k and x - h e_k. Both
// sets, the step h and the values of GetCurlShFnc at x go to the script, so the analytic curl is
// checked against the mapped functions themselves, including the Jacobian factors.
TEST_F(HiHCurl, CurlsEqualCentralDifferences) {
  std::mt19937 rng(9);
  // Offsets of at most 0.3 leave each diagonal entry of J at 0.7 or more, while the other two
  // entries of its row add up to no more than 0.6. The matrix is strictly diagonally dominant, so
  // its determinant stays positive and the map can be inverted.
  std::uniform_real_distribution<double> u(-0.3, 0.3);
  std::ostringstream out;
  // Affects only h, the one double streamed directly; the matrices arrive as text already
  // formatted by JsonMatrix.
  out.precision(17);
  out << "{\"cases\": [";
  bool first = true;
  struct Case { FEType type; UInt p; bool flags; };
  for (const Case& c : {Case{ET_TET4, 3, true}, Case{ET_TET4, 4, false}, Case{ET_TET4, 5, true}, Case{ET_HEXA8, 2, true},
                        Case{ET_HEXA8, 1, false}, Case{ET_WEDGE6, 2, true}, Case{ET_WEDGE6, 3, false},
                        Case{ET_PYRA5, 0, false}})
    for (int rep = 0; rep < 2; ++rep) {
      // A random affine element with a positive determinant.
      Placement pl{c.type, {u(rng), u(rng), u(rng)}, {{{1 + u(rng), u(rng), u(rng)}, {u(rng), 1 + u(rng), u(rng)},
                                                        {u(rng), u(rng), 1 + u(rng)}}}};
      auto fe = MakeHCurl(c.type);
      fe->SetIsoOrder(c.p);
      fe->SetUseGradients(c.flags);
      // The second repetition renumbers the nodes, so that edges and faces take other orientations
      // and a sign missing in either the values or the curls shows up.
      std::vector<UInt> nodes = rep ? std::vector<UInt>{8, 3, 5, 1, 7, 2, 6, 4} : std::vector<UInt>{1, 2, 3, 4, 5, 6, 7, 8};
      nodes.resize(Elem::shapes.at(c.type).numVertices);
      auto el = MakeHiElem(c.type, nodes);
      const Vector<double> r = RefPoints(Elem::GetShapeType(c.type), 1, 31 + rep)[0];
      const Vec3 x = ToPhysical(pl, {r[0], r[1], r[2]});
      const double h = 1e-5;
      // Both lists are opened here and closed only when the record is written below, so the loop
      // in between must append nothing but matrices and separators.
      std::string plus = "[", minus = "[";
      for (UInt k = 0; k < 3; ++k) {
        Vec3 xp = x, xm = x;
        xp[k] += h;
        xm[k] -= h;
        Matrix<double> fp, fm;
        // The step is taken in physical space because the curl is a physical derivative, so each
        // shifted point has to be mapped back to local coordinates before the element can be
        // evaluated there.
        fe->GetShFnc(fp, Mapped(pl, LocalPoint(pl, xp)), el.get());
        fe->GetShFnc(fm, Mapped(pl, LocalPoint(pl, xm)), el.get());
        plus += (k ? ", " : "") + JsonMatrix(fp);
        minus += (k ? ", " : "") + JsonMatrix(fm);
      }
      Matrix<double> curls;
      fe->GetCurlShFnc(curls, Mapped(pl, r), el.get());
      out << (first ? "" : ",\n") << "{\"name\": \"" << FETypeEnum.ToString(c.type) << " p " << c.p << "\", \"h\": "
          << h << ", \"plus\": " << plus << "], \"minus\": " << minus << "], \"curls\": " << JsonMatrix(curls) << "}";
      first = false;
    }
  out << "]}\n";
  EXPECT_EQ(RunHiCheck("check_hier_curl.py", "curls", out.str()), "");
}

namespace {

//! Tangential components of the columns of m (3 x n) along t.
std::vector<double> Tangential(const Matrix<double>& m, const Vec3& t) {
  // t is not normalised, so the results scale with its length. Values of two elements may be
  // compared only if both were taken with the same t.
  std::vector<double> r(m.GetNumCols(), 0.0);
  for (UInt j = 0; j < m.GetNumCols(); ++j)
    for (UInt d = 0; d < 3; ++d)
      r[j] += m[d][j] * t[d];
  return r;
}

//! Two tangents of face f of the placed element.
std::pair<Vec3, Vec3> FaceTangents(const Placement& pl, UInt f) {
  const ElemShape& s = Elem::shapes.at(pl.type);
  const auto X = PhysicalVertices(pl);
  // Vertex numbers in the tables start at 1, hence the - 1 below. The tangents run from the first
  // vertex to the second and to the last one, which are edges of a triangle and of a quadrilateral
  // alike: for (1, 2, 3, 4) they are 1-2 and 1-4, not a diagonal.
  const StdVector<UInt>& fv = s.faceVertices[f];
  Vec3 t1, t2;
  for (UInt d = 0; d < 3; ++d) {
    t1[d] = X[fv[1] - 1][d] - X[fv[0] - 1][d];
    t2[d] = X[fv[fv.GetSize() - 1] - 1][d] - X[fv[0] - 1][d];
  }
  return {t1, t2};
}

} // namespace

// Conformity in H(curl) means that the tangential components of a field continue across a shared
// face, while its normal component may jump. The test therefore evaluates both elements at the
// same physical points and compares tangential components only.
TEST_F(HiHCurl, TangentialTracesAgreeAcrossSharedFaces) {
  std::vector<FacePair> pairs;
  for (const FacePair& fp : VolumeFacePairs())
    if (std::string(fp.name) != "hex-wedge")
      pairs.push_back(fp);
  const Mat3 I = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  pairs.push_back({"pyramid-hex", {ET_PYRA5, {1, 1, 0}, I}, 0, {ET_HEXA8, {-1, -1, -2}, I}, 5});
  // The tetrahedron's corners are (-1, 1, 0), (0, 0, 1), (1, 1, 0) and (0, 2, 0). The first three
  // form the side face it shares with the pyramid, whose apex is (0, 0, 1).
  pairs.push_back({"pyramid-tet", {ET_PYRA5, {1, 1, 0}, I}, 1,
                   {ET_TET4, {-1, 1, 0}, {{{1, -1, 1}, {2, 0, 0}, {1, 1, 0}}}}, 0});
  std::mt19937 rng(4);
  for (const FacePair& fp : pairs) {
    // Pyramids exist at lowest order only and refuse gradient flags, so a pair containing one runs
    // at p = 0 without gradients, and its neighbour has to follow suit.
    const bool lowest = fp.a.type == ET_PYRA5;
    for (UInt p = 0; p <= (lowest ? 0u : 3u); ++p)
      for (int trial = 0; trial < 4; ++trial) {
        auto [na, nb] = NumberVertices(fp.a, fp.b, rng);
        auto ea = MakeHiElem(fp.a.type, na, 1), eb = MakeHiElem(fp.b.type, nb, 2);
        auto fa = MakeHCurl(fp.a.type), fb = MakeHCurl(fp.b.type);
        fa->SetIsoOrder(p);
        fb->SetIsoOrder(p);
        // Even trials switch the gradients on in both elements, odd trials in neither. The two
        // settings must agree, since otherwise one side would have functions on the shared face
        // without a partner.
        fa->SetUseGradients(!lowest && trial % 2 == 0);
        fb->SetUseGradients(!lowest && trial % 2 == 0);
        // pairs joins the functions that both elements attach to the shared face, its edges
        // included. onlyA and onlyB hold the functions without a counterpart; these must have no
        // tangential component on the face, or a field built from them would be torn apart there.
        const SharedFunctions sf = MatchFaceClosure(*fa, na, fp.faceA, *fb, nb, fp.faceB);
        const auto [t1, t2] = FaceTangents(fp.a, fp.faceA);
        for (const Vec3& x : FacePoints(fp.a, fp.faceA, 3, rng)) {
          Matrix<double> ma, mb;
          fa->GetShFnc(ma, Mapped(fp.a, LocalPoint(fp.a, x)), ea.get());
          fb->GetShFnc(mb, Mapped(fp.b, LocalPoint(fp.b, x)), eb.get());
          // The tangential component is linear in t, so agreement along two independent tangents
          // covers every direction within the face.
          for (const Vec3& t : {t1, t2}) {
            const auto ta = Tangential(ma, t), tb = Tangential(mb, t);
            for (auto [i, j] : sf.pairs)
              ASSERT_NEAR(ta[i], tb[j], 1e-11) << fp.name << " p " << p << " functions " << i << ", " << j;
            for (UInt i : sf.onlyA)
              ASSERT_NEAR(ta[i], 0.0, 1e-11) << fp.name << " p " << p << " function " << i << " of the first";
            for (UInt j : sf.onlyB)
              ASSERT_NEAR(tb[j], 0.0, 1e-11) << fp.name << " p " << p << " function " << j << " of the second";
          }
        }
      }
  }
}

TEST_F(HiHCurl, HexahedronFaceMatchesQuadrilateralSurfaceElement) {
  // The hexahedron's face 5 (1, 2, 3, 4) at zeta = -1 and a quadrilateral
  // element on it with the same four nodes.
  const Placement hex{ET_HEXA8, {-1, -1, -1}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
  std::mt19937 rng(8);
  for (UInt p = 0; p <= 3; ++p)
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<UInt> nodes = {1, 2, 3, 4, 5, 6, 7, 8};
      std::shuffle(nodes.begin(), nodes.end(), rng);
      // The quadrilateral takes over the four nodes of the hexahedron's face after shuffling, so
      // both elements orient the common edges and the face from the same numbers.
      const std::vector<UInt> quadNodes(nodes.begin(), nodes.begin() + 4);
      auto eh = MakeHiElem(ET_HEXA8, nodes, 1), eq = MakeHiElem(ET_QUAD4, quadNodes, 2);
      FeHCurlHiHex fh;
      FeHCurlHiQuad fq;
      fh.SetIsoOrder(p);
      fq.SetIsoOrder(p);
      // Index 4 is the face numbered 5. Only the face flags are set, since the quadrilateral
      // refuses gradients on its edges and edge gradients of the hexahedron would have no partner.
      fh.SetFaceGradients(4, trial % 2 == 0);
      fq.SetFaceGradients(0, trial % 2 == 0);
      const SharedFunctions sf = MatchFaceClosure(fh, nodes, 4, fq, quadNodes, 0);
      // The quadrilateral consists of nothing but this face and its edges, so each of its
      // functions needs a partner. The hexahedron keeps the functions of its remaining edges,
      // faces and interior in onlyA.
      EXPECT_TRUE(sf.onlyB.empty());
      std::uniform_real_distribution<double> u(-0.9, 0.9);
      for (int k = 0; k < 3; ++k) {
        const double xi = u(rng), eta = u(rng);
        Matrix<double> mh, mq;
        fh.GetShFnc(mh, Mapped(hex, Pt({xi, eta, -1.0})), eh.get());
        // The two tangents are the first two columns of the hexahedron's identity Jacobian, so
        // (xi, eta) denotes the same physical point in both elements.
        fq.GetShFnc(mq, MappedSurface({1, 0, 0}, {0, 1, 0}, Pt({xi, eta})), eq.get());
        ASSERT_EQ(mq.GetNumRows(), 3u);
        for (const Vec3& t : {Vec3{1, 0, 0}, Vec3{0, 1, 0}}) {
          const auto th = Tangential(mh, t), tq = Tangential(mq, t);
          for (auto [i, j] : sf.pairs)
            ASSERT_NEAR(th[i], tq[j], 1e-12) << "p " << p << " functions " << i << ", " << j;
          for (UInt i : sf.onlyA)
            ASSERT_NEAR(th[i], 0.0, 1e-12) << "p " << p << " hexahedron function " << i;
        }
        // The quadrilateral's curls are the normal components of the
        // hexahedron's on the face.
        Matrix<double> ch, cq;
        fh.GetCurlShFnc(ch, Mapped(hex, Pt({xi, eta, -1.0})), eh.get());
        fq.GetCurlShFnc(cq, MappedSurface({1, 0, 0}, {0, 1, 0}, Pt({xi, eta})), eq.get());
        // A flat element has a single curl component, to be compared with row 2, the zeta
        // component, of the hexahedron's curl.
        ASSERT_EQ(cq.GetNumRows(), 1u);
        for (auto [i, j] : sf.pairs)
          ASSERT_NEAR(ch[2][i], cq[0][j], 1e-12) << "p " << p << " curls " << i << ", " << j;
      }
    }
}

// Integrates the tangential component of each lowest order function along each edge, directed from
// the smaller to the larger node number. The result has to be 1 on the function's own edge and 0
// on the others, which fixes both scaling and sign.
TEST_F(HiHCurl, LowestOrderTangentialMoments) {
  // 4-point Gauss rule on [0, 1].
  const double gx[4] = {0.0694318442029737, 0.3300094782075719, 0.6699905217924281, 0.9305681557970263};
  const double gw[4] = {0.1739274225687269, 0.3260725774312731, 0.3260725774312731, 0.1739274225687269};
  for (FEType type : {ET_TRIA3, ET_QUAD4, ET_TET4, ET_HEXA8, ET_WEDGE6, ET_PYRA5}) {
    const ElemShape& s = Elem::shapes.at(type);
    auto fe = MakeHCurl(type);
    fe->SetIsoOrder(0);
    std::vector<UInt> nodes(s.numVertices);
    // 7 and 11 have no common factor, so the numbers are distinct: 3, 10, 6, 2, 9, 5, 1, 8. An
    // edge from the second to the third vertex, for example, runs from 10 down to 6 and is
    // reversed.
    for (UInt i = 0; i < s.numVertices; ++i)
      nodes[i] = (7 * i + 3) % 11; // some edges reversed
    auto el = MakeHiElem(type, nodes);
    for (UInt e = 0; e < s.numEdges; ++e) {
      UInt a = s.edgeVertices[e][0] - 1, b = s.edgeVertices[e][1] - 1;
      // Directs the edge from the smaller to the larger node number; without the swap the moments
      // of reversed edges would come out as -1.
      if (nodes[a] > nodes[b])
        std::swap(a, b);
      std::vector<double> moment(s.numEdges, 0.0);
      for (int g = 0; g < 4; ++g) {
        Vector<double> r(s.dim);
        double t[3];
        for (UInt d = 0; d < s.dim; ++d) {
          r[d] = s.nodeCoords[a][d] + gx[g] * (s.nodeCoords[b][d] - s.nodeCoords[a][d]);
          // t is the whole edge vector, not a unit vector. It already contains the edge length, so
          // the weights, which add up to 1 on [0, 1], need no further factor.
          t[d] = s.nodeCoords[b][d] - s.nodeCoords[a][d];
        }
        LocPointMapped lpm;
        lpm.lp.coords = r;
        Matrix<double> m;
        fe->CalcLocShFnc2(m, lpm, el.get());
        for (UInt j = 0; j < s.numEdges; ++j) {
          double tang = 0.0;
          for (UInt d = 0; d < s.dim; ++d)
            tang += m[d][j] * t[d];
          moment[j] += gw[g] * tang;
          // Functions of other edges must vanish at each single point of this edge; a zero
          // integral alone could come from values that cancel.
          if (j != e) {
            ASSERT_NEAR(tang, 0.0, 1e-13) << FETypeEnum.ToString(type) << " function " << j << " on edge " << e;
          }
        }
      }
      for (UInt j = 0; j < s.numEdges; ++j)
        EXPECT_NEAR(moment[j], j == e ? 1.0 : 0.0, 1e-13) << FETypeEnum.ToString(type) << " edge " << e;
    }
  }
}

TEST_F(HiHCurl, PyramidVertexFunctions) {
  HScalar N[5];
  for (const Vector<double>& x : RefPoints(ST_PYRA, 20, 3)) {
    FeHCurlHiPyra::VertexFunctions(x, N);
    // The five functions have to add up to 1 at every point, and therefore their gradients have to
    // add up to 0.
    double sum = 0, grad[3] = {0, 0, 0};
    for (const HScalar& n : N) {
      sum += n.v;
      for (int k = 0; k < 3; ++k)
        grad[k] += n.d[k];
    }
    EXPECT_NEAR(sum, 1.0, 1e-14);
    for (double g : grad)
      EXPECT_NEAR(g, 0.0, 1e-13);
  }
  // At the apex the gradients only need to be finite, not to take a certain value, whereas the
  // apex function has to be exactly 1.
  FeHCurlHiPyra::VertexFunctions(Pt({0.0, 0.0, 1.0}), N);
  EXPECT_EQ(N[4].v, 1.0);
  for (const HScalar& n : N) {
    for (double d : n.d) {
      EXPECT_TRUE(std::isfinite(d));
    }
  }
  FeHCurlHiPyra pyra;
  pyra.SetIsoOrder(0);
  auto el = MakeHiElem(ET_PYRA5);
  LocPointMapped lpm;
  lpm.lp.coords = Pt({0.0, 0.0, 1.0});
  Matrix<double> m;
  pyra.CalcLocShFnc2(m, lpm, el.get());
  for (UInt i = 0; i < 3; ++i) {
    // Eight columns, one lowest order function for each edge of the pyramid.
    for (UInt j = 0; j < 8; ++j) {
      EXPECT_TRUE(std::isfinite(m[i][j]));
    }
  }
}

TEST_F(HiHCurl, TriangleCurlsAndWarnings) {
  // det J = 0.5 and edges (+, -, +): 2 / det J for a positively numbered edge.
  FeHCurlHiTria tria;
  tria.SetIsoOrder(1);
  auto el = MakeHiElem(ET_TRIA3, {2, 3, 1}); // edge (2, 3) runs from 3 to 2
  ASSERT_LT(el.ext->edges[1], 0);
  // The tangents (1, 0, 0) and (0, 0.5, 0) give jacDet = 0.5, hence curls of 2 / 0.5 = 4 in size;
  // the second edge is numbered against its direction and gets -4.
  LocPointMapped lpm = MappedSurface({1, 0, 0}, {0, 0.5, 0}, Pt({0.2, 0.3}));
  Matrix<double> c;
  tria.GetCurlShFnc(c, lpm, el.get());
  ASSERT_EQ(c.GetNumCols(), 3u);
  EXPECT_NEAR(c[0][0], 4.0, 1e-14);
  EXPECT_NEAR(c[0][1], -4.0, 1e-14);
  EXPECT_NEAR(c[0][2], 4.0, 1e-14);

  int warnings = 0;
  // The handler holds a reference to the local counter, so it has to be removed before the test
  // ends. Removing it right after the evaluation also keeps warnings of the later curl call out of
  // the count.
  Exception::SetWarningHandler([&](Exception& e) {
    EXPECT_EQ(e.GetMsg(), "Gradient fields for TRIA elements not thoroughly tested!!!");
    ++warnings;
  });
  tria.SetUseGradients(true);
  Matrix<double> f;
  tria.CalcLocShFnc2(f, lpm, el.get());
  Exception::SetWarningHandler(nullptr);
  EXPECT_EQ(warnings, 3);
  ASSERT_EQ(f.GetNumCols(), 6u);
  // Order: lowest(1), gradient(1), lowest(2), ...; the gradient of
  // -2 l_a l_b, the curls of the gradient columns 0.
  const double l1 = 0.5, l2 = 0.2;
  EXPECT_NEAR(f[0][1], -2 * (l1 * 1 + l2 * -1), 1e-14);
  tria.GetCurlShFnc(c, lpm, el.get());
  ASSERT_EQ(c.GetNumCols(), 6u);
  for (UInt j : {1u, 3u, 5u}) {
    EXPECT_EQ(c[0][j], 0.0);
  }
  // Lowest order and gradient columns alternate now, so the function of the second edge has moved
  // from column 1 to column 2 and keeps its curl of -4.
  EXPECT_NEAR(c[0][2], -4.0, 1e-14);
}

TEST_F(HiHCurl, Refusals) {
  // Returns the text of a thrown Exception. A call that succeeds yields "(no error)", which
  // matches none of the expected texts, so a missing refusal fails the comparison.
  auto message = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.GetMsg();
    }
    return std::string("(no error)");
  };
  LocPointMapped lpm;
  lpm.lp.coords = Pt({0.2, 0.2, 0.2});
  Matrix<double> m;
  Vector<double> v;
  FeHCurlHiTria tria;
  tria.SetIsoOrder(2);
  auto et = MakeHiElem(ET_TRIA3);
  EXPECT_EQ(message([&] { tria.CalcLocShFnc2(m, lpm, et.get()); }),
            "HCurl TRIA shape functions only defined for order 0 and 1!");
  FeHCurlHiQuad quad;
  quad.SetIsoOrder(1);
  quad.SetEdgeGradients(2, true);
  auto eq = MakeHiElem(ET_QUAD4);
  EXPECT_EQ(message([&] { quad.CalcLocShFnc2(m, lpm, eq.get()); }),
            "HCurl QUAD4 element, local edge 2 of order 1: gradient fields on the edges of HCurl quadrilaterals are "
            "not available; switch them off");
  const std::string pyraMessage =
      "FeHCurlHiPyra::CalcLocShFnc2 please switch off the gradient fields. They do not work with Hcurl pyras!";
  FeHCurlHiPyra pyra;
  pyra.SetIsoOrder(0);
  // One gradient flag is enough for a refusal, and it comes already when the functions are
  // counted, before any evaluation.
  pyra.SetEdgeGradients(5, true);
  EXPECT_EQ(message([&] { pyra.GetNumFncs(); }), pyraMessage + " (gradient flag of local edge 5)");
  // A second pyramid is used because the first one still carries the flag and would report that
  // instead of the face order.
  FeHCurlHiPyra pyra2;
  pyra2.SetIsoOrder(0);
  pyra2.SetFaceOrder(0, {1, 1});
  EXPECT_EQ(message([&] { pyra2.GetNumFncs(); }),
            "HCurl PYRA5 elements are lowest order only: local face 0 of order (1, 1) would need face functions");
  FeHCurlHiHex hex;
  hex.SetIsoOrder(2);
  auto eh = MakeHiElem(ET_HEXA8);
  // One edge of order 3 beside order 2 elsewhere leaves no common order, and in that case
  // GetIsoOrder refuses to answer.
  hex.SetEdgeOrder(0, 3);
  EXPECT_EQ(message([&] { hex.GetIsoOrder(); }), "Implement me");
  EXPECT_EQ(message([&] { hex.GetShFnc(v, lpm.lp, eh.get()); }), "This GetShFnc is not implemented for HCurl elements");
  EXPECT_EQ(message([&] { hex.GetShFnc(m, lpm.lp, eh.get()); }), "This GetShFnc is not implemented for HCurl elements");
  EXPECT_EQ(message([&] { hex.GetGlobDerivShFnc(m, lpm, eh.get()); }), "GetGlobDerivShFnc not allowed for HCurl space");
  Matrix<UInt> deg;
  EXPECT_EQ(message([&] { hex.CalcShFncDegrees(deg, eh.get()); }), "Not implemented");
  EXPECT_EQ(message([&] { hex.SetFaceGradients(6, true); }),
            "SetFaceGradients: HEXA8 element has 6 faces, no local face 6");
  // Only the first 28 characters of the message are compared, so the remainder of its wording is
  // not fixed here.
  EXPECT_EQ(message([&] { hex.CalcLocShFnc2(m, lpm, nullptr); }).substr(0, 28), "Hierarchical HEXA8 element n");
  EXPECT_EQ(hex.GetSpaceName(), "HCurl");
}

// Evaluates the same local point again after changes the element has to notice: a different edge
// sign in the same mesh element, a different gradient flag, and a different mesh element. The
// address of the element and the coordinates alone are thus not enough to reuse earlier values.
TEST_F(HiHCurl, LastPointIsReusedOnlyForTheSameElementData) {
  FeHCurlHiTet tet;
  tet.SetIsoOrder(2);
  auto el = MakeHiElem(ET_TET4);
  LocPointMapped lpm;
  lpm.lp.coords = Pt({0.2, 0.3, 0.1});
  Matrix<double> a, b, c;
  tet.CalcLocShFnc2(a, lpm, el.get());
  // Flipping the sign of edge 0 reverses its lowest order function, which is column 0; stale
  // values would make b equal to a.
  el.ext->edges[0] = -el.ext->edges[0]; // the same record renumbered
  tet.CalcLocShFnc2(b, lpm, el.get());
  for (UInt r = 0; r < 3; ++r)
    EXPECT_NEAR(b[r][0], -a[r][0], 1e-15);
  tet.SetEdgeGradients(0, true); // a flag change recounts and re-evaluates
  tet.CalcLocShFnc2(c, lpm, el.get());
  // At order 2 the flag adds two gradient functions, on edge 0 only.
  EXPECT_EQ(c.GetNumCols(), a.GetNumCols() + 2);
  // The copy is made after an evaluation, so whatever it takes over from tet must not influence
  // the values for another mesh element.
  FeHCurlHiTet copy(tet);
  auto other = MakeHiElem(ET_TET4, {4, 3, 2, 1});
  copy.CalcLocShFnc2(a, lpm, other.get());
  tet.CalcLocShFnc2(b, lpm, other.get());
  for (UInt j = 0; j < a.GetNumCols(); ++j)
    EXPECT_EQ(a[1][j], b[1][j]);
}
