// The weight-vector integration of a wvt run: the loop over the frequency
// steps and fluid regions, the element loop over the integration points,
// the region summaries and the grid-results file.
#include <cmath>
#include <iostream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "DataInOut/ParamHandling/ParamNode.hh"
#include "DataInOut/ResultHandler/ResultAsFeFunction.hh"
#include "Domain/CoefFunction/CoefFunction.hh"
#include "Domain/CoordinateSystems/DefaultCoordSystem.hh"
#include "Domain/ElemMapping/ElemShape.hh"
#include "Domain/ElemMapping/IntScheme.hh"
#include "Domain/ElemMapping/IntegOrder.hh"
#include "Domain/ElemMapping/LocPointMapped.hh"
#include "Domain/Mesh/ShapeMap/ElemShapeMap.hh"
#include "FeBasis/Elements/FeH1.hh"
#include "FeBasis/FeSpace/FeFunction.hh"
#include "FeBasis/FeSpace/FeSpace.hh"
#include "Forms/GradientOperator.hh"
#include "General/Exception.hh"
#include "Utils/mathParser/MathParser.hh"
#include "vrttool/HelperFuncs.hh"
#include "vrttool/modes/ModeSupport.hh"
#include "vrttool/wvt/WvtIntegrals.hh"
#include "vrttool/wvt/WvtOutputs.hh"
#include "vrttool/wvt/WvtSetup.hh"

namespace Tessaron {

namespace {

// Turns the frequency of a step in Hz into the angular frequency that UpdateSensorVelocity takes:
// 50 Hz gives about 314.16 rad/s.
constexpr double twoPi = 6.283185307179586;

using Complex = std::complex<double>;

//! Every element of the region must have its partner of the same number and
//! type in the other grid: the fields are paired by element number.
void CheckElementPartners(const ElemList& elems, const GridVRT& other, const std::string& region,
                          const std::string& primaryFile, const std::string& otherFile) {
  // The number of elements serves as the highest element number of the other grid: element 120 of
  // the region against a grid of 100 elements is refused.
  const UInt count = other.GetNumElems();
  for (UInt pos = 0; pos < elems.GetSize(); ++pos) {
    const Elem* e1 = elems.GetElem(pos);
    // The range test has to stand first: || stops there, so GetElem is not asked for a number
    // beyond the grid. The types must agree as well, because the element loop places the same
    // local points in both elements.
    if (e1->elemNum > count || other.GetElem(e1->elemNum)->type != e1->type)
      RaiseError("Element " << e1->elemNum << " of region '" << region << "' of '" << primaryFile
                            << "' has no element of the same number and type in '" << otherFile
                            << "'");
  }
}

//! The midpoint of an element of the mean-flow grid, where grid and
//! analytical mean flows are taken: they are constant over an element.
void SetElementMidpoint(LocPointMapped& lp, const GridVRT& grid, const Elem* e) {
  // The midpoint comes from the reference shape in local coordinates and is then mapped through
  // the element's shape map, so one path serves every element type.
  const ElemShape& shape = Elem::GetShapeByShapeType(Elem::GetShapeType(e->type));
  lp.Set(LocPoint(shape.midPointCoord), grid.GetElemShapeMap(e, true), 0.0);
}

//! The rule of the setting integOrder for one element. The order is the
//! user's: a rule the scheme refuses (too large for one element, checked
//! before anything of it is built) is refused naming the setting.
void GetIntegrationRule(IntScheme& scheme, ShapeType shape, IntScheme::IntegMethod method,
                        UInt integOrder, StdVector<LocPoint>& points,
                        StdVector<double>& weights) {
  try {
    scheme.GetIntPoints(shape, method, IntegOrder(integOrder), points, weights);
  } catch (const Exception& e) {
    // The message of the scheme is appended, so the user sees both the setting to change and the
    // reason it was refused.
    RaiseError("The wvt setting integOrder = " << integOrder
                                               << " cannot be integrated: " << e.GetMsg());
  }
}

//! Position of every node of a list, for the nodal output fields.
std::unordered_map<UInt, UInt> NodePositions(const NodeList& nodes) {
  std::unordered_map<UInt, UInt> positions;
  const StdVector<UInt>& numbers = nodes.GetNodes();
  // emplace keeps the first position should a node number occur twice in the list. The position
  // found here is the entry index that AddContribution and ScaleEntry work with.
  for (UInt i = 0; i < numbers.GetSize(); ++i)
    positions.emplace(numbers[i], i);
  return positions;
}

//! Adds a point's contributions to entry at of the region's output fields.
void AddContribution(WVT::Setup::Region& region, const WvtPointContribution& c, UInt at,
                     UInt numDofs) {
  // The components of an entry lie next to each other, so entry at starts at at * width. With
  // three dofs, entry 4 of a vector output fills the values 12 to 14, while entry 4 of a scalar
  // output is value 4. ResetOutputs sizes the data by the same rule, and the two must stay in
  // step.
  for (int k = 0; k < WVT::Setup::NUM_OUTPUTS; ++k) {
    const UInt width = WVT::Setup::outputIsVector[k] ? numDofs : 1;
    Complex* values = region.outputs[k]->data.GetPointer() + at * width;
    for (UInt j = 0; j < width; ++j)
      values[j] += c.values[k][j];
  }
}

//! Multiplies entry at of every output field of the region by factor.
void ScaleEntry(WVT::Setup::Region& region, UInt at, double factor, UInt numDofs) {
  // Turns an accumulated sum into a mean: the callers pass 1 / volume for an element and 1 /
  // weight for a node. It must run once per entry, after the last contribution to it, or later
  // contributions would be added to values that are already divided.
  for (int k = 0; k < WVT::Setup::NUM_OUTPUTS; ++k) {
    const UInt width = WVT::Setup::outputIsVector[k] ? numDofs : 1;
    Complex* values = region.outputs[k]->data.GetPointer() + at * width;
    for (UInt j = 0; j < width; ++j)
      values[j] *= factor;
  }
}

//! A complex function on space holding the interpolation of (i x, 0, 0) on
//! the region's list (x the text of the argument), in place of a mode field.
std::shared_ptr<FeFunction<Complex>> AnalyticModeField(const std::string& x,
                                                       const std::shared_ptr<FeSpace>& space,
                                                       const WVT::Setup::Region& region,
                                                       GridVRT& grid, MathParser* parser,
                                                       std::unique_ptr<DefaultCoordSystem>& cs) {
  // All three real parts are zero, and the argument goes into the imaginary part of the first
  // component. The text "x*y" thus gives the field (i x*y, 0, 0).
  StdVector<std::string> real, imag;
  for (const char* part : {"0.0", "0.0", "0.0"})
    real.Push_back(part);
  imag.Push_back(x);
  imag.Push_back("0.0");
  imag.Push_back("0.0");
  const std::shared_ptr<CoefFunction> coef =
      CoefFunction::GenerateVector(parser, COMPLEX_PART, real, imag);
  // An existing coordinate system is shared, for instance the one MakeProfileFlow made for the
  // same grid. The coefficient function gets the bare pointer, so the owner behind cs has to live
  // as long as the function is evaluated.
  if (!cs)
    cs = std::make_unique<DefaultCoordSystem>(&grid);
  coef->SetCoordinateSystem(cs.get());
  auto function = std::make_shared<FeFunction<Complex>>(parser);
  function->SetGrid(&grid);
  function->SetFeSpace(space);
  // The space comes from the mode field being replaced and is tied to the new function here. Grid,
  // space, result description, list and external data are all set before Finalize;
  // ApplyExternalData then fills in the values.
  space->SetFeFunction(function);
  function->SetResultInfo(region.primary->resultInfo);
  function->AddEntityList(region.list);
  BaseFeFunction::EntityLists lists;
  lists.Push_back(region.list);
  function->SetExternalData(coef, lists);
  function->SetFctId(-999);
  function->Finalize();
  function->ApplyExternalData();
  return function;
}

} // namespace

//! What the element loop of one region at one step works with.
struct WvtRegionStep {
  // Points into setup.regions, so that vector must not grow while a region is being integrated.
  WVT::Setup::Region* region = nullptr;
  UInt step = 0;
  double freq = 0.0;
  double rho = 0.0;
  // Stays 1 unless the mean flow is analytical and the settings give meanFlow/analytical/meanVel.
  // SummariseRegion divides it by the computed mean velocity.
  double meanVel = 1.0;
  //! The mean flow of the analytical kind.
  std::shared_ptr<CoefFunction> profile;
  // Owns the coordinate system whose bare pointer the profile and the analytic mode fields hold.
  // It is kept here so that it outlasts the element loop.
  std::unique_ptr<DefaultCoordSystem> coordSystem;
  // Sums over all integration points of the region at this step. AddWvtPoint adds to them, and the
  // object is new for each region and step, so nothing carries over.
  WvtTotals totals;
  // For nodal results, the volume collected at each node from the elements around it, in the order
  // of region.nodes. It stays empty for element results.
  StdVector<double> nodeWeights;
  std::unordered_map<UInt, UInt> nodePositions;
  //! The mode fields and the mean flow of the kind grid at this step.
  std::shared_ptr<FeFunction<Complex>> u1, u2;
  std::shared_ptr<FeFunction<double>> meanFlow;
  std::shared_ptr<BaseBOperator> gradient;
};

// Without direct coupling the value is worked out from the settings, with the previous
// sensorVelocity passed in. With direct coupling it is the time derivative i omega u of the sensor
// displacement. The entry of this step is preferred; otherwise entry 0 is used, which
// ReadParameters stores in every directly coupled run.
void WVT::UpdateSensorVelocity(UInt step, double omega) {
  if (!directCoupled) {
    sensorVelocity = SensorVelocity(wvtNode, sensorVelocity, omega);
    return;
  }
  const auto own = sensorValues.find(step);
  sensorVelocity = Complex(0.0, omega) * (own != sensorValues.end() ? own->second
                                                                    : sensorValues.at(0));
}

// The fields of all regions of a step are added between BeginStep and FinishStep. Without a writer
// the integration still runs and fills the summary files. Regions marked as surfaces are not
// integrated and get zero fields instead.
void WVT::IntegrateSteps(Setup& setup) {
  for (const auto& [step, freq] : setup.LoopSteps()) {
    if (setup.writer)
      setup.writer->BeginStep(step, freq);
    std::cout << "\n\t=============================================\n"
              << "\t  Treating step " << step << ", " << freq << " Hz\n"
              << "\t=============================================\n";
    for (UInt entry = 0; entry < setup.regions.size(); ++entry)
      if (setup.regions[entry].surface)
        AddSurfaceFields(setup, entry);
      else
        IntegrateRegion(setup, entry, step, freq);
    if (setup.writer)
      setup.writer->FinishStep();
  }
}

// The entries are counted over the same node or element list that DefineRegionResults gave the
// output results, so values and list agree in length. Everything is set to zero because
// AddContribution only adds: values left from the previous step would otherwise enter this one.
void WVT::ResetOutputs(Setup& setup, UInt entry) const {
  Setup::Region& region = setup.regions[entry];
  const UInt entries = nodalResults ? region.nodes->GetSize()
                                    : setup.primaryGrid->GetNumElems(region.elems->GetRegion());
  for (int k = 0; k < Setup::NUM_OUTPUTS; ++k) {
    Vector<Complex>& data = region.outputs[k]->data;
    data.Resize(entries * (Setup::outputIsVector[k] ? numDofs : 1));
    data.Init(Complex(0.0));
  }
}

// Gives a surface output fields that hold zeros, as no contribution is ever added to them. Nothing
// is done without a writer or before DefineRegionResults has set up the outputs.
void WVT::AddSurfaceFields(Setup& setup, UInt entry) {
  Setup::Region& region = setup.regions[entry];
  if (!setup.writer || !region.defined)
    return;
  // A name listed twice (fluid region and surface) gets its fields once.
  for (UInt earlier = 0; earlier < entry; ++earlier)
    if (setup.regions[earlier].name == region.name)
      return;
  ResetOutputs(setup, entry);
  for (int k = 0; k < Setup::NUM_OUTPUTS; ++k)
    setup.writer->AddResult(region.outputs[k]);
}

void WVT::IntegrateRegion(Setup& setup, UInt entry, UInt step, double freq) {
  Setup::Region& region = setup.regions[entry];
  std::cout << "\n\t-- Computing " << "volume" << " weight vector for "
            << region.primary->resultInfo->resultName << " on " << region.name << " --\n";
  // A step that the primary result does not hold gives neither fields nor a summary entry for the
  // region.
  if (!setup.primarySteps.count(step))
    return;
  for (const auto& [name, density] : setup.densities)
    std::cout << "Density of region " << name << ": " << density << std::endl;

  WvtRegionStep work;
  work.region = &region;
  work.step = step;
  work.freq = freq;
  ResetOutputs(setup, entry);
  // Element results need neither of these: the iterator position is their entry, and
  // IntegrateElements keeps the element volume itself.
  if (nodalResults) {
    const UInt entries = region.nodes->GetSize();
    work.nodeWeights.Resize(entries);
    work.nodeWeights.Init(0.0);
    work.nodePositions = NodePositions(*region.nodes);
  }

  // Checked before any field is read, because IntegrateElements fetches the partner elements by
  // number without a test of its own.
  CheckElementPartners(*region.elems, *setup.secondaryGrid, region.name, primaryFile,
                       secondaryFile);
  if (setup.meanFlowGrid)
    CheckElementPartners(*region.elems, *setup.meanFlowGrid, region.name, primaryFile,
                         readers.at(MEAN_FLOW)->GetFileName());

  // The value has to be set for this step before IntegrateElements, which hands sensorVelocity to
  // AddWvtPoint at every point. A step at 0 Hz makes i omega u zero in a directly coupled run and
  // ends in the error below.
  UpdateSensorVelocity(step, freq * twoPi);
  // Every phase quantity is divided by v_P.
  if (sensorVelocity == Complex(0.0))
    RaiseError("The sensor velocity v_P is 0 at step " << step << " (" << freq
               << " Hz): the phase difference would not be a number");

  // MakeProfileFlow replaces whatever coordinate system it is given, so it must run before
  // ReplaceByArguments. The other way round, the analytic mode fields would be left with a pointer
  // to a destroyed object.
  if (meanFlowType == MEAN_FLOW_ANALYTIC) {
    work.meanVel = NumberOr(wvtNode, "meanFlow/analytical/meanVel", 1.0);
    work.profile = MakeProfileFlow(setup, work.coordSystem);
  }

  // The mode fields are read on all regions that have a density, not just on the current one. The
  // mean flow on a grid is read for the current region alone.
  std::set<std::string> fluidRegions;
  for (const auto& entry : setup.densities)
    fluidRegions.insert(entry.first);
  const SolutionType modeType = region.primary->resultInfo->resultType;
  work.u1 = GetResultAsFeFunction<Complex>(*readers.at(PRIMARY_MODE), 1, step, modeType,
                                           fluidRegions);
  work.u2 = GetResultAsFeFunction<Complex>(*readers.at(SECONDARY_MODE), 1, step, modeType,
                                           fluidRegions);
  if (meanFlowType == MEAN_FLOW_ON_GRID)
    work.meanFlow = GetResultAsFeFunction<double>(*readers.at(MEAN_FLOW), 1, step,
                                                  setup.meanFlowResultType, {region.name});
  if (dim == 3)
    work.gradient = std::make_shared<GradientOperator<FeH1, 3, 1, double>>();
  else
    work.gradient = std::make_shared<GradientOperator<FeH1, 2, 1, double>>();
  // An acoustic run stores potentials. They are exchanged for velocity functions here, so the
  // steps that follow handle velocities in both cases. The local pointer keeps the potential alive
  // while work.u1 or work.u2 is given its new function.
  if (setup.acousticPotential) {
    std::shared_ptr<FeFunction<Complex>> potential = work.u1;
    CreateVelocityFunction(potential, work.gradient, work.u1);
    potential = work.u2;
    CreateVelocityFunction(potential, work.gradient, work.u2);
  }
  // The replacement needs the function space of the velocity fields, so it follows the conversion
  // above. The component check comes after it and thus sees the fields that the element loop will
  // read.
  ReplaceByArguments(setup, work);
  CheckComponents(work);
  work.rho = setup.densities.at(region.name);

  IntegrateElements(setup, work);
  SummariseRegion(setup, work);
}

// Builds the flow (0, 0, profile), so the profile acts along z. The caller keeps cs for as long as
// it evaluates the returned function, which holds a bare pointer to it. A missing profile is
// refused here, and RefuseNonFiniteProfile already calls this during set-up.
std::shared_ptr<CoefFunction> WVT::MakeProfileFlow(Setup& setup,
                                                   std::unique_ptr<DefaultCoordSystem>& cs) const {
  const std::string path = "meanFlow/analytical/profile";
  if (!wvtNode->Has(path))
    RaiseError("An analytical mean flow needs its profile (meanFlow/analytical/profile)");
  StdVector<std::string> real, imag;
  real.Push_back("0");
  real.Push_back("0");
  real.Push_back(wvtNode->Get(path, ParamNode::MUST_EXIST)->As<std::string>());
  const std::shared_ptr<CoefFunction> flow =
      CoefFunction::GenerateVector(mathParser.get(), REAL_PART, real, imag);
  cs = std::make_unique<DefaultCoordSystem>(setup.primaryGrid.get());
  flow->SetCoordinateSystem(cs.get());
  return flow;
}

void WVT::RefuseNonFiniteProfile(Setup& setup) {
  if (meanFlowType != MEAN_FLOW_ANALYTIC)
    return;
  std::unique_ptr<DefaultCoordSystem> cs;
  std::shared_ptr<CoefFunction> flow;
  Vector<double> value(3), midpoint;
  // Where the element loop takes the flow: the midpoint of every element of
  // the mean-flow grid that pairs with an element of a fluid region.
  for (const Setup::Region& region : setup.regions) {
    if (region.surface)
      continue;
    // Built at the first fluid region and then shared by the others, since the profile does not
    // depend on the region.
    if (!flow)
      flow = MakeProfileFlow(setup, cs);
    // Needed before the loop, which looks up elements of the mean-flow grid by the numbers of the
    // primary grid.
    CheckElementPartners(*region.elems, *setup.meanFlowGrid, region.name, primaryFile,
                         readers.at(MEAN_FLOW)->GetFileName());
    for (EntityIterator it = region.elems->GetIterator(); !it.IsEnd(); ++it) {
      const Elem* e3 = setup.meanFlowGrid->GetElem(it.GetElem()->elemNum);
      LocPointMapped lp;
      SetElementMidpoint(lp, *setup.meanFlowGrid, e3);
      flow->GetVector(value, lp);
      // Testing the third component is enough, as the other two are the constant 0. A profile such
      // as 1/x can give inf at a midpoint with x = 0. The first such element ends the run.
      if (std::isfinite(value[2]))
        continue;
      lp.GetGlobalCoord(midpoint);
      std::ostringstream point, shown;
      for (UInt c = 0; c < midpoint.GetSize(); ++c)
        point << (c > 0 ? ", " : "(") << midpoint[c];
      point << ")";
      // A NaN shows without its sign: 0/0 gives -nan.
      if (std::isnan(value[2]))
        shown << "nan";
      else
        shown << value[2];
      RaiseError("The wvt setting meanFlow/analytical/profile = '"
                 << wvtNode->Get("meanFlow/analytical/profile", ParamNode::MUST_EXIST)
                        ->As<std::string>()
                 << "' is not a finite number at "
                 << point.str() << ", the midpoint of element " << e3->elemNum << " of region '"
                 << region.name << "': " << shown.str());
    }
  }
}

void WVT::ReplaceByArguments(Setup& setup, WvtRegionStep& work) {
  // An argument node without x counts as "0.0" and gives a zero field.
  const auto text = [this](const char* field) {
    const std::string path = std::string(field) + "/x";
    return wvtNode->Has(path) ? wvtNode->Get(path, ParamNode::MUST_EXIST)->As<std::string>()
                              : std::string("0.0");
  };
  // The presence of the node decides: u1 or u2 in the settings replaces the field read from the
  // file, and a missing node leaves it as it is.
  if (wvtNode->Has("u1"))
    work.u1 = AnalyticModeField(text("u1"), work.u1->GetFeSpace(), *work.region,
                                *setup.primaryGrid, mathParser.get(), work.coordSystem);
  if (wvtNode->Has("u2"))
    work.u2 = AnalyticModeField(text("u2"), work.u2->GetFeSpace(), *work.region,
                                *setup.primaryGrid, mathParser.get(), work.coordSystem);
}

void WVT::CheckComponents(const WvtRegionStep& work) const {
  // The sums read dim components of every field at every point.
  const auto check = [this](const BaseFeFunction& f, const std::string& file) {
    // The number of dof names stands for the number of components. A field with two components is
    // refused on a three-dimensional mesh, before the loop could read past the end of its vector.
    const UInt count = f.GetResultInfo()->dofNames.GetSize();
    if (count < dim)
      RaiseError("Result '" << f.GetResultInfo()->resultName << "' of '" << file << "' has "
                            << count << " components; the " << dim
                            << "-dimensional weight vector needs " << dim);
  };
  check(*work.u1, primaryFile);
  check(*work.u2, secondaryFile);
  // Set for the mean flow on a grid alone. The other two kinds fill the three-component vector of
  // the element loop directly.
  if (work.meanFlow)
    check(*work.meanFlow, meanFlowFile);
}

// Visits each element of the region once, sums the point contributions into the output entries and
// the totals, and leaves element results as finished means. Nodal results are still sums on
// return, because a node is complete only after all its elements; SummariseRegion divides them.
void WVT::IntegrateElements(Setup& setup, WvtRegionStep& work) {
  Setup::Region& region = *work.region;
  const std::shared_ptr<FeSpace> space = work.u1->GetFeSpace();
  const std::shared_ptr<IntScheme> scheme = space->GetIntScheme();
  Vector<double> global, flow(3);
  Vector<Complex> u1, u2, coefficients, component, gradient;
  StdVector<Complex> grad(dim * dim);
  StdVector<LocPoint> points;
  StdVector<double> weights;

  for (EntityIterator it = region.elems->GetIterator(); !it.IsEnd(); ++it) {
    const UInt pos = it.GetPos();
    const Elem* e1 = it.GetElem();
    const Elem* e2 = setup.secondaryGrid->GetElem(e1->elemNum);
    const Elem* e3 = setup.meanFlowGrid ? setup.meanFlowGrid->GetElem(e1->elemNum) : nullptr;
    IntScheme::IntegMethod method = IntScheme::UNDEFINED;
    IntegOrder order;
    // The element supplies its basis functions and the integration method. The order it reports is
    // not used: the rule is built with the integOrder of the settings.
    BaseFE* fe = space->GetFe(it, method, order);
    GetIntegrationRule(*scheme, Elem::GetShapeType(e1->type), method, integOrder, points,
                       weights);
    const std::shared_ptr<ElemShapeMap> map1 = setup.primaryGrid->GetElemShapeMap(e1, true);
    const std::shared_ptr<ElemShapeMap> map2 = setup.secondaryGrid->GetElemShapeMap(e2, true);
    LocPointMapped lp1, lp2, lp3;
    if (e3)
      SetElementMidpoint(lp3, *setup.meanFlowGrid, e3);
    double volume = 0.0;
    for (UInt q = 0; q < points.GetSize(); ++q) {
      // The same local point is mapped into both elements. The fields are thus paired at matching
      // places within the element, even where the two meshes differ in their coordinates.
      lp1.Set(points[q], map1, 0.0);
      lp2.Set(points[q], map2, 0.0);
      if (writeIntPoints) {
        map1->Local2Global(global, points[q]);
        double xyz[3] = {0.0, 0.0, 0.0};
        for (UInt c = 0; c < global.GetSize() && c < 3; ++c)
          xyz[c] = global[c];
        WriteIntPoint(xyz);
      }
      work.u1->GetVector(u1, lp1);
      work.u2->GetVector(u2, lp2);
      // Brought back to three zeros at every point, so no value from the previous point is left in
      // it.
      flow.Resize(3);
      flow.Init(0.0);
      // The point cloud is evaluated at the integration point itself, whereas the other two kinds
      // use lp3, the element midpoint that is the same for every q.
      if (meanFlowType == MEAN_FLOW_ON_POINT_CLOUD)
        scatteredMeanFlow->GetVector(flow, lp1);
      else if (meanFlowType == MEAN_FLOW_ANALYTIC)
        work.profile->GetVector(flow, lp3);
      else
        work.meanFlow->GetVector(flow, lp3);

      // G_c: the gradient of component c of u1 from its element coefficients.
      work.u1->GetElemSolution(coefficients, e1);
      // The coefficients are stored node by node with the components side by side. With three
      // dofs, the y component of node 2 is coefficient 1 + 3 * 2 = 7.
      const UInt numNodes = coefficients.GetSize() / numDofs;
      component.Resize(numNodes);
      for (UInt c = 0; c < numDofs; ++c) {
        for (UInt i = 0; i < numNodes; ++i)
          component[i] = coefficients[c + numDofs * i];
        // The operator works on a scalar field, so each component is pulled out and differentiated
        // separately. The derivative of component c in direction m goes to c * dim + m: in 3D,
        // dy/dz is entry 1 * 3 + 2 = 5. This fits in dim * dim values because numDofs equals dim.
        work.gradient->ApplyOp(gradient, lp1, fe, component);
        for (UInt m = 0; m < dim; ++m)
          grad[c * dim + m] = gradient[m];
      }

      WvtPointFields fields;
      fields.dim = dim;
      fields.u1 = u1.GetPointer();
      fields.u2 = u2.GetPointer();
      fields.grad = grad.GetPointer();
      fields.meanFlow = flow.GetPointer();
      // The volume element comes from the primary mesh, so the integral is taken over the primary
      // geometry.
      fields.dV = weights[q] * lp1.jacDet;
      volume += fields.dV;
      const WvtPointContribution c = AddWvtPoint(fields, work.rho, sensorVelocity, work.totals);
      // Each node of the element receives the full contribution and the full volume of the point.
      // Contributions of 2 and 6 from two elements of volume 1 and 3 give 8 / 4 = 2 at their
      // shared node after the division in SummariseRegion.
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
    // Only the output fields are divided. The totals in work keep the plain integral over the
    // region.
    if (!nodalResults)
      ScaleEntry(region, pos, 1.0 / volume, numDofs);
  }
}

namespace {

//! Refuses a total that is not finite: its inputs are (they were checked),
//! so the sum overflowed, and the files would hold inf or nan.
void RefuseOverflowedTotals(const WvtRegionStep& work) {
  // The real totals are turned into complex values so that one table holds all four. Both parts of
  // u'_P have to be finite.
  const WvtTotals& t = work.totals;
  const struct {
    const char* name;
    bool finite;
    Complex value;
  } totals[] = {
      {"u'_P", std::isfinite(t.upPrime.real()) && std::isfinite(t.upPrime.imag()), t.upPrime},
      {"deltaPhi", std::isfinite(t.deltaPhi), t.deltaPhi},
      {"the flow rate R", std::isfinite(t.flowRate), t.flowRate},
      {"the fluid volume", std::isfinite(t.volume), t.volume},
  };
  // A NaN shows without its sign: inf - inf gives -nan.
  const auto shown = [](double x) {
    std::ostringstream text;
    if (std::isnan(x))
      text << "nan";
    else
      text << x;
    return text.str();
  };
  for (const auto& total : totals) {
    if (total.finite)
      continue;
    // Picks the form of the message: u'_P is shown as a pair such as (inf,0), the others by their
    // real part alone.
    const std::string value =
        std::string(total.name) == "u'_P"
            ? "(" + shown(total.value.real()) + "," + shown(total.value.imag()) + ")"
            : shown(total.value.real());
    RaiseError("The wvt result " << total.name << " of region '" << work.region->name
                                 << "' at step " << work.step << " (" << work.freq << " Hz) is "
                                 << value << ": the computation overflowed from finite "
                                 << "inputs");
  }
}

} // namespace

// Closes a region for one step: tests the totals, prints the pipe values, finishes nodal means,
// then writes the summary and hands over the fields. The test stands first so that an overflowed
// total does not reach the files.
void WVT::SummariseRegion(Setup& setup, WvtRegionStep& work) {
  RefuseOverflowedTotals(work);
  const WvtTotals& t = work.totals;
  const double meanVelocity = t.flowRate / t.volume;
  // This is meanVel divided by the mean velocity above, written as one quotient. A volume of 2 and
  // a flow rate of 3 give a mean velocity of 1.5, and with meanVel = 1 a correction of 0.667.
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
  // This has to come before AddResult below, which would otherwise be handed sums instead of
  // means.
  if (nodalResults)
    for (UInt at = 0; at < work.nodeWeights.GetSize(); ++at)
      ScaleEntry(region, at, 1.0 / work.nodeWeights[at], numDofs);

  // One call per region and step. The values are matched by position, so their order must fit what
  // summaryFiles expects.
  summaryFiles.Write({work.freq, t.upPrime, t.deltaPhi, t.volume, work.meanVel, correction});
  if (setup.writer)
    for (int k = 0; k < Setup::NUM_OUTPUTS; ++k)
      setup.writer->AddResult(region.outputs[k]);
}

// Closes what SetUp opened with BeginMultiSequenceStep. The options of the run are stored in the
// file as XML, and Finalize comes last because user data is still written before it.
void WVT::FinishGridResults(Setup& setup) {
  if (!setup.writer)
    return;
  setup.writer->FinishMultiSequenceStep();
  std::ostringstream xml;
  options->WriteXml(xml, 2, false);
  WriteUserData(setup.writer, "vrttoolConfig", xml.str());
  setup.writer->Finalize();
}

} // namespace Tessaron
