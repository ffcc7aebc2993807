/*
 * Evaluates single expression and compound functions from eight threads at once and compares the
 * results with values that a Python script computes for the same points. The fixture raises the
 * OpenMP thread count first and then draws random points in a two-element grid, keeping them both
 * as mapped points and as a text file for the script. Each test builds its functions under that
 * count, lets the threads write into result lists indexed by point, and checks the lists after the
 * parallel region. The order matters because a function fixes its number of thread slots when it
 * is constructed. The last test shows what happens to a thread beyond that number.
 */
#include <omp.h>

#include <atomic>
#include <random>

#include "CoefGridSupport.hh"
#include "CoefTestSupport.hh"
#include "Domain/CoefFunction/CoefFunctionCompound.hh"
#include "Domain/CoefFunction/CoefFunctionExpression.hh"

namespace Tessaron::Test {
namespace {

using Vars = std::map<std::string, std::shared_ptr<CoefFunction>>;

constexpr int NUM_THREADS = 8;

//! Makes parallel regions of the test run NUM_THREADS threads while it lives:
//! the functions are built under it, so they have a slot for each thread.
class ThreadCount {
public:
  // The old count is read in the initialiser list, before the body overwrites it, so the
  // destructor can restore it.
  ThreadCount() : previous_(omp_get_max_threads()) { omp_set_num_threads(NUM_THREADS); }
  ~ThreadCount() { omp_set_num_threads(previous_); }

private:
  int previous_;
};

//! Random points in both elements of the two-hexahedron grid and their
//! global coordinates as a points file.
struct Cloud {
  // Entry i here and line i of the file are the same point, which lets results be compared by
  // index.
  StdVector<LocPointMapped> mapped;
  std::string file;
};

Cloud RandomCloud(const Grid& grid, const TempDir& dir, UInt n) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> local(-1.0, 1.0);
  Cloud cloud;
  std::ostringstream text;
  text.precision(17);
  for (UInt i = 0; i < n; ++i) {
    // Alternates between elements 1 and 2, so neighbouring indices make the threads work in
    // different elements at the same time.
    cloud.mapped.Push_back(MappedPoint(grid, 1 + i % 2, Pt({local(gen), local(gen), local(gen)})));
    Vector<double> g;
    cloud.mapped[i].GetGlobalCoord(g);
    text << g[0] << " " << g[1] << " " << g[2] << "\n";
  }
  cloud.file = dir.File("points.txt");
  WriteFile(cloud.file, text.str());
  return cloud;
}

std::vector<double> NumpyValues(const std::string& expr, const Cloud& cloud) {
  // The expression travels in single quotes as one argument, so it must not contain a single quote
  // itself.
  return Numbers(RunScript("coef_reference.py", "eval '" + expr + "' " + cloud.file));
}

//! Runs eval(i) for every point index, NUM_THREADS threads taking the
//! indices in turn, several rounds so that the threads interleave; counts
//! the evaluations that threw.
template <class EVAL> int EvalInParallel(UInt n, EVAL eval) {
  std::atomic<int> failures{0};
#pragma omp parallel for schedule(dynamic, 1)
  // Twenty rounds over all points: with n = 200 these are 4000 evaluations, and point 5 comes up
  // at k = 5, 205, 405 and so on. Handing out one index at a time keeps the threads mixed.
  for (int k = 0; k < 20 * static_cast<int>(n); ++k) {
    // An exception must not leave an iteration of an OpenMP loop, or the program terminates, so it
    // is caught here and counted.
    try {
      eval(static_cast<UInt>(k) % n);
    } catch (const std::exception& e) {
      // The atomic increment returns the old value, so exactly one thread sees 0 and reports; the
      // others only count, which keeps the output short.
      if (failures++ == 0) {
#pragma omp critical(coef_threads_test)
        ADD_FAILURE() << "first failure: " << e.what();
      }
    }
  }
  return failures;
}

void ExpectNear(const std::vector<double>& values, const std::vector<double>& expected,
                const char* what) {
  ASSERT_EQ(values.size(), expected.size()) << what;
  for (UInt i = 0; i < values.size(); ++i)
    EXPECT_NEAR(values[i], expected[i], 1e-12 * (1 + std::abs(expected[i]))) << what << " " << i;
}

//! Functions built here have a slot for each of NUM_THREADS threads and
//! are evaluated at the random points of cloud.
class CoefFunctionThreads : public ::testing::Test {
protected:
  static constexpr UInt n = 200;
  // Members are initialised in this order: the thread count before anything that may depend on it,
  // and the grid and folder before the cloud that is made from them.
  ThreadCount threads;
  std::unique_ptr<GridVRT> grid = TwoHexGrid();
  TempDir dir;
  const Cloud cloud = RandomCloud(*grid, dir, n);
  MathParser mp;
};

TEST_F(CoefFunctionThreads, OneExpressionFunctionEvaluatedByManyThreadsEqualsNumpy) {
  auto scalar = std::make_shared<CoefFunctionExpression<double>>(&mp);
  scalar->SetScalar({"sin(x)*cos(y)+z^2"});
  auto vector = std::make_shared<CoefFunctionExpression<double>>(&mp);
  vector->SetVector({Strs({"x^2", "x*y", "exp(z)"})});

  // The lists get their full size beforehand, so the threads only assign elements and nothing
  // reallocates.
  std::vector<double> atPoint(n), atCoords(n), vx(n), vy(n), vz(n);
  const int failures = EvalInParallel(n, [&](UInt i) {
    scalar->GetScalar(atPoint[i], cloud.mapped[i]);
    StdVector<Vector<double>> one;
    Vector<double> g;
    one.Push_back(cloud.mapped[i].GetGlobalCoord(g));
    StdVector<double> value;
    // Passes the bare global coordinates and no grid, the second route to the same value; it has
    // to agree with the evaluation at the mapped point.
    scalar->GetScalarValuesAtCoords(one, value, nullptr, {});
    atCoords[i] = value[0];
    Vector<double> v;
    vector->GetVector(v, cloud.mapped[i]);
    vx[i] = v[0], vy[i] = v[1], vz[i] = v[2];
  });
  EXPECT_EQ(failures, 0);

  const std::vector<double> expected = NumpyValues("sin(x)*cos(y)+z^2", cloud);
  ExpectNear(atPoint, expected, "GetScalar");
  ExpectNear(atCoords, expected, "GetScalarValuesAtCoords");
  ExpectNear(vx, NumpyValues("x^2", cloud), "vector x");
  ExpectNear(vy, NumpyValues("x*y", cloud), "vector y");
  ExpectNear(vz, NumpyValues("exp(z)", cloud), "vector z");
}

TEST_F(CoefFunctionThreads, OneCompoundEvaluatedByManyThreadsEqualsNumpy) {
  auto p = std::make_shared<CoefFunctionExpression<double>>(&mp);
  p->SetScalar({"x+y"});
  auto v = std::make_shared<CoefFunctionExpression<double>>(&mp);
  v->SetVector({Strs({"x", "y*2", "z^2"})});
  auto c = std::make_shared<CoefFunctionCompound<double>>(&mp);
  // Component indices count from 0, so v_1_R * v_2_R is (2y) * z^2 and the whole is 2(x + y) + 2y
  // z^2 - x. This compound and the next share p and v, so the same inner functions are evaluated
  // through both.
  c->SetScalar("2*p_R + v_1_R*v_2_R - x", Vars{{"p", p}, {"v", v}});
  auto w = std::make_shared<CoefFunctionCompound<double>>(&mp);
  w->SetVector(Strs({"p_R*z", "v_0_R"}), Vars{{"p", p}, {"v", v}});

  std::vector<double> values(n), w0(n), w1(n);
  const int failures = EvalInParallel(n, [&](UInt i) {
    c->GetScalar(values[i], cloud.mapped[i]);
    Vector<double> out;
    w->GetVector(out, cloud.mapped[i]);
    w0[i] = out[0], w1[i] = out[1];
  });
  EXPECT_EQ(failures, 0);
  ExpectNear(values, NumpyValues("2*(x+y) + (y*2)*z^2 - x", cloud), "scalar compound");
  ExpectNear(w0, NumpyValues("(x+y)*z", cloud), "vector compound 0");
  ExpectNear(w1, NumpyValues("x", cloud), "vector compound 1");
}

TEST(CoefFunctionThreadSlots, AThreadWithoutSlotIsRefused) {
  MathParser mp;
  std::shared_ptr<CoefFunctionExpression<double>> f;
  {
    // Built for two threads, evaluated by three.
    const int previous = omp_get_max_threads();
    omp_set_num_threads(2);
    f = std::make_shared<CoefFunctionExpression<double>>(&mp);
    omp_set_num_threads(previous);
  }
  WarningLog warnings;
  // Set after the thread count has been restored, so the two slots stem from the construction and
  // not from this call.
  f->SetScalar({"x"});
  std::atomic<int> refused{0};
#pragma omp parallel num_threads(3)
  {
    StdVector<Vector<double>> one;
    one.Push_back(Pt({1, 2, 3}));
    StdVector<double> value;
    try {
      // Threads 0 and 1 find their slots and get a value; thread 2 is past the end and gets an
      // exception instead of another thread's slot.
      f->GetScalarValuesAtCoords(one, value, nullptr, {});
    } catch (const Exception& e) {
      if (e.GetMsg().find("thread index out of bounds") != std::string::npos)
        ++refused;
    }
  }
  EXPECT_EQ(refused, 1) << "only thread 2 has no slot";
}

} // namespace
} // namespace Tessaron::Test
