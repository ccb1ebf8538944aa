// A system of differential-algebraic equations as an integrator sees it: residuals with one
// equation per unknown y, where the time derivatives enter through the system's holdups N(y)
// (the conserved amounts and energies, functions of the unknowns). An integrator says how N' is
// formed at an evaluation (Accumulation), in one of two forms:
// - from the holdups: a multistep method of any order and step, fixed or variable, forms
//   N' = (alpha N - base) / dt from its past points (c = alpha / dt);
// - from the unknowns' derivatives: N' = dN/dy y' for the y' the integrator gives, so that the
//   residuals are F(t, y, y') as a general DAE integrator asks for them, with its c = dy'/dy.
// Either way the Jacobian entries are dF/dy + c dF/dy' (in the second form without the second
// derivatives of N, which a Newton iteration does without). It also says which unknowns are differential
// (the holdups depend on them), the times at which the equations change abruptly (an integrator
// stops there), and the hooks of properties fitted at a state: before a step, at the state
// predicted for its end, and after each converged solve, which may ask for the solve again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/SparseCore>

namespace lpsim {

using Vec = Eigen::VectorXd;
using Triplets = std::vector<Eigen::Triplet<double>>;

// How the holdups' time derivatives are formed at one evaluation: N' = (alpha N - base) / dt, or
// N' = dN/dy y' when ydot is given; steady: N' = 0.
struct Accumulation {
  bool steady = true;
  double alpha = 1.0;
  double dt_s = 1.0;
  Vec base;  // over all holdups of the system
  const Vec* ydot = nullptr;  // y', over all unknowns of the system
  double c = 0.0;             // with ydot: dy'/dy of the integrator
  // False for residuals alone: no Jacobian entries are formed, and properties are evaluated
  // without the derivatives that only the Jacobian reads.
  bool jacobian = true;
  // The c of the Jacobian's dF/dy + c dF/dy'.
  double rate() const { return steady ? 0.0 : ydot ? c : alpha / dt_s; }
};

class DaeSystem {
 public:
  virtual ~DaeSystem() = default;

  virtual std::size_t size() const = 0;
  virtual std::size_t holdup_size() const = 0;
  // For each unknown: whether the holdups depend on it (a differential unknown) or not (algebraic).
  virtual std::vector<bool> differential() const = 0;
  // For each unknown: whether its solution never falls below zero (an integrator with error
  // control keeps it there, where the equations of its negative values mean nothing).
  virtual std::vector<bool> stays_nonnegative() const { return std::vector<bool>(size(), false); }
  // The times in (t0, t1] at which the equations change abruptly, in order.
  virtual std::vector<double> event_times(double t0, double t1) const = 0;

  // Relations switched at roots. Where a phase may vanish, a system can hold one of two relations
  // (the phase's amount at zero, or the condition under which it is absent), each valid until a
  // root function of the unknowns falls through zero. An integrator that locates roots asks for
  // them: the system then chooses each relation at y and returns how many root functions it has.
  // Without that call the system keeps its own form, valid on both sides of the change.
  virtual std::size_t switch_relations_at_roots(const Vec& y) {
    (void)y;
    return 0;
  }
  // The root functions at y (as many as switch_relations_at_roots returned).
  virtual void root_functions(const Vec& y, double* g) const { (void)y, (void)g; }
  // At roots found (crossed[k] nonzero for root function k): the relations switched there; true
  // when one changed.
  virtual bool switch_relations(const std::vector<int>& crossed) {
    (void)crossed;
    return false;
  }
  // The relations held, to return to a point passed before with the relations it had.
  virtual std::vector<char> relations() const { return {}; }
  virtual void set_relations(const std::vector<char>& held) { (void)held; }

  // F at time t and y with N' as acc forms it, the Jacobian's entries (summed where they repeat,
  // kept until the next evaluation; none when acc.jacobian is false) and the holdups N(y).
  virtual void residual(double t, const Vec& y, const Accumulation& acc, Vec& F, Vec& holdups) = 0;
  virtual const Triplets& jacobian_entries() const = 0;

  // Newton's safeguards: the largest fraction of a step dy that keeps y in range, and the
  // unknowns held at their bounds after a step.
  virtual double step_limit(const Vec& y, const Vec& dy) const = 0;
  virtual void project(Vec& y) const = 0;
  // For messages: the name of unknown k, and what explains a solve that did not converge at y.
  virtual std::string unknown_name(std::size_t k) const = 0;
  virtual std::string why_not_solved(const Vec& y) const = 0;

  // Before each Newton solve.
  virtual void begin_solve() = 0;
  // Before a time step's solve, at the unknowns predicted for its end: true when properties
  // refitted there had moved as far as after_solve refuses (the refit saved a re-solve).
  virtual bool before_step(const Vec& predicted) = 0;
  // After a converged solve at y: true when the properties moved beyond tolerance and the same
  // equations must be solved again.
  virtual bool after_solve(const Vec& y) = 0;
};

}  // namespace lpsim
