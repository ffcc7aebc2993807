/*
 * Holds the domain's parser pointer and numbers each parser set through it, so that a
 * ParserLifetime can later compare pointer and number.
 */
#include "Utils/mathParser/DomainParser.hh"

namespace Tessaron {

namespace {
MathParser* domainMathParser = nullptr;
// Numbers the domains' parsers as they are set: 0 while none is set.
std::uint64_t domainLives = 0;
std::uint64_t currentDomainLife = 0;
} // namespace

MathParser* GetDomainMathParser() { return domainMathParser; }

void SetDomainMathParser(MathParser* parser) {
  domainMathParser = parser;
  currentDomainLife = parser != nullptr ? ++domainLives : 0;
}

ParserLifetime::ParserLifetime(const MathParser* parser)
    : parser_(parser),
      domainLife_(parser != nullptr && parser == domainMathParser ? currentDomainLife : 0) {}

bool ParserLifetime::ParserAlive() const {
  if (parser_ == nullptr)
    return false;
  // A parser that was not the domain's at construction has no number to compare and counts as
  // alive.
  if (domainLife_ == 0)
    return true;
  return domainLife_ == currentDomainLife && parser_ == domainMathParser;
}

} // namespace Tessaron
