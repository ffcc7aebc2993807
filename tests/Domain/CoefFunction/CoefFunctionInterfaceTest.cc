/*
 * Pins down what the CoefFunction base class does for a subclass that overrides little or nothing.
 * One stub has only a name and shows that unsupported operations throw a message with the
 * operation and that name. The other supplies real values and shows that the complex accessors are
 * answered through them. The remaining tests cover default metadata, ownership of keyed pointers
 * and the refusal to construct inside a parallel region with more than one thread.
 */
#include <omp.h>

#include <functional>

#include "CoefTestSupport.hh"

namespace Tessaron::Test {
namespace {

//! A function that implements nothing but its name.
class BareCoef : public CoefFunction {
public:
  // This name ends up in the expected messages, so changing it means changing them as well.
  std::string GetName() const override { return "BareCoef"; }
};

//! A function with only real scalar and vector values.
class RealOnlyCoef : public CoefFunction {
public:
  std::string GetName() const override { return "RealOnlyCoef"; }
  using CoefFunction::GetScalar;
  using CoefFunction::GetTensor;
  using CoefFunction::GetVector;
  // An override hides every base overload of the same name. The using-declarations above bring the
  // complex ones back, so that a call with a complex output compiles and reaches the base.
  void GetScalar(double& out, const LocPointMapped&) override { out = 2.5; }
  void GetVector(Vector<double>& out, const LocPointMapped&) override { out = Pt({1, 2}); }
  void GetTensor(Matrix<double>& out, const LocPointMapped&) override {
    // Sizes the output itself, so a caller may pass a matrix of another shape.
    out.Resize(1, 2);
    out[0][0] = 3;
    out[0][1] = 4;
  }
};

// Holds the operation as the message spells it and a call that triggers it. The call takes the
// base type, so it goes through the public interface.
struct DefaultCase {
  const char* text;
  std::function<void(CoefFunction&)> call;
};

TEST(CoefFunctionInterface, EveryThrowingDefaultNamesItsOperationAndTheClass) {
  // Arguments for the calls below, whose lambdas capture them by reference; the table therefore
  // must not outlive this test. The defaults are expected to throw before they fill anything.
  LocPointMapped lp;
  Vector<double> vd;
  Vector<std::complex<double>> vc;
  Matrix<double> md;
  StdVector<Vector<double>> points;
  StdVector<Matrix<double>> tensorsD;
  StdVector<Matrix<std::complex<double>>> tensorsC;
  UInt r, c;
  // clang-format off
  const std::vector<DefaultCase> cases = {
    {"CoefFunction::GetComplexPart", [](CoefFunction& f) { f.GetComplexPart(REAL_PART); }},
    {"CoefFunction::GetTensor<Double>", [&](CoefFunction& f) { f.GetTensor(md, lp); }},
    {"CoefFunction::GetVector<Double>", [&](CoefFunction& f) { f.GetVector(vd, lp); }},
    {"CoefFunction::GetScalar<Double>", [&](CoefFunction& f) { double d; f.GetScalar(d, lp); }},
    {"CoefFunction::GetVecSize", [](CoefFunction& f) { f.GetVecSize(); }},
    {"CoefFunction::GetTensorSize", [&](CoefFunction& f) { f.GetTensorSize(r, c); }},
    {"CoefFunction::Init", [](CoefFunction& f) { f.Init(); }},
    {"CoefFunction::SetDerivativeOperation", [](CoefFunction& f) { f.SetDerivativeOperation(1, 3, 3); }},
    {"CoefFunction::SetDerivativeOperation", [](CoefFunction& f) { f.SetDerivativeOperation(1); }},
    {"CoefFuncion::GetTensorValuesAtCoords", [&](CoefFunction& f) { f.GetTensorValuesAtCoords(points, tensorsD, nullptr); }},
    {"CoefFuncion::GetTensorValuesAtCoords", [&](CoefFunction& f) { f.GetTensorValuesAtCoords(points, tensorsC, nullptr); }},
    {"CoefFuncion::ComputeOptCondition", [](CoefFunction& f) { f.ComputeOptCondition(); }},
    {"CoefFuncion::ComputeDiff2Meas", [](CoefFunction& f) { f.ComputeDiff2Meas(); }},
    {"CoefFuncion::SetInverseParam", [](CoefFunction& f) { f.SetInverseParam(); }},
    {"CoefFuncion::ChangeInverseParam", [](CoefFunction& f) { f.ChangeInverseParam(); }},
    {"CoefFuncion::UpdateSource", [](CoefFunction& f) { f.UpdateSource(); }},
    {"CoefFuncion::ComputeTikh", [](CoefFunction& f) { f.ComputeTikh(); }},
    {"CoefFuncion::ComputeMeasL2squared", [](CoefFunction& f) { f.ComputeMeasL2squared(); }},
    {"CoefFuncion::SetApproxSourceDelta", [](CoefFunction& f) { f.SetApproxSourceDelta(); }},
    {"CoefFuncion::MapConservative", [&](CoefFunction& f) { f.MapConservative(nullptr, vc); }},
    {"CoefFuncion::MapConservative", [&](CoefFunction& f) { f.MapConservative(nullptr, vd); }},
    {"CoefFuncion::GenerateMatCoefFnc", [](CoefFunction& f) { f.GenerateMatCoefFnc(); }},
    {"CoefFuncion::GenerateMatCoefFnc", [](CoefFunction& f) { f.GenerateMatCoefFnc(1); }},
    {"CoefFuncion::RegisterElemsInRegion", [](CoefFunction& f) { f.RegisterElemsInRegion(); }},
    {"CoefFuncion::GetCouplTensorSize", [](CoefFunction& f) { f.GetCouplTensorSize(); }},
    {"CoefFuncion::ComputeVector", [](CoefFunction& f) { f.ComputeVector(); }},
    {"CoefFuncion::ComputeTensor", [](CoefFunction& f) { f.ComputeTensor(); }},
    {"CoefFuncion::PrecomputeMaterialTensorForInverison", [](CoefFunction& f) { f.PrecomputeMaterialTensorForInverison(); }},
    {"CoefFuncion::SetPreviousHystVals", [](CoefFunction& f) { f.SetPreviousHystVals(); }},
    {"CoefFuncion::TestInversion", [](CoefFunction& f) { f.TestInversion(); }},
    {"CoefFuncion::SetFlag", [](CoefFunction& f) { f.SetFlag(); }},
    {"CoefFuncion::SetDoubleFlag", [](CoefFunction& f) { f.SetDoubleFlag(); }},
    {"CoefFuncion::RegisterElemsInRegion", [](CoefFunction& f) { f.RegisterElemsInRegion(1); }},
    {"CoefFuncion::GetStrainForm", [](CoefFunction& f) { f.GetStrainForm(); }},
    {"CoefFuncion::RegisterElemsInRegion", [](CoefFunction& f) { f.RegisterElemsInRegion(1, 2); }},
    {"CoefFuncion::getPDEName", [](CoefFunction& f) { f.getPDEName(); }},
    {"CoefFuncion::deltaMatActive", [](CoefFunction& f) { f.deltaMatActive(); }},
    {"CoefFuncion::couplingTensorSet", [](CoefFunction& f) { f.couplingTensorSet(); }},
    {"CoefFuncion::GetDeltaForm", [](CoefFunction& f) { f.GetDeltaForm(); }},
    {"CoefFuncion::GetDeltaForm", [](CoefFunction& f) { f.GetDeltaForm(1); }},
    {"CoefFuncion::GenerateRHSCoefFnc", [](CoefFunction& f) { f.GenerateRHSCoefFnc(); }},
    {"CoefFuncion::GenerateRHSCoefFnc", [](CoefFunction& f) { f.GenerateRHSCoefFnc(1); }},
    {"CoefFuncion::GenerateOutputCoefFnc", [](CoefFunction& f) { f.GenerateOutputCoefFnc(); }},
    {"CoefFuncion::ActiveOneShotSlopeEstimation", [](CoefFunction& f) { f.ActiveOneShotSlopeEstimation(); }},
    {"CoefFuncion::checkSaturationStateAllElements", [](CoefFunction& f) { f.checkSaturationStateAllElements(); }},
    {"CoefFuncion::GetIrreversibleStrains", [](CoefFunction& f) { f.GetIrreversibleStrains(); }},
    {"CoefFuncion::ConvertFromVoigtToTensor", [](CoefFunction& f) { f.ConvertFromVoigtToTensor(); }},
    {"CoefFuncion::GetIrreversibleStrainTensor", [](CoefFunction& f) { f.GetIrreversibleStrainTensor(); }},
    {"CoefFuncion::GetPrecomputedOutputOfHysteresisOperator", [](CoefFunction& f) { f.GetPrecomputedOutputOfHysteresisOperator(); }},
    {"CoefFuncion::GetPrecomputedInputToHysteresisOperator", [](CoefFunction& f) { f.GetPrecomputedInputToHysteresisOperator(); }},
    {"CoefFuncion::SetFPMaterialTensors", [](CoefFunction& f) { f.SetFPMaterialTensors(); }},
    {"CoefFuncion::GetFPMaterialState", [](CoefFunction& f) { f.GetFPMaterialState(); }},
    {"CoefFuncion::GetFPMaterialStateRHS", [](CoefFunction& f) { f.GetFPMaterialStateRHS(); }},
    {"CoefFuncion::GetFPMaterialTensor", [](CoefFunction& f) { f.GetFPMaterialTensor(); }},
    {"CoefFuncion::GetFPCorrectionVector", [](CoefFunction& f) { f.GetFPCorrectionVector(); }},
    {"CoefFuncion::anyMatrixForLocalInversionRequiresComputation", [](CoefFunction& f) { f.anyMatrixForLocalInversionRequiresComputation(); }},
    {"CoefFuncion::getMatrixForLocalInversion", [](CoefFunction& f) { f.getMatrixForLocalInversion(); }},
    {"CoefFuncion::setMatrixForLocalInversion", [](CoefFunction& f) { f.setMatrixForLocalInversion(); }},
    {"CoefFuncion::getLPMMaps", [](CoefFunction& f) { f.getLPMMaps(); }},
    {"CoefFuncion::GetScaledAndRotatedCouplingTensor", [](CoefFunction& f) { f.GetScaledAndRotatedCouplingTensor(); }},
    {"CoefFuncion::GetDeltaMat", [](CoefFunction& f) { f.GetDeltaMat(); }},
    {"CoefFuncion::SetElastAndCouplTensor", [](CoefFunction& f) { f.SetElastAndCouplTensor(); }},
    {"CoefFuncion::AddAdditionalSDList", [](CoefFunction& f) { f.AddAdditionalSDList(); }},
    {"CoefFuncion::GetOutputSaturation", [](CoefFunction& f) { f.GetOutputSaturation(); }},
    {"CoefFuncion::InitModel", [](CoefFunction& f) { f.InitModel(); }},
    {"CoefFuncion::InitModel", [](CoefFunction& f) { f.InitModel(1); }},
    {"CoefFuncion::RegisterStressDependence", [](CoefFunction& f) { f.RegisterStressDependence(); }},
    {"CoefFuncion::UpdateHistoryValues", [](CoefFunction& f) { f.UpdateHistoryValues(); }},
    {"CoefFuncion::UpdateHistoryValues", [](CoefFunction& f) { f.UpdateHistoryValues(1); }},
    {"CoefFuncion::GetCoefInfo", [](CoefFunction& f) { f.GetCoefInfo(); }},
    {"CoefFuncion::SetCoef", [](CoefFunction& f) { f.SetCoef(); }},
  };
  // clang-format on
  BareCoef f;
  // Some operations appear more than once in the table because each overload, with or without
  // arguments, has its own default. One object serves all rows, as a throwing call should leave
  // nothing behind.
  for (const DefaultCase& c : cases) {
    try {
      c.call(f);
      // Reached only when the call returned normally. The failure is recorded without leaving the
      // loop, so one run reports every row that does not throw.
      ADD_FAILURE() << c.text << " did not throw";
    } catch (const Exception& e) {
      // The message is compared whole, prefix included. The row for Init, for example, expects
      // "CoefFunction::Init not overwritten by BareCoef".
      EXPECT_EQ(e.GetMsg(), std::string(c.text) + " not overwritten by BareCoef");
    }
  }
}

TEST(CoefFunctionInterface, ElementAveragesThrowWithoutSourceLocation) {
  BareCoef f;
  // Pass 0 takes the real form and pass 1 the complex one; the type of the output variable selects
  // the overload.
  for (int complexForm = 0; complexForm < 2; ++complexForm) {
    try {
      if (complexForm) {
        std::complex<double> v;
        // The null element is never reached, because the default throws first.
        f.GetAvgElemValue(v, nullptr);
      } else {
        double v;
        f.GetAvgElemValue(v, nullptr);
      }
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // Here the complex form names itself, unlike the complex GetScalar, which is answered by the
      // real form and so reports Double.
      EXPECT_EQ(e.GetMsg(), complexForm ? "CoefFunction::GetAvgElemValue<Complex> not overwritten by BareCoef"
                                        : "CoefFunction::GetAvgElemValue<Double> not overwritten by BareCoef");
      // GetMsg gives the bare message, while what() is the full text in which a source location
      // would appear; none is expected for this error.
      EXPECT_EQ(std::string(e.what()).find("In file"), std::string::npos) << e.what();
    }
  }
}

TEST(CoefFunctionInterface, ComplexFormsAnswerThroughTheRealOnes) {
  RealOnlyCoef f;
  LocPointMapped lp;
  // Starts at 7+7j so that a leftover imaginary part would show up in the result.
  std::complex<double> s(7, 7);
  f.GetScalar(s, lp);
  EXPECT_EQ(s, std::complex<double>(2.5, 0));
  // An output that arrives filled ends with zero imaginary parts as well.
  Vector<std::complex<double>> v(3, {9, 9});
  f.GetVector(v, lp);
  // Stops here on a wrong size, before the entries are indexed.
  ASSERT_EQ(v.GetSize(), 2u);
  EXPECT_EQ(v[0], std::complex<double>(1, 0));
  EXPECT_EQ(v[1], std::complex<double>(2, 0));
  Matrix<std::complex<double>> m(1, 2);
  // The matrix already has the right shape, so only its old 5+5j values can spoil the result.
  m.Init({5, 5});
  f.GetTensor(m, lp);
  EXPECT_EQ(m[0][1], std::complex<double>(4, 0));
  BareCoef bare;
  // The bare class has no real form to fall back on. The complex call is passed on to it first,
  // which is why the message speaks of Double.
  EXPECT_EQ(ErrorOf([&] { bare.GetScalar(s, lp); }),
            "CoefFunction::GetScalar<Double> not overwritten by BareCoef");
}

TEST(CoefFunctionInterface, MetadataDefaults) {
  BareCoef f;
  EXPECT_EQ(f.ToString(), "");
  EXPECT_FALSE(f.IsZero());
  EXPECT_TRUE(f.IsDefined());
  EXPECT_FALSE(f.UseConservativeMapping());
  // Without a set-up there is no dimension, yet the dependence already reads as constant.
  EXPECT_EQ(f.GetDimType(), CoefFunction::NO_DIM);
  EXPECT_EQ(f.GetDependType(), CoefFunction::CONSTANT);
  // A key that was never set reads as 0, so callers cannot tell it from a stored 0.
  EXPECT_EQ(f.GetIntParameter(4), 0);
  f.SetIntParameter(4, 9);
  EXPECT_EQ(f.GetIntParameter(4), 9);
  // Overrides the initial constant dependence; no expression is needed for it.
  f.SetSolutionDependent();
  EXPECT_EQ(f.GetDependType(), CoefFunction::SOLUTION);

  auto first = std::make_shared<int>(1);
  // Observes the integer without owning it, so expired() tells whether any owner is left.
  std::weak_ptr<int> watch = first;
  f.SetKeyedPointer(first, 3);
  // Drops the test's own reference. The function is now the sole owner, and the value stays alive
  // only if it stored a shared pointer.
  first.reset();
  EXPECT_FALSE(watch.expired());
  // The same key 3 replaces the entry instead of adding a second one, which removes the last owner
  // of the first integer.
  f.SetKeyedPointer(std::make_shared<int>(2), 3);
  EXPECT_TRUE(watch.expired()) << "the replaced pointer is released";
}

TEST(CoefFunctionInterface, ConstructionInsideAParallelRegionIsRefused) {
  // The start value "none" differs from "<no exception>", so the last check also proves that the
  // one-thread region ran.
  std::string twoThreads, oneThread = "none";
  int teamSize = 0;
#pragma omp parallel num_threads(2)
  {
#pragma omp master
    {
      // Two threads are only a request, and the runtime may grant fewer. The real team size is
      // kept to decide whether the refusal can be checked.
      teamSize = omp_get_num_threads();
      // Only the master thread constructs and writes, so the shared strings are not raced on. The
      // exception has to be caught inside the region, since OpenMP does not let one leave it.
      twoThreads = MessageOf([] { BareCoef f; });
    }
  }
#pragma omp parallel num_threads(1)
  { oneThread = MessageOf([] { BareCoef f; }); }
  // With a team of one the region is not active and no refusal is due, so the check is skipped.
  if (teamSize == 2) {
    EXPECT_EQ(twoThreads, "Constructor of CoefFunction is called from parallel region which is not safe.");
  }
  // Being inside a parallel construct is not enough for a refusal: with a single thread
  // construction succeeds.
  EXPECT_EQ(oneThread, "<no exception>");
}

} // namespace
} // namespace Tessaron::Test
