#include "integrator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

namespace lpsim {

namespace {

// Largest fraction of the Newton step that keeps fractions, holdups and pressure positive and
// the temperature change within 20 K.
double step_limit(const FlashDrum& d, const Vec& u, const Vec& du) {
  double lambda = 1.0;
  auto keep_positive = [&](std::size_t k, double floor) {
    if (du[k] < 0.0 && u[k] + du[k] < floor) lambda = std::min(lambda, 0.8 * (u[k] - floor) / -du[k]);
  };
  for (std::size_t i = 0; i < d.n(); ++i) {
    keep_positive(d.ix(i), 0.0);
    keep_positive(d.iy(i), 0.0);
  }
  keep_positive(d.iP(), 0.0);
  keep_positive(d.iML(), 0.0);
  keep_positive(d.iMV(), 0.0);
  if (std::fabs(du[d.iT()]) > 20.0) lambda = std::min(lambda, 20.0 / std::fabs(du[d.iT()]));
  return std::max(lambda, 1e-6);
}

bool finite(const Vec& v) { return v.allFinite(); }

}  // namespace

NewtonReport newton(FlashDrum& drum, Vec& u, const DrumInputs& in, const Accumulation& acc, double tolerance,
                    int max_iterations, Holdup& held) {
  NewtonReport rep;
  Vec R, du;
  Mat J;
  Eigen::PartialPivLU<Mat> lu;
  for (;;) {
    drum.evaluate(u, in, acc, R, J, held);
    if (!finite(R)) return rep;
    rep.residual = R.cwiseAbs().maxCoeff();
    if (rep.residual < tolerance && rep.iterations > 0) break;
    if (rep.iterations >= max_iterations) return rep;
    lu.compute(J);
    du = lu.solve(-R);
    if (!finite(du)) return rep;
    u += step_limit(drum, u, du) * du;
    ++rep.iterations;
  }
  rep.converged = true;
  return rep;
}

namespace {

// The integrator's state between steps.
struct History {
  Holdup now, before;  // holdups at the last two accepted points
  bool has_before = false;
};

class Simulation {
 public:
  Simulation(const Case& c, PropertyMethod& props, const Clock& clock)
      : case_(c), drum_(c, props), props_(props), clock_(clock) {}

  RunResult run(const Progress& progress) {
    RunResult res;
    res.mode = props_.name();
    const auto t0 = std::chrono::steady_clock::now();

    clock_(0.0);
    props_.start(drum_.guess_stage());
    Vec u = drum_.initial_guess();
    Holdup held;
    int refreshes = 0;
    const int iters = solve_with_refresh(u, 0.0, Accumulation{}, held, refreshes, /*max_refreshes=*/50);
    res.newton_iterations += iters;
    res.refreshes += refreshes;
    record(res, u, 0.0, iters, refreshes);
    if (progress) progress(res.samples.back(), case_.solver.end_s);

    history_.now = held;
    double t = 0.0;
    const double dt = case_.solver.step_s;
    while (t < case_.solver.end_s - 1e-9 * dt) {
      const double h = std::min(dt, case_.solver.end_s - t);
      int step_iters = 0, step_refreshes = 0;
      advance(u, t, h, 0, step_iters, step_refreshes, res);
      t += h;
      ++res.steps;
      res.newton_iterations += step_iters;
      res.refreshes += step_refreshes;
      record(res, u, t, step_iters, step_refreshes);
      if (progress) progress(res.samples.back(), case_.solver.end_s);
    }
    res.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    res.counters = props_.counters;
    return res;
  }

 private:
  // Solves the equations, then lets the property method refresh; a refresh beyond tolerance
  // makes the same equations be solved again. Returns the Newton iterations used.
  int solve_with_refresh(Vec& u, double t_end, const Accumulation& acc, Holdup& held, int& refreshes,
                         int max_refreshes) {
    int iterations = 0;
    for (;;) {
      const DrumInputs in = drum_.inputs_at(t_end);
      props_.begin_solve();
      Vec trial = u;
      const NewtonReport rep = newton(drum_, trial, in, acc, case_.solver.newton_tolerance,
                                      case_.solver.max_newton_iterations, held);
      iterations += rep.iterations;
      if (!rep.converged) {
        std::ostringstream m;
        m << props_.name() << " mode: Newton's method did not converge at t = " << t_end << " s after "
          << rep.iterations << " iterations (largest scaled residual " << rep.residual << ")";
        throw SolveError(m.str());
      }
      u = trial;
      // A refresh beyond tolerance has already stored the new parameters; the step is solved
      // again with them unless it has been solved again too often.
      if (!props_.refresh(drum_.stage(u))) return iterations;
      if (++refreshes > max_refreshes) return iterations;
    }
  }

  // One step from t to t + h; on a Newton failure the step is taken as two halves (up to four
  // times nested).
  void advance(Vec& u, double t, double h, int depth, int& iterations, int& refreshes, RunResult& res) {
    clock_(t + h);
    Accumulation acc;
    acc.steady = false;
    acc.dt_s = h;
    // BDF2 with a constant step once two points are known; implicit Euler otherwise.
    const bool bdf2 = case_.solver.integrator == "bdf2" && history_.has_before && std::fabs(h - last_h_) < 1e-12 * h;
    if (bdf2) {
      acc.alpha = 1.5;
      acc.base.N = 2.0 * history_.now.N - 0.5 * history_.before.N;
      acc.base.U = 2.0 * history_.now.U - 0.5 * history_.before.U;
    } else {
      acc.alpha = 1.0;
      acc.base = history_.now;
    }
    Vec trial = u;
    Holdup held;
    try {
      iterations += solve_with_refresh(trial, t + h, acc, held, refreshes, case_.solver.max_refreshes_per_step);
    } catch (const SolveError&) {
      if (depth >= 4) throw;
      ++res.step_retries;
      history_.has_before = false;  // the halves restart the multistep history
      advance(u, t, h / 2, depth + 1, iterations, refreshes, res);
      advance(u, t + h / 2, h / 2, depth + 1, iterations, refreshes, res);
      return;
    }
    u = trial;
    history_.before = history_.now;
    history_.now = held;
    history_.has_before = true;
    last_h_ = h;
  }

  void record(RunResult& res, const Vec& u, double t, int iterations, int refreshes) {
    Sample s;
    s.t_s = t;
    s.u = u;
    s.vapour_fraction = drum_.vapour_fraction(u);
    s.liquid_kmol_per_s = drum_.liquid_flow(u);
    s.vapour_kmol_per_s = drum_.vapour_flow(u);
    s.duty_kW = case_.duty_at_kW(t);
    s.newton_iterations = iterations;
    s.refreshes = refreshes;
    res.samples.push_back(std::move(s));
  }

  const Case& case_;
  FlashDrum drum_;
  PropertyMethod& props_;
  Clock clock_;
  History history_;
  double last_h_ = 0.0;
};

}  // namespace

RunResult simulate(const Case& c, PropertyMethod& props, const Clock& clock, const Progress& progress) {
  Simulation sim(c, props, clock ? clock : Clock([](double) {}));
  return sim.run(progress);
}

}  // namespace lpsim
