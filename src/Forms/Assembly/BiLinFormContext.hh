#ifndef TESSARON_FORMS_ASSEMBLY_BILINFORMCONTEXT_HH
#define TESSARON_FORMS_ASSEMBLY_BILINFORMCONTEXT_HH

#include <memory>
#include <string>

#include "Domain/Mesh/EntityList.hh"
#include "General/MatrixTypes.hh"
#include "Utils/StdVector.hh"
#include "Utils/mathParser/DomainParser.hh"
#include "Utils/mathParser/MathParser.hh"

namespace Tessaron {

class BaseFeFunction;
class BasePDE;
class BiLinearForm;
class EntityIterator;
struct ResultInfo;

//! Binds one bilinear form to what the assembly driver needs to place its
//! element matrices: the row and column functions, the two entity lists to
//! walk in step, and the entries (numbered from 1) that say which matrix
//! the element matrix goes into and with which factor. The context owns
//! its form; the driver owns the context once it is registered.
//!
//! GetEqns and the type accessors may be called from the assembly threads;
//! GetFactor runs the shared parser and may not.
class BiLinFormContext {
public:
  //! Takes ownership of form; one entry of feMatrixType with factor "1".
  //! Needs the domain's expression parser for the factors.
  BiLinFormContext(BiLinearForm* form, FEMatrixType feMatrixType);
  virtual ~BiLinFormContext();
  BiLinFormContext(const BiLinFormContext&) = delete;
  BiLinFormContext& operator=(const BiLinFormContext&) = delete;

  void SetEntities(EntityListPtr first, EntityListPtr second);
  //! Also hands the two functions' spaces to the form.
  void SetFeFunctions(const std::shared_ptr<BaseFeFunction>& row, const std::shared_ptr<BaseFeFunction>& col);

  //! Appends an entry with its factor expression (algebraic type 0).
  void AddEntry(FEMatrixType feMatrixType, const std::string& factor);
  //! Replaces the factor expression of entry i.
  void SetFactor(UInt i, const std::string& factor);

  UInt GetNumEntries() const { return feMatrixTypes_.GetSize(); }
  FEMatrixType GetFeMatrixType(UInt i) const;
  FEMatrixType GetAlgebraicMatrixType(UInt i) const;
  void SetAlgebraicMatrixType(FEMatrixType type, UInt i);
  //! The current value of the entry's factor expression.
  double GetFactor(UInt i) const;
  //! Whether the entry's factor uses the time or the frequency.
  bool IsFactorTimeFreqDependent(UInt i) const;

  //! The form depends on the solution, or it integrates on the updated
  //! geometry of a grid that carries node offsets.
  bool NeedsReassembly() const;

  //! Row equations of the entity at ent1 (of its first volume neighbour
  //! when the rows live there) and the row function's id; the same for the
  //! columns with ent2.
  virtual void GetEqns(const EntityIterator& ent1, const EntityIterator& ent2, StdVector<int>& rowEqns,
                       StdVector<int>& colEqns, int& rowFctId, int& colFctId) const;
  //! Both functions have the same result and both lists are one list.
  virtual bool HasSameEqns() const;

  BiLinearForm* GetIntegrator() const { return form_.get(); }
  EntityListPtr GetFirstEntities() const { return firstList_; }
  EntityListPtr GetSecondEntities() const { return secondList_; }
  //! The functions; an expired one is refused.
  std::shared_ptr<BaseFeFunction> GetRowFunction() const;
  std::shared_ptr<BaseFeFunction> GetColFunction() const;
  BasePDE* GetRowPDE() const { return rowPDE_; }
  BasePDE* GetColPDE() const { return colPDE_; }
  bool GetCounterPart() const { return setCounterPart_; }
  void SetCounterPart(bool value) { setCounterPart_ = value; }

private:
  //! Refuses an entry index outside 1 to the number of entries.
  void CheckEntry(UInt i, const char* operation) const;
  //! A new parser handle holding factor.
  MathParser::Handle NewFactorHandle(const std::string& factor);
  static std::shared_ptr<BaseFeFunction> Lock(const std::weak_ptr<BaseFeFunction>& fct, const char* which,
                                              const BiLinearForm& form);

  std::unique_ptr<BiLinearForm> form_;
  StdVector<FEMatrixType> feMatrixTypes_;
  StdVector<FEMatrixType> algebraicMatrixTypes_;
  StdVector<MathParser::Handle> factorHandles_;
  //! The factor expressions, for the time and frequency test.
  StdVector<std::string> factorTexts_;
  MathParser* parser_ = nullptr;
  //! Whether parser_ still exists when the handles are given back.
  ParserLifetime parserLife_;
  bool setCounterPart_ = false;
  bool rowOnVolumeNeighbour_ = false;
  bool colOnVolumeNeighbour_ = false;
  BasePDE* rowPDE_ = nullptr;
  BasePDE* colPDE_ = nullptr;
  std::shared_ptr<ResultInfo> rowResult_;
  std::shared_ptr<ResultInfo> colResult_;
  EntityListPtr firstList_;
  EntityListPtr secondList_;
  std::weak_ptr<BaseFeFunction> rowFct_;
  std::weak_ptr<BaseFeFunction> colFct_;
};

} // namespace Tessaron

#endif
