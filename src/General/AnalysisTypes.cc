/*
 * Defines three global tables that pair PDE enumerators with text names, and the one function that
 * fills them. Defining the tables adds no entries, so InitPDEEnums has to run before code relies
 * on these names.
 */
#include "General/AnalysisTypes.hh"

namespace Tessaron {

Enum<BasePDEEnums::AnalysisType> AnalysisTypeEnum;
Enum<MechPDEEnums::TestStrain> TestStrainEnum;
Enum<BasePDEEnums::StabilisationType> StabilisationTypeEnum;

// Has no guard against repeated calls: a second one runs every Add again on the same global
// tables.
void InitPDEEnums() {
  AnalysisTypeEnum.SetDescription("BasePDE::AnalysisType");
  AnalysisTypeEnum.Add(BasePDEEnums::UNDEFINED, "undefined", true);
  AnalysisTypeEnum.Add(BasePDEEnums::STATIC, "static", true);
  AnalysisTypeEnum.Add(BasePDEEnums::TRANSIENT, "transient", true);
  AnalysisTypeEnum.Add(BasePDEEnums::HARMONIC, "harmonic", true);
  AnalysisTypeEnum.Add(BasePDEEnums::MULTIHARMONIC, "multiharmonic", true);
  // Second name for HARMONIC, which "harmonic" above already registers with true; this alias is
  // the only entry that passes false.
  AnalysisTypeEnum.Add(BasePDEEnums::HARMONIC, "paramIdent", false);
  AnalysisTypeEnum.Add(BasePDEEnums::EIGEN_FREQUENCY, "eigenFrequency", true);
  AnalysisTypeEnum.Add(BasePDEEnums::INVERSE_SOURCE, "inverseSource", true);
  AnalysisTypeEnum.Add(BasePDEEnums::MULTI_SEQUENCE, "multiSequence", true);
  AnalysisTypeEnum.Add(BasePDEEnums::BUCKLING, "buckling", true);
  AnalysisTypeEnum.Add(BasePDEEnums::EIGEN_VALUE, "eigenValue", true);
  AnalysisTypeEnum.Add(BasePDEEnums::HARMONIC25D, "harmonic25d", true);

  // Voigt order: the normal strains x, y, z, then the shears yz, xz, xy.
  TestStrainEnum.SetDescription("MechPDE::TestStrain");
  TestStrainEnum.Add(MechPDEEnums::STRAIN_X, "x", true);
  TestStrainEnum.Add(MechPDEEnums::STRAIN_Y, "y", true);
  TestStrainEnum.Add(MechPDEEnums::STRAIN_Z, "z", true);
  TestStrainEnum.Add(MechPDEEnums::STRAIN_YZ, "yz", true);
  TestStrainEnum.Add(MechPDEEnums::STRAIN_XZ, "xz", true);
  TestStrainEnum.Add(MechPDEEnums::STRAIN_XY, "xy", true);

  // No name is derived from its enumerator, so a new stabilisation type needs its own Add here.
  StabilisationTypeEnum.SetDescription("BasePDE::StabilisationType");
  StabilisationTypeEnum.Add(BasePDEEnums::STAB_NONE, "none", true);
  StabilisationTypeEnum.Add(BasePDEEnums::STAB_SUPG, "SUPG", true);
  StabilisationTypeEnum.Add(BasePDEEnums::STAB_ARTIFICIAL_DIFFUSION, "ArtificialDiffusion", true);
}

} // namespace Tessaron
