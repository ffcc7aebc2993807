// Nodal surface geometry of surface regions: analytic shapes, and the
// geometry file reader and writer.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <numbers>
#include <sys/stat.h>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/Domain/Domain.hh"
#include "Domain/Mesh/GridVRT/GridVRT.hh"
#include "Domain/Mesh/GridVRT/NodeGeometry.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

namespace {

//! A value expression of the parameters evaluated by the domain's parser.
double EvalExpression(const std::string& text, const char* what) {
  if (domain == nullptr)
    RaiseError("The " << what << " of an analytic surface geometry is an expression, which needs a "
               "domain with its expression parser, and none exists");
  // The handle is given back on both ways out. Whatever SetExpr or Eval throws is passed on after
  // the release, so a bad expression ends the setup without keeping its handle.
  MathParser* parser = domain->GetMathParser();
  const MathParser::Handle handle = parser->GetNewHandle(true);
  try {
    parser->SetExpr(handle, text);
    const double value = parser->Eval(handle);
    parser->ReleaseHandle(handle);
    return value;
  } catch (...) {
    parser->ReleaseHandle(handle);
    throw;
  }
}

// The length of the list sets the size of the vector, so a call with two values gives a 2D vector
// and one with three a 3D vector.
Vector<double> Vec(std::initializer_list<double> values) {
  Vector<double> v(UInt(values.size()), 0.0);
  UInt i = 0;
  for (double x : values)
    v[i++] = x;
  return v;
}

double Norm(const Vector<double>& v) {
  double s = 0.0;
  for (UInt i = 0; i < v.GetSize(); ++i)
    s += v[i] * v[i];
  return std::sqrt(s);
}

Vector<double> Scaled(const Vector<double>& v, double factor) {
  Vector<double> r = v;
  for (UInt i = 0; i < r.GetSize(); ++i)
    r[i] *= factor;
  return r;
}

Vector<double> Cross(const Vector<double>& a, const Vector<double>& b) {
  Vector<double> c;
  a.CrossProduct(b, c);
  return c;
}

// Every other text gives -1, upper case letters included. Callers have to test for that before
// they use the result as an index.
int AxisIndex(const std::string& axis) {
  return axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
}

} // namespace

// Raises on every call, whatever the layer holds, which is why the parameter has no name.
void GridVRT::ComputeGeometryOnSurfaceRegionNodes(std::shared_ptr<ParamNode>) {
  RaiseError("Missing dependencies for GridVRT::ComputeGeometryOnSurfaceRegionNodes!");
}

// Takes the region's nodes, the shape name and its origin, then fills the geometry in one branch
// per combination of shape and dimension. Index i means the same node in nodes, coords and all
// lists of geo. Curvatures that a branch does not set keep the 0 from the NodeGeometry
// constructor.
void GridVRT::ComputeGeometryOfSimpleType(const RegionIdType& region, std::shared_ptr<ParamNode> layer) {
  StdVector<UInt> nodes;
  GetNodesByRegion(nodes, region);
  // Needed before the code below, which reads coords[0] for the radius and for the side of a
  // plane.
  if (nodes.GetSize() == 0)
    RaiseError("The surface region '" << GetRegionName(region) << "' holds no node");
  StdVector<Vector<double>> coords;
  GetNodeCoordinates(coords, nodes, false);
  auto geo = std::make_shared<NodeGeometry>(nodes.GetSize());
  // Replaces a geometry the region already had. The map and geo share one object, so what is
  // filled in below reaches the grid without another assignment.
  nodalGeometry_[region] = geo;
  geo->nodes = nodes;
  std::shared_ptr<ParamNode> analytic =
      layer->Get("surfGeometry", ParamNode::MUST_EXIST)->Get("analyticApproximation", ParamNode::MUST_EXIST);
  if (analytic->GetNumChildren() == 0)
    RaiseError("The analytic surface geometry of region '" << GetRegionName(region) << "' names no shape");
  // Only the first child counts; its element name is the shape.
  const std::string shape = analytic->GetChildren()[0]->GetName();
  std::shared_ptr<ParamNode> def = analytic->Get(shape, ParamNode::MUST_EXIST);
  const UInt dim = dim_;
  Vector<double> o(dim, 0.0);
  static const char* const originKeys[3] = {"origin_x", "origin_y", "origin_z"};
  // Only the first dim components are asked for, so a 2D grid needs no origin_z. Each one is read
  // as text because it may be a formula.
  for (UInt d = 0; d < dim; ++d) {
    std::string text;
    def->GetValue(originKeys[d], text, ParamNode::MUST_EXIST);
    o[d] = EvalExpression(text, originKeys[d]);
  }
  const UInt n = nodes.GetSize();
  auto diff = [&](UInt i) {
    Vector<double> d(dim, 0.0);
    for (UInt k = 0; k < dim; ++k)
      d[k] = coords[i][k] - o[k];
    return d;
  };
  // The offset of the first node sets the radius of sphere, circle and cylinder for the whole
  // region, so the nodes are expected to lie on one common surface around the origin.
  const Vector<double> d0 = diff(0);
  // The first node decides which way a plane's normal points: away from the origin if it lies
  // above it on the axis, otherwise in the negative direction. With the origin at 0, a first node
  // at 2 gives 1, one at -2 or exactly 0 gives -1.
  auto planeSign = [&](int axis) { return coords[0][axis] > o[axis] ? 1.0 : -1.0; };

  if (dim == 3 && shape == "sphere") {
    const double R = Norm(d0);
    for (UInt i = 0; i < n; ++i) {
      const Vector<double> d = diff(i);
      geo->nVec[i] = Scaled(d, 1.0 / R);
      const double cz = d[2] / R;
      // Rounding can push cz slightly past 1 or -1, where acos returns NaN, so the poles are set
      // directly.
      const double theta = cz >= 1.0 ? 0.0 : cz <= -1.0 ? std::numbers::pi : std::acos(cz);
      const double rho = std::hypot(d[0], d[1]);
      double phi = 0.0;
      // At a pole rho is practically 0 and the quotient has no meaning, so phi stays 0. Elsewhere
      // acos covers only 0 to pi, and the sign of y picks the half: for d = (0, -1, 0) the
      // quotient is 0, acos gives pi/2 and phi becomes -pi/2.
      if (!(rho < 1e-15) && d[0] / rho < 1.0)
        phi = d[0] / rho <= -1.0 ? std::numbers::pi : std::acos(d[0] / rho);
      if (d[1] < 0)
        phi = -phi;
      // q is a point on the same meridian, a tiny angle further from the +z pole, and the
      // normalised difference d - q serves as the tangent. For d = (1, 0, 0) and R = 1, q is about
      // (1, 0, -1e-6), so tMaxVec is about (0, 0, 1) and the cross product gives a tMinVec of
      // about (0, -1, 0). Phi = 0 at the poles keeps the direction defined there too.
      const double t2 = theta + 1e-6;
      const Vector<double> q = Vec({R * std::sin(t2) * std::cos(phi), R * std::sin(t2) * std::sin(phi),
                                    R * std::cos(t2)});
      Vector<double> dq(3, 0.0);
      for (UInt k = 0; k < 3; ++k)
        dq[k] = d[k] - q[k];
      geo->tMaxVec[i] = Scaled(dq, 1.0 / Norm(dq));
      geo->tMinVec[i] = Cross(geo->nVec[i], geo->tMaxVec[i]);
      // A sphere bends equally in all directions, so the tangent pair above is one choice among
      // many. A radius of 2 gives 0.5 for both.
      geo->minCurv[i] = geo->maxCurv[i] = 1.0 / R;
    }
  } else if (dim == 3 && shape == "cylinder") {
    std::string axisName;
    def->GetValue("axisDirection", axisName, ParamNode::MUST_EXIST);
    const int a = AxisIndex(axisName);
    if (a < 0)
      return;
    // Dropping the component along the axis leaves the radial part, whose length is the radius.
    // For a z axis and d0 = (3, 4, 7), K is 5 and maxCurv becomes 0.2.
    Vector<double> k0 = d0;
    k0[a] = 0.0;
    const double K = Norm(k0);
    Vector<double> axis(3, 0.0);
    axis[a] = 1.0;
    for (UInt i = 0; i < n; ++i) {
      Vector<double> d = diff(i);
      d[a] = 0.0;
      geo->nVec[i] = Scaled(d, 1.0 / Norm(d));
      // A cylinder is straight along its axis, hence minimal curvature 0 there, and the maximal
      // one runs around it, perpendicular to normal and axis.
      geo->tMinVec[i] = axis;
      geo->tMaxVec[i] = Cross(geo->nVec[i], axis);
      geo->minCurv[i] = 0.0;
      geo->maxCurv[i] = 1.0 / K;
    }
  } else if (shape == "plane") {
    std::string axisName;
    def->GetValue("normalDirection", axisName, ParamNode::MUST_EXIST);
    const int a = AxisIndex(axisName);
    if (dim == 2) {
      if (a == 2)
        RaiseError("Two dimensional plane geometry can only be defined in x or y direction.");
      // The vectors get their two components before the axis name is judged, so an unknown
      // normalDirection still returns with vectors of the right size.
      for (UInt i = 0; i < n; ++i) {
        geo->nVec[i].Resize(2);
        geo->tMinVec[i].Resize(2);
        geo->tMaxVec[i].Resize(2);
        geo->nVec[i].Init();
        geo->tMinVec[i].Init();
        geo->tMaxVec[i].Init();
      }
      if (a < 0)
        return;
      const double s = planeSign(a);
      for (UInt i = 0; i < n; ++i) {
        geo->nVec[i] = a == 0 ? Vec({s, 0}) : Vec({0, s});
        geo->tMinVec[i] = a == 0 ? Vec({0, 1}) : Vec({1, 0});
        // A curve in 2D has just one tangent, which goes into tMinVec. The tMaxVec slot repeats
        // the normal, here as in the circle, ellipse and smooth_convex branches.
        geo->tMaxVec[i] = geo->nVec[i];
      }
      return;
    }
    if (a < 0)
      return;
    const double s = planeSign(a);
    for (UInt i = 0; i < n; ++i) {
      geo->nVec[i] = a == 0 ? Vec({s, 0, 0}) : a == 1 ? Vec({0, s, 0}) : Vec({0, 0, s});
      // The tangents are the two coordinate axes other than the normal's. They keep their
      // direction when s turns the normal round.
      geo->tMinVec[i] = a == 0 ? Vec({0, 1, 0}) : Vec({1, 0, 0});
      geo->tMaxVec[i] = a == 2 ? Vec({0, 1, 0}) : Vec({0, 0, 1});
    }
  } else if (dim == 2 && shape == "circle") {
    const double R = Norm(d0);
    for (UInt i = 0; i < n; ++i) {
      const Vector<double> d = diff(i);
      geo->nVec[i] = Scaled(d, 1.0 / R);
      geo->tMaxVec[i] = geo->nVec[i];
      // The tangent is the normal turned by 90 degrees counterclockwise: d = (2, 0) with R = 2
      // gives the normal (1, 0), the tangent (0, 1) and the curvature 0.5.
      geo->tMinVec[i] = Vec({-d[1] / R, d[0] / R});
      geo->maxCurv[i] = 1.0 / R;
    }
  } else if (dim == 2 && shape == "ellipse") {
    // The half axes are measured, not configured: they are the largest offsets from the origin in
    // x and y. They match the true ellipse only if the region has nodes at or close to the ends of
    // its axes, and the axes must be parallel to x and y.
    double a = 0.0, b = 0.0;
    for (UInt i = 0; i < n; ++i) {
      const Vector<double> d = diff(i);
      a = std::max(a, std::abs(d[0]));
      b = std::max(b, std::abs(d[1]));
    }
    for (UInt i = 0; i < n; ++i) {
      const Vector<double> d = diff(i);
      // The gradient of x^2/a^2 + y^2/b^2, up to a factor of 2 that the scaling removes, is normal
      // to the ellipse.
      const Vector<double> g = Vec({d[0] / (a * a), d[1] / (b * b)});
      geo->nVec[i] = Scaled(g, 1.0 / Norm(g));
      geo->tMinVec[i] = Vec({-geo->nVec[i][1], geo->nVec[i][0]});
      geo->tMaxVec[i] = geo->nVec[i];
      // With a = 4 and b = 2, the node at (4, 0) has u = 0 and v = 2, so the curvature is 8 /
      // 4^1.5 = 1. At (0, 2), u = 4 and v = 0 give 8 / 16^1.5 = 0.125, the flat side.
      const double u = a * d[1] / b, v = b * d[0] / a;
      geo->maxCurv[i] = a * b / std::pow(u * u + v * v, 1.5);
    }
  } else if (dim == 2 && shape == "smooth_convex") {
    // This shape has no formula; normal, tangent and curvature of each node come from its two
    // neighbours on the curve.
    const StdVector<RegionIdType> regions(1, region);
    for (UInt i = 0; i < n; ++i) {
      StdVector<const Elem*> elems;
      GetElemsNextToNodes(elems, StdVector<UInt>(1, nodes[i]), regions);
      StdVector<UInt> around;
      GetNodesOfElems(around, elems, false);
      // Three means the node itself and one neighbour on either side. The end of an open curve has
      // only one neighbour and is refused.
      if (around.GetSize() != 3)
        RaiseError("The number of connected nodes is not equal to 3. Please check the geometry.");
      // Picks the two entries that are not the node, wherever it stands in the list. For around =
      // {7, 4, 9}, node 7 gives A = 4 and B = 9, node 4 gives 7 and 9, node 9 gives 7 and 4.
      const UInt A = around[0] != nodes[i] ? around[0] : around[1];
      const UInt B = around[2] != nodes[i] ? around[2] : around[1];
      Vector<double> pa, pb;
      GetNodeCoordinate(pa, A, false);
      GetNodeCoordinate(pb, B, false);
      Vector<double> t = Vec({pb[0] - pa[0], pb[1] - pa[1]});
      const double chord = Norm(t);
      t = Scaled(t, 1.0 / chord);
      Vector<double> nrm = Vec({t[1], -t[0]});
      const Vector<double> d = diff(i);
      // Turns the normal away from the origin, so the origin has to lie inside the curve. The
      // tangent is not turned with it; its direction follows the order of A and B.
      if (d[0] * nrm[0] + d[1] * nrm[1] < 0)
        nrm = Scaled(nrm, -1.0);
      geo->nVec[i] = nrm;
      geo->tMaxVec[i] = nrm;
      geo->tMinVec[i] = t;
      // The second difference normal to the chord over the squared half
      // chord: the curvature of the arc through A, P and B for dense nodes.
      const double second = std::abs((pa[0] - 2 * coords[i][0] + pb[0]) * nrm[0] +
                                     (pa[1] - 2 * coords[i][1] + pb[1]) * nrm[1]);
      // For A = (-1, 0), P = (0, 0.1) and B = (1, 0) the second difference is 0.2 and the chord 2,
      // giving 0.2; the exact circle through them has about 0.198.
      geo->maxCurv[i] = chord > 0 ? 4.0 * second / (chord * chord) : 0.0;
    }
  } else {
    // Also reached by a known shape in the wrong dimension, such as a sphere in a 2D grid.
    RaiseError("You passed an invalid geometry type.");
  }
}

namespace {

//! A one-character delimiter or comment character, refused otherwise.
char SingleChar(const std::string& text, const std::string& fileName) {
  if (text.size() != 1)
    RaiseError("Wrong parameters for reading geometry file: Comment and delimiter strings need to "
               "be single characters! (geometry file '" << fileName << "')");
  return text[0];
}

} // namespace

// Nodes without a line keep the values they had, and if a node appears twice the later line wins.
void ReadGeometryLines(std::istream& in, const std::string& fileName, const GeometryFileLayout& layout,
                       NodeGeometry& geometry) {
  std::string line;
  std::vector<std::string> fields;
  UInt lineNumber = 0, position = 0;
  auto fail = [&](const std::string& what) {
    RaiseError("Geometry file '" << fileName << "', line " << lineNumber << ": " << what);
  };
  // Columns are one-based, so col must not be 0 here; ReadGeometryFromFile refuses that before it
  // calls. The check comes per access, so a line only needs to reach as far as the configured
  // columns.
  auto field = [&](UInt col) -> const std::string& {
    if (col > fields.size())
      fail("the line has " + std::to_string(fields.size()) + " fields, column " + std::to_string(col) +
           " is configured");
    return fields[col - 1];
  };
  auto real = [&](UInt col) {
    const std::string& text = field(col);
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts neither leading blanks nor a plus sign, and a file with Windows line ends
    // leaves a '\r' on the last field. All are cut first, so " +1.5\r" reads as 1.5.
    while (begin < end && (*begin == ' ' || *begin == '\t'))
      ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r'))
      --end;
    if (begin < end && *begin == '+')
      ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Comparing ptr with end refuses trailing text, as in "1.5x"; ec covers text that is no number
    // and values outside the range of double.
    if (ec != std::errc() || ptr != end || begin == end)
      fail("'" + text + "' in column " + std::to_string(col) + " is no number");
    return value;
  };
  while (std::getline(in, line)) {
    // Counts skipped lines too, so that messages give the position in the file.
    ++lineNumber;
    const std::size_t start = line.find_first_not_of(" \t\r\n\v\f");
    // The comment character is looked for in the first column, before leading blanks are cut.
    if (line.empty() || line[0] == layout.comment || start == std::string::npos)
      continue;
    fields.clear();
    std::string rest = line.substr(start);
    std::size_t from = 0;
    // Neighbouring delimiters yield an empty field, while a delimiter at the end adds none:
    // "1,2,,3," splits into "1", "2", "" and "3".
    while (true) {
      const std::size_t at = rest.find(layout.delimiter, from);
      if (at == std::string::npos) {
        if (from < rest.size())
          fields.push_back(rest.substr(from));
        break;
      }
      fields.push_back(rest.substr(from, at - from));
      from = at + 1;
    }
    const std::string& nodeText = field(layout.nodeCol);
    UInt node = 0;
    const auto [ptr, ec] = std::from_chars(nodeText.data(), nodeText.data() + nodeText.size(), node);
    if (ec != std::errc() || ptr != nodeText.data() + nodeText.size() || nodeText.empty())
      fail("the node number '" + nodeText + "' is no unsigned integer");
    // Search on from the previous line's node, wrapping around.
    const UInt size = geometry.nodes.GetSize();
    // The value size stands for not found. With 5 nodes and position 3 the order is 3, 4, 0, 1, 2,
    // so a file in node order needs about two comparisons per line. For an empty list the loop
    // does not run, and the modulo by 0 is never evaluated.
    UInt found = size;
    for (UInt k = 0; k < size; ++k) {
      const UInt i = (position + k) % size;
      if (geometry.nodes[i] == node) {
        found = i;
        break;
      }
    }
    if (found == size)
      fail("cannot find " + std::to_string(node) + " in vector of size " + std::to_string(size));
    position = found;
    // Always three components, even for a 2D grid, matching the three columns per vector that
    // WriteGeometryToFile puts out.
    Vector<double> n(3, 0.0), tMin(3, 0.0), tMax(3, 0.0);
    for (UInt d = 0; d < 3; ++d) {
      n[d] = real(layout.nVecCols[d]);
      tMin[d] = real(layout.tMinVecCols[d]);
      tMax[d] = real(layout.tMaxVecCols[d]);
    }
    const double minCurv = real(layout.minCurvCol), maxCurv = real(layout.maxCurvCol);
    // Stored only after the whole line has been parsed, so a malformed line does not leave its
    // node half updated.
    geometry.nVec[found] = n;
    geometry.tMinVec[found] = tMin;
    geometry.tMaxVec[found] = tMax;
    geometry.minCurv[found] = minCurv;
    geometry.maxCurv[found] = maxCurv;
  }
}

void GridVRT::ReadGeometryFromFile(std::shared_ptr<ParamNode> layer) {
  // The result is dropped; the call is there for MUST_EXIST alone.
  layer->Get("extrusionParameters", ParamNode::MUST_EXIST);
  std::shared_ptr<ParamNode> file =
      layer->Get("surfGeometry", ParamNode::MUST_EXIST)->Get("fromInputFile", ParamNode::MUST_EXIST);
  std::string fileName, delimiter, comment;
  file->GetValue("name", fileName, ParamNode::MUST_EXIST);
  file->GetValue("delimiter", delimiter, ParamNode::MUST_EXIST);
  file->GetValue("commentCharacter", comment, ParamNode::MUST_EXIST);
  GeometryFileLayout layout;
  // Entry c of columns belongs to entry c of keys, so both arrays must be changed together and in
  // the same order.
  UInt* const columns[12] = {&layout.nodeCol, &layout.nVecCols[0], &layout.nVecCols[1], &layout.nVecCols[2],
                             &layout.tMinVecCols[0], &layout.tMinVecCols[1], &layout.tMinVecCols[2],
                             &layout.tMaxVecCols[0], &layout.tMaxVecCols[1], &layout.tMaxVecCols[2],
                             &layout.minCurvCol, &layout.maxCurvCol};
  static const char* const keys[12] = {"nodeNumberCol", "xComp_nVecCol", "yComp_nVecCol", "zComp_nVecCol",
                                       "xComp_tMinVecCol", "yComp_tMinVecCol", "zComp_tMinVecCol",
                                       "xComp_tMaxVecCol", "yComp_tMaxVecCol", "zComp_tMaxVecCol",
                                       "minCurvCol", "maxCurvCol"};
  for (UInt c = 0; c < 12; ++c)
    file->GetValue(keys[c], *columns[c], ParamNode::MUST_EXIST);
  // The reader subtracts 1 from each column, which would wrap around for an unsigned 0.
  for (UInt* column : columns)
    if (*column == 0)
      RaiseError("Wrong parameters for reading geometry file: Column indices need to be one based. "
                 "(geometry file '" << fileName << "')");
  layout.comment = SingleChar(comment, fileName);
  layout.delimiter = SingleChar(delimiter, fileName);
  // Opened before the region is touched, so a missing file leaves an existing geometry in place.
  std::ifstream in(fileName);
  if (!in)
    RaiseError("Wrong parameters for reading geometry file: Could not find file \"" << fileName << "\"!");
  std::string regionName;
  layer->Get("sourceSurfRegion", ParamNode::MUST_EXIST)->GetValue("name", regionName, ParamNode::MUST_EXIST);
  const RegionIdType region = GetRegionId(regionName, false);
  StdVector<UInt> nodes;
  GetNodesByRegion(nodes, region);
  auto geo = std::make_shared<NodeGeometry>(nodes.GetSize());
  // The reader looks up each line's node in this list, so it has to be set before the call.
  geo->nodes = nodes;
  nodalGeometry_[region] = geo;
  ReadGeometryLines(in, fileName, layout, *geo);
}

void GridVRT::WriteGeometryToFile(std::shared_ptr<ParamNode> layer) {
  layer->Get("extrusionParameters", ParamNode::MUST_EXIST);
  std::shared_ptr<ParamNode> file = layer->Get("outputFile", ParamNode::MUST_EXIST);
  std::string fileName, delimiter, comment;
  file->GetValue("name", fileName, ParamNode::MUST_EXIST);
  file->GetValue("delimiter", delimiter, ParamNode::MUST_EXIST);
  file->GetValue("commentCharacter", comment, ParamNode::MUST_EXIST);
  const char delim = SingleChar(delimiter, fileName);
  const char commentChar = SingleChar(comment, fileName);
  const std::size_t slash = fileName.rfind('/');
  // A name without a slash goes to the working directory, and a file directly under the root needs
  // no directory. mkdir makes only the last level: for "a/b/geo.txt" the directory a must exist
  // already. One that exists is no error.
  if (slash != std::string::npos && slash > 0) {
    const std::string dir = fileName.substr(0, slash);
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
      RaiseError("The directory: '" << dir << "' to save the geometry file doesn't exist and couldn't "
                 "be created! Please create it by hand!");
  }
  std::string regionName;
  layer->Get("sourceSurfRegion", ParamNode::MUST_EXIST)->GetValue("name", regionName, ParamNode::MUST_EXIST);
  const RegionIdType region = GetRegionId(regionName, false);
  auto entry = nodalGeometry_.find(region);
  // The geometry must have been computed or read for this region earlier; nothing is computed
  // here.
  if (entry == nodalGeometry_.end() || !entry->second)
    RaiseError("The surface region '" << regionName << "' has no nodal geometry to write");
  const NodeGeometry& geo = *entry->second;
  std::ofstream out(fileName, std::ios::trunc);
  if (!out)
    RaiseError("Failed to open the geometry file for writing. Try to change the specified name.");
  static const char* const columns[15] = {"nodeNumber", "nVecX", "nVecY", "nVecZ", "tMinVecX", "tMinVecY",
                                          "tMinVecZ", "tMaxVecX", "tMaxVecY", "tMaxVecZ", "minCurv",
                                          "maxCurv", "xCoord", "yCoord", "zCoord"};
  out << commentChar << " --- Nodal Geometry ---\n" << commentChar;
  for (UInt c = 0; c < 15; ++c)
    out << (c ? std::string(1, delim) : std::string()) << columns[c];
  out << "\n# " << std::string(75, '-') << "\n";
  // The stream's default of six digits would visibly coarsen normals and curvatures when the file
  // is read back.
  out << std::setprecision(15);
  // Vectors and coordinates always get three columns; missing entries are 0.
  auto three = [&](const Vector<double>& v) {
    for (UInt d = 0; d < 3; ++d)
      out << delim << (d < v.GetSize() ? v[d] : 0.0);
  };
  // The first twelve columns follow the defaults of GeometryFileLayout; the coordinates come after
  // them as columns 13 to 15, which those defaults do not read. Rows in the order of geo.nodes
  // also suit the reader's search.
  for (UInt i = 0; i < geo.numNodes; ++i) {
    Vector<double> coord;
    GetNodeCoordinate(coord, geo.nodes[i], false);
    out << geo.nodes[i];
    three(geo.nVec[i]);
    three(geo.tMinVec[i]);
    three(geo.tMaxVec[i]);
    out << delim << geo.minCurv[i] << delim << geo.maxCurv[i];
    three(coord);
    out << '\n';
  }
  if (!out)
    RaiseError("Failed to write the geometry file '" << fileName << "'");
}

} // namespace Tessaron
