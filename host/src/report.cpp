/*
 * Compares a local run with a rigorous one and turns the results into a terminal summary, CSV
 * files and a plot. The functions share no state: compare reduces two runs to a Deviation, which
 * summary_table prints beside the accepted limits, while the CSV writers read the samples
 * directly. All of them depend on the same order of a sample's vector u: T, P, n liquid fractions,
 * n vapour fractions, then the two holdups. make_plot hands the output directory to an external
 * script and reports failure as text rather than by an exception.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lpsim {

namespace {

// Columns of one sample: T, P, vapour fraction, holdups, flows, duty, x..., y...
std::size_t ix(std::size_t i) { return 2 + i; }

}  // namespace

// Samples are paired by index, not by time, so both runs must have recorded at the same time
// points. When one run is shorter, its length ends the comparison; with no samples every deviation
// stays 0. The times stored are those of the local run.
Deviation compare(const Case& c, const RunResult& local, const RunResult& rigorous) {
  Deviation d;
  const std::size_t n = c.n(), count = std::min(local.samples.size(), rigorous.samples.size());
  // Strictly greater, so the earliest of equal maxima keeps its time. A NaN fails every ordinary
  // comparison and would pass unnoticed; it is stored as INFINITY instead, which no finite limit
  // accepts and no later finite difference replaces.
  auto raise = [](double diff, double& max, double& at, double t) {
    if (diff > max || std::isnan(diff)) {
      max = std::isnan(diff) ? INFINITY : diff;
      at = t;
    }
  };
  for (std::size_t k = 0; k < count; ++k) {
    const Sample& a = local.samples[k];
    const Sample& b = rigorous.samples[k];
    raise(std::fabs(a.u[0] - b.u[0]), d.T_C, d.t_T, a.t_s);
    raise(std::fabs(a.u[1] - b.u[1]), d.P_bar, d.t_P, a.t_s);
    raise(std::fabs(a.vapour_fraction - b.vapour_fraction), d.vapour_fraction, d.t_vf, a.t_s);
    for (std::size_t i = 0; i < 2 * n; ++i) {
      const double before = d.mole_fraction;
      raise(std::fabs(a.u[ix(i)] - b.u[ix(i)]), d.mole_fraction, d.t_z, a.t_s);
      // The loop runs through x and then y, so i modulo n gives the component: with n = 3, i = 4
      // is "y " and component 1. The name is rewritten only when the maximum changed, which keeps
      // it with the value it describes.
      if (d.mole_fraction != before) d.z_where = (i < n ? "x " : "y ") + c.components[i % n];
    }
  }
  return d;
}

// Takes its own copy because it sorts. An even count gives the mean of the middle two: {4, 1, 3,
// 2} sorts to 1, 2, 3, 4 and returns 2.5. An empty list gives 0 rather than reading outside the
// vector.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Builds the whole text in memory, with one column for each run in the order given. A null dev
// leaves out the deviation table, and the speed-up line appears only when both modes have timings.
std::string summary_table(const Case& c, const std::vector<const RunResult*>& runs, const Deviation* dev,
                          const Timings& timings) {
  std::ostringstream o;
  o << "\nlpsim: " << c.name << "\n  " << c.n() << " components, " << c.property_method << ", "
    << (c.solver.integrator == "bdf2" ? "BDF2" : "implicit Euler") << " with Newton, step " << c.solver.step_s
    << " s to " << c.solver.end_s << " s\n\n";
  const int w = 16;
  o << std::left << std::setw(38) << "" << std::right;
  for (const RunResult* r : runs) o << std::setw(w) << r->mode;
  o << "\n";
  auto row = [&](const char* label, auto value) {
    o << std::left << std::setw(38) << label << std::right;
    for (const RunResult* r : runs) o << std::setw(w) << value(*r);
    o << "\n";
  };
  // The rigorous mode fits no local models, so its refresh and fit counts are shown as a dash
  // instead of a 0 that could be read as a result.
  auto dash_if_rigorous = [](const RunResult& r, long v) {
    return r.mode == "rigorous" ? std::string("-") : std::to_string(v);
  };
  row("time steps", [](const RunResult& r) { return std::to_string(r.steps); });
  row("Newton iterations", [](const RunResult& r) { return std::to_string(r.newton_iterations); });
  row("steps retried in halves", [](const RunResult& r) { return std::to_string(r.step_retries); });
  row("data-set refreshes (negative number)",
      [&](const RunResult& r) { return dash_if_rigorous(r, r.counters.refreshes); });
  row("pFlash2_par calls (rigorous fits)",
      [&](const RunResult& r) { return dash_if_rigorous(r, r.counters.parameter_calls); });
  row("rigorous platform calls", [](const RunResult& r) { return std::to_string(r.counters.platform_calls); });
  row("module procedure calls", [](const RunResult& r) { return std::to_string(r.counters.evaluations); });
  const bool repeated = timings.local_s.size() > 1 || timings.rigorous_s.size() > 1;
  row(repeated ? "wall time, median of runs [s]" : "wall time [s]", [&](const RunResult& r) {
    // Without repeated timings for the mode, the run's own wall time is shown. Any mode other than
    // "local" reads the rigorous timings.
    const auto& t = r.mode == "local" ? timings.local_s : timings.rigorous_s;
    std::ostringstream s;
    s << std::fixed << std::setprecision(3) << (t.empty() ? r.wall_s : median(t));
    return s.str();
  });
  if (!timings.local_s.empty() && !timings.rigorous_s.empty()) {
    // Repetition k of one mode is divided by repetition k of the other, and the median is taken of
    // these ratios, not of the times. Local times 1 and 2 s with rigorous times 10 and 30 s give
    // ratios 10 and 15, hence 12.5; the medians' ratio would be 13.3. Unpaired repetitions are
    // dropped.
    std::vector<double> ratios;
    for (std::size_t k = 0; k < std::min(timings.local_s.size(), timings.rigorous_s.size()); ++k)
      ratios.push_back(timings.rigorous_s[k] / timings.local_s[k]);
    // The blank field skips the first run's column. The number is one narrower than a column so
    // that the "x" after it completes the second column's width.
    o << std::left << std::setw(38) << (repeated ? "speed-up (rigorous / local, median)" : "speed-up (rigorous / local)")
      << std::right << std::setw(w) << "" << std::setw(w - 1) << std::fixed << std::setprecision(2) << median(ratios)
      << "x";
    if (repeated) o << "   over " << ratios.size() << " runs of each mode";
    o << "\n";
  }
  for (const RunResult* r : runs)
    if (!r->note.empty()) o << "  " << r->note << "\n";
  o << "  (rigorous platform calls: in local mode the pFlash2_par fits, each evaluating the platform's phase\n"
       "   monitors a few times; in rigorous mode the SPYKXD calls and the monitor calls, whose pressure and\n"
       "   composition derivatives the host forms by forward differences)\n";
  if (dev) {
    const Agreement& a = c.agreement;
    o << "\nlargest deviation, local - rigorous        deviation   accepted   at t [s]\n";
    auto line = [&](const char* label, double v, double accepted, double t, const std::string& where) {
      // Scientific and fixed notation stay set on a stream, so each line sets both again: the
      // deviation and its limit in scientific form, the time in whole seconds. The test for "ok"
      // is inclusive, as in Deviation::within, so the lines and the closing verdict agree.
      o << std::left << std::setw(38) << label << std::right << std::scientific << std::setprecision(2)
        << std::setw(12) << v << std::setw(11) << accepted << std::fixed << std::setprecision(0) << std::setw(11) << t
        << (v <= accepted ? "   ok" : "   EXCEEDED") << (where.empty() ? "" : "   (" + where + ")") << "\n";
    };
    line("temperature [C]", dev->T_C, a.T_C, dev->t_T, "");
    line("pressure [bar]", dev->P_bar, a.P_bar, dev->t_P, "");
    line("vapour fraction of the holdup [-]", dev->vapour_fraction, a.vapour_fraction, dev->t_vf, "");
    line("mole fraction, x and y [-]", dev->mole_fraction, a.mole_fraction, dev->t_z, dev->z_where);
    o << (dev->within(a) ? "\nThe two modes agree within the case's tolerances.\n"
                         : "\nThe two modes do NOT agree within the case's tolerances.\n");
  }
  return o.str();
}

// Replaces an existing file at path and throws when it cannot be opened. The header and the rows
// below must keep the same column order, since nothing else ties them together.
void write_trajectory_csv(const std::string& path, const Case& c, const RunResult& r) {
  std::ofstream f(path);
  if (!f) throw std::runtime_error("cannot write " + path);
  const std::size_t n = c.n();
  f << "t_s,T_C,P_bar,vapour_fraction,liquid_holdup_kmol,vapour_holdup_kmol,liquid_kmol_per_h,vapour_kmol_per_h,"
       "duty_kW";
  for (const auto& id : c.components) f << ",x_" << id;
  for (const auto& id : c.components) f << ",y_" << id;
  f << ",newton_iterations,refreshes\n";
  f << std::setprecision(10);
  for (const Sample& s : r.samples) {
    // The holdups follow the 2n mole fractions in u: with n = 3 they are u[8] and u[9]. Flows are
    // held per second and written per hour, so 0.01 kmol/s appears as 36.
    f << s.t_s << ',' << s.u[0] << ',' << s.u[1] << ',' << s.vapour_fraction << ',' << s.u[2 + 2 * n] << ','
      << s.u[3 + 2 * n] << ',' << s.liquid_kmol_per_s * 3600.0 << ',' << s.vapour_kmol_per_s * 3600.0 << ','
      << s.duty_kW;
    for (std::size_t i = 0; i < 2 * n; ++i) f << ',' << s.u[2 + i];
    f << ',' << s.newton_iterations << ',' << s.refreshes << '\n';
  }
}

// Writes signed differences, local minus rigorous, where compare keeps absolute ones; the sign
// shows which mode lies higher. Rows are paired by index and end with the shorter run, as in
// compare.
void write_deviation_csv(const std::string& path, const Case& c, const RunResult& local, const RunResult& rigorous) {
  std::ofstream f(path);
  if (!f) throw std::runtime_error("cannot write " + path);
  const std::size_t n = c.n();
  f << "t_s,dT_C,dP_bar,dvapour_fraction";
  for (const auto& id : c.components) f << ",dx_" << id;
  for (const auto& id : c.components) f << ",dy_" << id;
  f << '\n' << std::setprecision(6);
  const std::size_t count = std::min(local.samples.size(), rigorous.samples.size());
  for (std::size_t k = 0; k < count; ++k) {
    const Sample& a = local.samples[k];
    const Sample& b = rigorous.samples[k];
    f << a.t_s << ',' << a.u[0] - b.u[0] << ',' << a.u[1] - b.u[1] << ',' << a.vapour_fraction - b.vapour_fraction;
    for (std::size_t i = 0; i < 2 * n; ++i) f << ',' << a.u[2 + i] - b.u[2 + i];
    f << '\n';
  }
}

namespace {

// Runs a program with its arguments (no shell); true when it exits with 0.
bool run_program(const std::vector<std::string>& args, bool silent) {
  // The pointers refer to the strings in args, which must stay alive and unchanged until the spawn
  // returns. The argument list has to end with a null pointer.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Redirects standard output and standard error in the child only, so a probe expected to fail
  // prints nothing on the user's terminal.
  if (silent) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument must be a path to the program. The
  // child inherits this process's environment.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A nonzero code means no child was started, so there is nothing to wait for.
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  // A child ended by a signal has no exit code; WIFEXITED is tested first so that it counts as a
  // failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Tries the import first, silently, so that a missing matplotlib gives its own note instead of a
// Python traceback. The script itself runs with its output visible, so its error messages reach
// the user.
std::string make_plot(const std::string& python, const std::string& script, const std::string& out_dir) {
  if (!run_program({python, "-c", "import matplotlib"}, true))
    return "note: no plot: " + python +
           " cannot import matplotlib (install Debian's python3-matplotlib); the CSV files are written";
  if (!run_program({python, script, out_dir}, false))
    return "note: the plot script " + script + " failed; the CSV files are written";
  return out_dir + "/trajectories.png";
}

}  // namespace lpsim
