#ifndef TESSARON_UTILS_MATHPARSER_STARTUPGLOBALS_HH
#define TESSARON_UTILS_MATHPARSER_STARTUPGLOBALS_HH

#include <string>

#include "MatVec/Vector.hh"
#include "Utils/StdVector.hh"

namespace Tessaron {

//! Schema of material files, below the schema folder.
extern const std::string materialSchemaPath;
//! XML namespace of material files.
extern const std::string materialNamespace;

//! Texts that spell zero in coefficient expressions: an operand whose
//! expression text equals one of them counts as zero.
extern const std::string zeroText;        // 0.0 with 17 significant digits: "0"
extern const std::string zeroTextDecimal; // "0.0"
extern const std::string zeroTextInteger; // "0"
extern const std::string zeroTextParen;        // "(0)"
extern const std::string zeroTextDecimalParen; // "(0.0)"
extern const std::string zeroTextIntegerParen; // "(0)"

//! Weights of the closed Newton-Cotes rules on [0, 1]: entry k (1 to 10)
//! holds the k + 1 weights of the rule with k + 1 points, summing to 1;
//! entry 0 is empty.
extern const StdVector<Vector<double>> closedNewtonCotesWeights;

} // namespace Tessaron

#endif
