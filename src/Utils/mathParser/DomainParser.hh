#ifndef TESSARON_UTILS_MATHPARSER_DOMAINPARSER_HH
#define TESSARON_UTILS_MATHPARSER_DOMAINPARSER_HH

namespace Tessaron {

class MathParser;

//! The expression parser that the process-wide simulation domain shares with
//! its components (grid, parameter tree, coefficient functions, ...). This
//! pointer stands for the domain pointer: the domain sets it when it is
//! created; the conversion tool creates no domain, so it stays null there and
//! callers must check it (parameter values, ParamNode::MathParse, then use
//! a parser of their own). The parser is not owned through this pointer.
MathParser* GetDomainMathParser();
void SetDomainMathParser(MathParser* parser);

} // namespace Tessaron

#endif
