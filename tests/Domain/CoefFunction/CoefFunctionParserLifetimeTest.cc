// Functions that hold parser handles and outlive the domain that owns the
// parser: their destruction touches nothing of the freed parser (ASan
// reports a use after free), and not the parser of a later domain either.
#include <memory>
#include <vector>

#include "CoefTestSupport.hh"
#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoefFunction/CoefFunctionCompound.hh"
#include "Domain/CoefFunction/CoefFunctionExpression.hh"
#include "Domain/CoefFunction/CoefFunctionTimeFreq.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/Domain/Domain.hh"

namespace Tessaron::Test {
namespace {

using Complex = std::complex<double>;

std::unique_ptr<Domain> NewDomain() {
  auto dom = std::make_unique<Domain>(std::make_shared<ParamNode>(ParamNode::INSERT));
  dom->AddCoordSystem(std::make_shared<DefaultCoordSystem>(nullptr));
  return dom;
}

//! One function of each kind that holds handles, real and complex, made on
//! the domain's parser.
std::vector<std::shared_ptr<CoefFunction>> HandleHolders(MathParser* mp) {
  std::vector<std::shared_ptr<CoefFunction>> out;
  auto expr = std::make_shared<CoefFunctionExpression<double>>(mp);
  expr->SetScalar({"x+2*y"});
  out.push_back(expr);
  auto complexExpr = std::make_shared<CoefFunctionExpression<Complex>>(mp);
  complexExpr->SetScalar({"x", "y"});
  out.push_back(complexExpr);
  auto timeFreq = std::make_shared<CoefFunctionTimeFreq<double>>(mp);
  timeFreq->SetScalar({"2+t"});
  out.push_back(timeFreq);
  auto complexTimeFreq = std::make_shared<CoefFunctionTimeFreq<Complex>>(mp);
  complexTimeFreq->SetScalar({"t", "f"});
  out.push_back(complexTimeFreq);
  auto compound = std::make_shared<CoefFunctionCompound<double>>(mp);
  compound->SetScalar("3*a_R", {{"a", expr}});
  out.push_back(compound);
  auto complexCompound = std::make_shared<CoefFunctionCompound<Complex>>(mp);
  complexCompound->SetScalar({"a_R", "a_I"}, {{"a", complexExpr}});
  out.push_back(complexCompound);
  return out;
}

TEST(CoefFunctionParserLifetime, FunctionsOutlivingTheirDomainReleaseNothing) {
  for (UInt keep = 0; keep < 6; ++keep) {
    std::vector<std::shared_ptr<CoefFunction>> holders;
    {
      auto dom = NewDomain();
      holders = HandleHolders(dom->GetMathParser());
      // Only one of them outlives the domain; the others go while it exists.
      std::shared_ptr<CoefFunction> kept = holders[keep];
      holders.assign(1, kept);
    }
    // A later domain whose parser may lie where the old one lay, with a
    // handle of the same number as the old functions' first one.
    auto next = NewDomain();
    MathParser* mp = next->GetMathParser();
    const MathParser::Handle h = mp->GetNewHandle(false);
    mp->SetExpr(h, "7");
    holders.clear();
    EXPECT_EQ(mp->Eval(h), 7.0) << "function " << keep;
    mp->ReleaseHandle(h);
  }
}

TEST(CoefFunctionParserLifetime, AllKindsTogetherOutliveTheirDomain) {
  std::vector<std::shared_ptr<CoefFunction>> holders;
  {
    auto dom = NewDomain();
    holders = HandleHolders(dom->GetMathParser());
    dom->GetMathParser()->RegisterVariable(MathParser::GLOBAL, "t", 3.0);
    double k = 0;
    holders[2]->GetScalar(k, LocPointMapped());
    EXPECT_EQ(k, 5.0);
  }
  holders.clear();
}

// While their parser lives the handles are given back: a parser of the
// caller's own, without any domain, and the domain's own.
TEST(CoefFunctionParserLifetime, HandlesAreGivenBackWhileTheParserLives) {
  MathParser own;
  HandleHolders(&own);
  EXPECT_EQ(own.GetNewHandle(false), 1u);
  auto dom = NewDomain();
  MathParser* mp = dom->GetMathParser();
  HandleHolders(mp);
  EXPECT_EQ(mp->GetNewHandle(false), 1u);
}

} // namespace
} // namespace Tessaron::Test
