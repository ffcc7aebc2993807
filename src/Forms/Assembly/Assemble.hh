#ifndef TESSARON_FORMS_ASSEMBLY_ASSEMBLE_HH
#define TESSARON_FORMS_ASSEMBLY_ASSEMBLE_HH

#include <complex>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Domain/Mesh/EntityList.hh"
#include "General/AnalysisTypes.hh"
#include "General/Enum.hh"
#include "General/MatrixTypes.hh"
#include "MatVec/Matrix.hh"
#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

class AlgebraicSys;
class BiLinFormContext;
struct Elem;
class EntityIterator;
class LinearFormContext;
class ParamNode;
class Timer;

//! The global assembly driver. The owner of an algebraic system registers
//! bilinear and linear form contexts, lets the driver enter every element
//! coupling into the system's graphs (SetupMatrixGraph) and, once the
//! system has created its matrices, assembles matrices and right-hand
//! sides. The driver owns every registered context.
//!
//! Element loops run in OpenMP regions with the program's thread count;
//! each thread works on its own clones of the forms. An error inside a
//! region ends the loop in order and is raised after it, for the lowest
//! failing element.
class Assemble {
public:
  using Complex = std::complex<double>;
  using AnalysisType = BasePDEEnums::AnalysisType;

  //! Where a harmonic analysis puts the matrices of frequency-dependent
  //! forms: into the update matrices of their kind, into the system update
  //! matrix, nowhere new ("noReassembly"), or everything into the system
  //! matrix, which is then assembled anew for every frequency.
  enum AssemblyMethod : int {
    UPDATE_MATRICES = 0, // "updateMatrices"
    UPDATE_SYSTEM = 1,   // "updateSystem"
    NO_REASSEMBLY = 2,   // "noReassembly"
    FULL_SYSTEM = 3,     // "fullSystem"
  };
  static const Enum<AssemblyMethod> AssemblyMethodEnum;

  //! Reads matrixAssembly (scheduling, method) from the system's parameter
  //! node and stores the timers below infoNode/analysis/summary/assemble.
  Assemble(AlgebraicSys* algSys, AnalysisType analysisType, MathParser* parser,
           std::shared_ptr<ParamNode> infoNode);
  virtual ~Assemble();
  Assemble(const Assemble&) = delete;
  Assemble& operator=(const Assemble&) = delete;

  // Registration.
  //! Maps the context's matrix types to the system's; a context that goes
  //! into no matrix is deleted at once. The driver owns ctx, also when the
  //! registration fails.
  void AddBiLinearForm(BiLinFormContext* ctx);
  void AddLinearForm(LinearFormContext* ctx);
  void SetFctIdRemapping(const std::map<int, int>& eqnMap, const std::map<int, int>& fctMap);
  //! Maps a function id through the id map (unchanged while it is empty).
  void RemapFctId(int& id) const;
  //! Maps equation numbers through the equation map (a number without
  //! entry becomes 0) and the function id through the id map.
  void RemapEqns(StdVector<int>& eqns, int& fctId) const;
  //! Registers the couplings of the contexts with the algebraic system and
  //! enters the element couplings of the function pair into its graphs.
  void SetupMatrixGraph(int rowFctId, int colFctId);

  // Assembly.
  //! Assembles the bilinear forms whose pass flag equals passFlag.
  void AssembleMatrices(bool passFlag);
  //! Adds the element vectors of the linear forms to the right-hand side.
  void AssembleLinRHS();

  //! Prints progress of the element loops on standard output.
  void SetVerbose(bool verbose) { verbose_ = verbose; }
  //! Keeps the re-mapped equations of every right-hand-side element from the
  //! first real assembly on, instead of asking the space again each time
  //! (an entry of a list that now holds another element is asked again):
  //! for a driver whose spaces and equation map stay as they are while it
  //! lives (the local projection systems of the spaces).
  void KeepRhsEquations() { keepRhsEqns_ = true; }
  //! Runs the matrix or the right-hand-side loops on one thread.
  void SetSingleThreaded(bool matrices, bool rhs) {
    singleThreadedMatrices_ = matrices;
    singleThreadedRhs_ = rhs;
  }

  AssemblyMethod GetAssemblyMethod() const { return method_; }
  bool IsDeterministic() const { return deterministic_; }
  //! Whether the last matrix assembly met an element.
  bool HasAssembled() const { return assembled_; }
  //! The bilinear contexts registered for one pair of lists, in
  //! registration order; the lists are those of the first context.
  struct Group {
    EntityListPtr first;
    EntityListPtr second;
    StdVector<BiLinFormContext*> contexts;
  };
  //! The groups in the order the assembly walks them.
  StdVector<const Group*> GetGroups() const;

  //! The harmonic factor of an entry of FE matrix type a with factor u at
  //! angular frequency omega.
  static Complex ApplyHarmonicFactor(double u, FEMatrixType a, double omega);
  //! The complex matrix of a real element matrix of FE matrix type c.
  static void ConvertToComplex(const Matrix<double>& s, FEMatrixType c, double omega, Matrix<Complex>& out);

private:
  //! Per context of a group: which entries take part and their factors.
  struct Participation;
  using GroupKey = std::pair<const EntityList*, const EntityList*>;

  //! The number of element steps of two lists walked in step (the larger
  //! size); lists of different sizes are refused unless one holds exactly
  //! one entity, which then pairs with every entity of the other.
  static UInt GroupSize(const EntityList& first, const EntityList& second, const std::string& formName);
  //! A function id as the algebraic system takes it; an unset one is refused.
  static UInt FctIndex(int id);
  void SetAlgebraicMatrixTypes(BiLinFormContext& ctx);
  FEMatrixType HarmonicMatrixType(BiLinFormContext& ctx, UInt entry, FEMatrixType c);
  bool IsSymmetricCoupling(const BiLinFormContext& ctx) const;
  bool IsComplexAnalysis() const;
  //! Registers the couplings of the contexts not yet registered.
  void RegisterCouplings();
  void GraphOfGroup(const Group& group, int rowFctId, int colFctId);

  void DetermineMatricesToAssemble();
  double AngularFrequency() const;
  void InitMarkedMatrices();
  void AssembleMatricesParallel(bool passFlag);
  void AssembleGroupParallel(const Group& group, StdVector<Participation>& parts);
  void AssembleMatricesSerial();
  void CheckSerialPath() const;
  void SetElementMatrixSerial(FEMatrixType t, const BiLinFormContext& ctx, const Matrix<double>& s,
                              int rowId, const StdVector<int>& rowEqns, int colId, const StdVector<int>& colEqns,
                              double omega);
  //! Records the element matrix of the first element of each list once
  //! below the row PDE's exemplaryLocalMatrix node.
  template <class T>
  void RecordExemplaryMatrix(const BiLinFormContext& ctx, const EntityIterator& it, const Matrix<T>& k);
  bool RecordsExemplaryMatrices(const EntityListPtr& list) const;
  //! The element vector of one entity, valid when it has equations. A kept
  //! record knows its equations for the element they were taken of.
  struct RhsRecord {
    Vector<double> vec;
    StdVector<int> eqns;
    int fctId = -1;
    bool valid = false;
    const Elem* eqnsOf = nullptr;
  };
  void AssembleRHSReal(LinearFormContext& ctx);
  void AssembleRHSComplex(LinearFormContext& ctx);

  AlgebraicSys* algSys_;
  AssemblyMethod method_ = FULL_SYSTEM;
  bool deterministic_ = false;
  AnalysisType analysisType_;
  MathParser* parser_;
  //! Whether parser_ still exists when the handles are given back.
  ParserLifetime parserLife_;
  MathParser::Handle omegaHandle_ = 0;
  bool firstAssembly_ = true;
  std::map<GroupKey, Group> groups_;
  std::set<BiLinFormContext*> biLinContexts_;
  //! The contexts whose couplings the algebraic system does not know yet,
  //! in registration order.
  StdVector<BiLinFormContext*> uncoupled_;
  StdVector<LinearFormContext*> linContextList_;
  std::set<LinearFormContext*> linContexts_;
  std::map<FEMatrixType, bool> matricesToAssemble_;
  std::map<int, int> eqnMap_;
  //! eqnMap_ as a table over [eqnFirst_, eqnFirst_ + size): the lookup
  //! runs once per entry of every element; empty when the keys are too
  //! scattered for a table.
  std::vector<int> eqnTable_;
  int eqnFirst_ = 0;
  std::map<int, int> fctMap_;
  std::shared_ptr<ParamNode> infoNode_;
  bool assembled_ = false;
  bool singleThreadedMatrices_ = false;
  bool singleThreadedRhs_ = false;
  std::shared_ptr<Timer> assembleTimer_;
  std::shared_ptr<Timer> matricesTimer_;
  std::shared_ptr<Timer> rhsTimer_;
  bool verbose_ = false;
  bool keepRhsEqns_ = false;
  //! The records of the real right-hand-side loops when their equations
  //! are kept, per linear-form context.
  std::map<const LinearFormContext*, StdVector<RhsRecord>> keptRhs_;
};

} // namespace Tessaron

#endif
