// Differential operators on distorted Lagrange elements: applied to the
// nodal values of linear fields, which every isoparametric element
// reproduces exactly, they must give the field, its gradient and its curl at
// every integration point. Matrix layout, transposes and complex forms are
// checked entry by entry.
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Domain/CoefFunction/CoefFunctionConst.hh"
#include "FeBasis/Elements/HCurl/HCurlElemsHi.hh"
#include "FeBasis/Elements/HiTestSupport.hh"
#include "Forms/CurlOperator.hh"
#include "Forms/GradientOperator.hh"
#include "Forms/IdentityOperator.hh"
#include "FormsFixtures.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

// Grid element types run through the tests, two-dimensional ones first. A type added here also
// needs a case in LagrangeFe, which throws for types it does not know.
const FEType allTypes[] = {ET_TRIA3, ET_TRIA6, ET_QUAD4, ET_QUAD9, ET_TET4, ET_TET10, ET_HEXA8, ET_HEXA27};
// The gradient of the linear field. The three values differ in size and sign, so a swapped or
// negated component shows up.
const double a = 1.3, b = -0.7, c = 2.1;

// Reads three entries even in 2-D; NodeCoords and GlobalOf fill the missing z with 0, which drops
// the c term. At (1, 1, 0) the value is 1.3 - 0.7 = 0.6.
double Linear(const std::vector<double>& x) { return a * x[0] + b * x[1] + c * x[2]; }

//! Nodal values of a field with comps components per node, interleaved.
Vector<double> NodalValues(const Grid& grid, UInt comps,
                           const std::function<std::vector<double>(const std::vector<double>&)>& field) {
  // Element 1 is the single element of the grids built by DistortedElementGrid.
  const auto nodes = NodeCoords(grid, 1);
  Vector<double> v(static_cast<UInt>(nodes.size()) * comps, 0.0);
  for (UInt i = 0; i < nodes.size(); ++i) {
    const auto f = field(nodes[i]);
    // All components of a node stand together: with 3 components, component 1 of node 2 is entry
    // 7. This is the column order that the operator matrices use. The field must return at least
    // comps values.
    for (UInt k = 0; k < comps; ++k)
      v[i * comps + k] = f[k];
  }
  return v;
}

//! Every operator class of the system with its element family and dimension.
struct OpCase {
  // Not just a name for messages: the tests compare labels to choose row counts, zero patterns and
  // exceptions, so a renamed label must be changed there too.
  std::string label;
  // Returns a new object that the caller owns; the tests put it into a unique_ptr at once.
  std::function<BaseBOperator*()> make;
  UInt dim;
};

// A dim other than 2 gets the 3-D list. The value types double and Complex are mixed so that both
// instantiations are built and run.
std::vector<OpCase> OperatorsFor(UInt dim) {
  std::vector<OpCase> ops;
  if (dim == 2) {
    ops.push_back({"I(2,1)", [] { return new IdentityOperator<FeH1, 2, 1, double>(); }, 2});
    ops.push_back({"I(2,2)", [] { return new IdentityOperator<FeH1, 2, 2, Complex>(); }, 2});
    ops.push_back({"grad2", [] { return new GradientOperator<FeH1, 2, 1, double>(); }, 2});
    ops.push_back({"curl2", [] { return new CurlOperator<FeH1, 2, double>(); }, 2});
  } else {
    ops.push_back({"I(3,1)", [] { return new IdentityOperator<FeH1, 3, 1, Complex>(); }, 3});
    ops.push_back({"I(3,3)", [] { return new IdentityOperator<FeH1, 3, 3, double>(); }, 3});
    ops.push_back({"grad3", [] { return new GradientOperator<FeH1, 3, 1, double>(); }, 3});
    ops.push_back({"curl3", [] { return new CurlOperator<FeH1, 3, double>(); }, 3});
  }
  return ops;
}

class Operators : public ::testing::Test {
protected:
  void SetUp() override { InitStartupTables(); }
};

TEST_F(Operators, LinearFieldsAtEveryIntegrationPoint) {
  for (FEType type : allTypes) {
    SCOPED_TRACE(FETypeEnum.ToString(type));
    auto grid = DistortedElementGrid(type);
    auto fe = LagrangeFe(type);
    const UInt dim = grid->GetDim();
    // Shared by the gradient, curl and one-component identity checks. The two fields after it are
    // built for all types, but rot is applied in the 3-D branch and pair in the 2-D branch.
    const Vector<double> u = NodalValues(*grid, 1, [](const auto& x) { return std::vector<double>{Linear(x)}; });
    // (-y, x, 0) in 3-D: curl (0, 0, 2).
    const Vector<double> rot = NodalValues(*grid, 3, [](const auto& x) { return std::vector<double>{-x[1], x[0], 0}; });
    // Two components, each its own linear field.
    const Vector<double> pair = NodalValues(*grid, 2, [](const auto& x) {
      return std::vector<double>{Linear(x), 2.0 - x[0] + 3.0 * x[1]};
    });
    const auto points = MappedGaussPoints(*grid, 1, 4);
    // Makes sure the loop below has points to check.
    ASSERT_GT(points.size(), 3u);
    for (const LocPointMapped& lp : points) {
      const auto x = GlobalOf(lp);
      // The same vector serves several operators in turn, so the size checks also show that
      // ApplyOp resizes its output, for example from 3 entries to 1 at the end of the 3-D branch.
      Vector<double> out;
      if (dim == 2) {
        GradientOperator<FeH1, 2, 1, double> grad;
        grad.ApplyOp(out, lp, fe.get(), u);
        ASSERT_EQ(out.GetSize(), 2u);
        EXPECT_NEAR(out[0], a, 1e-12);
        EXPECT_NEAR(out[1], b, 1e-12);
        CurlOperator<FeH1, 2, double> curl;
        curl.ApplyOp(out, lp, fe.get(), u);
        ASSERT_EQ(out.GetSize(), 2u);
        // In 2-D the curl of a scalar u is (du/dy, -du/dx), here (-0.7, -1.3).
        EXPECT_NEAR(out[0], b, 1e-12);
        EXPECT_NEAR(out[1], -a, 1e-12);
        IdentityOperator<FeH1, 2, 2, double> id2;
        id2.ApplyOp(out, lp, fe.get(), pair);
        ASSERT_EQ(out.GetSize(), 2u);
        EXPECT_NEAR(out[0], Linear(x), 1e-12);
        EXPECT_NEAR(out[1], 2.0 - x[0] + 3.0 * x[1], 1e-12);
      } else {
        GradientOperator<FeH1, 3, 1, double> grad;
        grad.ApplyOp(out, lp, fe.get(), u);
        ASSERT_EQ(out.GetSize(), 3u);
        EXPECT_NEAR(out[0], a, 1e-12);
        EXPECT_NEAR(out[1], b, 1e-12);
        EXPECT_NEAR(out[2], c, 1e-12);
        CurlOperator<FeH1, 3, double> curl;
        // Takes three components per node, so the input has three times as many entries as the
        // element has functions.
        curl.ApplyOp(out, lp, fe.get(), rot);
        ASSERT_EQ(out.GetSize(), 3u);
        EXPECT_NEAR(out[0], 0.0, 1e-12);
        EXPECT_NEAR(out[1], 0.0, 1e-12);
        EXPECT_NEAR(out[2], 2.0, 1e-12);
        IdentityOperator<FeH1, 3, 3, double> id3;
        id3.ApplyOp(out, lp, fe.get(), rot);
        ASSERT_EQ(out.GetSize(), 3u);
        EXPECT_NEAR(out[0], -x[1], 1e-12);
        EXPECT_NEAR(out[1], x[0], 1e-12);
        // Exact, because each nodal value of the third component is 0 and the products add up to 0
        // without rounding.
        EXPECT_EQ(out[2], 0.0);
      }
      // Used on the 2-D elements as well: the identity takes function values and no derivatives,
      // so the space dimension of 3 does not get in the way.
      IdentityOperator<FeH1, 3, 1, double> id;
      id.ApplyOp(out, lp, fe.get(), u);
      ASSERT_EQ(out.GetSize(), 1u);
      EXPECT_NEAR(out[0], Linear(x), 1e-12);
      // The complex gradient of (1 + 2i) u is (1 + 2i) (a, b, c).
      Vector<Complex> uc(u.GetSize()), outc;
      // The complex input goes through the real operator; the expected x derivative is (1 + 2i) *
      // 1.3 = 1.3 + 2.6i.
      for (UInt i = 0; i < u.GetSize(); ++i)
        uc[i] = Complex(1.0, 2.0) * u[i];
      if (dim == 2)
        GradientOperator<FeH1, 2, 1, double>().ApplyOp(outc, lp, fe.get(), uc);
      else
        GradientOperator<FeH1, 3, 1, double>().ApplyOp(outc, lp, fe.get(), uc);
      ASSERT_EQ(outc.GetSize(), dim);
      EXPECT_NEAR(std::abs(outc[0] - Complex(1.0, 2.0) * a), 0.0, 1e-12);
      EXPECT_NEAR(std::abs(outc[1] - Complex(1.0, 2.0) * b), 0.0, 1e-12);
    }
  }
}

//! The entries that the layout of each operator leaves non-zero: identity
//! B[c][i·DOFS + c], 3-D curl only the six derivative slots per function.
bool MayBeNonZero(const std::string& label, UInt row, UInt col) {
  // Column col belongs to component col % 2, and a row of the identity picks its own component.
  if (label == "I(2,2)")
    return col % 2 == row;
  // For example, row 1 may use column 7, which is component 1 of function 2.
  if (label == "I(3,3)")
    return col % 3 == row;
  // A curl component never contains the field component of the same direction: the x row holds
  // derivatives of the y and z components.
  if (label == "curl3")
    return col % 3 != row;
  return true;
}

// Compares the real, complex and transposed matrices with one another, then the products with sums
// formed here from those matrices.
TEST_F(Operators, ShapesZerosTransposesAndComplexForms) {
  for (FEType type : allTypes) {
    auto grid = DistortedElementGrid(type, 3);
    auto fe = LagrangeFe(type);
    const UInt n = fe->GetNumFncs();
    const auto points = MappedGaussPoints(*grid, 1, 2);
    for (const OpCase& oc : OperatorsFor(grid->GetDim())) {
      SCOPED_TRACE(FETypeEnum.ToString(type) + " " + oc.label);
      std::unique_ptr<BaseBOperator> op(oc.make());
      // The identity operators report 1 from GetDimDMat whatever their dof count, so their row
      // count is taken from GetDimDof. Gradient and curl report their true row count.
      const UInt rows = oc.label[0] == 'I' ? op->GetDimDof() : op->GetDimDMat();
      // One column per function and component; the 27-node hexahedron with the 3-D curl gives 27 *
      // 3 = 81.
      const UInt cols = n * op->GetDimDof();
      for (const LocPointMapped& lp : points) {
        Matrix<double> B, Bt;
        Matrix<Complex> Bc, Btc;
        op->CalcOpMat(B, lp, fe.get());
        op->CalcOpMatTransposed(Bt, lp, fe.get());
        op->CalcOpMat(Bc, lp, fe.get());
        op->CalcOpMatTransposed(Btc, lp, fe.get());
        ASSERT_EQ(B.GetNumRows(), rows);
        ASSERT_EQ(B.GetNumCols(), cols);
        ASSERT_EQ(Bt.GetNumRows(), cols);
        ASSERT_EQ(Bt.GetNumCols(), rows);
        ASSERT_EQ(Bc.GetNumRows(), rows);
        ASSERT_EQ(Bc.GetNumCols(), cols);
        ASSERT_EQ(Btc.GetNumRows(), cols);
        ASSERT_EQ(Btc.GetNumCols(), rows);
        for (UInt r = 0; r < rows; ++r)
          for (UInt k = 0; k < cols; ++k) {
            // The transposed and complex forms must hold the same numbers bit for bit, not just
            // close ones.
            EXPECT_EQ(Bt[k][r], B[r][k]);
            EXPECT_EQ(Bc[r][k], Complex(B[r][k], 0.0));
            EXPECT_EQ(Btc[k][r], Complex(B[r][k], 0.0));
            // Checked in one direction: an entry allowed to be non-zero may still vanish at a
            // point, so its value is not tested here.
            if (!MayBeNonZero(oc.label, r, k)) {
              EXPECT_EQ(B[r][k], 0.0) << "entry " << r << ", " << k;
            }
          }
        // The products read B by rows and by columns, summed in column order.
        Vector<double> in(cols), inT(rows), out, outT;
        // Distinct inputs 0.5, 0.75, 1.0 and so on, so that a mixed-up column changes the result.
        for (UInt k = 0; k < cols; ++k)
          in[k] = 0.5 + 0.25 * k;
        for (UInt r = 0; r < rows; ++r)
          inT[r] = 1.0 - 0.75 * r;
        op->ApplyOp(out, lp, fe.get(), in);
        op->ApplyTransposedOp(outT, lp, fe.get(), inT);
        ASSERT_EQ(out.GetSize(), rows);
        ASSERT_EQ(outT.GetSize(), cols);
        for (UInt r = 0; r < rows; ++r) {
          double s = 0.0;
          for (UInt k = 0; k < cols; ++k)
            s += B[r][k] * in[k];
          // Exact equality ties ApplyOp to this order of summation; adding the same products in
          // another order could differ in the last bits and fail here.
          EXPECT_EQ(out[r], s);
        }
        for (UInt k = 0; k < cols; ++k) {
          double s = 0.0;
          for (UInt r = 0; r < rows; ++r)
            s += Bt[k][r] * inT[r];
          // The same holds for the transposed product, summed over the operator rows in rising
          // order.
          EXPECT_EQ(outT[k], s);
        }
        // Complex products: real and imaginary parts go through B apart.
        Vector<Complex> inc(cols), outc;
        // The imaginary part is -2 times the real one. Scaling by 2 does not round, so the
        // imaginary result can be compared with -2 times the real product.
        for (UInt k = 0; k < cols; ++k)
          inc[k] = Complex(in[k], -2.0 * in[k]);
        op->ApplyOp(outc, lp, fe.get(), inc);
        ASSERT_EQ(outc.GetSize(), rows);
        for (UInt r = 0; r < rows; ++r) {
          EXPECT_DOUBLE_EQ(outc[r].real(), out[r]);
          EXPECT_DOUBLE_EQ(outc[r].imag(), -2.0 * out[r]);
        }
      }
    }
  }
}

TEST_F(Operators, IdentityRowsAtVerticesOfFirstOrderElements) {
  // At vertex v of a first-order element N_v = 1 and every other N_i = 0.
  for (FEType type : {ET_TRIA3, ET_QUAD4, ET_TET4, ET_HEXA8}) {
    SCOPED_TRACE(FETypeEnum.ToString(type));
    // Distortion does not disturb the check: function values depend on the local point, not on the
    // shape of the element.
    auto grid = DistortedElementGrid(type);
    auto fe = LagrangeFe(type);
    const ElemShape& shape = Elem::shapes.at(type);
    auto map = grid->GetElemShapeMap(grid->GetElem(1), false);
    for (UInt v = 0; v < shape.numVertices; ++v) {
      LocPointMapped lp;
      // In a first-order element the nodes are the vertices, so node coordinate v is the place
      // where function v equals 1.
      lp.Set(LocPoint(shape.nodeCoords[v]), map, 1.0);
      Matrix<double> B;
      IdentityOperator<FeH1, 3, 2, double>().CalcOpMat(B, lp, fe.get());
      ASSERT_EQ(B.GetNumRows(), 2u);
      ASSERT_EQ(B.GetNumCols(), 2 * shape.numVertices);
      // With two interleaved components, the one in row comp stands in column 2 * v + comp: vertex
      // 2, component 1 gives column 5.
      for (UInt comp = 0; comp < 2; ++comp)
        for (UInt k = 0; k < B.GetNumCols(); ++k)
          EXPECT_NEAR(B[comp][k], k == 2 * v + comp ? 1.0 : 0.0, 1e-14) << "vertex " << v << " entry " << k;
    }
  }
}

TEST_F(Operators, VolumeElementFlagMovesOnlyTheGradient) {
  // lp lies on one tetrahedron and carries a point on another, differently
  // shaped one whose nodal values are those of the linear field.
  auto gridA = DistortedElementGrid(ET_TET4, 1, 0.0);
  // Seeds 1 and 4 give different shears, and zero bend switches off the quadratic part of the map.
  auto gridB = DistortedElementGrid(ET_TET4, 4, 0.0);
  auto fe = LagrangeFe(ET_TET4);
  // The nodal values come from the second grid, so the gradient is right when it is computed with
  // that grid's mapping.
  const Vector<double> u = NodalValues(*gridB, 1, [](const auto& x) { return std::vector<double>{Linear(x)}; });
  LocPointMapped lp = MappedGaussPoints(*gridA, 1, 2)[0];
  // Point 1 instead of point 0, so the two also differ in local position. The gradient is constant
  // on a first-order tetrahedron and does not mind, but an identity that followed the flag would
  // give other values.
  lp.volumePoint = std::make_shared<LocPointMapped>(MappedGaussPoints(*gridB, 1, 2)[1]);

  GradientOperator<FeH1, 3, 1, double> plain;
  // The flag is set on a clone, which leaves plain as the unflagged counterpart.
  std::unique_ptr<BaseBOperator> onVolume(plain.Clone());
  onVolume->SetUseVolumeElem();
  Vector<double> gPlain, gVolume;
  plain.ApplyOp(gPlain, lp, fe.get(), u);
  onVolume->ApplyOp(gVolume, lp, fe.get(), u);
  EXPECT_NEAR(gVolume[0], a, 1e-12);
  EXPECT_NEAR(gVolume[1], b, 1e-12);
  EXPECT_NEAR(gVolume[2], c, 1e-12);
  // Without the flag, the values of one tetrahedron are differentiated with the mapping of the
  // other, which must miss visibly. Had both grids the same shape, the checks above would prove
  // nothing.
  EXPECT_GT(std::abs(gPlain[0] - a) + std::abs(gPlain[1] - b) + std::abs(gPlain[2] - c), 1e-3);

  // Identity and curl ignore the flag.
  for (const OpCase& oc : OperatorsFor(3)) {
    if (oc.label == "grad3")
      continue;
    SCOPED_TRACE(oc.label);
    std::unique_ptr<BaseBOperator> op(oc.make()), flagged(oc.make());
    flagged->SetUseVolumeElem();
    Matrix<double> B, Bf;
    // Both operators get the same point, volume point included, so a difference could come from
    // the flag alone.
    op->CalcOpMat(B, lp, fe.get());
    flagged->CalcOpMat(Bf, lp, fe.get());
    ASSERT_EQ(B.GetNumCols(), Bf.GetNumCols());
    for (UInt r = 0; r < B.GetNumRows(); ++r)
      for (UInt k = 0; k < B.GetNumCols(); ++k)
        EXPECT_EQ(B[r][k], Bf[r][k]);
  }

  // A flagged gradient at a point without a volume point has nothing to use.
  LocPointMapped bare = MappedGaussPoints(*gridA, 1, 2)[0];
  // The same flagged operator that worked above must fail with a message instead of falling back
  // to the point's own element.
  EXPECT_EQ(ErrorOf([&] { onVolume->ApplyOp(gVolume, bare, fe.get(), u); }),
            "GradientOperator: the operator evaluates on the volume neighbour, but the point carries no point "
            "of a volume element");
}

TEST_F(Operators, ConstantsNamesAndClones) {
  struct Row {
    std::function<BaseBOperator*()> make;
    std::string name;
    // The rows below list their numbers in this order.
    UInt diffOrder, dimDof, dimSpace, dimElem, dimDMat;
  };
  // The identity operators have an empty name, and their error messages begin with "B-operator"
  // instead. The 2-D curl acts on one dof and gives two rows, while the 3-D curl acts on three
  // dofs.
  const Row rows[] = {
      {[] { return new IdentityOperator<FeH1, 1, 1, double>(); }, "", 0, 1, 1, 1, 1},
      {[] { return new IdentityOperator<FeH1, 2, 2, Complex>(); }, "", 0, 2, 2, 2, 1},
      {[] { return new IdentityOperator<FeH1, 3, 3, double>(); }, "", 0, 3, 3, 3, 1},
      {[] { return new IdentityOperator<FeHCurl, 3, 1, Complex>(); }, "", 0, 1, 3, 3, 1},
      {[] { return new GradientOperator<FeH1, 2, 1, double>(); }, "GradientOperator", 1, 1, 2, 2, 2},
      {[] { return new GradientOperator<FeH1, 3, 1, double>(); }, "GradientOperator", 1, 1, 3, 3, 3},
      {[] { return new CurlOperator<FeH1, 2, double>(); }, "CurlOperator2D", 1, 1, 2, 2, 2},
      {[] { return new CurlOperator<FeH1, 3, double>(); }, "CurlOperator3D", 1, 3, 3, 3, 3},
  };
  auto fn = std::make_shared<CoefFunctionConst<double>>();
  for (const Row& row : rows) {
    std::unique_ptr<BaseBOperator> op(row.make());
    SCOPED_TRACE(row.name + " dof " + std::to_string(row.dimDof));
    EXPECT_EQ(op->GetName(), row.name);
    EXPECT_EQ(op->GetDiffOrder(), row.diffOrder);
    EXPECT_EQ(op->GetDimDof(), row.dimDof);
    EXPECT_EQ(op->GetDimSpace(), row.dimSpace);
    EXPECT_EQ(op->GetDimElem(), row.dimElem);
    EXPECT_EQ(op->GetDimDMat(), row.dimDMat);
    // The defaults are read before the setters below change them.
    EXPECT_FALSE(op->UsesVolumeElem());
    EXPECT_EQ(op->GetCoef(), nullptr);
    // Both settings are made before Clone, so the checks on the copy show that the state travels
    // with it.
    op->SetCoef(fn);
    op->SetUseVolumeElem();
    std::unique_ptr<BaseBOperator> copy(op->Clone());
    // typeid on the dereferenced pointers compares the dynamic types, so a clone cut down to a
    // base class would fail.
    EXPECT_EQ(typeid(*copy), typeid(*op));
    EXPECT_EQ(copy->GetName(), row.name);
    // The clone shares the coefficient function with the original and does not duplicate it.
    EXPECT_EQ(copy->GetCoef().get(), fn.get());
    EXPECT_TRUE(copy->UsesVolumeElem());
  }
}

TEST_F(Operators, HCurlIdentityIsTheElementsVectorFunctions) {
  FeHCurlHiTet fe;
  fe.SetIsoOrder(2);
  const HiElem el = MakeHiElem(ET_TET4, {4, 1, 3, 2});
  // An affine tetrahedron, mapped by hand.
  LocPointMapped lp;
  // The point is filled field by field instead of through Set, so no shape map is involved. It
  // keeps a bare pointer to the element, which el must outlive.
  lp.elem = el.get();
  Vector<double> local(3);
  local[0] = 0.2, local[1] = 0.3, local[2] = 0.1;
  lp.lp = LocPoint(local);
  lp.jac.Resize(3, 3);
  // The determinant is 1.419 + 0.012 + 0.018 = 1.449, so the matrix can be inverted; the
  // off-diagonal entries make the mapping more than a scaling.
  const double J[3][3] = {{1.1, 0.2, -0.1}, {0.0, 0.9, 0.3}, {0.2, -0.1, 1.4}};
  for (UInt i = 0; i < 3; ++i)
    for (UInt j = 0; j < 3; ++j)
      lp.jac[i][j] = J[i][j];
  // Inverse and determinant are derived from jac, so they must be updated if the matrix above
  // changes.
  lp.jac.Invert(lp.jacInv);
  lp.jac.Determinant(lp.jacDet);
  Matrix<double> expected, B, Bt;
  // The element delivers the reference values itself: three rows for the directions, one column
  // per function.
  fe.GetShFnc(expected, lp, el.get(), 0);
  IdentityOperator<FeHCurl, 3, 1, double> op;
  op.CalcOpMat(B, lp, &fe);
  op.CalcOpMatTransposed(Bt, lp, &fe);
  ASSERT_EQ(B.GetNumRows(), 3u);
  ASSERT_EQ(B.GetNumCols(), fe.GetNumFncs());
  ASSERT_EQ(Bt.GetNumRows(), fe.GetNumFncs());
  ASSERT_EQ(Bt.GetNumCols(), 3u);
  for (UInt r = 0; r < 3; ++r)
    for (UInt i = 0; i < fe.GetNumFncs(); ++i) {
      // The operator must pass the values through unchanged, hence the exact comparison.
      EXPECT_EQ(B[r][i], expected[r][i]);
      EXPECT_EQ(Bt[i][r], expected[r][i]);
    }
}

TEST_F(Operators, RefusesWrongElementsAndShortInput) {
  auto grid = DistortedElementGrid(ET_TET4);
  auto fe = LagrangeFe(ET_TET4);
  const LocPointMapped lp = MappedGaussPoints(*grid, 1, 2)[0];
  // An edge element, of another family than the H1 operators accept.
  FeHCurlHiTet edge;
  Matrix<double> B;
  // Three entries, one short of the four that a one-component operator needs on a four-node
  // tetrahedron.
  Vector<double> out, shortIn(3, 1.0);
  const Refusal cases[] = {
      {[&] { GradientOperator<FeH1, 3, 1, double>().CalcOpMat(B, lp, &edge); },
       "GradientOperator: the operator needs an element of family H1, but one of another family was given"},
      {[&] { IdentityOperator<FeH1, 3, 1, double>().CalcOpMat(B, lp, nullptr); },
       "B-operator: the operator needs an element of family H1, but no element was given"},
      {[&] { IdentityOperator<FeHCurl, 3, 1, double>().CalcOpMat(B, lp, fe.get()); },
       "B-operator: the operator needs an element of family HCurl, but one of another family was given"},
      {[&] { IdentityOperator<FeH1, 3, 1, double>().ApplyOp(out, lp, fe.get(), shortIn); },
       "B-operator: the input vector has 3 entries, but the operator matrix needs 4"},
      {[&] { CurlOperator<FeH1, 3, double>().ApplyTransposedOp(out, lp, fe.get(), Vector<double>(2, 1.0)); },
       "CurlOperator3D: the input vector has 2 entries, but the transposed operator matrix needs 3"},
      // A 3-D gradient on a 2-D grid has no third direction.
      {[&] {
         // Grid and element are local to the call and live until CalcOpMat has thrown.
         auto flat = DistortedElementGrid(ET_TRIA3);
         auto tria = LagrangeFe(ET_TRIA3);
         GradientOperator<FeH1, 3, 1, double>().CalcOpMat(B, MappedGaussPoints(*flat, 1, 1)[0], tria.get());
       },
       "GradientOperator: the element gives derivatives of 3 functions in 2 directions, but the operator needs "
       "3 functions in 3"},
  };
  // The messages are compared in full, so a change of wording in an operator has to be repeated
  // here.
  ExpectRefusals(cases);
}

} // namespace
} // namespace Tessaron::Test
