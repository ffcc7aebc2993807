#ifndef TESSARON_MATVEC_VECTORTYPES_HH
#define TESSARON_MATVEC_VECTORTYPES_HH

// The vocabularies that the vector and matrix interfaces take: scalar
// names, text format codes, entry types, output formats, complex parts.

#include "General/MatrixTypes.hh"
#include "General/SolverTypes.hh"
#include "MatVec/opdefs.hh"
#include "Utils/StdVector.hh"

#endif
