#include "numerics/newton.h"

#include <cmath>
#include <sstream>

namespace lpsim {

namespace {

constexpr double kSmallestStep = 1e-6;
constexpr double kTenfold = 0.1;

}  // namespace

NewtonReport newton(DaeSystem& f, double t, Vec& u, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups, LinearSolver& solver, Chord chord) {
  NewtonReport rep;
  Vec R, du;
  double last_residual = INFINITY;
  for (;;) {
    f.residual(t, u, acc, R, holdups);
    if (R.size() == 0) break;  // a flowsheet of sources only has nothing to solve
    if (!R.allFinite()) return rep;
    Eigen::Index worst = 0;
    rep.residual = R.cwiseAbs().maxCoeff(&worst);
    rep.worst = static_cast<std::size_t>(worst);
    if (rep.residual < tolerance && rep.iterations > 0) break;
    if (rep.iterations >= max_iterations) return rep;
    const double contraction = rep.residual / last_residual;
    if (chord == Chord::while_contracting && rep.iterations > 0 && !(contraction < kTenfold)) chord = Chord::none;
    const bool use_last = chord == Chord::while_contracting ||
                          (chord == Chord::where_it_finishes &&
                           (rep.iterations == 0 || rep.residual * contraction < tolerance));
    last_residual = rep.residual;
    if (!(use_last && solver.solve_with_last_factorisation(R, du)) && !solver.solve(f, R, du)) return rep;
    if (!du.allFinite()) return rep;
    const double lam = f.step_limit(u, du);
    // A direction the limits cut to almost nothing comes from a nearly singular Jacobian: taking
    // even that sliver can throw the state far out (a temperature of 1e10 K), where the property
    // methods refuse it; the solve fails instead, and the caller retries with a shorter step.
    if (!(lam > kSmallestStep)) return rep;
    u += lam * du;
    f.project(u);
    ++rep.iterations;
  }
  rep.converged = true;
  return rep;
}

int solve_with_refresh(DaeSystem& s, Vec& y, double t, const Accumulation& acc, Vec& holdups, int& refreshes,
                       int max_refreshes, const NewtonSettings& settings, LinearSolver& solver) {
  int iterations = 0;
  bool resolve = false;
  for (;;) {
    s.begin_solve();
    Vec trial = y;
    // A re-solve starts where the last solve converged, with models refitted there: the last
    // factorisation serves it while its iterations contract fast. Where the settings reuse the
    // factorisation (and it is worth keeping), every solve, a re-solve too, starts with it and
    // takes it again only where it finishes.
    const bool reuse = settings.reuse_factorisation && LinearSolver::factorisation_worth_keeping(s.size());
    const Chord chord = reuse ? Chord::where_it_finishes : resolve ? Chord::while_contracting : Chord::none;
    const NewtonReport rep =
        newton(s, t, trial, acc, settings.tolerance, settings.max_iterations, holdups, solver, chord);
    iterations += rep.iterations;
    if (!rep.converged) {
      std::ostringstream m;
      m << settings.label << " mode: Newton's method did not converge at t = " << t << " s after " << rep.iterations
        << " iterations (largest scaled residual " << rep.residual << ", in the equation of "
        << s.unknown_name(rep.worst) << ")";
      if (const std::string why = s.why_not_solved(trial); !why.empty()) m << "; " << why;
      throw SolveError(m.str());
    }
    y = trial;
    // A refresh beyond tolerance has already stored the new parameters; the step is solved
    // again with them unless it has been solved again too often.
    if (!s.after_solve(y)) return iterations;
    if (++refreshes > max_refreshes) return iterations;
    resolve = true;
  }
}

}  // namespace lpsim
