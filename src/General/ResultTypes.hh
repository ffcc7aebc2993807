#ifndef TESSARON_GENERAL_RESULTTYPES_HH
#define TESSARON_GENERAL_RESULTTYPES_HH

#include "General/Enum.hh"

//! Vocabularies of results (kind of value, kind of entity), the group names
//! of the HDF5 simulation file per entity kind, and the input kinds of the
//! weight-vector evaluator. Filled before main runs.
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

//! Enumerations of the result description `ResultInfo`.
struct ResultInfoEnums {
  enum EntryType : int {
    NO_DIM = 0, // "NO_DIM"
    SCALAR = 1, // "SCALAR"
    VECTOR = 2, // "VECTOR"
    TENSOR = 3, // "TENSOR"
    STRING = 4, // "STRING"
  };

  enum EntityUnknownType : int {
    NODE = 0,           // "NODE"
    EDGE = 1,           // "EDGE"
    FACE = 2,           // "FACE"
    ELEMENT = 3,        // "ELEMENT"
    SURF_ELEM = 4,      // "SURF_ELEM"
    REGION = 5,         // "REGION"
    REGION_AVERAGE = 6, // "REGION_AVERAGE"
    SURF_REGION = 7,    // "SURF_REGION"
    NODELIST = 8,       // "NODELIST"
    COIL = 9,           // "COIL"
    FREE = 10,          // "FREE"
  };
};

//! Enumerations of the weight-vector evaluator `WVT`.
struct WVTEnums {
  enum FileType : int {
    PRIMARY_MODE = 0,    // "primary mode"
    SECONDARY_MODE = 1,  // "secondary mode"
    MEAN_FLOW = 2,       // "mean flow"
    EVALUATION_GRID = 3, // "evaluation grid"
    OUTPUT = 4,          // "output"
  };

  enum MeanFlowType : int {
    MEAN_FLOW_ON_GRID = 0,        // "mean flow data on grid points"
    MEAN_FLOW_ANALYTIC = 1,       // "mean flow data given as analytic expression with respect to grid"
    MEAN_FLOW_ON_POINT_CLOUD = 2, // "mean flow data on point cloud"
  };
};

using EntityUnknownType = ResultInfoEnums::EntityUnknownType;

extern Enum<ResultInfoEnums::EntryType> EntryTypeEnum; // "Entry type of Results"
extern Enum<ResultInfoEnums::EntityUnknownType> EntityUnknownTypeEnum; // "Entry type of Results"
extern Enum<WVTEnums::FileType> WvtFileTypeEnum; // "WVT file types"
extern Enum<WVTEnums::MeanFlowType> WvtMeanFlowTypeEnum; // "WVT mean flow data types"

//! Group names of the HDF5 simulation file per entity kind; two pairs of
//! kinds share a name, which parses to the smaller kind.
extern Enum<EntityUnknownType> HDF5EntityGroupEnum; // "HDF5 entity group names"

//! Fills HDF5EntityGroupEnum; called once during static initialisation.
void InitHDF5EntityGroupNames();

} // namespace Tessaron

#endif
