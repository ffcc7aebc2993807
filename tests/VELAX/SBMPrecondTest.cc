// Block-diagonal preconditioners of block matrices: the block factory, the
// solves of a coupled system against scipy's spsolve, the refusals, the
// files of SBMJacobi and the block export.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <memory>

#include "MatVec/Diag_Matrix.hh"
#include "MatVec/SBM_Matrix.hh"
#include "MatVec/SBM_Vector.hh"
#include "MatVec/Vector.hh"
#include "MatrixMarketFile.hh"
#include "NumpyReference.hh"
#include "SolverFixtures.hh"
#include "VELAX/precond/BaseSBMPrecond.hh"
#include "VELAX/precond/generateprecond.hh"
#include "VELAX/solver/CGSolver.hh"
#include "VELAX/solver/GMRESSolver.hh"
#include "support/ErrorMessage.hh"

namespace Tessaron::Test {
namespace {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

//! Block (r, c) of sbm as a CRS matrix holding the given (row, column, value) entries.
void PutBlock(SBM_Matrix& sbm, UInt r, UInt c, UInt rows, UInt cols,
              std::vector<std::tuple<UInt, UInt, Double>> values) {
  // Tuples compare by row, then column, which is the order the compressed rows need. Callers may
  // pass entries in any order, since values is a copy.
  std::sort(values.begin(), values.end());
  StdVector<UInt> rowPtr, colInd;
  StdVector<Double> data;
  rowPtr.Resize(rows + 1);
  for (UInt i = 0; i <= rows; ++i)
    rowPtr[i] = 0;
  for (const auto& [i, j, v] : values) {
    // Entries of row i are counted one slot ahead, so that the running sum below turns counts into
    // row starts: a full 2x2 block gives 0, 2, 2 and then 0, 2, 4. Row indices must be less than
    // rows. Repeated positions are not merged.
    ++rowPtr[i + 1];
    colInd.Push_back(j);
    data.Push_back(v);
  }
  for (UInt i = 0; i < rows; ++i)
    rowPtr[i + 1] += rowPtr[i];
  // The sub-matrix must exist before it can be filled; SetFromCSR then supplies its pattern and
  // values. The reference cast throws if the block were not stored as CRS.
  sbm.SetSubMatrix(r, c, DOUBLE, SPARSE_NON_SYM, rows, cols, 0);
  dynamic_cast<CRS_Matrix<Double>&>(*sbm.GetPointer(r, c)).SetFromCSR(rowPtr, colInd, data);
}

//! k * tridiag(-1, 2, -1) of size n.
std::vector<std::tuple<UInt, UInt, Double>> ScaledLaplace(UInt n, Double k) {
  std::vector<std::tuple<UInt, UInt, Double>> v;
  for (UInt i = 0; i < n; ++i) {
    v.emplace_back(i, i, 2.0 * k);
    // The last row has no right neighbour. For n = 3 and k = 2 the diagonal is 4 and the four
    // couplings are -2.
    if (i + 1 < n) {
      v.emplace_back(i, i + 1, -k);
      v.emplace_back(i + 1, i, -k);
    }
  }
  return v;
}

//! A block-diagonal system of count blocks, block k = k * tridiag of size n.
std::unique_ptr<SBM_Matrix> DiagonalBlocks(UInt count, UInt n) {
  auto sbm = std::make_unique<SBM_Matrix>(count, count, false);
  // The factor k + 1 gives each block its own diagonal, 2, 4, 6 and so on, so a preconditioner
  // applied to the wrong block changes the result. Off-diagonal blocks are not created.
  for (UInt k = 0; k < count; ++k)
    PutBlock(*sbm, k, k, n, n, ScaledLaplace(n, Double(k + 1)));
  return sbm;
}

//! A block vector of the given block sizes, entry i of block k = 10 (k + 1) + i + 1.
std::unique_ptr<SBM_Vector> NumberedBlocks(const std::vector<UInt>& sizes) {
  auto v = std::make_unique<SBM_Vector>(UInt(sizes.size()), DOUBLE);
  for (UInt k = 0; k < sizes.size(); ++k) {
    auto* part = new Vector<Double>(sizes[k]);
    // Two blocks of size 4 hold 11 to 14 and 21 to 24. Values are unique across blocks up to ten
    // entries per block; beyond that the ranges overlap.
    for (UInt i = 0; i < sizes[k]; ++i)
      (*part)[i] = 10.0 * (k + 1) + i + 1;
    v->SetSubVector(part, k);
  }
  return v;
}

std::shared_ptr<ParamNode> PrecondList() {
  auto list = std::make_shared<ParamNode>(ParamNode::INSERT);
  list->SetName("precondList");
  return list;
}

//! Appends element kind with id to list, returns it.
std::shared_ptr<ParamNode> AddPrecond(const std::shared_ptr<ParamNode>& list, const std::string& kind,
                                      const std::string& id) {
  // APPEND adds a new element at each call, so a list can hold two elements of the same kind, as
  // the cg case with two Jacobi entries needs. The id tells them apart.
  auto e = list->Get(kind, ParamNode::APPEND);
  e->Get("id", ParamNode::APPEND)->SetValue(id);
  return e;
}

//! An SBMDiag element "sbm" naming (block, id) pairs.
std::shared_ptr<ParamNode> AddSbmDiag(const std::shared_ptr<ParamNode>& list,
                                      const std::vector<std::pair<UInt, std::string>>& blocks) {
  auto e = AddPrecond(list, "SBMDiag", "sbm");
  for (const auto& [block, id] : blocks) {
    auto p = e->Get("precond", ParamNode::APPEND);
    // Block numbers in the parameters start at 1, while the C++ accessors such as GetBlockPrecond
    // count from 0.
    p->Get("block", ParamNode::APPEND)->SetValue(std::to_string(block));
    p->Get("id", ParamNode::APPEND)->SetValue(id);
  }
  return e;
}

// Takes ownership of the raw pointer the factory returns, so a preconditioner is freed even when a
// later check ends the test. The default info argument is evaluated anew at each call, and the
// default id matches the element that AddSbmDiag adds.
std::unique_ptr<BasePrecond> Make(const SBM_Matrix& A, const std::shared_ptr<ParamNode>& list,
                                  const std::shared_ptr<ParamNode>& info = InfoRoot(),
                                  const std::string& id = "sbm") {
  return std::unique_ptr<BasePrecond>(GeneratePrecondObject(A, id, list, info));
}

//! Runs in the folder given while it lives.
class InFolder {
public:
  // The old folder is saved in the initializer, before the body changes it. The working directory
  // belongs to the whole process, so two of these objects must be nested, not interleaved.
  explicit InFolder(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  // Runs during stack unwinding too, so an exception inside the scope does not leave later tests
  // in a temporary folder.
  ~InFolder() { std::filesystem::current_path(old_); }

private:
  std::filesystem::path old_;
};

// The script runs once for the suite, and its output is shared by the tests through a static
// pointer. The helpers read from that output, so they may be called only between suite set-up and
// tear-down.
class SbmReference : public testing::Test {
protected:
  static void SetUpTestSuite() { out_ = new ScriptOutput("sbm_fixtures.py"); }
  static void TearDownTestSuite() { delete out_; }
  // A fatal failure in SetUp makes gtest skip the test body, so a failed script is reported with
  // its log instead of as missing files.
  void SetUp() override { ASSERT_EQ(out_->Status(), 0) << out_->Log(); }

  static void ReadBlock(SBM_Matrix& sbm, UInt r, UInt c) {
    // File names count from 1: block (0, 1) is read from A12.mtx.
    const std::string name = "A" + std::to_string(r + 1) + std::to_string(c + 1) + ".mtx";
    const MatrixMarketEntries m = ReadMatrixMarket(out_->File(name));
    std::vector<std::tuple<UInt, UInt, Double>> values;
    for (std::size_t k = 0; k < m.row.size(); ++k)
      values.emplace_back(m.row[k], m.col[k], m.real[k]);
    PutBlock(sbm, r, c, m.rows, m.cols, values);
  }
  static std::unique_ptr<SBM_Matrix> System() {
    auto sbm = std::make_unique<SBM_Matrix>(2, 2, false);
    // The off-diagonal blocks are loaded as well. The block-diagonal preconditioner is thus just
    // an approximation of the inverse, and the solver has to iterate on the coupled system.
    for (UInt r = 0; r < 2; ++r)
      for (UInt c = 0; c < 2; ++c)
        ReadBlock(*sbm, r, c);
    return sbm;
  }
  static std::unique_ptr<SBM_Vector> Blocks(const std::string& base) {
    auto v = std::make_unique<SBM_Vector>(2, DOUBLE);
    for (UInt k = 0; k < 2; ++k) {
      // The base name "b" leads to b1.bin and b2.bin, one file per block; the file length sets the
      // block size.
      const auto data = ReadDoubles(out_->File(base + std::to_string(k + 1) + ".bin"));
      auto* part = new Vector<Double>(UInt(data.size()));
      for (UInt i = 0; i < part->GetSize(); ++i)
        (*part)[i] = data[i];
      v->SetSubVector(part, k);
    }
    return v;
  }

  static ScriptOutput* out_;
};

// The static member exists before any fixture object does, which SetUpTestSuite relies on because
// it runs without one.
ScriptOutput* SbmReference::out_ = nullptr;

TEST_F(SbmReference, BlockPreconditionedSolvesEqualSpsolve) {
  struct Case {
    const char* solver;
    const char* first;
    const char* second;
  } cases[] = {
      {"gmres", "Jacobi", "ILU0"},
      {"gmres", "SSOR", "ILUK"},
      {"cg", "Jacobi", "Jacobi"},
  };
  auto A = System();
  auto b = Blocks("b");
  auto ref = Blocks("x");
  for (const Case& c : cases) {
    const std::string label = std::string(c.solver) + " " + c.first + " " + c.second;
    auto list = PrecondList();
    AddPrecond(list, c.first, "one");
    AddPrecond(list, c.second, "two");
    AddSbmDiag(list, {{1, "one"}, {2, "two"}});
    auto info = InfoRoot();
    auto p = Make(*A, list, info);
    EXPECT_EQ(p->GetPrecondType(), PRECOND_SBM_DIAG);
    // The tolerance lies well under the 1e-10 allowed in the comparison below, which leaves room
    // for the step from a small residual to a small error.
    auto xml = Element(c.solver, {{"tol", "1e-13"}, {"maxIter", "400"}, {"maxKrylovDim", "120"}});
    std::unique_ptr<BaseSolver> solver;
    if (std::string(c.solver) == "cg")
      solver = std::make_unique<CGSolver<Double>>(xml, InfoRoot());
    else
      solver = std::make_unique<GMRESSolver<Double>>(xml, InfoRoot());
    // The preconditioner is set up before the solver uses it. The solver gets a plain pointer and
    // p keeps ownership; p is declared first and is therefore destroyed after the solver.
    p->Setup(*A);
    solver->SetPrecond(p.get());
    solver->Setup(*A);
    // Just the block sizes matter here, and they must equal those of the system read from the
    // files. Init() then resets the numbered values, so the start does not depend on them.
    auto sol = NumberedBlocks({100, 64});
    sol->Init();
    ASSERT_NO_THROW(solver->Solve(*A, *b, *sol)) << label;
    // Turns sol into the error sol - ref, whose norm is compared relative to the reference. This
    // destroys the solution, which is rebuilt for each case.
    sol->Add(-1.0, *ref);
    EXPECT_LT(sol->NormL2(), 1e-10 * ref->NormL2()) << label;
    // One "block" element per diagonal block, numbered from 1, each holding
    // its own preconditioner's element.
    auto blocks = info->Get("SBMPrecond")->GetList("block");
    ASSERT_EQ(blocks.GetSize(), 2u) << label;
    for (UInt k = 0; k < 2; ++k)
      EXPECT_EQ(blocks[k]->Get("num")->As<UInt>(), k + 1) << label;
    // The per-block accessors belong to the block class, not to the general interface. Comparing
    // type names shows that the ids were resolved to the right blocks and not swapped.
    auto* sbm = dynamic_cast<BaseSBMPrecond*>(p.get());
    ASSERT_NE(sbm, nullptr);
    EXPECT_EQ(PrecondTypeEnum.ToString(sbm->GetBlockPrecond(0)->GetPrecondType()), c.first);
    EXPECT_EQ(PrecondTypeEnum.ToString(sbm->GetBlockPrecond(1)->GetPrecondType()), c.second);
  }
}

TEST(SbmPrecond, FactoryRefusals) {
  auto A = DiagonalBlocks(2, 4);
  // Block (1, 1) is left out while the first block row is complete, so the factory has to notice
  // the gap on the diagonal itself.
  auto missingDiagonal = std::make_unique<SBM_Matrix>(2, 2, false);
  PutBlock(*missingDiagonal, 0, 0, 4, 4, ScaledLaplace(4, 1.0));
  PutBlock(*missingDiagonal, 0, 1, 4, 4, ScaledLaplace(4, 1.0));
  // The table holds plain pointers to the matrices, which are declared above it and stay alive
  // through the loop.
  struct Case {
    const char* label;
    std::function<void(std::shared_ptr<ParamNode>&)> configure;
    const SBM_Matrix* matrix;
    const char* message;
  } cases[] = {
      {"block 2 not named",
       [](auto& list) {
         // The id is valid but assigned to block 1 alone; the message counts from 1 as the
         // parameters do, so the block left over is #2.
         AddPrecond(list, "Jacobi", "j");
         AddSbmDiag(list, {{1, "j"}});
       },
       A.get(), "No preconditioner was defined for block #2"},
      {"SBMJacobi without id",
       [](auto& list) { AddPrecond(list, "SBMJacobi", "sbm")->Get("precond", ParamNode::APPEND); },
       A.get(), "No preconditioner id was defined for the SBM_Jacobi preconditioner!!"},
      {"SBMJacobi without precond", [](auto& list) { AddPrecond(list, "SBMJacobi", "sbm"); }, A.get(),
       "No preconditioner id was defined for the SBM_Jacobi preconditioner!!"},
      {"single-block kind", [](auto& list) { AddPrecond(list, "Jacobi", "sbm"); }, A.get(),
       "GeneratePrecondObject failed: Preconditioner type unknown"},
      {"unknown id", [](auto& list) { AddPrecond(list, "SBMDiag", "other"); }, A.get(),
       "Preconditioner with id 'sbm' was not found!"},
      {"block id names nothing",
       [](auto& list) { AddSbmDiag(list, {{1, "x"}, {2, "x"}}); }, A.get(),
       "Preconditioner with id 'x' was not found!"},
      {"block's own storage refusal",
       [](auto& list) {
         // The blocks are stored as CRS, which IC0 does not accept. The refusal of the
         // single-block factory comes through unchanged, including its leading blank.
         AddPrecond(list, "IC0", "ic");
         AddSbmDiag(list, {{1, "ic"}, {2, "ic"}});
       },
       A.get(), " Request for unsupported version of IC0Precond"},
      {"missing diagonal block",
       [](auto& list) {
         // Both blocks are named with a valid id, so the missing matrix block is the one thing
         // left to refuse.
         AddPrecond(list, "Jacobi", "j");
         AddSbmDiag(list, {{1, "j"}, {2, "j"}});
       },
       missingDiagonal.get(), "GeneratePrecondObject: the diagonal block #2 of the block matrix is missing"},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty list, so elements of an earlier case cannot satisfy a lookup.
    // Messages are compared in full, not by a fragment.
    auto list = PrecondList();
    c.configure(list);
    EXPECT_EQ(MessageOf([&] { Make(*c.matrix, list); }), c.message) << c.label;
  }
}

TEST(SbmPrecond, SetPrecondAndBlockCountRefusals) {
  auto A = DiagonalBlocks(2, 4);
  auto list = PrecondList();
  AddPrecond(list, "Jacobi", "j");
  AddSbmDiag(list, {{1, "j"}, {2, "j"}});
  auto p = Make(*A, list);
  auto& sbm = dynamic_cast<BaseSBMPrecond&>(*p);
  auto idList = PrecondList();
  AddPrecond(idList, "Id", "id");
  // A valid preconditioner for the block, so that the refusals below concern the slot and not the
  // object. Since both assignments throw, extra keeps its ownership.
  std::unique_ptr<BasePrecond> extra(GeneratePrecondObject(*A->GetPointer(0, 0), "id", idList, InfoRoot()));
  // SetPrecond counts blocks from 0, in its argument and in its messages. An occupied slot is not
  // overwritten; with two blocks, index 2 is the first one out of range.
  EXPECT_EQ(MessageOf([&] { sbm.SetPrecond(0, extra.get()); }),
            "Can not set preconditioner for SBM block #0 as there is already a preconditioner of type "
            "Jacobi assigned.");
  EXPECT_EQ(MessageOf([&] { sbm.SetPrecond(2, extra.get()); }),
            "Can not assign a standard preconditioner for block #2 as the system has only size of 2");
  auto three = DiagonalBlocks(3, 4);
  EXPECT_EQ(MessageOf([&] { p->Setup(*three); }),
            "SBM preconditioner Setup: it was made for 2 block rows, the matrix has 3");
  // The refused Setup above does not spoil the object; the matching matrix is still accepted.
  p->Setup(*A);
  // Both vectors have three blocks like the matrix, so the count stored in the preconditioner is
  // the one thing that disagrees.
  auto r = NumberedBlocks({4, 4, 4});
  auto z = NumberedBlocks({4, 4, 4});
  EXPECT_EQ(MessageOf([&] { p->Apply(*three, *r, *z); }),
            "SBM preconditioner Apply: it was made for 2 block rows, the matrix has 3");
  // Jacobi per block: z_k = r_k / (2 k).
  auto r2 = NumberedBlocks({4, 4});
  auto z2 = NumberedBlocks({4, 4});
  p->Apply(*A, *r2, *z2);
  // The second block has the diagonal 4, so its first entry becomes 21 / 4 = 5.25; the first
  // block's becomes 11 / 2 = 5.5.
  for (UInt k = 0; k < 2; ++k)
    for (UInt i = 0; i < 4; ++i)
      EXPECT_DOUBLE_EQ(dynamic_cast<const Vector<Double>&>(z2->GetSubVector(k))[i],
                       (10.0 * (k + 1) + i + 1) / (2.0 * (k + 1)));
}

TEST(SbmPrecond, NoPrecondWarnsOnceAndLeavesZ) {
  // An explicit "none", the identity and an unknown element name all end in the same fallback: a
  // block preconditioner without any block solvers.
  for (const char* kind : {"noPrecond", "Id", "notAKeyword"}) {
    auto A = DiagonalBlocks(2, 3);
    auto list = PrecondList();
    AddPrecond(list, kind, "sbm");
    std::unique_ptr<BasePrecond> p;
    // p is assigned inside the lambda, so the object outlives the capture of the warnings raised
    // while it is made.
    const auto warnings = WarningsOf([&] { p = Make(*A, list); });
    ASSERT_EQ(warnings.size(), 1u) << kind;
    EXPECT_EQ(warnings[0], "In this case we create a SBM-Diag-Precond which does nothing");
    EXPECT_EQ(p->GetPrecondType(), PRECOND_SBM_DIAG);
    p->Setup(*A);
    auto r = NumberedBlocks({3, 3});
    auto z = NumberedBlocks({3, 3});
    // z becomes the negative of r, which separates the possible outcomes: an untouched entry is
    // -(20 + 2 + 1) = -23, a copy of r would give 23 and a cleared vector 0.
    z->ScalarMult(-1.0);
    p->Apply(*A, *r, *z);
    EXPECT_DOUBLE_EQ(dynamic_cast<const Vector<Double>&>(z->GetSubVector(1))[2], -23.0) << kind;
  }
}

TEST(SbmPrecond, SbmJacobiWritesTheLastBlockAndKeepsSeparateObjects) {
  auto A = DiagonalBlocks(3, 4);
  auto list = PrecondList();
  AddPrecond(list, "Jacobi", "j");
  // SBMJacobi takes a single precond element without a block number; its id serves all diagonal
  // blocks.
  AddPrecond(list, "SBMJacobi", "sbm")->Get("precond", ParamNode::APPEND)->Get("id")->SetValue("j");
  auto info = InfoRoot();
  auto p = Make(*A, list, info);
  EXPECT_EQ(p->GetPrecondType(), PRECOND_SBM_DIAG);
  auto& sbm = dynamic_cast<BaseSBMPrecond&>(*p);
  for (UInt k = 0; k < 3; ++k) {
    ASSERT_NE(sbm.GetBlockPrecond(k), nullptr);
    EXPECT_EQ(sbm.GetBlockPrecond(k)->GetPrecondType(), PRECOND_JACOBI);
    // Each pair is compared once. The objects must differ although they share an id, because each
    // one holds the inverse diagonal of its own block.
    for (UInt l = 0; l < k; ++l)
      EXPECT_NE(sbm.GetBlockPrecond(k), sbm.GetBlockPrecond(l));
  }
  EXPECT_EQ(info->Get("SBMPrecond")->GetList("block").GetSize(), 3u);
  p->Setup(*A);
  TempDir dir;
  auto r = NumberedBlocks({4, 4, 4});
  auto z = NumberedBlocks({4, 4, 4});
  {
    // Apply writes its files into the working directory. The inner scope leaves the folder again
    // before the script is started, which gets the folder as an argument.
    InFolder here(dir.Path());
    p->Apply(*A, *r, *z);
  }
  std::string log;
  // The script is found relative to the folder in VRT_TEST_DATA, which has to be set in the
  // environment. Its exit status is the verdict on the written files, and the log is shown on
  // failure.
  const std::string script = std::string(std::getenv("VRT_TEST_DATA")) + "/../VELAX/sbm_jacobi_files.py";
  EXPECT_EQ(RunCommand(Python() + " " + script + " " + dir.Path().string(), &log), 0) << log;
  // A diagonal block that refuses the MatrixMarket export fails the apply.
  SBM_Matrix diag(1, 1, false);
  diag.SetSubMatrix(0, 0, DOUBLE, DIAG, 2, 2, 2);
  auto diagList = PrecondList();
  AddPrecond(diagList, "Jacobi", "j");
  AddPrecond(diagList, "SBMJacobi", "sbm")->Get("precond", ParamNode::APPEND)->Get("id")->SetValue("j");
  auto pd = Make(diag, diagList);
  // The values may follow after the preconditioner was made, since they are needed from Setup on.
  // Both are nonzero, so Setup succeeds and the failure expected below belongs to Apply.
  dynamic_cast<Diag_Matrix<Double>&>(*diag.GetPointer(0, 0)).SetDiagEntry(0, 1.0);
  dynamic_cast<Diag_Matrix<Double>&>(*diag.GetPointer(0, 0)).SetDiagEntry(1, 2.0);
  pd->Setup(diag);
  auto rd = NumberedBlocks({2});
  auto zd = NumberedBlocks({2});
  // Declared after dir and so destroyed before it: the process has left the folder by the time dir
  // goes away.
  InFolder here(dir.Path());
  EXPECT_NE(MessageOf([&] { pd->Apply(diag, *rd, *zd); }), "<no exception>");
}

TEST(SbmPrecond, ExportFillsDiagonalZeroesUpperKeepsLower) {
  auto A = DiagonalBlocks(2, 3);
  auto list = PrecondList();
  AddPrecond(list, "Jacobi", "j");
  AddSbmDiag(list, {{1, "j"}, {2, "j"}});
  auto p = Make(*A, list);
  p->Setup(*A);
  SBM_Matrix target(2, 2, false);
  // All four target blocks start with 10 on the diagonal and -5 beside it, so kept, cleared and
  // overwritten blocks can be told apart.
  for (UInt r = 0; r < 2; ++r)
    for (UInt c = 0; c < 2; ++c)
      PutBlock(target, r, c, 3, 3, ScaledLaplace(3, 5.0));
  p->Export(target);
  // Reads one scalar entry: r and c choose the block, i and j the position inside it.
  auto entry = [&](UInt r, UInt c, UInt i, UInt j) {
    Double v = 0.0;
    dynamic_cast<const CRS_Matrix<Double>&>(*target.GetPointer(r, c)).GetEntry(i, j, v);
    return v;
  };
  for (UInt k = 0; k < 2; ++k)
    EXPECT_DOUBLE_EQ(entry(k, k, 1, 1), 1.0 / (2.0 * (k + 1))); // inverse diagonal
  // Both positions held nonzero values, 10 and -5, before the export.
  EXPECT_DOUBLE_EQ(entry(0, 1, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(entry(0, 1, 0, 1), 0.0);
  // The block under the diagonal still has its initial values: 2 * 5 = 10 and -5.
  EXPECT_DOUBLE_EQ(entry(1, 0, 0, 0), 10.0);
  EXPECT_DOUBLE_EQ(entry(1, 0, 0, 1), -5.0);
}

} // namespace
} // namespace Tessaron::Test
