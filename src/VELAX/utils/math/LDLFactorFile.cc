/*
 * Prints a factor to one stream as banner, comment, size line, n diagonal entries and the stored
 * off-diagonal entries, with the entry count worked out from rowPtr before any entry is written.
 */
#include "VELAX/utils/math/LDLFactorFile.hh"

#include <cstdio>

#include "General/Exception.hh"

namespace Tessaron {

template <class T>
void WriteLDLFactorFile(const char* fileName, const char* owner, bool patternOnly, UInt n, const UInt* rowPtr,
                        const UInt* colInd, const T* values, const T* invDiag) {
  std::FILE* file = std::fopen(fileName, "w");
  if (!file)
    RaiseError(owner << "::ExportFactorisation: Cannot open file " << fileName << " for writing!");
  const char* field = patternOnly ? "pattern" : (IsComplexV<T> ? "complex" : "real");
  std::fprintf(file, "%%%%MatrixMarket matrix coordinate %s general\n", field);
  if (patternOnly)
    std::fprintf(file, "%%\n%% Sparsity pattern of LDL^T factorisation matrix F = D + L^T\n"
                       "%% computed by %s\n%%\n", owner);
  else
    std::fprintf(file, "%%\n%% LDL^T factorisation matrix F = D + L^T  computed by %s\n%%\n", owner);
  // rowPtr is not read for n = 0. The count matches the loops below only when rowPtr[0] is 0: n =
  // 3 with rowPtr[3] = 2 announces 5 entries.
  const UInt nnzU = n == 0 ? 0 : rowPtr[n];
  std::fprintf(file, "%d\t%d\t%d\n", int(n), int(n), int(n + nnzU));
  for (UInt i = 0; i < n; ++i) {
    std::fprintf(file, "%6d\t%6d\t", int(i + 1), int(i + 1));
    // The factor holds reciprocal pivots, so a stored 0.25 is written as 4; the unit diagonal of
    // L^T is not written.
    if (!patternOnly)
      PrintSingleEntry(file, T(1.0) / invDiag[i]);
    std::fprintf(file, "\n");
  }
  for (UInt i = 0; i < n; ++i)
    for (UInt k = rowPtr[i]; k < rowPtr[i + 1]; ++k) {
      std::fprintf(file, "%6d\t%6d\t", int(i + 1), int(colInd[k] + 1));
      if (!patternOnly)
        PrintSingleEntry(file, values[k]);
      std::fprintf(file, "\n");
    }
  // Closing flushes buffered output, so a full disk may show up only at this call.
  if (std::fclose(file) != 0)
    RaiseWarning(owner << "::ExportFactorisation: Could not close file " << fileName << " after writing!");
}

template void WriteLDLFactorFile<Double>(const char*, const char*, bool, UInt, const UInt*, const UInt*,
                                         const Double*, const Double*);
template void WriteLDLFactorFile<Complex>(const char*, const char*, bool, UInt, const UInt*, const UInt*,
                                          const Complex*, const Complex*);

} // namespace Tessaron
