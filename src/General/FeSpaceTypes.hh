#ifndef TESSARON_GENERAL_FESPACETYPES_HH
#define TESSARON_GENERAL_FESPACETYPES_HH

#include "General/Enum.hh"

//! Vocabularies of finite-element spaces, boundary-condition markers,
//! coefficient functions, interpolation, damping and material data. The
//! tables are filled before main runs.
//!
//! Enumerators are the table names in upper case with underscores at word
//! breaks; enumerations at namespace level whose names would clash carry a
//! short prefix. Every enumeration has `int` as its underlying type, so a value
//! read from a file can be held (and reported as unknown) without undefined
//! behaviour. The comment after each enumerator shows its name in the table.
//!
//! Enumerations that belong to a class of a later subsystem live in a holder
//! struct named after that class with the ending "Enums" (for example
//! `BaseFEEnums`). The class inherits its holder, so `BaseFE::EntityType` and
//! `BaseFE::VERTEX` both name the same thing as `BaseFEEnums::EntityType` and
//! `BaseFEEnums::VERTEX`; the name tables are declared on the holder's types.

namespace Tessaron {

enum InterpolationType : int {
  INTERP_UNDEF = 0,            // "undef"
  INTERP_CONSTANT = 1,         // "constant"
  INTERP_NEAREST_NEIGHBOR = 2, // "nearestNeighbor"
  INTERP_LINEAR = 3,           // "linear"
};

enum InterpolationUsageType : int {
  INTERP_USE_NONE = 0,         // "none"
  INTERP_USE_STANDARD = 1,     // "standard"
  INTERP_USE_CONSERVATIVE = 2, // "conservative"
};

enum DampingType : int {
  DAMPING_CONSTANT = 1,     // "constant"
  DAMPING_INVERSE_DIST = 2, // "inverseDist"
  DAMPING_QUAD_DIST = 3,    // "quadDist"
  DAMPING_SMOOTH_DAMP = 4,  // "smoothDamp"
  DAMPING_TANGENS = 5,      // "tangens"
  DAMPING_RATIONAL = 6,     // "rational"
  DAMPING_EXPONENTIAL = 7,  // "exponential"
};

enum SymmetryType : int {
  SYMMETRY_NO_SYMMETRY = 0,           // "noSymmetry"
  SYMMETRY_GENERAL = 1,               // "general"
  SYMMETRY_ISOTROPIC = 2,             // "isotropic"
  SYMMETRY_ORTHOTROPIC = 3,           // "orthotropic"
  SYMMETRY_TRANSVERSAL_ISOTROPIC = 4, // "transversalIsotropic"
};

enum MaterialModelType : int {
  MODEL_LINEAR = 0,               // "linear"
  MODEL_LINEAR_VISCO_ELASTIC = 1, // "linearViscoElastic"
};

enum AbsRelType : int {
  ABSREL_NO = 0,  // "no"
  ABSREL_ABS = 1, // "abs"
  ABSREL_REL = 2, // "rel"
};

enum PerturbedFlowStabType : int {
  FLOW_STAB_NO_STABILIZATION = 0, // "no stabilization"
  FLOW_STAB_SUPG = 1,             // "SUPG"
  FLOW_STAB_PSPG = 2,             // "PSPG"
  FLOW_STAB_LSIC = 3,             // "LSIC"
};

//! Enumerations of the finite-element space `FeSpace`.
struct FeSpaceEnums {
  enum SpaceType : int {
    SPACE_UNDEF = 0,    // "Undef"
    SPACE_CONSTANT = 1, // "Constant"
    SPACE_H1 = 2,       // "H1"
    SPACE_HCURL = 3,    // "HCurl"
    SPACE_HDIV = 4,     // "HDiv"
    SPACE_L2 = 5,       // "L2"
  };

  enum PolyType : int {
    POLY_UNDEF = 0,    // "Undef"
    POLY_LAGRANGE = 1, // "Lagrange"
    POLY_LEGENDRE = 2, // "Legendre"
    POLY_JACOBI = 3,   // "Jacobi"
  };

  enum IntegOrderMode : int {
    ABSOLUTE = 0, // "absolute"
    RELATIVE = 1, // "relative"
  };

  enum BcType : int {
    CS = -4,   // "CS"
    IDBC = -3, // "IDBC"
    HDBC = -2, // "HDBC"
    NOBC = 0,  // "NOBC"
  };
};

//! Enumerations of the coefficient functions `CoefFunction`.
struct CoefFunctionEnums {
  enum CoefDimType : int {
    NO_DIM = 0, // "NO_DIM"
    SCALAR = 1, // "SCALAR"
    VECTOR = 2, // "VECTOR"
    TENSOR = 3, // "TENSOR"
  };

  enum CoefDependType : int {
    CONSTANT = 0, // "CONSTANT"
    TIMEFREQ = 1, // "TIMEFREQ"
    SPACE = 2,    // "SPACE"
    GENERAL = 3,  // "GENERAL"
    SOLUTION = 4, // "SOLUTION"
  };
};

using IntegOrderMode = FeSpaceEnums::IntegOrderMode;
using BcType = FeSpaceEnums::BcType;
using CoefDimType = CoefFunctionEnums::CoefDimType;
using CoefDependType = CoefFunctionEnums::CoefDependType;

extern Enum<FeSpaceEnums::SpaceType> SpaceTypeEnum; // "Types of FE Spaces"
extern Enum<FeSpaceEnums::PolyType> PolyTypeEnum; // "Types of FE Spaces"
extern Enum<FeSpaceEnums::IntegOrderMode> IntegOrderModeEnum; // "Types of FE Spaces"
extern Enum<FeSpaceEnums::BcType> BcTypeEnum; // "Types of boundary conditions"
extern Enum<CoefFunctionEnums::CoefDimType> CoefDimTypeEnum; // "Dimension of CoefFunction"
extern Enum<CoefFunctionEnums::CoefDependType> CoefDependTypeEnum; // "Dependency of CoefFunction"
extern Enum<InterpolationType> InterpolationTypeEnum; // "Types of interpolation"
extern Enum<InterpolationUsageType> InterpolationUsageTypeEnum; // "Interpolation type to be used"
extern Enum<DampingType> DampingTypeEnum; // "Types of damping"
extern Enum<SymmetryType> SymmetryTypeEnum; // "Tensor symmetry types"
extern Enum<MaterialModelType> MaterialModelTypeEnum; // "Material model"
extern Enum<AbsRelType> AbsRelTypeEnum; // "Types of boundary conditions"
extern Enum<PerturbedFlowStabType> PerturbedFlowStabTypeEnum; // "Stabilization types for perturbed flow"

} // namespace Tessaron

#endif
