#ifndef TESSARON_GENERAL_ANALYSISTYPES_HH
#define TESSARON_GENERAL_ANALYSISTYPES_HH

#include "General/Enum.hh"

//! Vocabularies of the kind of analysis, stabilisation and unit strain
//! states. The tables are created empty before main runs and filled once by
//! InitPDEEnums (through SetToolEnums).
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

//! Enumerations of the partial differential equation base `BasePDE`.
struct BasePDEEnums {
  enum AnalysisType : int {
    UNDEFINED = 0,       // "undefined"
    STATIC = 1,          // "static"
    TRANSIENT = 2,       // "transient"
    HARMONIC = 3,        // "harmonic", "paramIdent"
    MULTIHARMONIC = 4,   // "multiharmonic"
    EIGEN_FREQUENCY = 5, // "eigenFrequency"
    INVERSE_SOURCE = 6,  // "inverseSource"
    MULTI_SEQUENCE = 7,  // "multiSequence"
    BUCKLING = 8,        // "buckling"
    EIGEN_VALUE = 9,     // "eigenValue"
    HARMONIC25D = 10,    // "harmonic25d"
  };

  enum StabilisationType : int {
    STAB_NONE = 0,                 // "none"
    STAB_ARTIFICIAL_DIFFUSION = 1, // "ArtificialDiffusion"
    STAB_SUPG = 2,                 // "SUPG"
  };
};

//! Enumerations of the mechanics equation `MechPDE`.
struct MechPDEEnums {
  enum TestStrain : int {
    STRAIN_X = 0,  // "x"
    STRAIN_Y = 1,  // "y"
    STRAIN_Z = 2,  // "z"
    STRAIN_YZ = 3, // "yz"
    STRAIN_XZ = 4, // "xz"
    STRAIN_XY = 5, // "xy"
  };
};

extern Enum<BasePDEEnums::AnalysisType> AnalysisTypeEnum; // "BasePDE::AnalysisType"
extern Enum<MechPDEEnums::TestStrain> TestStrainEnum; // "MechPDE::TestStrain"
extern Enum<BasePDEEnums::StabilisationType> StabilisationTypeEnum; // "BasePDE::StabilisationType"

//! Fills the three tables above; a second call raises the clash error of
//! Enum<T>::Add.
void InitPDEEnums();

} // namespace Tessaron

#endif
