#include "numerics/integrator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <utility>

#include <Eigen/SparseLU>

#include "numerics/dense_lu.h"

namespace lpsim {

namespace {

constexpr std::size_t kLargestDenseSystem = 40;

}  // namespace

// LU with partial pivoting of a band matrix with kl sub- and ku superdiagonals, column-major in
// 2 kl + ku + 1 rows per column (the factor's upper part widens to kl + ku by the row swaps).
// Its cost is m kl (kl + ku), linear in the size m for a fixed bandwidth.
class BandLU {
 public:
  void reshape(std::size_t m, std::size_t kl, std::size_t ku) {
    m_ = m;
    kl_ = kl;
    ku_ = ku;
    ld_ = 2 * kl + ku + 1;
    ab_.assign(ld_ * m, 0.0);
    pivot_.assign(m, 0);
  }
  bool fits(std::size_t m, std::size_t kl, std::size_t ku) const { return m == m_ && kl == kl_ && ku == ku_; }
  void clear() { std::fill(ab_.begin(), ab_.end(), 0.0); }
  void add(std::size_t i, std::size_t j, double v) { ab_[at(i, j)] += v; }

  bool factorize() {
    std::size_t last = 0;  // the last column the row swaps so far reach
    for (std::size_t j = 0; j < m_; ++j) {
      const std::size_t below = std::min(kl_, m_ - 1 - j);
      double* col = &ab_[at(j, j)];
      std::size_t p = 0;
      for (std::size_t i = 1; i <= below; ++i)
        if (std::fabs(col[i]) > std::fabs(col[p])) p = i;
      if (!(col[p] != 0.0) || !std::isfinite(col[p])) return false;
      pivot_[j] = j + p;
      last = std::max(last, std::min(j + ku_ + p, m_ - 1));
      if (p != 0)
        for (std::size_t c = j; c <= last; ++c) std::swap(ab_[at(j, c)], ab_[at(j + p, c)]);
      const double inverse = 1.0 / col[0];
      for (std::size_t i = 1; i <= below; ++i) col[i] *= inverse;
      for (std::size_t c = j + 1; c <= last; ++c) {
        double* target = &ab_[at(j, c)];
        const double a = target[0];
        if (a == 0.0) continue;
        for (std::size_t i = 1; i <= below; ++i) target[i] -= a * col[i];
      }
    }
    return true;
  }

  // b := A^-1 b
  void solve(Vec& b) const {
    for (std::size_t j = 0; j < m_; ++j) {
      const auto q = static_cast<Eigen::Index>(j);
      if (pivot_[j] != j) std::swap(b[q], b[static_cast<Eigen::Index>(pivot_[j])]);
      const std::size_t below = std::min(kl_, m_ - 1 - j);
      const double* col = &ab_[at(j, j)];
      for (std::size_t i = 1; i <= below; ++i) b[q + static_cast<Eigen::Index>(i)] -= col[i] * b[q];
    }
    const std::size_t wide = kl_ + ku_;
    for (std::size_t j = m_; j-- > 0;) {
      const auto q = static_cast<Eigen::Index>(j);
      b[q] /= ab_[at(j, j)];
      const std::size_t top = j > wide ? j - wide : 0;
      for (std::size_t i = top; i < j; ++i) b[static_cast<Eigen::Index>(i)] -= ab_[at(i, j)] * b[q];
    }
  }

 private:
  std::size_t at(std::size_t i, std::size_t j) const { return kl_ + ku_ + i - j + j * ld_; }
  std::size_t m_ = 0, kl_ = 0, ku_ = 0, ld_ = 1;
  std::vector<double> ab_;
  std::vector<std::size_t> pivot_;
};

struct LinearSolver::Workspace {
  SparseMat J;
  Eigen::SparseLU<SparseMat> lu;
  // The pattern the symbolic analysis was made for.
  std::vector<SparseMat::StorageIndex> outer, inner;
  bool analysed = false;
  BandLU band;
  // A small system: dense, factorised in place.
  Eigen::MatrixXd dense_J;
  DenseLU dense_lu;
};

LinearSolver::LinearSolver() : work_(std::make_unique<Workspace>()) {}
LinearSolver::~LinearSolver() = default;

bool LinearSolver::solve(const Flowsheet& f, const Vec& R, Vec& du) {
  const auto t0 = std::chrono::steady_clock::now();
  struct Clock {
    double& s;
    std::chrono::steady_clock::time_point t0;
    ~Clock() { s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); }
  } clock{seconds, t0};
  ++factorisations;
  // A tiny system is solved dense: there the sparse factorisation's set-up costs more than it saves.
  const std::size_t m = f.size();
  Workspace& s = *work_;
  if (m <= kLargestDenseSystem) {
    f.jacobian(s.dense_J);
    s.dense_lu.compute(s.dense_J);
    du = -R;
    s.dense_lu.solve(du, du);
    return true;
  }
  // A banded Jacobian (a column's block-tridiagonal one, its stages in order) goes to the band LU
  // straight from the entries, without sorting them; any other to the sparse LU.
  std::size_t kl = 0, ku = 0;
  const auto& entries = f.jacobian_entries();
  for (const auto& t : entries) {
    const auto i = static_cast<std::size_t>(t.row()), j = static_cast<std::size_t>(t.col());
    if (i > j) kl = std::max(kl, i - j);
    else ku = std::max(ku, j - i);
  }
  if (2 * (kl + ku + 1) <= m) {
    if (!s.band.fits(m, kl, ku)) {
      s.band.reshape(m, kl, ku);
      ++analyses;
    } else {
      s.band.clear();
    }
    for (const auto& t : entries)
      s.band.add(static_cast<std::size_t>(t.row()), static_cast<std::size_t>(t.col()), t.value());
    if (!s.band.factorize()) return false;
    du = -R;
    s.band.solve(du);
    return true;
  }
  f.jacobian(s.J);
  s.J.makeCompressed();
  const auto columns = static_cast<std::size_t>(s.J.outerSize());
  const auto nnz = static_cast<std::size_t>(s.J.nonZeros());
  const bool same = s.analysed && s.outer.size() == columns + 1 && s.inner.size() == nnz &&
                    std::equal(s.outer.begin(), s.outer.end(), s.J.outerIndexPtr()) &&
                    std::equal(s.inner.begin(), s.inner.end(), s.J.innerIndexPtr());
  if (!same) {
    s.lu.analyzePattern(s.J);
    s.outer.assign(s.J.outerIndexPtr(), s.J.outerIndexPtr() + columns + 1);
    s.inner.assign(s.J.innerIndexPtr(), s.J.innerIndexPtr() + nnz);
    s.analysed = true;
    ++analyses;
  }
  s.lu.factorize(s.J);
  if (s.lu.info() != Eigen::Success) {
    s.analysed = false;  // analysed again next time, in case the ordering is what failed
    return false;
  }
  du = s.lu.solve(-R);
  return true;
}

NewtonReport newton(Flowsheet& f, Vec& u, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups) {
  LinearSolver solver;
  return newton(f, u, acc, tolerance, max_iterations, holdups, solver);
}

NewtonReport newton(Flowsheet& f, Vec& u, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups, LinearSolver& solver) {
  NewtonReport rep;
  Vec R, du;
  for (;;) {
    f.evaluate(u, acc, R, holdups);
    if (R.size() == 0) break;  // a flowsheet of sources only has nothing to solve
    if (!R.allFinite()) return rep;
    Eigen::Index worst = 0;
    rep.residual = R.cwiseAbs().maxCoeff(&worst);
    rep.worst = static_cast<std::size_t>(worst);
    if (rep.residual < tolerance && rep.iterations > 0) break;
    if (rep.iterations >= max_iterations) return rep;
    if (!solver.solve(f, R, du)) return rep;
    if (!du.allFinite()) return rep;
    const double lam = f.step_limit(u, du);
    u += lam * du;
    f.project(u);
    ++rep.iterations;
  }
  rep.converged = true;
  return rep;
}

void RefitPrediction::record(bool predicted, bool paid, bool held_back, bool refreshed) {
  if (predicted)
    pays = paid && !refreshed;  // a prediction the check refused did not save the re-solve
  else if (!held_back)
    pays = refreshed;
  held_back_last = held_back;
  refreshed_last = refreshed;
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
    res.fitted_models = provider_.fitted_models();
    const TallyAttachment attached(provider_, tally_);
    const auto t0 = std::chrono::steady_clock::now();

    clock_(0.0);
    tally_.model_error = {};
    f_.at_time(0.0);
    f_.start();
    Vec u = f_.initial_guess();
    Vec held;
    int refreshes = 0;
    const int iters = settle(u, held, refreshes, res);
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
      tally_.model_error = {};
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
    res.counters = tally_.counters;
    res.linear_algebra_s = solver_.seconds;
    res.factorisations = solver_.factorisations;
    res.symbolic_analyses = solver_.analyses;
    return res;
  }

 private:
  // The initial steady state. When Newton's method does not reach it from the units' guess (a
  // column's guess is far from its profile), the equations are marched in pseudo-time by
  // implicit Euler from the guess with growing steps, and the steady solve is tried again from
  // each point reached, until it converges.
  int settle(Vec& u, Vec& held, int& refreshes, RunResult& res) {
    constexpr int kMaxRefreshes = 50, kMaxSettlingSteps = 80;
    int iterations = 0;
    try {
      return solve_with_refresh(u, 0.0, Accumulation{}, held, refreshes, kMaxRefreshes);
    } catch (const SolveError&) {
    }
    Vec R;
    f_.begin_solve();
    f_.evaluate(u, Accumulation{}, R, held);
    double dt = s_.step_s;
    for (int k = 0; k < kMaxSettlingSteps; ++k) {
      Accumulation acc;
      acc.steady = false;
      acc.dt_s = dt;
      acc.base = held;
      Vec trial = u, trial_held;
      try {
        iterations += solve_with_refresh(trial, 0.0, acc, trial_held, refreshes, s_.max_refreshes_per_step);
      } catch (const SolveError&) {
        dt /= 4.0;
        continue;
      }
      ++res.settling_steps;
      u = trial;
      held = trial_held;
      dt *= 2.0;
      if (k % 4 != 3) continue;
      Vec steady = u, steady_held;
      try {
        iterations += solve_with_refresh(steady, 0.0, Accumulation{}, steady_held, refreshes, kMaxRefreshes);
        u = steady;
        held = steady_held;
        return iterations;
      } catch (const SolveError&) {
      }
    }
    return iterations + solve_with_refresh(u, 0.0, Accumulation{}, held, refreshes, kMaxRefreshes);
  }

  // Solves the equations, then lets the units refresh; a refresh beyond tolerance makes the
  // same equations be solved again. Returns the Newton iterations used.
  int solve_with_refresh(Vec& u, double t_end, const Accumulation& acc, Vec& held, int& refreshes,
                         int max_refreshes) {
    int iterations = 0;
    for (;;) {
      f_.at_time(t_end);
      f_.begin_solve();
      Vec trial = u;
      const NewtonReport rep = newton(f_, trial, acc, s_.newton_tolerance, s_.max_newton_iterations, held, solver_);
      iterations += rep.iterations;
      if (!rep.converged) {
        std::ostringstream m;
        m << provider_.name() << " mode: Newton's method did not converge at t = " << t_end << " s after "
          << rep.iterations << " iterations (largest scaled residual " << rep.residual << ", in the equation of "
          << f_.unknown_name(rep.worst) << ")";
        if (const std::string why = f_.why_not_solved(trial); !why.empty()) m << "; " << why;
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
    // Fitted models are refitted at the step's predicted end while that saves re-solves
    // (RefitPrediction).
    const bool known = has_before_ && s_.refit_at_prediction;
    const bool predict = known && prediction_.wanted();
    const bool held_back = known && prediction_.pays && !predict;
    bool paid = false;
    if (predict) {
      const Vec change = predicted_change(u, h);
      Vec predicted = u + f_.step_limit(u, change) * change;
      f_.project(predicted);
      paid = f_.prepare_step(predicted);
    }
    Vec trial = u;
    Vec held;
    const int refreshes_before = refreshes;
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
    std::swap(u_two_before_, u_before_);
    u_before_ = u;
    h_before_ = has_before_ ? last_h_ : 0.0;
    u = trial;
    prediction_.record(predict, paid, held_back, refreshes != refreshes_before);
    // The holdups stay as the solve found them, with the models it used, also when the models
    // are refitted afterwards: the next step's accumulation is then a difference of two holdups
    // that both carry the models' extrapolation error, which largely cancels.
    before_ = now_;
    now_ = held;
    has_before_ = true;
    last_h_ = h;
  }

  // The change from u over a step h to its end: by the parabola through the last three points
  // when they are h apart, else by the line through the last two.
  Vec predicted_change(const Vec& u, double h) const {
    const auto same = [h](double other) { return std::fabs(h - other) < 1e-12 * h; };
    if (same(last_h_) && same(h_before_)) return 2.0 * u - 3.0 * u_before_ + u_two_before_;
    return (h / last_h_) * (u - u_before_);
  }

  void record(RunResult& res, const Vec& u, double t, int iterations, int refreshes) {
    res.samples.push_back({t, f_.values(u, t), iterations, refreshes, tally_.model_error});
  }

  Flowsheet& f_;
  PropertyProvider& provider_;
  PropertyTally tally_;  // the run's, attached to the provider while it runs
  const IntegratorSettings& s_;
  Clock clock_;
  LinearSolver solver_;
  Vec now_, before_;  // holdups at the last two accepted points
  // The unknowns at the two points before the last, and the step between them (0 while the
  // earlier one is not known).
  Vec u_before_, u_two_before_;
  double h_before_ = 0.0;
  RefitPrediction prediction_;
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
