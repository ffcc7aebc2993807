/*
 * Ties a bilinear form to its functions, entity lists and matrix entries, and turns entity pairs
 * into row and column equation numbers. The constructor fetches the domain's parser and creates
 * entry 1; SetFeFunctions must follow before GetEqns can answer, while NeedsReassembly and
 * HasSameEqns read the lists from SetEntities. Factors live as expressions behind parser handles,
 * which this class creates, swaps and releases. The functions are held weakly and locked at use,
 * so an expired one raises an error.
 */
#include "Forms/Assembly/BiLinFormContext.hh"

#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/Grid.hh"
#include "FeBasis/FeSpace/BaseFeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/BiLinearForm.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/DomainParser.hh"

namespace Tessaron {

namespace {

//! Equations of the entity at it, or of the first volume neighbour of the
//! surface element there.
void EntityEqns(FeSpace& space, const EntityIterator& it, bool onVolumeNeighbour, StdVector<int>& eqns) {
  if (!onVolumeNeighbour) {
    space.GetEqns(eqns, it);
    return;
  }
  const SurfElem* surf = it.GetSurfElem();
  if (surf == nullptr || surf->volElems[0] == nullptr)
    RaiseError("The surface element at position " << it.GetPos() << " has no volume neighbour");
  space.GetElemEqns(eqns, surf->volElems[0]);
}

} // namespace

// form_ takes the pointer before the checks, so a refusal below also deletes the form.
BiLinFormContext::BiLinFormContext(BiLinearForm* form, FEMatrixType feMatrixType) : form_(form) {
  if (!form_)
    RaiseError("BiLinFormContext: no bilinear form given");
  parser_ = GetDomainMathParser();
  parserLife_ = ParserLifetime(parser_);
  if (parser_ == nullptr)
    RaiseError("BiLinFormContext for form '" << form_->GetName()
               << "': there is no simulation domain, so no expression parser for the matrix factors");
  rowOnVolumeNeighbour_ = form_->RowUsesVolElem();
  colOnVolumeNeighbour_ = form_->ColUsesVolElem();
  AddEntry(feMatrixType, "1");
}

BiLinFormContext::~BiLinFormContext() {
  // The parser may have gone with its domain; nothing is left to free then.
  if (!parserLife_.ParserAlive())
    return;
  for (MathParser::Handle h : factorHandles_)
    parser_->ReleaseHandle(h);
}

MathParser::Handle BiLinFormContext::NewFactorHandle(const std::string& factor) {
  const MathParser::Handle h = parser_->GetNewHandle(true);
  // Evaluates once so that a failing expression is reported here; the handle is given back before
  // the exception goes on, since no entry holds it yet.
  try {
    parser_->SetExpr(h, factor);
    parser_->Eval(h);
  } catch (...) {
    parser_->ReleaseHandle(h);
    throw;
  }
  return h;
}

void BiLinFormContext::AddEntry(FEMatrixType feMatrixType, const std::string& factor) {
  // The handle comes first because making it can throw: the four arrays then stay equally long,
  // and entry i sits at index i - 1 in all of them.
  const MathParser::Handle h = NewFactorHandle(factor);
  feMatrixTypes_.Push_back(feMatrixType);
  algebraicMatrixTypes_.Push_back(NO_FE_MATRIX);
  factorHandles_.Push_back(h);
  factorTexts_.Push_back(factor);
}

void BiLinFormContext::SetFactor(UInt i, const std::string& factor) {
  CheckEntry(i, "SetFactor");
  // The new handle is made before the old one is released, so a failing expression leaves entry i
  // with its old factor and text.
  const MathParser::Handle h = NewFactorHandle(factor);
  parser_->ReleaseHandle(factorHandles_[i - 1]);
  factorHandles_[i - 1] = h;
  factorTexts_[i - 1] = factor;
}

void BiLinFormContext::CheckEntry(UInt i, const char* operation) const {
  // With two entries, 1 and 2 pass and are read at indices 0 and 1, while 0 and 3 raise an error.
  if (i < 1 || i > GetNumEntries())
    RaiseError("BiLinFormContext::" << operation << ": index " << i << " out of bounds (valid range: 1-"
               << GetNumEntries() << ")");
}

void BiLinFormContext::SetEntities(EntityListPtr first, EntityListPtr second) {
  firstList_ = std::move(first);
  secondList_ = std::move(second);
}

void BiLinFormContext::SetFeFunctions(const std::shared_ptr<BaseFeFunction>& row,
                                      const std::shared_ptr<BaseFeFunction>& col) {
  // Checked before anything is stored, so a refused call keeps the earlier pair.
  if (!row || !col)
    RaiseError("BiLinFormContext for form '" << form_->GetName() << "': a row and a column function are needed");
  rowFct_ = row;
  colFct_ = col;
  rowResult_ = row->GetResultInfo();
  colResult_ = col->GetResultInfo();
  rowPDE_ = row->GetPDE();
  colPDE_ = col->GetPDE();
  form_->SetFeSpace(row->GetFeSpace(), col->GetFeSpace());
}

FEMatrixType BiLinFormContext::GetFeMatrixType(UInt i) const {
  CheckEntry(i, "GetFeMatrixType");
  return feMatrixTypes_[i - 1];
}

FEMatrixType BiLinFormContext::GetAlgebraicMatrixType(UInt i) const {
  CheckEntry(i, "GetAlgebraicMatrixType");
  return algebraicMatrixTypes_[i - 1];
}

void BiLinFormContext::SetAlgebraicMatrixType(FEMatrixType type, UInt i) {
  CheckEntry(i, "SetAlgebraicMatrixType");
  algebraicMatrixTypes_[i - 1] = type;
}

double BiLinFormContext::GetFactor(UInt i) const {
  CheckEntry(i, "GetFactor");
  return parser_->Eval(factorHandles_[i - 1]);
}

bool BiLinFormContext::IsFactorTimeFreqDependent(UInt i) const {
  CheckEntry(i, "IsFactorTimeFreqDependent");
  return CoefFunction::IsTimeFreqDependent(parser_, factorTexts_[i - 1]);
}

bool BiLinFormContext::NeedsReassembly() const {
  if (form_->IsSolutionOrSpaceDependent())
    return true;
  // The grid is taken from the first list alone; without a list or a grid the geometry part counts
  // as false.
  return form_->UsesUpdatedGeo() && firstList_ && firstList_->GetGrid() && firstList_->GetGrid()->HasNodeOffsets();
}

std::shared_ptr<BaseFeFunction> BiLinFormContext::Lock(const std::weak_ptr<BaseFeFunction>& fct, const char* which,
                                                       const BiLinearForm& form) {
  std::shared_ptr<BaseFeFunction> locked = fct.lock();
  if (!locked)
    RaiseError("BiLinFormContext for form '" << form.GetName() << "': the " << which
               << " function is not set or no longer exists");
  return locked;
}

std::shared_ptr<BaseFeFunction> BiLinFormContext::GetRowFunction() const { return Lock(rowFct_, "row", *form_); }

std::shared_ptr<BaseFeFunction> BiLinFormContext::GetColFunction() const { return Lock(colFct_, "column", *form_); }

void BiLinFormContext::GetEqns(const EntityIterator& ent1, const EntityIterator& ent2, StdVector<int>& rowEqns,
                               StdVector<int>& colEqns, int& rowFctId, int& colFctId) const {
  // The locked pointers keep both functions alive until the equations are read. The two sides
  // follow their own flags: rows may come from the volume neighbour of ent1 while columns come
  // from ent2 itself.
  const std::shared_ptr<BaseFeFunction> row = GetRowFunction();
  const std::shared_ptr<BaseFeFunction> col = GetColFunction();
  EntityEqns(*row->GetFeSpace(), ent1, rowOnVolumeNeighbour_, rowEqns);
  rowFctId = row->GetFctId();
  EntityEqns(*col->GetFeSpace(), ent2, colOnVolumeNeighbour_, colEqns);
  colFctId = col->GetFctId();
}

// Compares pointers, not contents: two separate lists over the same entities count as different.
bool BiLinFormContext::HasSameEqns() const { return rowResult_ == colResult_ && firstList_ == secondList_; }

} // namespace Tessaron
