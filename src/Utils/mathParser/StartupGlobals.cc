/*
 * Builds the constant texts and the quadrature weight table by dynamic initialisation, so code
 * that runs earlier in another translation unit must not read them.
 */
#include "Utils/mathParser/StartupGlobals.hh"

#include <iomanip>
#include <sstream>

#include "Utils/NewtonCotes.hh"

namespace Tessaron {

namespace {

// The default stream format drops trailing zeros, so 17 digits still print as "0"; zeroText and
// zeroTextInteger therefore hold equal text, as do their parenthesised forms.
std::string FormatZero() {
  std::ostringstream out;
  out << std::setprecision(17) << 0.0;
  return out.str();
}

std::string Parenthesised(const std::string& text) { return "(" + text + ")"; }

} // namespace

const std::string materialSchemaPath = "/VRT-Material/VRT_Material.xsd";
const std::string materialNamespace = "http://www.dorvane.org/VRT-Material";

// Defined in this order: the parenthesised texts are made from the plain ones.
const std::string zeroText = FormatZero();
const std::string zeroTextDecimal = "0.0";
const std::string zeroTextInteger = "0";
const std::string zeroTextParen = Parenthesised(zeroText);
const std::string zeroTextDecimalParen = Parenthesised(zeroTextDecimal);
const std::string zeroTextIntegerParen = Parenthesised(zeroTextInteger);

const StdVector<Vector<double>> closedNewtonCotesWeights =
    BuildClosedNewtonCotesWeights<Vector<double>>();

} // namespace Tessaron
