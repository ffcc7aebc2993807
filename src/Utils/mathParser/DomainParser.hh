#ifndef TESSARON_UTILS_MATHPARSER_DOMAINPARSER_HH
#define TESSARON_UTILS_MATHPARSER_DOMAINPARSER_HH

#include <cstdint>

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

//! Tells a holder of parser handles whether it may still give them back.
//! The domain's parser dies with its domain, before functions that outlive
//! the domain are released; a parser of the caller's own (a test, the
//! weight-vector mode) is kept alive by its owner as long as its handles.
//! Taken when the handles are taken: a later domain whose parser happens to
//! lie at the same address is told apart from the one that owned them.
class ParserLifetime {
public:
  explicit ParserLifetime(const MathParser* parser = nullptr);
  //! True while the handles' parser exists: the domain that owned it has
  //! not ended, or it never was a domain's parser. False without a parser.
  bool ParserAlive() const;

private:
  const MathParser* parser_;
  //! The domain's life the parser belonged to, 0 for a parser of no domain.
  std::uint64_t domainLife_;
};

} // namespace Tessaron

#endif
