// "sin(x)*cos(y)+z^2" at 10^6 points: CoefFunctionExpression through
// GetScalarValuesAtCoords against a plain muParser loop over the same points,
// then numpy and numexpr (one thread) on the same points, in one run.
// Prints one "key: value" line per figure (best of five repetitions).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <muParser.h>

#include "Domain/CoefFunction/CoefFunctionExpression.hh"

namespace {

using namespace Tessaron;

constexpr unsigned numPoints = 1'000'000;
constexpr int repetitions = 5;
const char* const expression = "sin(x)*cos(y)+z^2";

// Calls run() five times and keeps the shortest time, so run must be repeatable; whatever it
// writes is left from the last call.
template <class F> double BestSeconds(F run) {
  double best = 1e300;
  for (int r = 0; r < repetitions; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

} // namespace

int main() {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> coord(-5.0, 5.0);
  StdVector<Vector<double>> points;
  // The same coordinates interleaved: point i sits at 3i to 3i+2, so point 2 is flat[6], flat[7],
  // flat[8].
  std::vector<double> flat;
  for (unsigned i = 0; i < numPoints; ++i) {
    Vector<double> p(3);
    for (UInt d = 0; d < 3; ++d) {
      p[d] = coord(gen);
      flat.push_back(p[d]);
    }
    points.Push_back(p);
  }

  MathParser mp;
  auto f = std::make_shared<CoefFunctionExpression<double>>(&mp);
  f->SetScalar({expression});
  StdVector<double> values;
  const double coefSeconds = BestSeconds([&] { f->GetScalarValuesAtCoords(points, values, nullptr, {}); });

  mu::Parser parser;
  MathParser::DefineFunctions(parser);
  // The parser keeps the addresses of these variables, so they must outlive each Eval(); assigning
  // to them is enough to move to the next point.
  double x = 0, y = 0, z = 0;
  parser.DefineVar("x", &x);
  parser.DefineVar("y", &y);
  parser.DefineVar("z", &z);
  parser.SetExpr(expression);
  std::vector<double> plain(numPoints);
  // muParser parses the string at the first Eval() and reuses its bytecode afterwards, so the best
  // time hardly contains any parsing.
  const double muSeconds = BestSeconds([&] {
    for (unsigned i = 0; i < numPoints; ++i) {
      x = flat[3 * i], y = flat[3 * i + 1], z = flat[3 * i + 2];
      plain[i] = parser.Eval();
    }
  });
  double maxDiff = 0;
  for (unsigned i = 0; i < numPoints; ++i)
    maxDiff = std::max(maxDiff, std::abs(values[i] - plain[i]));

  // The final std::endl flushes these lines before the child process prints to the same output.
  std::cout << "points: " << numPoints << "\n"
            << "coef_function_s: " << coefSeconds << "\n"
            << "muparser_loop_s: " << muSeconds << "\n"
            << "ratio_coef_to_muparser: " << coefSeconds / muSeconds << "\n"
            << "max_abs_difference: " << maxDiff << std::endl;

  const std::string path = "coef_bench_points.bin";
  // The temporary stream closes at the end of this statement, so all 24,000,000 bytes are written
  // before the script opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(flat.data()), flat.size() * sizeof(double));
  const std::string command = std::string(VRT_PYTHON) + " " + VRT_BENCH_DIR + "/numpy_reference.py " +
                              path + " " + std::to_string(coefSeconds);
  const int rc = std::system(command.c_str());
  std::remove(path.c_str());
  // On POSIX rc is a wait status: exit code 1 arrives as 256, which would be cut to 0 if returned
  // directly.
  return rc == 0 ? 0 : 1;
}
