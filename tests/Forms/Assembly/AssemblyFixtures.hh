#ifndef TESSARON_TESTS_FORMS_ASSEMBLY_ASSEMBLYFIXTURES_HH
#define TESSARON_TESTS_FORMS_ASSEMBLY_ASSEMBLYFIXTURES_HH

// A small problem for the driver tests: a grid of unit quadrilaterals, a
// test space with Lagrange elements, one function, an algebraic system and
// a driver; and test-only forms whose element matrices and vectors say
// which elements they belong to.

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "Domain/Mesh/ElemList.hh"
#include "FeBasis/Elements/H1/FeH1LagrangeVar.hh"
#include "FeBasis/FeSpace/H1Fixtures.hh"
#include "FeBasis/FeSpace/SpaceFixtures.hh"
#include "Forms/Assembly/Assemble.hh"
#include "Forms/Assembly/BiLinFormContext.hh"
#include "Forms/Assembly/LinearFormContext.hh"
#include "Forms/BiLinearForm.hh"
#include "Forms/LinearForm.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "MatVec/SparseVELAXMatrix.hh"
#include "MatVec/StdMatrix.hh"
#include "NumpyReference.hh"
#include "Utils/ThreadLocalStorage.hh"
#include "VELAX/AlgebraicSysFixtures.hh"

namespace Tessaron::Test {

using Complex = std::complex<double>;

//! The program's thread count for the life of the object; set it before
//! the spaces and the system are built, which size their buffers by it.
struct ScopedNumThreads {
  UInt old;
  explicit ScopedNumThreads(UInt n) : old(numThreads) { numThreads = n; }
  ~ScopedNumThreads() { numThreads = old; }
};

//! Entry (i, j) of the element matrix of the element pair (a, b): it tells
//! the pair and is symmetric for a = b.
inline double PairValue(UInt a, UInt b, UInt i, UInt j) {
  return 100.0 * a + b + (i == j ? 1.0 : 0.25 * (i + j + 1));
}

//! A bilinear form whose element matrix of the elements at the two
//! iterators is PairValue over the row and column equations of the two
//! spaces. It refuses the elements listed in failOn.
template <class T>
class LabelForm : public BiLinearForm {
public:
  explicit LabelForm(bool updatedGeo = false) : BiLinearForm(updatedGeo) {
    name_ = "LabelForm";
    formFlag_ = true;
  }
  LabelForm(const LabelForm& other) = default;
  LabelForm* Clone() const override {
    ++*clones;
    return new LabelForm(*this);
  }
  void CalcElementMatrix(Matrix<T>& m, const EntityIterator& it1, const EntityIterator& it2) override {
    const Elem* a = it1.GetElem();
    const Elem* b = it2.GetElem();
    if (failOn.count(a->elemNum))
      RaiseError("element " << a->elemNum << " refused");
    StdVector<int> rows, cols;
    rowSpace_->GetElemEqns(rows, a);
    colSpace_->GetElemEqns(cols, b);
    m.Resize(rows.GetSize(), cols.GetSize());
    for (UInt i = 0; i < rows.GetSize(); ++i)
      for (UInt j = 0; j < cols.GetSize(); ++j)
        m[i][j] = T(PairValue(a->elemNum, b->elemNum, i, j));
  }
  void SetFeSpace(std::shared_ptr<FeSpace> space) override { StoreSpaces(space, space); }
  void SetFeSpace(std::shared_ptr<FeSpace> row, std::shared_ptr<FeSpace> col) override { StoreSpaces(row, col); }
  bool IsComplex() const override { return std::is_same_v<T, Complex>; }
  bool IsSolutionOrSpaceDependent() const override { return solDependent; }
  CoefDependType GetCoefDependency() const override { return dependency; }
  void SetSymmetric(bool value) { formFlag_ = value; }

  std::set<UInt> failOn;
  bool solDependent = false;
  CoefDependType dependency = CONSTANT;
  //! Clones made of this form and its copies.
  std::shared_ptr<std::atomic<int>> clones = std::make_shared<std::atomic<int>>(0);
};

//! A linear form whose element vector holds 1 / (3 elemNum + i + 0.1) at
//! position i: inexact values, so that the order of summation shows.
class LabelRhs : public LinearForm {
public:
  LabelRhs() : LinearForm(false) { name_ = "LabelRhs"; }
  LabelRhs* Clone() const override { return new LabelRhs(*this); }
  void CalcElementVector(Vector<double>& v, const EntityIterator& it) override {
    const Elem* e = it.GetElem();
    if (failOn.count(e->elemNum))
      RaiseError("element " << e->elemNum << " refused");
    StdVector<int> eqns;
    feSpace_->GetElemEqns(eqns, e);
    v.Resize(eqns.GetSize());
    for (UInt i = 0; i < eqns.GetSize(); ++i)
      v[i] = 1.0 / (3.0 * e->elemNum + i + 0.1);
  }
  bool IsComplex() const override { return false; }
  std::set<UInt> failOn;
};

//! nx × ny quadrilaterals with a Lagrange space of dofs components, one
//! function (id 0) on the region, an algebraic system of that function and
//! a driver. Build() registers the system up to FinishRegistration;
//! Create() sets up the graph and creates the matrices.
struct Problem {
  ScopedNumThreads threads;
  ScopedDomain scope;
  std::unique_ptr<GridVRT> grid;
  FeH1LagrangeQuadVar fe;
  std::shared_ptr<FeSpace> space;
  std::shared_ptr<ElemList> list;
  std::shared_ptr<FeFunction<double>> fn;
  NodePtr param, info;
  std::unique_ptr<AlgebraicSys> sys;
  std::unique_ptr<Assemble> driver;

  Problem(UInt nx, UInt ny, UInt dofs = 1, UInt numThreads = 1) : threads(numThreads), grid(QuadGrid(nx, ny)) {
    fe.SetOrder(1);
    auto testSpace = MakeSpace(*grid, &fe, false);
    space = testSpace;
    list = DomainList(*grid);
    fn = MakeFunction(testSpace, *grid, dofs, {list});
    Number(*space);
    fn->SetFctId(0);
  }

  //! The Lagrange H1 space of the factory on the grid's region "domain"
  //! (orders from the element types), a function of id fctId.
  Problem(std::unique_ptr<GridVRT> g, UInt dofs, UInt numThreads, int fctId = 0)
      : threads(numThreads), grid(std::move(g)) {
    space = MakeH1Space(*grid);
    list = DomainList(*grid);
    fn = LinkFunction<double>(space, *grid, dofs, {list}, fctId);
    FinalizeAll(*space, *fn);
  }

  //! The space makeSpace builds on the grid (its regions mapped), a
  //! function of one component and id fctId on the region "domain".
  Problem(std::unique_ptr<GridVRT> g, const std::function<std::shared_ptr<FeSpace>(GridVRT&)>& makeSpace,
          UInt numThreads, int fctId = 0)
      : threads(numThreads), grid(std::move(g)) {
    space = makeSpace(*grid);
    list = DomainList(*grid);
    fn = LinkFunction<double>(space, *grid, 1, {list}, fctId);
    FinalizeAll(*space, *fn);
  }

  //! The system registered up to FinishRegistration, and the driver.
  void Build(const SysSettings& s, BasePDEEnums::AnalysisType type = BasePDEEnums::STATIC,
             bool complexVectors = false, const std::string& scheduling = "", UInt numInner = 0,
             UInt numFixed = 0) {
    sys = NewSys(s, param, info, complexVectors);
    if (!scheduling.empty())
      param->Get("matrixAssembly")->Get("scheduling")->SetValue(scheduling);
    sys->Init(1, false);
    sys->RegisterFct("u");
    const UInt n = space->GetNumEqns();
    sys->SetFctNumEqns(0, n, n - numFixed);
    std::set<int> outer, inner;
    for (UInt e = 1; e <= n; ++e)
      (e + numInner > n ? inner : outer).insert(int(e));
    sys->DefineSBMBlock({{0, outer}}, false);
    if (numInner > 0)
      sys->DefineSBMBlock({{0, inner}}, true);
    sys->FinishRegistration();
    driver = std::make_unique<Assemble>(sys.get(), type, scope.dom.GetMathParser(), info);
  }

  //! Registers a context with the driver; the caller's order of the
  //! hierarchical spaces registers before Build, so this is separate.
  void Add(BiLinFormContext* ctx) { driver->AddBiLinearForm(ctx); }

  //! A context of form on the lists (the whole region by default).
  BiLinFormContext* Context(BiLinearForm* form, FEMatrixType type, std::shared_ptr<EntityList> first = nullptr,
                            std::shared_ptr<EntityList> second = nullptr) {
    auto* ctx = new BiLinFormContext(form, type);
    ctx->SetEntities(first ? first : list, second ? second : (first ? first : list));
    ctx->SetFeFunctions(fn, fn);
    return ctx;
  }

  void Create() {
    driver->SetupMatrixGraph(0, 0);
    sys->FinaliseGraphs();
    sys->CreateLinSys();
    sys->InitMatrix(NO_FE_MATRIX);
    sys->InitRHS();
  }

  //! Calls f(row equation - 1, column equation - 1, value) for every stored
  //! entry of block (0, 0) of a matrix type (both triangles of symmetric
  //! storage).
  template <class T, class F>
  void ForEachEntry(FEMatrixType type, F&& f) const {
    StdVector<UInt> blocks, rows;
    sys->GetFctSBMIndices(0, blocks, rows);
    const UInt n = rows.GetSize();
    std::vector<UInt> eqnOfRow(n);
    UInt numRows = 0;
    for (UInt a = 0; a < n; ++a)
      if (blocks[a] == 0 && rows[a] > 0) {
        eqnOfRow[rows[a] - 1] = a;
        ++numRows;
      }
    const StdMatrix* m = sys->GetMatrix(type)->GetPointer(0, 0);
    const auto* sparse = dynamic_cast<const SparseVELAXMatrix<T>*>(m);
    if (sparse == nullptr)
      throw std::runtime_error("not a sparse matrix of this entry type");
    const bool symmetric = m->GetStorageType() == SPARSE_SYM;
    const UInt* rowPtr = sparse->GetRowPointer();
    const UInt* colInd = sparse->GetColPointer();
    const T* data = sparse->GetDataPointer();
    for (UInt r = 0; r < numRows; ++r)
      for (UInt k = rowPtr[r]; k < rowPtr[r + 1]; ++k) {
        f(eqnOfRow[r], eqnOfRow[colInd[k]], data[k]);
        if (symmetric && colInd[k] != r)
          f(eqnOfRow[colInd[k]], eqnOfRow[r], data[k]);
      }
  }

  //! Block (0, 0) of a matrix type of the system as a dense matrix by
  //! equation (row e - 1 is equation e); absent entries are 0.
  template <class T = double>
  std::vector<std::vector<T>> Dense(FEMatrixType type) const {
    const UInt n = space->GetNumEqns();
    std::vector<std::vector<T>> out(n, std::vector<T>(n, T(0.0)));
    ForEachEntry<T>(type, [&](UInt a, UInt b, const T& v) { out[a][b] = v; });
    return out;
  }

  //! The right-hand side by equation.
  template <class T = double>
  std::vector<T> Rhs() const {
    StdVector<UInt> blocks, rows;
    sys->GetFctSBMIndices(0, blocks, rows);
    std::vector<T> out(rows.GetSize());
    for (UInt a = 0; a < rows.GetSize(); ++a)
      if (blocks[a] == 0)
        sys->GetRHS()->GetSubVector(blocks[a]).GetEntry(rows[a] - 1, out[a]);
    return out;
  }

  //! The equations of element e (from 1).
  StdVector<int> ElemEqns(UInt e) const {
    StdVector<int> eqns;
    space->GetElemEqns(eqns, grid->GetElem(e));
    return eqns;
  }
};

//! Writes the stored entries of block (0, 0) of a matrix type as triplets
//! row, column, value (equations from 0, both triangles) for numpy.
inline void WriteTriplets(const Problem& p, FEMatrixType type, const std::string& path) {
  std::vector<double> t;
  p.ForEachEntry<double>(type, [&](UInt a, UInt b, double v) {
    t.push_back(a);
    t.push_back(b);
    t.push_back(v);
  });
  WriteDoubles(path, t.data(), t.size());
}

//! The dense reference of a context on two lists walked in step (a list
//! of one element pairs it with every element of the other): PairValue
//! scattered by the elements' equations, times factor.
inline std::vector<std::vector<double>> PairReference(const Problem& p, const std::vector<UInt>& first,
                                                      const std::vector<UInt>& second, double factor = 1.0) {
  const UInt n = p.space->GetNumEqns();
  std::vector<std::vector<double>> ref(n, std::vector<double>(n, 0.0));
  const std::size_t steps = std::max(first.size(), second.size());
  for (std::size_t k = 0; k < steps; ++k) {
    const UInt a = first.size() == 1 ? first[0] : first[k];
    const UInt b = second.size() == 1 ? second[0] : second[k];
    const StdVector<int> rows = p.ElemEqns(a), cols = p.ElemEqns(b);
    for (UInt i = 0; i < rows.GetSize(); ++i)
      for (UInt j = 0; j < cols.GetSize(); ++j)
        ref[rows[i] - 1][cols[j] - 1] += factor * PairValue(a, b, i, j);
  }
  return ref;
}

//! The element numbers 1 to n.
inline std::vector<UInt> AllElems(UInt n) {
  std::vector<UInt> all;
  for (UInt e = 1; e <= n; ++e)
    all.push_back(e);
  return all;
}

//! A named list of the listed elements (numbers from 1) of a grid.
class NamedElemList : public ElemList {
public:
  NamedElemList(Grid& grid, const std::string& name, const std::vector<UInt>& elems) : ElemList(&grid) {
    for (UInt e : elems)
      AddElement(grid.GetElem(e));
    name_ = name;
    defineType_ = NAMED_ELEMS;
  }
};

} // namespace Tessaron::Test

#endif
