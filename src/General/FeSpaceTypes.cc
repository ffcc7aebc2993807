/*
 * Pairs the enumerators of the finite-element, coefficient, interpolation, damping and material
 * vocabularies with their text names and builds a global table from each list. The row arrays are
 * private to this file and are handed, with a description, to MakeEnum, whose result initialises
 * the matching table. The arrays stand before the tables, so they are ready when the tables are
 * built. The order of initialisation between translation units is not fixed, so a static
 * initialiser elsewhere must not count on these tables being filled.
 */
#include "General/FeSpaceTypes.hh"

#include "General/EnumTables.hh"

namespace Tessaron {

namespace {

// Each row states its value explicitly, so the position in the array carries no meaning. A new
// enumerator needs a row here to get a name.
const std::pair<FeSpaceEnums::SpaceType, const char*> SpaceTypeRows[] = {
  {FeSpaceEnums::SPACE_UNDEF, "Undef"},
  {FeSpaceEnums::SPACE_CONSTANT, "Constant"},
  {FeSpaceEnums::SPACE_H1, "H1"},
  {FeSpaceEnums::SPACE_HCURL, "HCurl"},
  {FeSpaceEnums::SPACE_HDIV, "HDiv"},
  {FeSpaceEnums::SPACE_L2, "L2"},
};

const std::pair<FeSpaceEnums::PolyType, const char*> PolyTypeRows[] = {
  {FeSpaceEnums::POLY_UNDEF, "Undef"},
  {FeSpaceEnums::POLY_LAGRANGE, "Lagrange"},
  {FeSpaceEnums::POLY_LEGENDRE, "Legendre"},
  {FeSpaceEnums::POLY_JACOBI, "Jacobi"},
};

const std::pair<FeSpaceEnums::IntegOrderMode, const char*> IntegOrderModeRows[] = {
  {FeSpaceEnums::ABSOLUTE, "absolute"},
  {FeSpaceEnums::RELATIVE, "relative"},
};

// The values have a gap: 0, -2, -3 and -4 have rows, while -1 has none. The negative ones cannot
// serve as array indices.
const std::pair<FeSpaceEnums::BcType, const char*> BcTypeRows[] = {
  {FeSpaceEnums::NOBC, "NOBC"},
  {FeSpaceEnums::HDBC, "HDBC"},
  {FeSpaceEnums::IDBC, "IDBC"},
  {FeSpaceEnums::CS, "CS"},
};

const std::pair<CoefFunctionEnums::CoefDimType, const char*> CoefDimTypeRows[] = {
  {CoefFunctionEnums::NO_DIM, "NO_DIM"},
  {CoefFunctionEnums::SCALAR, "SCALAR"},
  {CoefFunctionEnums::VECTOR, "VECTOR"},
  {CoefFunctionEnums::TENSOR, "TENSOR"},
};

// Case differs between the lists: CONSTANT here, Constant for space types, constant for
// interpolation and damping.
const std::pair<CoefFunctionEnums::CoefDependType, const char*> CoefDependTypeRows[] = {
  {CoefFunctionEnums::CONSTANT, "CONSTANT"},
  {CoefFunctionEnums::TIMEFREQ, "TIMEFREQ"},
  {CoefFunctionEnums::SPACE, "SPACE"},
  {CoefFunctionEnums::GENERAL, "GENERAL"},
  {CoefFunctionEnums::SOLUTION, "SOLUTION"},
};

const std::pair<InterpolationType, const char*> InterpolationTypeRows[] = {
  {INTERP_UNDEF, "undef"},
  {INTERP_CONSTANT, "constant"},
  {INTERP_NEAREST_NEIGHBOR, "nearestNeighbor"},
  {INTERP_LINEAR, "linear"},
};

const std::pair<InterpolationUsageType, const char*> InterpolationUsageTypeRows[] = {
  {INTERP_USE_NONE, "none"},
  {INTERP_USE_STANDARD, "standard"},
  {INTERP_USE_CONSERVATIVE, "conservative"},
};

// Numbering starts at 1, so a zero-initialised DampingType matches no row.
const std::pair<DampingType, const char*> DampingTypeRows[] = {
  {DAMPING_CONSTANT, "constant"},
  {DAMPING_INVERSE_DIST, "inverseDist"},
  {DAMPING_QUAD_DIST, "quadDist"},
  {DAMPING_SMOOTH_DAMP, "smoothDamp"},
  {DAMPING_TANGENS, "tangens"},
  {DAMPING_RATIONAL, "rational"},
  {DAMPING_EXPONENTIAL, "exponential"},
};

const std::pair<SymmetryType, const char*> SymmetryTypeRows[] = {
  {SYMMETRY_NO_SYMMETRY, "noSymmetry"},
  {SYMMETRY_GENERAL, "general"},
  {SYMMETRY_ISOTROPIC, "isotropic"},
  {SYMMETRY_ORTHOTROPIC, "orthotropic"},
  {SYMMETRY_TRANSVERSAL_ISOTROPIC, "transversalIsotropic"},
};

const std::pair<MaterialModelType, const char*> MaterialModelTypeRows[] = {
  {MODEL_LINEAR, "linear"},
  {MODEL_LINEAR_VISCO_ELASTIC, "linearViscoElastic"},
};

// Not interchangeable with IntegOrderMode: "rel" is 2 here, while "relative" is 1 there.
const std::pair<AbsRelType, const char*> AbsRelTypeRows[] = {
  {ABSREL_NO, "no"},
  {ABSREL_ABS, "abs"},
  {ABSREL_REL, "rel"},
};

// The first name contains a blank, so input split at blanks would cut it in two.
const std::pair<PerturbedFlowStabType, const char*> PerturbedFlowStabTypeRows[] = {
  {FLOW_STAB_NO_STABILIZATION, "no stabilization"},
  {FLOW_STAB_SUPG, "SUPG"},
  {FLOW_STAB_PSPG, "PSPG"},
  {FLOW_STAB_LSIC, "LSIC"},
};

} // namespace

// The tables are non-const objects with external linkage, so the whole program shares one instance
// of each.
Enum<FeSpaceEnums::SpaceType> SpaceTypeEnum = MakeEnum("Types of FE Spaces", SpaceTypeRows);
Enum<FeSpaceEnums::PolyType> PolyTypeEnum = MakeEnum("Types of FE Spaces", PolyTypeRows);
Enum<FeSpaceEnums::IntegOrderMode> IntegOrderModeEnum = MakeEnum("Types of FE Spaces", IntegOrderModeRows);
Enum<FeSpaceEnums::BcType> BcTypeEnum = MakeEnum("Types of boundary conditions", BcTypeRows);
Enum<CoefFunctionEnums::CoefDimType> CoefDimTypeEnum = MakeEnum("Dimension of CoefFunction", CoefDimTypeRows);
Enum<CoefFunctionEnums::CoefDependType> CoefDependTypeEnum = MakeEnum("Dependency of CoefFunction", CoefDependTypeRows);
Enum<InterpolationType> InterpolationTypeEnum = MakeEnum("Types of interpolation", InterpolationTypeRows);
Enum<InterpolationUsageType> InterpolationUsageTypeEnum = MakeEnum("Interpolation type to be used", InterpolationUsageTypeRows);
Enum<DampingType> DampingTypeEnum = MakeEnum("Types of damping", DampingTypeRows);
Enum<SymmetryType> SymmetryTypeEnum = MakeEnum("Tensor symmetry types", SymmetryTypeRows);
Enum<MaterialModelType> MaterialModelTypeEnum = MakeEnum("Material model", MaterialModelTypeRows);
Enum<AbsRelType> AbsRelTypeEnum = MakeEnum("Types of boundary conditions", AbsRelTypeRows);
Enum<PerturbedFlowStabType> PerturbedFlowStabTypeEnum = MakeEnum("Stabilization types for perturbed flow", PerturbedFlowStabTypeRows);

} // namespace Tessaron
