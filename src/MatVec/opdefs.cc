#include "MatVec/opdefs.hh"

namespace Tessaron {

template <> void ReadSingleEntry<Double>(std::istream& in, Double& entry) {
  Double value;
  if (!(in >> value))
    RaiseError("Error reading the matrix/vector entry");
  entry = value;
}

template <> void ReadSingleEntry<Complex>(std::istream& in, Complex& entry) {
  Double re, im;
  if (!(in >> re >> im))
    RaiseError("Error reading the matrix/vector entry");
  entry = Complex(re, im);
}

template <> int PrintSingleEntry<Double>(std::FILE* file, const Double& entry) {
  return std::fprintf(file, " % 22.16E", entry);
}

template <> int PrintSingleEntry<Complex>(std::FILE* file, const Complex& entry) {
  return std::fprintf(file, " % 22.16E % 22.16E", entry.real(), entry.imag());
}

void RefuseComplexDivision() {
  RaiseError("We cannot divide a real-valued scalar by a "
             << "complex-valued one! The result would not be Double!");
}

void RefuseComplexMultiplication() {
  RaiseError("We cannot multiply a real-valued scalar with a "
             << "complex-valued one! The result would not be Double!");
}

} // namespace Tessaron
