#ifndef TESSARON_DATAINOUT_POSTPROC_POSTPROCREDUCE_HH
#define TESSARON_DATAINOUT_POSTPROC_POSTPROCREDUCE_HH

#include "DataInOut/PostProc/PostProc.hh"

namespace Tessaron {

//! Sum ("sum") or maximum ("max") of a result, over the entities of the
//! current step (SPACE: one value per dof on the list's region) or entry by
//! entry over every step the input is updated in (STEPS). Complex maxima
//! compare magnitudes; on equal values the input is taken, and the running
//! value starts at zero.
class PostProcReduce : public PostProc {
public:
  enum Operation : int { SUM = 0, MAX = 1 };

  //! Any reduction other than SPACE accumulates over the steps.
  PostProcReduce(Grid* grid, Operation op, ReductionType red);

  void SetInputResult(std::shared_ptr<BaseResult> input) override;
  void Apply() override;

private:
  template <class T>
  void ApplyTyped();

  Operation op_;
};

//! Named per method, as the factory and the handler see them.
class PostProcSum : public PostProcReduce {
public:
  PostProcSum(Grid* grid, ReductionType red) : PostProcReduce(grid, SUM, red) {}
};

class PostProcMax : public PostProcReduce {
public:
  PostProcMax(Grid* grid, ReductionType red) : PostProcReduce(grid, MAX, red) {}
};

//! Values clamped into optional lower and upper limits, lower first (so a
//! lower limit above the upper one ends every value at the upper). A
//! clamped complex value is compared by magnitude and loses its phase.
class PostProcLimit : public PostProc {
public:
  explicit PostProcLimit(Grid* grid);

  void SetLowerLimit(double value);
  void SetUpperLimit(double value);

  void SetInputResult(std::shared_ptr<BaseResult> input) override;
  void Apply() override;

private:
  template <class T>
  void ApplyTyped();

  bool hasLowerLimit = false;
  bool hasUpperLimit = false;
  double lowerLimit = 0.0;
  double upperLimit = 0.0;
};

} // namespace Tessaron

#endif
