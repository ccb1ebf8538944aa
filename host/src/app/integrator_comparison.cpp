/*
 * Runs one case under two integrators in both modes and lays the results out as a text table.
 * Copies of the loaded case carry the integrator and step; each goes through its own session, and
 * the outcome, a result or a failure text, is turned into one row. A finer rigorous run comes
 * first, thinned to the output times, because the rows measure their deviation against it. A
 * failed run costs only its own figures, so the rest of the table is still printed.
 */
#include "app/integrator_comparison.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "app/report.h"
#include "app/session.h"
#include "thermoplatform/context.h"

namespace lpsim {

namespace {

// The reference steps at this fraction of the case's step.
constexpr int kReferenceDivision = 10;

// One integrator and mode over the repeats: the last run and the median wall time, or why it
// failed.
struct Variant {
  std::string integrator, mode;
  RunResult last;
  double wall_s = 0.0;
  std::string failure;
};

// The repeats share one session. An exception from opening it or from a run ends the remaining
// repeats and leaves wall_s at 0, while last may still hold an earlier repeat's result, so failure
// has to be checked before last is used.
Variant run_variant(const Case& c, Mode mode, const std::string& module_path, int repeat) {
  Variant v;
  v.integrator = c.solver.integrator;
  v.mode = mode == Mode::local ? "local" : "rigorous";
  std::vector<double> wall;
  try {
    Session session(c, module_path, true);
    for (int k = 0; k < repeat; ++k) {
      v.last = session.run(mode, {});
      wall.push_back(v.last.wall_s);
    }
    v.wall_s = median(wall);
  } catch (const std::exception& e) {
    v.failure = e.what();
  }
  return v;
}

// The case under another integrator (and step).
Case with_integrator(const Case& c, const std::string& integrator, double step_s) {
  Case d = c;
  d.solver.integrator = integrator;
  d.solver.step_s = step_s;
  return d;
}

// The reference's samples at the output times of a run with the case's step.
RunResult at_output_times(const RunResult& reference) {
  RunResult r = reference;
  r.samples.clear();
  // Matching by index needs one reference sample per fine step, the initial state included: with a
  // case step of 2 s the reference steps 0.2 s, and its samples 0, 10, 20 fall at 0, 2, 4 s.
  for (std::size_t k = 0; k < reference.samples.size(); k += kReferenceDivision) r.samples.push_back(reference.samples[k]);
  return r;
}

// What a run did, by its integrator's counts (IDA's own, or the fixed-step stepper's steps and
// Newton iterations).
struct Counts {
  long steps = 0, rejected = 0, nonlinear = 0, factorisations = 0;
  int order = 0;
};

Counts counts_of(const Variant& v) {
  const RunResult& r = v.last;
  Counts c;
  if (v.integrator == "ida") {
    c.steps = r.integrator.steps;
    c.rejected = r.integrator.rejected;
    c.order = r.integrator.max_order;
    c.nonlinear = r.newton_iterations;  // IDA's and those of the initial steady state
    // The two factorisation counts are separate and have to be added, whereas newton_iterations
    // already includes IDA's.
    c.factorisations = r.integrator.factorisations + r.factorisations;
  } else {
    // Each retry adds its two half steps: 100 steps with 3 retries count as 106.
    c.steps = r.steps + 2 * r.step_retries;
    c.rejected = r.step_retries;
    c.order = v.integrator == "bdf2" ? 2 : 1;
    c.nonlinear = r.newton_iterations;
    c.factorisations = r.factorisations;
  }
  return c;
}

// The kinds of quantity whose deviation is beyond the case's limit, with the largest.
std::string beyond(const Deviation& d, const Agreement& a) {
  // A value equal to its limit passes. A NaN fails the <= test and is therefore listed as beyond.
  std::string kinds;
  const auto add = [&](const char* kind, const LargestDifference& l, double limit) {
    if (l.value <= limit) return;
    char text[160];
    std::snprintf(text, sizeof text, "%s%s (%.2e at %s, t = %g s)", kinds.empty() ? "" : ", ", kind, l.value,
                  l.where.c_str(), l.t_s);
    kinds += text;
  };
  add("T", d.T_C, a.T_C);
  add("P", d.P_bar, a.P_bar);
  add("phase fraction", d.vapour_fraction, a.vapour_fraction);
  add("x", d.mole_fraction, a.mole_fraction);
  return kinds;
}

// local is the local run of the same integrator, needed for the speed-up of a rigorous row; it is
// null when the row is itself the local one.
std::string row(const Variant& v, const Variant* local, const RunResult& reference, const Agreement& limits) {
  char line[400];
  if (!v.failure.empty()) {
    std::snprintf(line, sizeof line, "%-8s %-9s failed: %s\n", v.integrator.c_str(), v.mode.c_str(), v.failure.c_str());
    return line;
  }
  const RunResult& r = v.last;
  const Counts c = counts_of(v);
  const bool fitted = v.mode == "local";
  char fits[24] = "-", resolves[24] = "-", speed[24] = "", dT[24] = "-", dx[24] = "-";
  std::string ok;
  if (fitted) {
    std::snprintf(fits, sizeof fits, "%ld", r.counters.parameter_calls);
    // A failed local run has no wall time to divide by, so the speed-up stays blank. Otherwise 3.0
    // s rigorous over 0.1 s local gives 30.00x.
    std::snprintf(resolves, sizeof resolves, "%ld", r.counters.refreshes + r.counters.model_error_resolves);
  } else if (local && local->failure.empty() && local->wall_s > 0.0) {
    std::snprintf(speed, sizeof speed, "%.2fx", v.wall_s / local->wall_s);
  }
  // Without reference samples both deviations stay "-" and no verdict is given.
  if (!reference.samples.empty()) {
    const Deviation d = compare(r, reference);
    std::snprintf(dT, sizeof dT, "%.2e", d.T_C.value);
    std::snprintf(dx, sizeof dx, "%.2e", d.mole_fraction.value);
    ok = d.within(limits) ? "ok" : "beyond the limit of " + beyond(d, limits);
  }
  // The column widths and their order must match the header format in integrator_comparison_table.
  // Wall time is converted from seconds to milliseconds here.
  std::snprintf(line, sizeof line, "%-8s %-9s %7ld %8ld %5d %8ld %9ld %8ld %8ld %7s %7s %9ld %10.3f %8s %9s %9s %s\n",
                v.integrator.c_str(), v.mode.c_str(), c.steps, c.rejected, c.order, c.nonlinear, r.residual_evaluations,
                r.jacobian_evaluations, c.factorisations, fits, resolves, r.platform_calls, 1e3 * v.wall_s, speed, dT, dx,
                ok.c_str());
  return line;
}

}  // namespace

std::string integrator_comparison_table(const std::string& case_path, const std::string& module_path, int repeat) {
  const Case c = load_case(case_path, platform_component_id, platform_component_ids());
  const double step = c.solver.step_s;
  const Case bdf2 = with_integrator(c, "bdf2", step), ida = with_integrator(c, "ida", step);
  const Case fine = with_integrator(c, "bdf2", step / kReferenceDivision);
  // One run is enough, since the reference's wall time is not reported. If it fails, at_outputs
  // stays empty and its error goes into the heading.
  const Variant reference = run_variant(fine, Mode::rigorous, module_path, 1);
  const RunResult at_outputs = reference.failure.empty() ? at_output_times(reference.last) : RunResult{};

  std::ostringstream o;
  o << "lpsim: " << c.name << ": BDF2 at its step of " << step << " s and IDA at its tolerances "
    << c.solver.relative_tolerance << " / " << c.solver.absolute_tolerance << " (output every " << step
    << " s), each in both modes, median wall time of " << repeat << (repeat == 1 ? " run" : " runs") << "\n";
  o << "reference: rigorous BDF2 at a step of " << step / kReferenceDivision << " s";
  if (!reference.failure.empty()) o << ": failed: " << reference.failure;
  o << "\n\n";
  char line[400];
  const char* format = "%-8s %-9s %7s %8s %5s %8s %9s %8s %8s %7s %7s %9s %10s %8s %9s %9s %4s\n";
  std::snprintf(line, sizeof line, format, "", "", "steps", "rejected", "order", "nonlin.", "residual", "Jacobian",
                "factor-", "fits", "re-", "platform", "wall [ms]", "speed-up", "from ref.", "from ref.", "");
  o << line;
  std::snprintf(line, sizeof line, format, "", "", "", "", "", "iter.", "evals", "evals", "isations", "", "solves",
                "calls", "", "", "T [C]", "x [-]", "");
  o << line;
  for (const Case* variant : {&bdf2, &ida}) {
    // The local run has to come before the rigorous one's row, which divides by its wall time.
    const Variant local = run_variant(*variant, Mode::local, module_path, repeat);
    const Variant rigorous = run_variant(*variant, Mode::rigorous, module_path, repeat);
    o << row(local, nullptr, at_outputs, c.agreement) << row(rigorous, &local, at_outputs, c.agreement);
  }
  o << "\n  steps: internal steps (BDF2: its fixed steps, halves counted); rejected: by IDA's error test or corrector "
       "(BDF2: steps retried in halves); nonlinear iterations and evaluations include the initial steady state; "
       "speed-up: rigorous over local wall time; from ref.: the largest deviation from the reference at the output "
       "times, ok where within the case's limits\n";
  return o.str();
}

}  // namespace lpsim
