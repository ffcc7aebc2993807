/*
 * Turns a point on a surface element into volume coordinates by comparing node numbers. Map lists
 * the volume corners that the surface nodes match, condenses them into one key and switches on
 * shape and key to pick the face. For solids, a helper first checks the corner set, and an
 * orientation method then gives face coordinates (u, v), which the case embeds in the volume
 * element together with a fixed outward normal. Plane elements skip the face frame and use the
 * first matched corner alone. A combination without a case ends in an error.
 */
#include "FeBasis/Elements/SurfacePointMap.hh"

#include <cmath>

#include "General/Exception.hh"

namespace Tessaron {

namespace {

//! Face corner of a volume corner; a corner outside the face is refused
//! with the orientation message of the caller.
bool FaceCorner(const std::map<UInt, UInt>& faceCorners, UInt corner, UInt& out) {
  auto it = faceCorners.find(corner);
  if (it == faceCorners.end())
    return false;
  out = it->second;
  return true;
}

// A coordinate the point does not have reads as 0, so a point with a single coordinate can be
// passed without a size test.
double Coord(const LocPoint& p, UInt i) { return i < p.coords.GetSize() ? p.coords[i] : 0.0; }

void Set(Vector<double>& v, double a, double b) {
  v[0] = a;
  v[1] = b;
}

void Set(Vector<double>& v, double a, double b, double c) {
  v[0] = a;
  v[1] = b;
  v[2] = c;
}

} // namespace

void SurfacePointMap::MapQuadSurfOrientation(const std::map<UInt, UInt>& faceCorners,
                                             const StdVector<UInt>& matched,
                                             const LocPoint& surfPoint, double uv[2]) {
  // The key is built from the face corners of the first two surface nodes, in that order. If the
  // first node sits on corner 2 and the second on corner 3, the key is 23: (s, t) = (-1, -1)
  // becomes (1, -1), which is corner 2, and (1, -1) becomes (1, 1), which is corner 3. Key 0 marks
  // an unmatched node and reaches the error, as do diagonal pairs such as 13, because the two
  // nodes must be neighbours.
  UInt c0 = 0, c1 = 0;
  const bool known = matched.GetSize() >= 2 && FaceCorner(faceCorners, matched[0], c0) &&
                     FaceCorner(faceCorners, matched[1], c1);
  const double s = Coord(surfPoint, 0), t = Coord(surfPoint, 1);
  const int key = known ? static_cast<int>(c0 * 10 + c1) : 0;
  switch (key) {
  case 12: uv[0] = s; uv[1] = t; return;
  case 14: uv[0] = t; uv[1] = s; return;
  case 21: uv[0] = -s; uv[1] = t; return;
  case 23: uv[0] = -t; uv[1] = s; return;
  case 32: uv[0] = -t; uv[1] = -s; return;
  case 34: uv[0] = -s; uv[1] = -t; return;
  case 41: uv[0] = t; uv[1] = -s; return;
  case 43: uv[0] = s; uv[1] = -t; return;
  default:
    RaiseError("FeH1LagrangeExpl::MapQuadSurfOrientation: Unexpected orientation of surface element!");
  }
}

void SurfacePointMap::MapTriaSurfOrientation(const std::map<UInt, UInt>& faceCorners,
                                             const StdVector<UInt>& matched,
                                             const LocPoint& surfPoint, double uv[2],
                                             bool equilateral) {
  UInt c0 = 0, c1 = 0;
  const bool known = matched.GetSize() >= 2 && FaceCorner(faceCorners, matched[0], c0) &&
                     FaceCorner(faceCorners, matched[1], c1);
  // The third barycentric coordinate w is 1 at the first surface node, where s = t = 0. With key
  // 31 the standard result (t, w) is therefore (0, 1) there, which is face corner 3.
  const double s = Coord(surfPoint, 0), t = Coord(surfPoint, 1), w = 1.0 - s - t;
  const double r = std::sqrt(3.0);
  const int key = known ? static_cast<int>(c0 * 10 + c1) : 0;
  switch (key) {
  // The equilateral branch of each case is the standard result (a, b) sent through (2a + b - 1,
  // sqrt(3) b). Corner 2, standard (1, 0), becomes (1, 0), and corner 3, standard (0, 1), becomes
  // (0, sqrt 3). A change to one branch must be carried over to the other.
  case 12: if (equilateral) { uv[0] = 2 * s + t - 1; uv[1] = r * t; } else { uv[0] = s; uv[1] = t; } return;
  case 13: if (equilateral) { uv[0] = 2 * t + s - 1; uv[1] = r * s; } else { uv[0] = t; uv[1] = s; } return;
  case 21: if (equilateral) { uv[0] = 1 - 2 * s - t; uv[1] = r * t; } else { uv[0] = w; uv[1] = t; } return;
  case 23: if (equilateral) { uv[0] = 1 - 2 * t - s; uv[1] = r * s; } else { uv[0] = w; uv[1] = s; } return;
  case 31: if (equilateral) { uv[0] = t - s; uv[1] = r * w; } else { uv[0] = t; uv[1] = w; } return;
  case 32: if (equilateral) { uv[0] = s - t; uv[1] = r * w; } else { uv[0] = s; uv[1] = w; } return;
  default:
    RaiseError("FeH1LagrangeExpl::MapTriaSurfOrientation: Unexpected orientation of surface element!");
  }
}

void SurfacePointMap::Map(ShapeType volShape, const StdVector<UInt>& surfConnect,
                          const StdVector<UInt>& volConnect, const LocPoint& surfPoint,
                          LocPoint& volPoint, Vector<double>& normal) {
  UInt n = 0, corners = 0, dim = 3;
  const char* message = nullptr;
  switch (volShape) {
  case ST_QUAD:
    n = 2; corners = 4; dim = 2;
    message = "RectangleFE::GetLocalIntPoints4Surface: surface and volume element have not two nodes in common. Check your mesh-file.";
    break;
  case ST_TRIA:
    n = 2; corners = 3; dim = 2;
    message = "TriangleFE::GetLocalIntPoints4Surface: surface and volume element have not two nodes in common. Check your .mesh-file.";
    break;
  case ST_HEX:
    n = 4; corners = 8;
    message = "HexaFE::GetLocalIntPoints4Surface: surface and volume element have not four nodes in common. Check your .mesh-file.";
    break;
  case ST_TET:
    n = 3; corners = 4;
    message = "FeH1LagrangeTet::GetLocalIntPoints4Surface: surface and volume element have not three nodes in common. Check your .mesh-file.";
    break;
  case ST_WEDGE:
    // Three or six surface nodes mean a triangular face, any other count a quadrilateral one; only
    // the leading corner nodes are compared afterwards.
    n = (surfConnect.GetSize() == 3 || surfConnect.GetSize() == 6) ? 3 : 4; corners = 6;
    message = "FeH1LagrangeWedge::GetLocalIntPoints4Surface: surface and volume element have not the expected nodes in common. Check your mesh file.";
    break;
  case ST_PYRA:
    n = (surfConnect.GetSize() == 3 || surfConnect.GetSize() == 6) ? 3 : 4; corners = 5;
    message = "FeH1LagrangePyra::GetLocalIntPoints4Surface: surface and volume element have not the expected nodes in common. Check your mesh file.";
    break;
  default:
    RaiseError("Not implemented");
  }
  volPoint.coords.Resize(dim);
  normal.Resize(dim);
  // Connectivities too short for the comparison cannot share the face.
  if (surfConnect.GetSize() < n || volConnect.GetSize() < corners)
    RaiseError(message);

  // Corners are stored counting from 1, in the order of the surface nodes. The orientation depends
  // on that order, so the surface loop has to stay the outer one. Slots without a match keep 0,
  // and the test on next stops repeated node numbers from writing past the end.
  StdVector<UInt> matched(n, 0);
  UInt next = 0;
  for (UInt i = 0; i < n; ++i)
    for (UInt c = 0; c < corners; ++c)
      if (surfConnect[i] == volConnect[c] && next < n)
        matched[next++] = c + 1;

  // Wedge keys are sums, all others products. A leftover 0 turns a plain product into 0, which no
  // case accepts. The sum and the pyramid's product ignore zeros, so there an incomplete match can
  // still reach a case and has to be stopped by requireFace.
  UInt key = 1;
  if (volShape == ST_WEDGE) {
    key = 0;
    for (UInt m : matched)
      key += m;
  } else if (volShape == ST_PYRA) {
    for (UInt m : matched)
      if (m != 0)
        key *= m;
  } else {
    for (UInt m : matched)
      key *= m;
  }

  const double s = Coord(surfPoint, 0);
  Vector<double>& p = volPoint.coords;
  double uv[2] = {0.0, 0.0};
  const double r = std::sqrt(3.0), q = std::sqrt(12.0), h = std::sqrt(0.5);
  // A key names a face; the surface element must share exactly its corners
  // (a sum or product of other corners can give the same key).
  auto requireFace = [&](const std::map<UInt, UInt>& fc) {
    // On a hexahedron, corners 1, 3, 4, 5 multiply to 60 just as face 1, 2, 6, 5 does; corners 3
    // and 4 are not in that face's map, so the match is refused. The size test stops a triangle 2,
    // 3, 4 on a pyramid, whose product 24 belongs to the four-cornered base. A leftover 0 is in no
    // map either.
    if (fc.size() != matched.GetSize())
      RaiseError(message);
    for (UInt m : matched)
      if (fc.count(m) == 0)
        RaiseError(message);
  };
  auto quad = [&](std::map<UInt, UInt> fc) {
    requireFace(fc);
    MapQuadSurfOrientation(fc, matched, surfPoint, uv);
  };
  auto tria = [&](std::map<UInt, UInt> fc, bool eq) {
    requireFace(fc);
    MapTriaSurfOrientation(fc, matched, surfPoint, uv, eq);
  };
  // These have to be references: uv is still zero here and is filled only when a case calls quad
  // or tria, which must happen before p is set.
  const double& u = uv[0];
  const double& v = uv[1];

  switch (volShape) {
  case ST_QUAD: {
    // The edge parameter s runs from -1 at the first surface node to 1 at the second. For key 2
    // with corner 2 first, s = -1 gives x = 1, the position of corner 2. The diagonals give keys 3
    // and 8 and fall through to the error.
    const UInt m0 = matched[0];
    switch (key) {
    case 2: Set(p, m0 == 2 ? -s : s, -1); Set(normal, 0, -1); return;
    case 4: Set(p, -1, m0 == 4 ? -s : s); Set(normal, -1, 0); return;
    case 6: Set(p, 1, m0 == 3 ? -s : s); Set(normal, 1, 0); return;
    case 12: Set(p, m0 == 3 ? -s : s, 1); Set(normal, 0, 1); return;
    default: break;
    }
    break;
  }
  case ST_TRIA: {
    const UInt m0 = matched[0];
    switch (key) {
    // The edge parameter in [-1, 1] is rescaled to [0, 1] by 0.5 + s / 2, or run backwards when
    // the first node is the far end.
    case 2: Set(p, m0 == 1 ? 0.5 + s / 2 : 0.5 - s / 2, 0); Set(normal, 0, -1); return;
    case 3: Set(p, 0, m0 == 1 ? 0.5 + s / 2 : 0.5 - s / 2); Set(normal, -1, 0); return;
    case 6:
      if (m0 == 2)
        Set(p, 0.5 - s / 2, 0.5 + s / 2);
      else
        Set(p, 0.5 + s / 2, 0.5 - s / 2);
      Set(normal, h, h);
      return;
    default: break;
    }
    break;
  }
  case ST_HEX:
    switch (key) {
    case 24: quad({{1, 1}, {2, 2}, {3, 3}, {4, 4}}); Set(p, u, v, -1); Set(normal, 0, 0, -1); return;
    case 60: quad({{1, 1}, {2, 2}, {6, 3}, {5, 4}}); Set(p, u, -1, v); Set(normal, 0, -1, 0); return;
    case 160: quad({{1, 1}, {4, 2}, {8, 3}, {5, 4}}); Set(p, -1, u, v); Set(normal, -1, 0, 0); return;
    case 252: quad({{2, 1}, {3, 2}, {7, 3}, {6, 4}}); Set(p, 1, u, v); Set(normal, 1, 0, 0); return;
    case 672: quad({{4, 1}, {3, 2}, {7, 3}, {8, 4}}); Set(p, u, 1, v); Set(normal, 0, 1, 0); return;
    case 1680: quad({{5, 1}, {6, 2}, {7, 3}, {8, 4}}); Set(p, u, v, 1); Set(normal, 0, 0, 1); return;
    default: break;
    }
    break;
  case ST_TET:
    switch (key) {
    case 6: tria({{1, 1}, {2, 2}, {3, 3}}, false); Set(p, u, v, 0); Set(normal, 0, 0, -1); return;
    case 8: tria({{1, 1}, {2, 2}, {4, 3}}, false); Set(p, u, 0, v); Set(normal, 0, -1, 0); return;
    case 12: tria({{1, 1}, {3, 2}, {4, 3}}, false); Set(p, 0, u, v); Set(normal, -1, 0, 0); return;
    case 24:
      tria({{4, 1}, {2, 2}, {3, 3}}, true);
      // The equilateral frame is folded back onto the slanted face x + y + z = 1. Frame corner
      // (-1, 0) gives (0, 0, 1), volume corner 4; (1, 0) gives (1, 0, 0), corner 2; (0, sqrt 3)
      // gives (0, 1, 0), corner 3, since v / q is then 1/2.
      Set(p, (u + 1) / 2 - v / q, v / r, (1 - u) / 2 - v / q);
      Set(normal, 1 / r, 1 / r, 1 / r);
      return;
    default: break;
    }
    break;
  case ST_WEDGE:
    switch (key) {
    case 6: tria({{1, 1}, {2, 2}, {3, 3}}, false); Set(p, u, v, -1); Set(normal, 0, 0, -1); return;
    case 12: quad({{1, 1}, {2, 2}, {5, 3}, {4, 4}}); Set(p, (u + 1) / 2, 0, v); Set(normal, 0, -1, 0); return;
    case 14: quad({{1, 1}, {3, 2}, {6, 3}, {4, 4}}); Set(p, 0, (u + 1) / 2, v); Set(normal, -1, 0, 0); return;
    case 15: tria({{4, 1}, {5, 2}, {6, 3}}, false); Set(p, u, v, 1); Set(normal, 0, 0, 1); return;
    case 16:
      quad({{3, 1}, {2, 2}, {5, 3}, {6, 4}});
      Set(p, (u + 1) / 2, (1 - u) / 2, v);
      Set(normal, h, h, 0);
      return;
    default: break;
    }
    break;
  case ST_PYRA:
    switch (key) {
    // On the side faces v / r is the height, 0 on the base and 1 at the apex. Base corner 1 lies
    // at (1, 1) and corner 2 at (-1, 1), so the corner maps here do not follow the numbering of
    // the hexahedron's lower face.
    case 10: tria({{2, 1}, {1, 2}, {5, 3}}, true); Set(p, u, 1 - v / r, v / r); Set(normal, 0, h, h); return;
    case 20: tria({{4, 1}, {1, 2}, {5, 3}}, true); Set(p, 1 - v / r, u, v / r); Set(normal, h, 0, h); return;
    case 24: quad({{3, 1}, {4, 2}, {1, 3}, {2, 4}}); Set(p, u, v, 0); Set(normal, 0, 0, -1); return;
    case 30: tria({{2, 1}, {3, 2}, {5, 3}}, true); Set(p, v / r - 1, -u, v / r); Set(normal, -h, 0, h); return;
    case 60: tria({{3, 1}, {4, 2}, {5, 3}}, true); Set(p, u, v / r - 1, v / r); Set(normal, 0, -h, h); return;
    default: break;
    }
    break;
  default:
    break;
  }
  RaiseError(message);
}

} // namespace Tessaron
