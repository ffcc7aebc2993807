#include "Utils/mathParser/DomainParser.hh"

namespace Tessaron {

namespace {
MathParser* domainMathParser = nullptr;
}

MathParser* GetDomainMathParser() { return domainMathParser; }

void SetDomainMathParser(MathParser* parser) { domainMathParser = parser; }

} // namespace Tessaron
