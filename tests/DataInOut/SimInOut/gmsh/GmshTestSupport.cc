/*
 * Gives the Gmsh tests their common steps: reading a mesh into a grid, dumping a grid as text for
 * comparison, checking element geometry, and building reader settings or script-made folders.
 * ReadGmsh drives the reader in the order it needs, and the resulting grid can go to DumpGrid or
 * CheckAffineElements. The geometry check fits an affine map to the vertices of an element by
 * least squares, using a small dense solver, and then tests all its nodes against that map.
 */
#include "GmshTestSupport.hh"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>

#include <gtest/gtest.h>

#include "../../SimInOutTestSupport.hh"
#include "DataInOut/SimInOut/gmsh/SimInputGmsh.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "support/TestSupport.hh"

namespace Tessaron::Test {

// The reader is a local that ends with this call. InitModule comes before the grid is made,
// because the dimension is taken from the file's content; ReadMesh then fills the grid.
std::unique_ptr<GridVRT> ReadGmsh(const std::string& file, std::shared_ptr<ParamNode> param,
                                  bool finish) {
  InitStartupTables();
  SimInputGmsh reader(file, param, nullptr);
  reader.InitModule();
  // A mesh of line elements alone has dimension 1 and still gets a two-dimensional grid.
  auto grid = std::make_unique<GridVRT>(reader.GetDim() == 3 ? 3 : 2, nullptr, nullptr,
                                        "default");
  reader.ReadMesh(grid.get());
  if (finish)
    grid->FinishInit();
  return grid;
}

void DumpGrid(const Grid& grid, const std::string& file) {
  std::ofstream out(file);
  // Seventeen significant digits tell any two different doubles apart, so equal dumps mean equal
  // coordinates.
  out << std::setprecision(17) << "{\"nodes\": [";
  Vector<double> c;
  for (UInt n = 1; n <= grid.GetNumNodes(); ++n) {
    grid.GetNodeCoordinate3D(c, n, false);
    out << (n > 1 ? ", " : "") << "[" << c[0] << ", " << c[1] << ", " << c[2] << "]";
  }
  // The line feed before "elems" is relied upon: a test cuts the text there to compare everything
  // but the coordinates.
  out << "],\n\"elems\": [";
  for (UInt e = 1; e <= grid.GetNumElems(); ++e) {
    const Elem* elem = grid.GetElem(e);
    out << (e > 1 ? ",\n" : "") << "{\"type\": \"" << FETypeEnum.ToString(elem->type)
        << "\", \"region\": \"" << grid.GetRegionName(elem->regionId) << "\", \"conn\": ["
        << elem->connect.Serialize(',') << "]}";
  }
  // Writes one JSON object with a member per name; the flag decides whether the name is looked up
  // among node or element lists.
  const auto lists = [&](const StdVector<std::string>& names, bool nodes) {
    out << "{";
    for (UInt i = 0; i < names.GetSize(); ++i) {
      StdVector<UInt> nums;
      if (nodes)
        grid.GetNodesByName(nums, names[i]);
      else
        grid.GetElemNumsByName(nums, names[i]);
      out << (i > 0 ? ", " : "") << "\"" << names[i] << "\": [" << nums.Serialize(',') << "]";
    }
    out << "}";
  };
  StdVector<std::string> names;
  grid.GetListElemNames(names);
  out << "],\n\"elemLists\": ";
  lists(names, false);
  grid.GetListNodeNames(names);
  out << ",\n\"nodeLists\": ";
  lists(names, true);
  out << "}\n";
}

namespace {

//! Solves the n x n system a x = b in place (partial pivoting); false when singular.
bool Solve(std::vector<std::vector<double>>& a, std::vector<double>& b) {
  // Elimination turns a into an upper triangle, then back substitution leaves the solution in b.
  // Both arguments are overwritten.
  const std::size_t n = b.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t piv = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (std::abs(a[i][k]) > std::abs(a[piv][k]))
        piv = i;
    if (std::abs(a[piv][k]) < 1e-14)
      return false;
    std::swap(a[k], a[piv]);
    std::swap(b[k], b[piv]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const double f = a[i][k] / a[k][k];
      for (std::size_t j = k; j < n; ++j)
        a[i][j] -= f * a[k][j];
      b[i] -= f * b[k];
    }
  }
  // The test compares k before lowering it, so the unsigned index runs n - 1 down to 0 without
  // wrapping: for n = 4 the body sees 3, 2, 1, 0.
  for (std::size_t k = n; k-- > 0;) {
    for (std::size_t j = k + 1; j < n; ++j)
      b[k] -= a[k][j] * b[j];
    b[k] /= a[k][k];
  }
  return true;
}

} // namespace

// A tetrahedron has as many vertices as unknowns per direction, 4, so the fit is exact and only
// its further nodes can deviate. A hexahedron has 8 vertices for 4 unknowns, so a warped one
// deviates at its vertices too.
std::string CheckAffineElements(const Grid& grid) {
  std::ostringstream problems;
  Vector<double> x;
  for (UInt e = 1; e <= grid.GetNumElems(); ++e) {
    const Elem* elem = grid.GetElem(e);
    const ElemShape& shape = Elem::shapes[elem->type];
    const UInt d = shape.dim, nv = shape.numVertices;
    // Least squares over the vertices: x = A xi + b, one row of (A | b) per
    // global direction; normal equations of size d + 1.
    double coef[3][4] = {};
    for (UInt g = 0; g < 3; ++g) {
      std::vector<std::vector<double>> m(d + 1, std::vector<double>(d + 1, 0.0));
      std::vector<double> rhs(d + 1, 0.0);
      for (UInt v = 0; v < nv; ++v) {
        grid.GetNodeCoordinate3D(x, elem->connect[v], false);
        double row[4];
        for (UInt i = 0; i < d; ++i)
          row[i] = shape.nodeCoords[v][i];
        // The constant column carries the offset b, which ends up in coef[g][d] behind the d
        // entries of A.
        row[d] = 1.0;
        for (UInt i = 0; i <= d; ++i) {
          for (UInt j = 0; j <= d; ++j)
            m[i][j] += row[i] * row[j];
          rhs[i] += row[i] * x[g];
        }
      }
      if (!Solve(m, rhs)) {
        problems << "element " << e << ": vertices span no " << d << "-D element\n";
        break;
      }
      for (UInt i = 0; i <= d; ++i)
        coef[g][i] = rhs[i];
    }
    for (UInt n = 0; n < shape.numNodes; ++n) {
      grid.GetNodeCoordinate3D(x, elem->connect[n], false);
      for (UInt g = 0; g < 3; ++g) {
        double y = coef[g][d];
        for (UInt i = 0; i < d; ++i)
          y += coef[g][i] * shape.nodeCoords[n][i];
        if (std::abs(y - x[g]) > 1e-9) {
          problems << FETypeEnum.ToString(elem->type) << " element " << e << ": node " << n
                   << " is not where its reference coordinates put it\n";
          // Pushing both counters to their ends leaves the two loops, so an element reports one
          // misplaced node at most.
          g = 3;
          n = shape.numNodes;
        }
      }
    }
    if (d == 3) {
      const double det = coef[0][0] * (coef[1][1] * coef[2][2] - coef[1][2] * coef[2][1]) -
                         coef[0][1] * (coef[1][0] * coef[2][2] - coef[1][2] * coef[2][0]) +
                         coef[0][2] * (coef[1][0] * coef[2][1] - coef[1][1] * coef[2][0]);
      // Written as a negation so that a determinant that is not a number is reported too; det <=
      // 0.0 would let it pass.
      if (!(det > 0.0))
        problems << FETypeEnum.ToString(elem->type) << " element " << e
                 << " has the Jacobian determinant " << det << "\n";
    }
  }
  return problems.str();
}

// Regions are appended one by one, so two settings of the same name stay two separate nodes.
// physicalEntity and linearize are written even at their defaults, so a region given by name alone
// carries the number 0.
std::shared_ptr<ParamNode> ReaderSettings(const std::vector<RegionSetting>& regions,
                                          const std::string& scaleFac,
                                          const std::string& coordSysId) {
  auto node = std::make_shared<ParamNode>(ParamNode::PASS, ParamNode::ELEMENT);
  node->SetName("gmsh");
  if (!scaleFac.empty())
    node->Get("scaleFac", ParamNode::APPEND)->SetValue(scaleFac, false);
  if (!coordSysId.empty())
    node->Get("coordSysId", ParamNode::APPEND)->SetValue(coordSysId, false);
  for (const RegionSetting& r : regions) {
    std::shared_ptr<ParamNode> region = node->Get("region", ParamNode::APPEND);
    region->Get("name", ParamNode::APPEND)->SetValue(r.name, false);
    region->Get("physicalEntity", ParamNode::APPEND)->SetValue(r.physicalEntity, false);
    region->Get("linearize", ParamNode::APPEND)->SetValue(r.linearize, false);
  }
  return node;
}

// Goes up from the test data folder, since the scripts lie beside the Gmsh tests.
std::string GmshScript(const std::string& name) {
  return DataFile("../DataInOut/SimInOut/gmsh/" + name);
}

// The caller owns the folder and must delete it. A failed script is recorded with EXPECT, since
// ASSERT can't be used in a function that returns a value, and the folder is returned in that case
// as well.
TempDir* FolderMadeByScript(const std::string& name) {
  auto* dir = new TempDir();
  std::string out;
  const int rc = RunCommand(Python() + " " + GmshScript(name) + " " + dir->Path().string() + " 2>&1",
                            &out);
  EXPECT_EQ(rc, 0) << out;
  return dir;
}

} // namespace Tessaron::Test
