#include "numerics/newton.h"

#include <sstream>

namespace lpsim {

NewtonReport newton(DaeSystem& f, double t, Vec& u, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups, LinearSolver& solver) {
  NewtonReport rep;
  Vec R, du;
  for (;;) {
    f.residual(t, u, acc, R, holdups);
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

int solve_with_refresh(DaeSystem& s, Vec& y, double t, const Accumulation& acc, Vec& holdups, int& refreshes,
                       int max_refreshes, const NewtonSettings& settings, LinearSolver& solver) {
  int iterations = 0;
  for (;;) {
    s.begin_solve();
    Vec trial = y;
    const NewtonReport rep = newton(s, t, trial, acc, settings.tolerance, settings.max_iterations, holdups, solver);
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
  }
}

}  // namespace lpsim
