#include "integrator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include <Eigen/SparseLU>

#include "dense_lu.h"

namespace lpsim {

namespace {

constexpr std::size_t kLargestDenseSystem = 40;

}  // namespace

NewtonReport newton(Flowsheet& f, Vec& u, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups) {
  NewtonReport rep;
  Vec R, du;
  SparseMat J;
  Eigen::SparseLU<SparseMat> lu;
  // A tiny system is solved dense: there the sparse factorisation's set-up costs more than it saves.
  const bool dense = f.size() <= kLargestDenseSystem;
  Eigen::MatrixXd dense_J;
  DenseLU dense_lu;
  for (;;) {
    f.evaluate(u, acc, R, holdups);
    if (R.size() == 0) break;  // a flowsheet of sources only has nothing to solve
    if (!R.allFinite()) return rep;
    Eigen::Index worst = 0;
    rep.residual = R.cwiseAbs().maxCoeff(&worst);
    rep.worst = static_cast<std::size_t>(worst);
    if (rep.residual < tolerance && rep.iterations > 0) break;
    if (rep.iterations >= max_iterations) return rep;
    if (dense) {
      f.jacobian(dense_J);
      dense_lu.compute(dense_J);
      du = -R;
      dense_lu.solve(du, du);
    } else {
      f.jacobian(J);
      lu.compute(J);
      if (lu.info() != Eigen::Success) return rep;
      du = lu.solve(-R);
    }
    if (!du.allFinite()) return rep;
    u += f.step_limit(u, du) * du;
    ++rep.iterations;
  }
  rep.converged = true;
  return rep;
}

namespace {

class Simulation {
 public:
  Simulation(Flowsheet& f, PropertyProvider& p, const IntegratorSettings& s, const Clock& clock)
      : f_(f), provider_(p), s_(s), clock_(clock) {}

  RunResult run(const Progress& progress) {
    RunResult res;
    res.mode = provider_.name();
    res.note = provider_.note();
    res.columns = f_.columns();
    res.fitted_models = provider_.fitted_models;
    const auto t0 = std::chrono::steady_clock::now();

    clock_(0.0);
    provider_.model_error = {};
    f_.at_time(0.0);
    f_.start();
    Vec u = f_.initial_guess();
    Vec held;
    int refreshes = 0;
    const int iters = solve_with_refresh(u, 0.0, Accumulation{}, held, refreshes, /*max_refreshes=*/50);
    res.newton_iterations += iters;
    res.refreshes += refreshes;
    record(res, u, 0.0, iters, refreshes);
    if (progress) progress(res, s_.end_s);

    now_ = held;
    double t = 0.0;
    const double dt = s_.step_s;
    while (t < s_.end_s - 1e-9 * dt) {
      const double h = std::min(dt, s_.end_s - t);
      int step_iters = 0, step_refreshes = 0;
      provider_.model_error = {};
      advance(u, t, h, 0, step_iters, step_refreshes, res);
      t += h;
      ++res.steps;
      res.newton_iterations += step_iters;
      res.refreshes += step_refreshes;
      record(res, u, t, step_iters, step_refreshes);
      for (std::size_t p = 0; p < kModelProperties; ++p)
        if (const double e = res.samples.back().model_error.value[p]; !(e <= res.model_error_peaks[p].value))
          res.model_error_peaks[p] = {e, t};
      if (progress) progress(res, s_.end_s);
    }
    res.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    res.counters = provider_.counters;
    return res;
  }

 private:
  // Solves the equations, then lets the units refresh; a refresh beyond tolerance makes the
  // same equations be solved again. Returns the Newton iterations used.
  int solve_with_refresh(Vec& u, double t_end, const Accumulation& acc, Vec& held, int& refreshes,
                         int max_refreshes) {
    int iterations = 0;
    for (;;) {
      f_.at_time(t_end);
      f_.begin_solve();
      Vec trial = u;
      const NewtonReport rep = newton(f_, trial, acc, s_.newton_tolerance, s_.max_newton_iterations, held);
      iterations += rep.iterations;
      if (!rep.converged) {
        std::ostringstream m;
        m << provider_.name() << " mode: Newton's method did not converge at t = " << t_end << " s after "
          << rep.iterations << " iterations (largest scaled residual " << rep.residual << ", in the equation of "
          << f_.unknown_name(rep.worst) << ")";
        throw SolveError(m.str());
      }
      u = trial;
      // A refresh beyond tolerance has already stored the new parameters; the step is solved
      // again with them unless it has been solved again too often.
      if (!f_.after_converged(u)) return iterations;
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
    const bool bdf2 = s_.bdf2 && has_before_ && std::fabs(h - last_h_) < 1e-12 * h;
    if (bdf2) {
      acc.alpha = 1.5;
      acc.base = 2.0 * now_ - 0.5 * before_;
    } else {
      acc.alpha = 1.0;
      acc.base = now_;
    }
    Vec trial = u;
    Vec held;
    try {
      iterations += solve_with_refresh(trial, t + h, acc, held, refreshes, s_.max_refreshes_per_step);
    } catch (const SolveError&) {
      if (depth >= 4) throw;
      ++res.step_retries;
      has_before_ = false;  // the halves restart the multistep history
      advance(u, t, h / 2, depth + 1, iterations, refreshes, res);
      advance(u, t + h / 2, h / 2, depth + 1, iterations, refreshes, res);
      return;
    }
    u = trial;
    // The holdups stay as the solve found them, with the models it used, also when the models
    // are refitted afterwards: the next step's accumulation is then a difference of two holdups
    // that both carry the models' extrapolation error, which largely cancels.
    before_ = now_;
    now_ = held;
    has_before_ = true;
    last_h_ = h;
  }

  void record(RunResult& res, const Vec& u, double t, int iterations, int refreshes) {
    res.samples.push_back({t, f_.values(u, t), iterations, refreshes, provider_.model_error});
  }

  Flowsheet& f_;
  PropertyProvider& provider_;
  const IntegratorSettings& s_;
  Clock clock_;
  Vec now_, before_;  // holdups at the last two accepted points
  bool has_before_ = false;
  double last_h_ = 0.0;
};

}  // namespace

RunResult simulate(Flowsheet& f, PropertyProvider& provider, const IntegratorSettings& s, const Clock& clock,
                   const Progress& progress) {
  Simulation sim(f, provider, s, clock ? clock : Clock([](double) {}));
  return sim.run(progress);
}

}  // namespace lpsim
