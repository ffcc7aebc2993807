#ifndef TESSARON_GENERAL_ENVIRONMENT_HH
#define TESSARON_GENERAL_ENVIRONMENT_HH

#include <string>

#include "General/AnalysisTypes.hh"
#include "General/ElementTypes.hh"
#include "General/EntityListTypes.hh"
#include "General/FeSpaceTypes.hh"
#include "General/MaterialTypes.hh"
#include "General/MatrixTypes.hh"
#include "General/ResultTypes.hh"
#include "General/SolutionType.hh"
#include "General/SolverTypes.hh"

//! The environment of the suite: every vocabulary (one include for all of
//! them), the registration of the tables that are filled at run time, and the
//! hand-written conversions that do not use a name table.

namespace Tessaron {

//! Fills SolutionTypeEnum, then the material tables, in this order:
//! MaterialTypeEnum, MaterialClassEnum, MaterialTensorNotationEnum,
//! ApproximationTypeEnum, NonLinMethodEnum. Every name is added with the
//! uniqueness check. The matrix tables (FEMatrixTypeEnum,
//! MatrixStructureTypeEnum, MatrixEntryTypeEnum, MatrixStorageTypeEnum,
//! MatrixOutputFormatEnum) and MAX_NUM_FE_MATRICES are filled during static
//! initialisation, in any program that uses them.
void InitSolutionTypeEnum();

//! Registers every run-time table, once, before any of them is read:
//! InitSolutionTypeEnum, InitPDEEnums, InitEntityListEnums. A second call
//! raises the clash error of Enum<T>::Add.
void SetToolEnums();

//! Name of a finite-element matrix kind as the Dirichlet handlers print it
//! (spells 0 "no_fe_matrix" and 10 "MASS_update", unlike FEMatrixTypeEnum).
void Enum2String(FEMatrixType type, std::string& name);

//! Name of a stopping rule; 0 is "no stopping criterion".
void Enum2String(StopCritType type, std::string& name);

//! Stopping rule of a name, compared exactly; 0 is "noStopCritType".
void String2Enum(const std::string& name, StopCritType& type);

//! "MKL_NUM_THREADS" (the thread-count variable) when asked for the variable,
//! else "MKL" (the library's short name).
std::string GetMklName(bool variable);

} // namespace Tessaron

#endif
