#include "numerics/ida_integrator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

#include <ida/ida.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_klu.h>
#include <sunmatrix/sunmatrix_sparse.h>

#include "numerics/index.h"
#include "numerics/newton.h"

namespace lpsim {

bool ida_available() { return true; }

namespace {

// The short implicit-Euler step onto consistent values, as a fraction of the output interval.
constexpr double kShortStepFraction = 1e-3;
// The shortest internal step IDA may take, as a fraction of the output interval.
constexpr double kShortestStepFraction = 1e-10;

// IDA's own counters (cleared by each re-initialisation) added to c.
void add_counters(void* mem, IntegratorCounts& c) {
  long v = 0;
  IDAGetNumErrTestFails(mem, &v);
  c.rejected += v;
  IDAGetNumNonlinSolvConvFails(mem, &v);
  c.rejected += v;
  IDAGetNumNonlinSolvIters(mem, &v);
  c.nonlinear_iterations += v;
  IDAGetNumLinSolvSetups(mem, &v);
  c.factorisations += v;
}

}  // namespace

struct IdaIntegrator::Solver {
  Solver(DaeSystem& sys, const IntegratorSettings& st, std::string name, Clock c, bool fitted)
      : s(sys), settings(st), label(std::move(name)), clock(std::move(c)), refits(fitted) {}
  ~Solver() {
    if (mem) IDAFree(&mem);
    if (ls) SUNLinSolFree(ls);
    if (J) SUNMatDestroy(J);
    for (N_Vector v : {y, yp, id, constraints})
      if (v) N_VDestroy(v);
    if (ctx) SUNContext_Free(&ctx);
  }

  DaeSystem& s;
  const IntegratorSettings& settings;
  std::string label;
  Clock clock;
  bool refits = false;

  SUNContext ctx = nullptr;
  void* mem = nullptr;
  N_Vector y = nullptr, yp = nullptr, id = nullptr, constraints = nullptr;
  SUNMatrix J = nullptr;
  SUNLinearSolver ls = nullptr;
  LinearSolver linear;  // for moving a point onto refitted models

  double t = 0.0;      // where IDA's last step ended
  bool restart = false;  // re-initialise there before the next step
  bool models_moved = false;  // ... because the fitted models were refitted
  bool at_event = false;      // ... because the equations change abruptly there
  realtype first_step = 0.0;  // of the restart (0: IDA's estimate)
  Vec integrated_holdups;     // at the last refit, with the models IDA integrated up to it
  Vec end_holdups;            // at the end of the last short step
  Vec yv, ypv, F, held;
  std::size_t roots = 0;  // the system's root functions
  // The Jacobian's sparsity pattern so far, as column-major keys (column * n + row), sorted: the
  // union of every evaluation's entries, so that KLU's symbolic analysis holds while it stays.
  std::vector<std::int64_t> pattern;
  std::string failure;  // what a callback or IDA reported last
  IntegratorCounts counted;   // residual and Jacobian evaluations, steps, re-initialisations
  IntegratorCounts harvested; // IDA's own counters up to its last re-initialisation


  std::size_t n() const { return s.size(); }
  static Vec copy(N_Vector v) { return Eigen::Map<const Vec>(N_VGetArrayPointer(v), N_VGetLength(v)); }

  // F(t, y, y') with N' = dN/dy y'; with the Jacobian's entries for c = dy'/dy when jacobian
  // is set, else the residuals alone (the properties then skip the derivatives only the
  // Jacobian reads).
  int evaluate(double tt, N_Vector yy, N_Vector yyp, double c, bool jacobian) {
    yv = copy(yy);
    ypv = copy(yyp);
    Accumulation acc;
    acc.steady = false;
    acc.ydot = &ypv;
    acc.c = c;
    acc.jacobian = jacobian;
    try {
      clock(tt);
      s.residual(tt, yv, acc, F, held);
    } catch (const std::exception& e) {
      failure = e.what();
      return -1;
    }
    return F.allFinite() ? 0 : 1;  // a state where the equations cannot be evaluated: a smaller step
  }

  static int residual(realtype tt, N_Vector yy, N_Vector yyp, N_Vector rr, void* data) {
    Solver& m = *static_cast<Solver*>(data);
    ++m.counted.residuals;
    const int flag = m.evaluate(tt, yy, yyp, 0.0, false);
    if (flag == 0) Eigen::Map<Vec>(N_VGetArrayPointer(rr), N_VGetLength(rr)) = m.F;
    return flag;
  }

  static int jacobian(realtype tt, realtype cj, N_Vector yy, N_Vector yyp, N_Vector, SUNMatrix Jac, void* data,
                      N_Vector, N_Vector, N_Vector) {
    Solver& m = *static_cast<Solver*>(data);
    ++m.counted.jacobians;
    if (const int flag = m.evaluate(tt, yy, yyp, cj, true); flag != 0) return flag;
    m.fill(Jac);
    return 0;
  }

  // The entries into the CSC matrix on the pattern, grown (and KLU's analysis redone) when an
  // entry outside it appears.
  void fill(SUNMatrix Jac) {
    const Triplets& entries = s.jacobian_entries();
    const auto key = [this](const Eigen::Triplet<double>& e) {
      return static_cast<std::int64_t>(e.col()) * static_cast<std::int64_t>(n()) + e.row();
    };
    std::vector<std::int64_t> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries) keys.push_back(key(e));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (!std::includes(pattern.begin(), pattern.end(), keys.begin(), keys.end())) {
      const bool had = !pattern.empty();
      std::vector<std::int64_t> grown;
      std::set_union(pattern.begin(), pattern.end(), keys.begin(), keys.end(), std::back_inserter(grown));
      pattern = std::move(grown);
      SUNSparseMatrix_Reallocate(Jac, static_cast<sunindextype>(std::max<std::size_t>(pattern.size(), 1)));
      if (had) SUNLinSol_KLUReInit(ls, Jac, static_cast<sunindextype>(pattern.size()), SUNKLU_REINIT_PARTIAL);
    }
    sunindextype* colptr = SUNSparseMatrix_IndexPointers(Jac);
    sunindextype* rows = SUNSparseMatrix_IndexValues(Jac);
    realtype* values = SUNSparseMatrix_Data(Jac);
    const auto m = static_cast<std::int64_t>(n());
    std::int64_t col = 0;
    colptr[0] = 0;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
      while (pattern[k] / m > col) colptr[++col] = static_cast<sunindextype>(k);
      rows[k] = static_cast<sunindextype>(pattern[k] % m);
      values[k] = 0.0;
    }
    while (col < m) colptr[++col] = static_cast<sunindextype>(pattern.size());
    for (const auto& e : entries)
      values[std::lower_bound(pattern.begin(), pattern.end(), key(e)) - pattern.begin()] += e.value();
  }

  static void error_handler(int, const char*, const char* function, char* msg, void* data) {
    static_cast<Solver*>(data)->failure = std::string(function) + ": " + msg;
  }

  [[noreturn]] void fail(const std::string& what, int flag) const {
    std::ostringstream m;
    m << label << " mode: IDA " << what << " at t = " << t << " s (" << IDAGetReturnFlagName(flag) << ")";
    if (!failure.empty()) m << ": " << failure;
    throw SolveError(m.str());
  }

  void check(int flag, const char* what) const {
    if (flag < 0) fail(what, flag);
  }

  void create(double t0, const Vec& y0) {
    if (SUNContext_Create(nullptr, &ctx) != 0) throw SolveError(label + " mode: SUNDIALS context not created");
    const auto m = static_cast<sunindextype>(n());
    y = N_VNew_Serial(m, ctx);
    yp = N_VNew_Serial(m, ctx);
    id = N_VNew_Serial(m, ctx);
    Eigen::Map<Vec>(N_VGetArrayPointer(y), m) = y0;
    N_VConst(0.0, yp);  // the start is a steady state
    const std::vector<bool> differential = s.differential();
    for (std::size_t k = 0; k < n(); ++k) N_VGetArrayPointer(id)[k] = differential[k] ? 1.0 : 0.0;
    mem = IDACreate(ctx);
    if (!mem) throw SolveError(label + " mode: IDA not created");
    t = t0;
    IDASetErrHandlerFn(mem, error_handler, this);
    check(IDAInit(mem, residual, t0, y, yp), "not initialised");
    check(IDASetUserData(mem, this), "user data");
    check(IDASStolerances(mem, settings.relative_tolerance, settings.absolute_tolerance), "tolerances");
    check(IDASetId(mem, id), "differential unknowns");
    // Unknowns whose solution stays at or above zero are kept there: IDA shortens a step that
    // takes one below (a free-water holdup that vanishes, whose balances count only its positive
    // part, would otherwise leave the corrector a singular system).
    const std::vector<bool> nonnegative = s.stays_nonnegative();
    if (std::find(nonnegative.begin(), nonnegative.end(), true) != nonnegative.end()) {
      constraints = N_VNew_Serial(m, ctx);
      for (std::size_t k = 0; k < n(); ++k) N_VGetArrayPointer(constraints)[k] = nonnegative[k] ? 1.0 : 0.0;
      check(IDASetConstraints(mem, constraints), "constraints");
      hold_constraints();
      check(IDAReInit(mem, t0, y, yp), "not initialised");
    }
    // The error test on the differential unknowns alone: the algebraic ones follow from them,
    // and one that jumps with an event (a duty at fixed temperature) would hold IDA's step at
    // nothing after it.
    check(IDASetSuppressAlg(mem, SUNTRUE), "error test");
    check(IDASetMaxNumSteps(mem, 1000000), "step limit");
    // A step this short is no progress: IDA fails there with its message (at a discontinuity
    // its corrector cannot pass, or a Jacobian that misleads it) rather than step forever.
    check(IDASetMinStep(mem, kShortestStepFraction * settings.step_s), "shortest step");
    J = SUNSparseMatrix(m, m, 1, CSC_MAT, ctx);
    ls = SUNLinSol_KLU(y, J, ctx);
    if (!J || !ls) throw SolveError(label + " mode: KLU not created");
    check(IDASetLinearSolver(mem, ls, J), "linear solver");
    check(IDASetJacFn(mem, jacobian), "Jacobian");
    // Relations that switch where a root function falls through zero (a tray that loses its
    // vapour): IDA locates the root, stops there, and is re-initialised with the other relation.
    roots = s.switch_relations_at_roots(y0);
    if (roots > 0) {
      check(IDARootInit(mem, static_cast<int>(roots), root_functions), "root functions");
      std::vector<int> falling(roots, -1);
      check(IDASetRootDirection(mem, falling.data()), "root directions");
      IDASetNoInactiveRootWarn(mem);
    }
  }

  static int root_functions(realtype, N_Vector yy, N_Vector, realtype* g, void* data) {
    Solver& m = *static_cast<Solver*>(data);
    m.s.root_functions(copy(yy), g);
    return 0;
  }

  void harvest() { add_counters(mem, harvested); }

  // Consistent algebraic unknowns and y' at t from the differential unknowns held, by
  // IDACalcIC, unless the equations already hold as closely as a Newton solve makes them (its
  // line search cannot lower a residual at its rounding level and would fail there). Where
  // IDACalcIC fails (it holds every unknown the holdups depend on, and its Jacobian leaves out
  // how dN/dy changes with y, which matters where y' jumps), a short implicit-Euler step from
  // the point's holdups gives the unknowns at its end and y' as their difference quotient,
  // consistent to the step's first order, and IDA starts there. Onto refitted models the short
  // step is taken at once: a stage's unknowns are all differential, so IDACalcIC, which holds
  // them, cannot move its equilibrium onto the new models; and y' is kept unless an event is
  // there too, since the unknowns' move onto the models is their change, not a rate.
  void consistent(double toward) {
    const bool refitted = models_moved, jump = at_event;
    models_moved = at_event = false;
    if (holds()) return;
    // Onto refitted models the holdups are those IDA integrated, with the models it used: with
    // the new models at the same unknowns they would differ by the models' change, and each
    // refit would add that to the conserved amounts and energy.
    const Vec y0 = copy(y), holdups = refitted ? integrated_holdups : held;
    if (!refitted && IDACalcIC(mem, IDA_YA_YDP_INIT, toward) >= 0) {
      check(IDAGetConsistentIC(mem, y, yp), "consistent initial values");
      return;
    }
    put(y, y0);
    const double dt = short_step(holdups);
    if (jump && refitted) {
      // The first step moved the unknowns onto the new models too, which is no rate: y' from a
      // second step, from the first's end.
      const Vec y1 = copy(y);
      short_step(end_holdups);
      put(yp, (copy(y) - y1) / dt);
    } else if (jump || !refitted) {
      put(yp, (copy(y) - y0) / dt);
    }
    restart_here();
  }

  // Whether the equations hold at (t, y, y') as closely as a Newton solve makes them.
  bool holds() {
    ++counted.residuals;
    return evaluate(t, y, yp, 0.0, false) == 0 && F.cwiseAbs().maxCoeff() < settings.newton_tolerance;
  }

  static void put(N_Vector v, const Vec& values) { Eigen::Map<Vec>(N_VGetArrayPointer(v), values.size()) = values; }

  // A Newton solve (the start's, a short step's) may leave an unknown that stays at or above zero
  // a little below it, which IDA refuses.
  void hold_constraints() {
    if (!constraints) return;
    for (std::size_t k = 0; k < n(); ++k)
      if (N_VGetArrayPointer(constraints)[k] > 0.0) N_VGetArrayPointer(y)[k] = std::max(N_VGetArrayPointer(y)[k], 0.0);
  }

  // IDA restarts at order 1, with the first step that first_step says (0: its own estimate).
  void restart_here() {
    hold_constraints();
    harvest();
    check(IDAReInit(mem, t, y, yp), "not re-initialised");
    check(IDASetInitStep(mem, first_step), "first step");
  }

  // Across a refit (no jump in the solution) IDA restarts with the step it last took, which its
  // error test allowed there, rather than its own cautious first step; across an event with its
  // own.
  void reinitialise(double toward) {
    first_step = 0.0;
    if (models_moved && !at_event) IDAGetLastStep(mem, &first_step);
    restart_here();
    ++counted.reinitialisations;
    consistent(toward);
  }

  // One internal step of IDA toward the next stop (the next event, else until); across an
  // event the re-initialisation before the next step.
  void step(double until) {
    if (restart) reinitialise(t + settings.step_s);
    restart = false;
    const std::vector<double> events = s.event_times(t, until);
    const double stop = events.empty() ? until : events.front();
    check(IDASetStopTime(mem, stop), "stop time");
    realtype reached = t;
    const int flag = IDASolve(mem, stop, &reached, y, yp, IDA_ONE_STEP);
    if (flag < 0) fail("failed", flag);
    t = flag == IDA_TSTOP_RETURN ? stop : reached;
    const bool switched = flag == IDA_ROOT_RETURN && switch_relations();
    ++counted.steps;
    int order = 0;
    IDAGetLastOrder(mem, &order);
    counted.max_order = std::max(counted.max_order, order);
    // Re-initialised before the next step, so that the output times before t still read the
    // interpolant of the steps that reached it.
    at_event = (flag == IDA_TSTOP_RETURN && !events.empty()) || switched;
    restart = at_event;
  }

  // At the roots IDA found: the system's relations switched there.
  bool switch_relations() {
    std::vector<int> crossed(roots, 0);
    check(IDAGetRootInfo(mem, crossed.data()), "roots");
    if (!s.switch_relations(crossed)) return false;
    ++counted.relation_switches;
    return true;
  }

  // The interval to t_out with fitted properties: IDA integrates it with the models as they
  // stand (unchanged over it, so that its error control sees smooth equations) and stops at
  // t_out, where they are refitted. When the refit asks for the equations again (models moved
  // beyond tolerance, or their error beyond its limit), the interval is integrated again from
  // its start with the fresh models, as a fixed-step solve is solved again. Each refit stores
  // new parameters, so the equations change at t_out: IDA is re-initialised there.
  void refitted_interval(double t_out, StepReport& r) {
    if (settings.refit_at_prediction) prefit(t_out);
    const double t0 = t;
    const Vec y0 = copy(y), yp0 = copy(yp), holdups0 = integrated_holdups;
    const bool event0 = at_event;
    const std::vector<char> relations0 = s.relations();
    for (;;) {
      while (t < t_out - 1e-9 * settings.step_s) step(t_out);
      const bool again = refit();
      restart = models_moved = true;
      if (!again || r.refreshes >= settings.max_refreshes_per_step) break;
      ++r.refreshes;
      t = t0;
      put(y, y0);
      put(yp, yp0);
      integrated_holdups = holdups0;
      at_event = event0;
      s.set_relations(relations0);
    }
  }

  // The models refitted at the interval's end as IDA's y' extrapolates it, so that the interval
  // is integrated with models fitted near where it ends and the refit there rarely finds them
  // moved beyond tolerance.
  void prefit(double t_out) {
    const Vec now = copy(y), change = (t_out - t) * copy(yp);
    Vec predicted = now + s.step_limit(now, change) * change;
    s.project(predicted);
    s.before_step(predicted);
    s.begin_solve();
    restart = models_moved = true;
  }

  // The fitted properties refitted at the accepted point t (the system evaluated there first, so
  // that the models' error is measured at it and the holdups are those IDA integrated): true
  // when they ask for the equations again.
  bool refit() {
    ++counted.residuals;
    if (evaluate(t, y, yp, 0.0, false) != 0) fail("could not evaluate the accepted point", IDA_RES_FAIL);
    integrated_holdups = held;
    const bool again = s.after_solve(copy(y));
    s.begin_solve();
    return again;
  }

  // A short implicit-Euler step from y with these holdups (the conserved amounts and energy as
  // IDA integrated them) and the models in use: y and t at its end; returns its length.
  double short_step(const Vec& holdups) {
    Accumulation acc;
    acc.steady = false;
    acc.alpha = 1.0;
    acc.dt_s = kShortStepFraction * settings.step_s;
    acc.base = holdups;
    Vec moved = copy(y);
    t += acc.dt_s;
    clock(t);
    const NewtonReport rep =
        newton(s, t, moved, acc, settings.newton_tolerance, settings.max_newton_iterations, end_holdups, linear);
    counted.jacobians += rep.iterations + 1;  // Newton's evaluations form the Jacobian
    ++counted.short_steps;
    if (!rep.converged) fail("could not take the short step onto consistent values", IDA_RES_FAIL);
    put(y, moved);
    return acc.dt_s;
  }
};

IdaIntegrator::IdaIntegrator(DaeSystem& s, const IntegratorSettings& settings, std::string label, Clock clock,
                             bool refits)
    : solver_(std::make_unique<Solver>(s, settings, std::move(label), std::move(clock), refits)) {}

IdaIntegrator::~IdaIntegrator() = default;

void IdaIntegrator::start(double t, const Vec& y, const Vec& holdups) {
  Solver& m = *solver_;
  if (m.n() == 0) {
    m.t = t;
    return;
  }
  m.integrated_holdups = holdups;
  m.create(t, y);
  m.s.begin_solve();
  m.consistent(t + m.settings.step_s);
}

StepReport IdaIntegrator::advance(double t_out, Vec& y) {
  Solver& m = *solver_;
  StepReport r;
  if (m.n() == 0) {
    m.t = t_out;
    return r;
  }
  const long iterations_before = counts().nonlinear_iterations;
  // Without fitted properties IDA steps past the output time unless an event or the end stops
  // it there; the output is its interpolant at t_out. With them it stops at t_out to refit.
  if (m.refits)
    m.refitted_interval(t_out, r);
  else
    while (m.t < t_out - 1e-9 * m.settings.step_s) m.step(m.settings.end_s);
  // The output is IDA's interpolant at t_out, or its last step's end there. The system is
  // evaluated at it: what the units report beside their unknowns (an outlet's pressure, say) is
  // of their last evaluation, which IDA made elsewhere (beyond t_out, or at a corrector iterate).
  // With fitted properties the refit has just evaluated it there.
  N_Vector at = N_VClone(m.y), rate = N_VClone(m.y);
  if (m.t > t_out) {
    m.check(IDAGetDky(m.mem, t_out, 0, at), "interpolation");
    m.check(IDAGetDky(m.mem, t_out, 1, rate), "interpolation");
  } else {
    N_VScale(1.0, m.y, at);
    N_VScale(1.0, m.yp, rate);
  }
  y = Solver::copy(at);
  int flag = 0;
  if (!m.refits) {
    ++m.counted.residuals;
    flag = m.evaluate(t_out, at, rate, 0.0, false);
  }
  N_VDestroy(at);
  N_VDestroy(rate);
  if (flag != 0) m.fail("could not evaluate the output point", IDA_RES_FAIL);
  r.newton_iterations = static_cast<int>(counts().nonlinear_iterations - iterations_before);
  return r;
}

IntegratorCounts IdaIntegrator::counts() const {
  const Solver& m = *solver_;
  IntegratorCounts c = m.counted;
  c.rejected = m.harvested.rejected;
  c.nonlinear_iterations = m.harvested.nonlinear_iterations;
  c.factorisations = m.harvested.factorisations;
  if (m.mem) add_counters(m.mem, c);
  return c;
}

}  // namespace lpsim
