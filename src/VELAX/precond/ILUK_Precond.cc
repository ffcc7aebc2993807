/*
 * Setup turns the setting into a level bound and runs the inherited Crout factorisation, whose
 * dropping rule is supplied here by DropEntries; Apply solves with the resulting factors.
 */
#include "VELAX/precond/ILUK_Precond.hh"

namespace Tessaron {

namespace {

//! Removes from list every index whose level exceeds bound, keeping the
//! order of the rest, and clears its value and level.
template <class T>
void DropAboveLevel(std::vector<UInt>& list, std::vector<T>& values, std::vector<UInt>& levels, UInt bound,
                    UInt unreached) {
  // Compacts in place: kept never passes the read position. With indices 3, 5, 8 at levels 0, 2, 1
  // and bound 1, list becomes 3, 8.
  std::size_t kept = 0;
  for (UInt j : list) {
    if (levels[j] > bound) {
      values[j] = T(0.0);
      levels[j] = unreached;
    } else {
      list[kept++] = j;
    }
  }
  list.resize(kept);
}

} // namespace

template <class T>
ILUK_Precond<T>::ILUK_Precond(BaseMatrix&, BasePrecond::ParamPtr xmlNode, BasePrecond::ParamPtr info) {
  this->xml = xmlNode;
  this->infoNode = PrecondInfoChild(info, "iluk");
  this->fillFactor_ = 1;
  this->dim_ = 0;
  this->useLevels_ = true;
}

template <class T>
void ILUK_Precond<T>::Setup(CRS_Matrix<T>& A) {
  const int level = this->Setting("level", 1);
  // Tested before the cast, since -1 as an unsigned bound would be huge and drop nothing.
  if (level < 0)
    RaiseError("ILUK_Precond: the fill level must not be negative, but 'level' is " << level);
  levelBound_ = UInt(level);
  this->Factorise(A);
  ExportFactorsOnRequest<T>(*this, this->xml);
}

template <class T>
void ILUK_Precond<T>::Apply(const CRS_Matrix<T>&, const Vector<T>& r, Vector<T>& z) {
  this->Solve(r, z);
}

template <class T>
void ILUK_Precond<T>::DropEntries(UInt, std::vector<T>& z, std::vector<UInt>& zCols, std::vector<T>& w,
                                  std::vector<UInt>& wRows) {
  // Dropped indices get the level dim_ + 1, the mark for unreached, in the work array of their own
  // factor.
  DropAboveLevel(zCols, z, this->rowLevelWork_, levelBound_, this->dim_ + 1);
  DropAboveLevel(wRows, w, this->colLevelWork_, levelBound_, this->dim_ + 1);
}

template class ILUK_Precond<Double>;
template class ILUK_Precond<Complex>;

} // namespace Tessaron
