// The weight-vector integration of a wvt run: the loop over the frequency
// steps and fluid regions, the element loop over the integration points,
// the region summaries and the grid-results file.
#include <iostream>
#include <sstream>
#include <unordered_map>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/ElemMapping/ElemShape.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/ElemMapping/IntegOrder.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"
#include "vrttool/HelperFuncs.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/wvt/WvtIntegrals.hh"
#include "vrttool/wvt/WvtOutputs.hh"
#include "vrttool/wvt/WvtSetup.hh"

namespace Tessaron {

namespace {

constexpr double twoPi = 6.283185307179586;

using Complex = std::complex<double>;

//! Every element of the region must have its partner of the same number and
//! type in the other grid: the fields are paired by element number.
void CheckElementPartners(const ElemList& elems, const GridVRT& other, const std::string& region,
                          const std::string& primaryFile, const std::string& otherFile) {
  const UInt count = other.GetNumElems();
  for (UInt pos = 0; pos < elems.GetSize(); ++pos) {
    const Elem* e1 = elems.GetElem(pos);
    if (e1->elemNum > count || other.GetElem(e1->elemNum)->type != e1->type)
      RaiseError("Element " << e1->elemNum << " of region '" << region << "' of '" << primaryFile
                            << "' has no element of the same number and type in '" << otherFile
                            << "'");
  }
}

//! Position of every node of a list, for the nodal output fields.
std::unordered_map<UInt, UInt> NodePositions(const NodeList& nodes) {
  std::unordered_map<UInt, UInt> positions;
  const StdVector<UInt>& numbers = nodes.GetNodes();
  for (UInt i = 0; i < numbers.GetSize(); ++i)
    positions.emplace(numbers[i], i);
  return positions;
}

//! Adds a point's contributions to entry at of the region's output fields.
void AddContribution(WVT::Setup::Region& region, const WvtPointContribution& c, UInt at,
                     UInt numDofs) {
  for (int k = 0; k < WVT::Setup::NUM_OUTPUTS; ++k) {
    const UInt width = WVT::Setup::outputIsVector[k] ? numDofs : 1;
    Complex* values = region.outputs[k]->data.GetPointer() + at * width;
    for (UInt j = 0; j < width; ++j)
      values[j] += c.values[k][j];
  }
}

//! Multiplies entry at of every output field of the region by factor.
void ScaleEntry(WVT::Setup::Region& region, UInt at, double factor, UInt numDofs) {
  for (int k = 0; k < WVT::Setup::NUM_OUTPUTS; ++k) {
    const UInt width = WVT::Setup::outputIsVector[k] ? numDofs : 1;
    Complex* values = region.outputs[k]->data.GetPointer() + at * width;
    for (UInt j = 0; j < width; ++j)
      values[j] *= factor;
  }
}

} // namespace

//! What the element loop of one region at one step works with.
struct WvtRegionStep {
  WVT::Setup::Region* region = nullptr;
  double freq = 0.0;
  double rho = 0.0;
  double meanVel = 1.0;
  //! The mean flow of the analytical kind.
  std::shared_ptr<CoefFunction> profile;
  std::unique_ptr<DefaultCoordSystem> coordSystem;
  WvtTotals totals;
  StdVector<double> nodeWeights;
  std::unordered_map<UInt, UInt> nodePositions;
};

void WVT::UpdateSensorVelocity(double omega) {
  sensorVelocity = directCoupled ? Complex(0.0, omega) * sensorValue
                                 : SensorVelocity(wvtNode, sensorVelocity, omega);
}

void WVT::IntegrateSteps(Setup& setup) {
  const UInt lastStep = setup.primaryLastSteps.at(1);
  for (UInt step = 1; step <= lastStep; ++step) {
    const auto found = setup.primarySteps.find(step);
    if (found == setup.primarySteps.end())
      continue;
    const double freq = found->second;
    if (setup.writer)
      setup.writer->BeginStep(step, freq);
    std::cout << "\n\t=============================================\n"
              << "\t  Treating step " << step << ", " << freq << " Hz\n"
              << "\t=============================================\n";
    for (UInt entry = 0; entry < setup.regions.size(); ++entry)
      if (!setup.regions[entry].surface)
        IntegrateRegion(setup, entry, step, freq);
    if (setup.writer)
      setup.writer->FinishStep();
  }
}

void WVT::IntegrateRegion(Setup& setup, UInt entry, UInt step, double freq) {
  Setup::Region& region = setup.regions[entry];
  std::cout << "\n\t-- Computing " << "volume" << " weight vector for "
            << region.primary->resultInfo->resultName << " on " << region.name << " --\n";
  if (!setup.primarySteps.count(step))
    return;
  for (const auto& [name, density] : setup.densities)
    std::cout << "Density of region " << name << ": " << density << std::endl;

  WvtRegionStep work;
  work.region = &region;
  work.freq = freq;
  const UInt entries =
      nodalResults ? region.nodes->GetSize() : setup.primaryGrid->GetNumElems(region.elems->GetRegion());
  for (int k = 0; k < Setup::NUM_OUTPUTS; ++k) {
    Vector<Complex>& data = region.outputs[k]->data;
    data.Resize(entries * (Setup::outputIsVector[k] ? numDofs : 1));
    data.Init(Complex(0.0));
  }
  if (nodalResults) {
    work.nodeWeights.Resize(entries);
    work.nodeWeights.Init(0.0);
    work.nodePositions = NodePositions(*region.nodes);
  }

  CheckElementPartners(*region.elems, *setup.secondaryGrid, region.name, primaryFile,
                       secondaryFile);
  if (setup.meanFlowGrid)
    CheckElementPartners(*region.elems, *setup.meanFlowGrid, region.name, primaryFile,
                         readers.at(MEAN_FLOW)->GetFileName());

  UpdateSensorVelocity(freq * twoPi);
  // Every phase quantity is divided by v_P.
  if (sensorVelocity == Complex(0.0))
    RaiseError("The sensor velocity v_P is 0 at step " << step << " (" << freq
               << " Hz): the phase difference would not be a number");

  if (meanFlowType == MEAN_FLOW_ANALYTIC && wvtNode->Has("meanFlow/analytical")) {
    const std::shared_ptr<ParamNode> analytical =
        wvtNode->Get("meanFlow/analytical", ParamNode::MUST_EXIST);
    work.meanVel = NumberOr(analytical, "meanVel", 1.0);
    if (analytical->Has("profile")) {
      StdVector<std::string> real, imag;
      real.Push_back("0");
      real.Push_back("0");
      real.Push_back(analytical->Get("profile", ParamNode::MUST_EXIST)->As<std::string>());
      work.profile = CoefFunction::GenerateVector(mathParser.get(), REAL_PART, real, imag);
      work.coordSystem = std::make_unique<DefaultCoordSystem>(setup.primaryGrid.get());
      work.profile->SetCoordinateSystem(work.coordSystem.get());
    }
  }
  if (meanFlowType == MEAN_FLOW_ANALYTIC && !work.profile)
    RaiseError("An analytical mean flow needs its profile (meanFlow/analytical/profile)");
  work.rho = setup.densities.at(region.name);

  IntegrateElements(setup, work);
  SummariseRegion(setup, work);
}

void WVT::IntegrateElements(Setup& setup, WvtRegionStep& work) {
  Setup::Region& region = *work.region;
  const std::shared_ptr<IntScheme> scheme = setup.primaryGrid->GetIntScheme();
  IntegOrder order;
  order.SetIsoOrder(integOrder);
  Vector<double> global, flow(3), midPoint;
  Vector<Complex> u1, u2;
  StdVector<Complex> grad(numDofs * dim);
  StdVector<LocPoint> points;
  StdVector<double> weights;

  for (UInt pos = 0; pos < region.elems->GetSize(); ++pos) {
    const Elem* e1 = region.elems->GetElem(pos);
    const Elem* e2 = setup.secondaryGrid->GetElem(e1->elemNum);
    const Elem* e3 = setup.meanFlowGrid ? setup.meanFlowGrid->GetElem(e1->elemNum) : nullptr;
    scheme->GetIntPoints(Elem::GetShapeType(e1->type), IntScheme::GAUSS, order, points, weights);
    const std::shared_ptr<ElemShapeMap> map1 = setup.primaryGrid->GetElemShapeMap(e1, true);
    const std::shared_ptr<ElemShapeMap> map2 = setup.secondaryGrid->GetElemShapeMap(e2, true);
    LocPointMapped lp1, lp2, lp3;
    if (e3) {
      // Grid and analytical flows are taken at the element's midpoint.
      const ElemShape& shape = Elem::GetShapeByShapeType(Elem::GetShapeType(e3->type));
      lp3.Set(LocPoint(shape.midPointCoord), setup.meanFlowGrid->GetElemShapeMap(e3, true), 0.0);
    }
    double volume = 0.0;
    for (UInt q = 0; q < points.GetSize(); ++q) {
      lp1.Set(points[q], map1, 0.0);
      lp2.Set(points[q], map2, 0.0);
      if (writeIntPoints) {
        map1->Local2Global(global, points[q]);
        double xyz[3] = {0.0, 0.0, 0.0};
        for (UInt c = 0; c < global.GetSize() && c < 3; ++c)
          xyz[c] = global[c];
        WriteIntPoint(xyz);
      }
      ModeFieldsAt(setup, lp1, lp2, u1, grad, u2);
      flow.Init(0.0);
      if (meanFlowType == MEAN_FLOW_ON_POINT_CLOUD)
        scatteredMeanFlow->GetVector(flow, lp1);
      else if (meanFlowType == MEAN_FLOW_ANALYTIC)
        work.profile->GetVector(flow, lp3);
      else
        MeanFlowAt(setup, lp3, flow);

      WvtPointFields fields;
      fields.dim = dim;
      fields.u1 = u1.GetPointer();
      fields.u2 = u2.GetPointer();
      fields.grad = grad.GetPointer();
      fields.meanFlow = flow.GetPointer();
      fields.dV = weights[q] * lp1.jacDet;
      volume += fields.dV;
      const WvtPointContribution c =
          AddWvtPoint(fields, work.rho, sensorVelocity, work.totals);
      if (nodalResults) {
        for (UInt node : e1->connect) {
          const UInt at = work.nodePositions.at(node);
          work.nodeWeights[at] += fields.dV;
          AddContribution(region, c, at, numDofs);
        }
      } else {
        AddContribution(region, c, pos, numDofs);
      }
    }
    if (!nodalResults)
      ScaleEntry(region, pos, 1.0 / volume, numDofs);
  }
}

void WVT::ModeFieldsAt(Setup&, const LocPointMapped&, const LocPointMapped&, Vector<Complex>&,
                       StdVector<Complex>&, Vector<Complex>&) {
  RaiseError("The weight-vector integration reads the mode results as finite-element functions "
             << "on nodal H1 spaces, which are not part of this build yet");
}

void WVT::MeanFlowAt(Setup&, const LocPointMapped&, Vector<double>&) {
  RaiseError("A mean flow of the kind grid is read as a finite-element function on a nodal H1 "
             << "space, which is not part of this build yet");
}

void WVT::SummariseRegion(Setup& setup, WvtRegionStep& work) {
  const WvtTotals& t = work.totals;
  const double meanVelocity = t.flowRate / t.volume;
  const double correction = work.meanVel * t.volume / t.flowRate;
  std::cout << std::endl
            << "Volume of fluid domain (vol):               " << t.volume << " m^3" << std::endl
            << std::endl;
  std::cout << "The following values are only valid for a " << "straight pipe:" << std::endl;
  std::cout << "  Flow rate (R = \\int_{\\Omega} V d\\Omega):  " << t.flowRate << " m/s m^3"
            << std::endl;
  std::cout << "  Mean Velocity (V_ = R/vol):               " << meanVelocity << " m/s"
            << std::endl;
  std::cout << "  Profile correction factor (meanVel/V_):   " << correction << std::endl;

  Setup::Region& region = *work.region;
  if (nodalResults)
    for (UInt at = 0; at < work.nodeWeights.GetSize(); ++at)
      ScaleEntry(region, at, 1.0 / work.nodeWeights[at], numDofs);

  WriteWvtCsv(work.freq, t.upPrime, t.deltaPhi, t.volume, work.meanVel, correction);
  WriteWvtMat(work.freq, t.upPrime, t.deltaPhi, t.volume, work.meanVel, correction);
  if (setup.writer)
    for (int k = 0; k < Setup::NUM_OUTPUTS; ++k)
      setup.writer->AddResult(region.outputs[k]);
}

void WVT::FinishGridResults(Setup& setup) {
  if (!setup.writer)
    return;
  setup.writer->FinishMultiSequenceStep();
  std::ostringstream xml;
  options->WriteXml(xml, 2, false);
  WriteUserData(setup.writer, "vrttoolConfig", xml.str());
  setup.writer->Finalize();
  std::cout << "\nOutput successfully written to " << WrittenFile(*setup.writer, gridResultsFile)
            << std::endl;
}

} // namespace Tessaron
