/*
 * Turns the results collected for a step into universal-file datasets. FinishStep takes them name
 * by name, picks the label of the active flavour, lists the node or element numbers to write and
 * maps the values onto the grid. Stresses are then reordered to six components, and the values go
 * to the real or the complex writer, both of which end in WriteDataset. All of these share one
 * dense value array indexed by entity number, so the component count in the header has to match
 * the layout of that array at the moment of writing.
 */
#include <cmath>
#include <cstdio>
#include <set>

#include "DataInOut/SimInOut/Unverg/SimOutputUnv.hh"
#include "Domain/ElemMapping/Elem.hh"
#include "Domain/Mesh/EntityIterator.hh"
#include "Domain/Mesh/Grid.hh"
#include "Domain/Results/Result.hh"
#include "General/Exception.hh"
#include "General/SolutionType.hh"

namespace Tessaron {

namespace {

constexpr double PI = 3.141592653589793;

//! Data characteristic, specific data type and values per entity of record
//! 6 for d components: exactly what each values line carries.
struct Characteristic {
  int characteristic, specific;
  UInt perEntity;
};

// Two components share the row of three because WriteDataset pads them with a zero, so the
// announced count stays equal to the numbers on the line. A count without its own row, such as 4,
// is announced as it is with both codes 0.
Characteristic CharacteristicOf(UInt d) {
  switch (d) {
  case 1: return {1, 0, 1};
  case 2:
  case 3: return {2, 0, 3};
  case 6: return {4, 2, 6};
  default: return {0, 0, d};
  }
}

// Ten is a minimum width: 42 is padded with eight blanks, while a number of eleven digits widens
// the field and shifts the ones after it.
std::string I10(long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10lld", value);
  return buf;
}

// With width set, 1.5 becomes two blanks and 1.500000E+00, so that values joined without a
// separator line up in columns of 14. Without it the text has no padding, as the label and step
// value lines use it.
std::string Sci(double value, bool width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, width ? "%14.6E" : "%.6E", value);
  return buf;
}

//! Result types that the universal file has no dataset layout for: mechStrain,
//! elecForceVWP, elecFluxDensity, elecEnergy, acouForce,
//! magForceLorentzDensity, magForceVWP, magEnergy.
bool HasNoUnvLayout(int resultType) {
  switch (resultType) {
  case 14: case 60: case 64: case 66: case 110: case 238: case 256: case 266: return true;
  default: return false;
  }
}

// Falls back to the plain number when the enum has no name for the type, so the error message can
// be built for any value.
std::string ResultTypeName(int resultType) {
  const SolutionType type = static_cast<SolutionType>(resultType);
  return SolutionTypeEnum.Has(type) ? SolutionTypeEnum.ToString(type) : std::to_string(resultType);
}

} // namespace

// Looks the type up in a fixed table. A type that is not listed ends with an empty ZUVA label and
// the standard label "UNK", so FinishStep omits it in the ZUVA flavour but writes it as "UNK" in
// the standard one. Type 44 has only a standard label and is likewise omitted for ZUVA.
void SimOutputUnv::GetUnvResultLabels(int resultType, std::string& zuvaLabel, std::string& label) {
  struct Labels {
    int type;
    const char* standard;
    const char* zuva;
  };
  static const Labels table[] = {
      {2, "U", "displacement"},                       // mechDisplacement
      {3, "A", "acceleration"},                       // mechAcceleration
      {4, "V", "velocity"},                           // mechVelocity
      {5, "MECHRHS", "mechRhsLoad"},                  // mechRhsLoad
      {6, "STRESS", "stress"},                        // mechStress
      {44, "F", ""},                                  // mechForce
      {55, "VOLT", "electric potential"},             // elecPotential
      {57, "EFIELD", "electric field"},               // elecFieldIntensity
      {62, "ECHARGE", "electric charge"},             // elecCharge
      {65, "ERHS", "elecRhsLoad"},                    // elecRhsLoad
      {92, "USMOOTH", "displacement"},                // smoothDisplacement
      {101, "APOT", "fluid potential"},               // acouPotential
      {102, "APRES", "fluid potential"},              // acouPressure
      {115, "APOTD1", "fluid potential, 1st deriv."}, // acouPotentialD1
      {116, "APOTD2", "fluid potential, 2nd deriv."}, // acouPotentialD2
      {117, "ALHRHS", "fluid potential"},             // acouRhsLoad
      {220, "MAGPOT", "mag. vector potential"},       // magPotential
      {226, "MAGRHS", "magRhsLoad"},                  // magRhsLoad
      {229, "MAGFLUX", "mag. flux density"},          // magFluxDensity
      {234, "MAGEDDY", "eddy current"},               // magEddyCurrentDensity
      {289, "TEMP", "temperature"},                   // heatTemperature
      {291, "TEMPRHS", "temperatureRhsLoad"},         // heatRhsLoad
      {300, "MEANVEL", "mean_veclocity"},             // meanFluidMechVelocity
      {301, "VEL", "velocity"},                       // fluidMechVelocity
      {307, "PRES", "pressure"},                      // fluidMechPressure
  };
  zuvaLabel = std::string();
  label = std::string("UNK");
  if (HasNoUnvLayout(resultType))
    RaiseError("Not implemented");
  // The loop runs on after a hit, which is harmless while each type number occurs once in the
  // table; with a duplicate the last row would win.
  for (const Labels& l : table)
    if (l.type == resultType) {
      label = std::string(l.standard);
      zuvaLabel = std::string(l.zuva);
    }
}

// Builds a new array because three or four components grow to six per entity, then replaces the
// input with it. The caller must set its component count to 6 afterwards. For the four values 1,
// 2, 3, 4 (xx, yy, xy, zz) the standard flavour gives 1, 3, 2, 0, 0, 4 and the ZUVA flavour 4, 0,
// 1, 0, 3, 2.
template <class T>
void SimOutputUnv::ResortStress(Vector<T>& values, const StdVector<std::string>& dofNames,
                                bool zuva) {
  const UInt a = dofNames.GetSize();
  if (a != 3 && a != 4 && a != 6)
    RaiseError("Can not resort a stress vector with " << a << " entries");
  const UInt n = values.GetSize() / a;
  Vector<T> out(6 * n, T(0.0));
  for (UInt e = 0; e < n; ++e) {
    const T* s = &values[e * a];
    T* t = &out[6 * e];
    // Target order xx, xy, yy, xz, yz, zz. 2-D stresses (xx, yy, xy and
    // for four components the out-of-plane zz) lie in the x/y plane of the
    // standard flavour's nodes and in the y/z plane of the ZUVA flavour's.
    if (a == 6) {
      // Six-component input arrives as xx, yy, zz, yz, xz, xy, hence xy is fetched from index 5
      // and zz from index 2.
      t[0] = s[0]; t[1] = s[5]; t[2] = s[1]; t[3] = s[4]; t[4] = s[3]; t[5] = s[2];
    } else if (zuva) {
      t[0] = a == 4 ? s[3] : T(0.0); t[2] = s[0]; t[4] = s[2]; t[5] = s[1];
    } else {
      t[0] = s[0]; t[1] = s[2]; t[2] = s[1]; t[5] = a == 4 ? s[3] : T(0.0);
    }
  }
  values = out;
}

// The template body lives in this source file, so other sources can link only against the two
// value types instantiated here.
template void SimOutputUnv::ResortStress(Vector<double>&, const StdVector<std::string>&, bool);
template void SimOutputUnv::ResortStress(Vector<std::complex<double>>&,
                                         const StdVector<std::string>&, bool);

void SimOutputUnv::FinishStep() {
  for (const auto& [name, results] : stepResults_) {
    const std::shared_ptr<ResultInfo> info = results[0]->resultInfo;
    // This test comes before the layout check, so a result that is not to be written is skipped
    // even if its type has no dataset layout.
    if (!CanWriteResult(info))
      continue;
    const int type = static_cast<int>(info->resultType);
    // GetUnvResultLabels would refuse the same types; testing here first gives a message that
    // names the result, its type and the file.
    if (HasNoUnvLayout(type))
      RaiseError("Not implemented: the result '" << name << "' (result type "
                                                  << ResultTypeName(type)
                                                  << ") cannot be written to the UNV file '"
                                                  << GetFilePath()
                                                  << "': UNV output cannot take that result type");
    std::string zuvaLabel, standardLabel;
    GetUnvResultLabels(type, zuvaLabel, standardLabel);
    const std::string& label = zuvaFlavor_ ? zuvaLabel : standardLabel;
    // A missing label costs just this result: a warning is raised and the loop goes on with the
    // next name.
    if (label.empty()) {
      RaiseWarning("Result '" << name << "' coul not be mappted to unv result type and is omitted!");
      continue;
    }
    CheckGrid();
    if (!outFile_)
      RaiseError("File for output results is not initialized");
    const bool onNodes = info->definedOn == ResultInfo::NODE;
    // Nodal results cover every node; element results the elements that
    // carry them, under their own numbers.
    StdVector<UInt> entities;
    if (onNodes) {
      const UInt n = ptGrid->GetNumNodes(Grid::ALL_REGIONS);
      entities.Resize(n);
      for (UInt k = 0; k < n; ++k)
        entities[k] = k + 1;
    } else {
      // The set merges elements listed by several results of the same name and sorts them, so each
      // number is written once and in ascending order.
      std::set<UInt> numbers;
      for (UInt r = 0; r < results.GetSize(); ++r)
        if (results[r]->entityList)
          for (EntityIterator it = results[r]->entityList->GetIterator(); !it.IsEnd(); ++it)
            numbers.insert(it.GetElem()->elemNum);
      entities = StdVector<UInt>(numbers.begin(), numbers.end());
    }
    DatasetHeader header{onNodes ? 55 : 56, label, static_cast<int>(actStep), actStepVal,
                         info->dofNames.GetSize()};
    const bool stress = static_cast<int>(info->resultType) == 6;
    // The entry type of the first result decides for the whole group whether real or complex
    // values are mapped.
    if (results[0]->GetEntryType() != MatrixEntryType::COMPLEX) {
      Vector<double> values;
      MapResultsToGrid(values, results, info->definedOn);
      if (stress) {
        ResortStress(values, info->dofNames, zuvaFlavor_);
        // WriteDataset uses this count as the stride through the values; keeping the old 3 or 4
        // would read the resorted array at wrong offsets.
        header.numComponents = 6;
      }
      WriteRealResult(header, values, entities);
    } else {
      Vector<std::complex<double>> values;
      MapResultsToGrid(values, results, info->definedOn);
      if (stress) {
        ResortStress(values, info->dofNames, zuvaFlavor_);
        header.numComponents = 6;
      }
      WriteComplexResult(header, values, static_cast<int>(info->complexFormat), entities);
    }
  }
}

void SimOutputUnv::WriteRealResult(const DatasetHeader& header, const Vector<double>& values,
                                   const StdVector<UInt>& entities) {
  WriteDataset(header, values.GetSize() ? &values[0] : nullptr, values.GetSize(), entities, "");
}

// Splits the values into two real arrays and writes each as a dataset of its own. Format 0 gives
// real and imaginary part, any other value amplitude and phase in degrees: 3+4i becomes 5 and
// about 53.13.
void SimOutputUnv::WriteComplexResult(const DatasetHeader& header,
                                      const Vector<std::complex<double>>& values, int complexFormat,
                                      const StdVector<UInt>& entities) {
  const UInt n = values.GetSize();
  std::vector<double> first(n), second(n);
  const bool realImag = complexFormat == 0;
  for (UInt i = 0; i < n; ++i) {
    const double re = values[i].real(), im = values[i].imag();
    if (realImag) {
      first[i] = re;
      second[i] = im;
    } else {
      first[i] = std::hypot(re, im);
      // An imaginary part of at most 1e-16 in magnitude counts as zero, so rounding noise cannot
      // flip the phase of a negative real number between 180 and -180. -2+0i gives 180, and a zero
      // value gives 0.
      second[i] = std::fabs(im) > 1e-16 ? std::atan2(im, re) * 180.0 / PI : (re < 0.0 ? 180.0 : 0.0);
    }
  }
  WriteDataset(header, first.data(), n, entities, realImag ? "RE" : "AM");
  WriteDataset(header, second.data(), n, entities, realImag ? "IM" : "PH");
}

// Writes the label lines, the numeric records and then two lines per entity: its number and its
// values. Entity numbers must start at 1, since number - 1 selects the block of values.
void SimOutputUnv::WriteDataset(const DatasetHeader& header, const double* values, UInt numValues,
                                const StdVector<UInt>& entities, const std::string& part) {
  CheckGrid();
  const UInt d = header.numComponents;
  const Characteristic c = CharacteristicOf(d);
  const bool complex = !part.empty();
  Delimiter();
  DatasetNumber(header.datasetNumber);
  if (zuvaFlavor_ && complex) {
    const char* word = part == "RE" ? " cw realpart" : part == "IM" ? " cw imagpart"
                     : part == "AM" ? " cw amplitude" : " cw phase";
    Line((std::string(" ") + header.label + word + " frequency   " + Sci(header.stepValue, false)).c_str());
  } else if (zuvaFlavor_) {
    // Label "stress", step 3 and value 0.5 give " stress step     3 time   5.000000E-01". The
    // complex branch above presents the same step value as a frequency.
    char step[16];
    std::snprintf(step, sizeof step, "%6d", header.stepNumber);
    Line((std::string(" ") + header.label + " step" + step + " time   " + Sci(header.stepValue, false)).c_str());
  } else {
    Line((std::string(" ") + header.label + (complex ? "_" + part : std::string())).c_str());
  }
  for (int i = 0; i < 4; ++i)
    Line(zuvaFlavor_ || complex ? "" : "NONE");
  // A real result with two components yields 1, 4, 2, 0, 2, 3; the final 3 already counts the
  // padding zero.
  Line((I10(1) + I10(complex ? 5 : 4) + I10(c.characteristic) + I10(c.specific) + I10(2) +
        I10(c.perEntity)).c_str());
  const int loadCase = !complex ? 1 : part == "RE" ? -2 : part == "IM" ? -12 : part == "AM" ? -1 : -11;
  Line((I10(2) + I10(1) + I10(loadCase) + I10(header.stepNumber)).c_str());
  Line((std::string(" ") + Sci(header.stepValue, false)).c_str());
  std::string line;
  for (UInt i = 0; i < entities.GetSize(); ++i) {
    const UInt k = entities[i];
    line = I10(k);
    if (header.datasetNumber == 56)
      line += I10(c.perEntity);
    Line(line.c_str());
    const std::size_t base = std::size_t(k - 1) * d;
    // Entity 3 with two components reads indices 4 and 5. An index past the end yields 0.0, so
    // entities beyond the mapped values are written as zeros, and the null pointer of an empty
    // result is not dereferenced.
    const auto value = [&](UInt j) { return base + j < numValues ? values[base + j] : 0.0; };
    line.clear();
    // The zero takes the place of the out-of-plane component: first for ZUVA, whose 2-D nodes lie
    // in the y/z plane, last for the standard flavour in the x/y plane.
    if (d == 2 && zuvaFlavor_) {
      line = Sci(0.0, false) + Sci(value(0), true) + Sci(value(1), true);
    } else if (d == 2) {
      line = Sci(value(0), true) + Sci(value(1), true) + Sci(0.0, true);
    } else {
      for (UInt j = 0; j < d; ++j)
        line += Sci(value(j), true);
    }
    Line(line.c_str());
  }
  EndDataset();
}

} // namespace Tessaron
