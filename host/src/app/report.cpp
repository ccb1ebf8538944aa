/*
 * Turns the results of the local and rigorous runs of a case into a comparison, a printed summary,
 * CSV files and a plot. agreement_key decides which columns are compared and under which name, for
 * compare as well as for the list of checked columns. Samples and columns of the two modes are
 * matched by their index, up to the shorter of the two. The summary is built section by section in
 * one string stream, with medians from Timings where it holds runs of the mode. The plot comes
 * from a Python process started without a shell, and its failure is returned as text, not thrown.
 */
#include "app/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lpsim {

// The texts are shared: compare looks them up in its own table, and the limits file writes the
// same four names. A null result means that the column takes no part in the comparison, so callers
// must test for it.
const char* agreement_key(Kind k) {
  switch (k) {
    case Kind::temperature: return "T_C";
    case Kind::pressure: return "P_bar";
    case Kind::phase_fraction: return "vapour_fraction";
    case Kind::mole_fraction: return "mole_fraction";
    default: return nullptr;
  }
}

// Keeps one largest absolute difference for each of the four kinds, over all columns of that kind,
// with the time and column where it occurred. Rows are paired by sample number and not by time,
// and the time noted is the local run's.
Deviation compare(const RunResult& local, const RunResult& rigorous) {
  Deviation d;
  const std::size_t count = std::min(local.samples.size(), rigorous.samples.size());
  const std::size_t columns = std::min(local.columns.size(), rigorous.columns.size());
  for (std::size_t j = 0; j < columns; ++j) {
    const char* key = agreement_key(local.columns[j].kind);
    if (!key) continue;
    // Needs an entry for each text that agreement_key can return: the search result below is
    // dereferenced without a test for the end of the table.
    const std::pair<std::string_view, LargestDifference*> kinds[] = {
        {"T_C", &d.T_C}, {"P_bar", &d.P_bar}, {"vapour_fraction", &d.vapour_fraction}, {"mole_fraction", &d.mole_fraction}};
    // The key has the same four texts as the table, so a match is found for each column that gets
    // here.
    LargestDifference* kind = std::find_if(std::begin(kinds), std::end(kinds), [&](const auto& k) { return k.first == key; })->second;
    for (std::size_t k = 0; k < count; ++k) {
      const double diff = std::fabs(local.samples[k].values[j] - rigorous.samples[k].values[j]);
      // Not a number counts as the largest difference.
      if (diff > kind->value || std::isnan(diff)) *kind = {std::isnan(diff) ? INFINITY : diff, local.samples[k].t_s, local.columns[j].name};
    }
  }
  return d;
}

// Any mode other than "local" is filed as rigorous. The wall and platform times are appended
// together, so the same index in both lists is the same run.
void Timings::add(const RunResult& r) {
  (r.mode == "local" ? local_s : rigorous_s).push_back(r.wall_s);
  (r.mode == "local" ? local_platform_s : rigorous_platform_s).push_back(r.platform_s);
}

// The platform time is already in the wall time once, so only factor - 1 times it is added. With 2
// s local of which 1 s platform, 10 s rigorous of which 8 s platform and factor 10, this gives 11
// s and 82 s, a speed-up of about 7.45. A local time that is not positive gives 0 instead of a
// division.
double projected_speedup(double local_s, double local_platform_s, double rigorous_s, double rigorous_platform_s,
                         double factor) {
  const double local = local_s + (factor - 1.0) * local_platform_s;
  const double rigorous = rigorous_s + (factor - 1.0) * rigorous_platform_s;
  return local > 0.0 ? rigorous / local : 0.0;
}

// Takes the vector by value, so sorting leaves the caller's run order alone; the speed-up ratios
// rely on that order. {3, 1, 2} gives 2, {4, 1, 3, 2} gives 2.5, and an empty list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

namespace {

// The units' own words for what they call of the platform in each mode, each said once, in the
// order of the case's units; the calls both modes make are said once for both.
struct PlatformCalls {
  std::vector<std::string> local, rigorous, both;
};

// Sorts each unit's calls by comparing its own two lists: local {A, B} with rigorous {B, C} puts A
// under local, C under rigorous and B under both.
PlatformCalls platform_calls_of(const Case& c) {
  PlatformCalls p;
  // A linear search instead of a set, because a set would lose the order in which the units name
  // their calls.
  const auto add = [](std::vector<std::string>& to, const std::string& s) {
    if (std::find(to.begin(), to.end(), s) == to.end()) to.push_back(s);
  };
  for (const CaseUnit& u : c.units) {
    for (const std::string& s : u.local_platform_calls) {
      const bool in_both = std::find(u.rigorous_platform_calls.begin(), u.rigorous_platform_calls.end(), s) !=
                           u.rigorous_platform_calls.end();
      add(in_both ? p.both : p.local, s);
    }
    // Runs after the local loop, which has by then put this unit's shared calls into both; they
    // are skipped here so as not to appear twice.
    for (const std::string& s : u.rigorous_platform_calls)
      if (std::find(p.both.begin(), p.both.end(), s) == p.both.end()) add(p.rigorous, s);
  }
  return p;
}

// Gives "a", "a and b" or "a, b and c". The first part is tested before the last, so a single part
// gets no "and"; no parts give an empty text.
std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (std::size_t i = 0; i < parts.size(); ++i) s += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return s;
}

// The text in lines of at most width characters, each started by indent.
std::string wrapped(const std::string& text, const std::string& first, const std::string& indent, std::size_t width) {
  std::string out, line = first;
  std::istringstream words(text);
  std::string w;
  bool empty = true;
  while (words >> w) {
    // The test for empty lets a word longer than the width stand whole on its own line; without it
    // such a word would leave a line holding only the indent before it.
    if (!empty && line.size() + 1 + w.size() > width) {
      out += line + "\n";
      line = indent;
      empty = true;
    }
    if (!empty) line += ' ';
    line += w;
    empty = false;
  }
  return out + line + "\n";
}

// The note under the table on what the platform-call counts hold, for this case's units.
std::string platform_calls_note(const Case& c) {
  // Only the groups that have calls are named, joined by semicolons after a colon; when the units
  // name none, the sentence goes on straight after "counts them".
  const PlatformCalls p = platform_calls_of(c);
  std::vector<std::string> what;
  if (!p.local.empty()) what.push_back("in local mode " + joined(p.local));
  if (!p.rigorous.empty()) what.push_back("in rigorous mode " + joined(p.rigorous));
  if (!p.both.empty()) what.push_back("in both " + joined(p.both));
  std::string text = "(platform calls: every call of the platform's thermodynamic entry points, as the platform counts them";
  for (std::size_t i = 0; i < what.size(); ++i) text.append(i == 0 ? ": " : "; ").append(what[i]);
  text.append(
      ". Projected: this run's time outside the platform plus its platform time times the factor; a projection, "
      "not a measurement. The split of the wall time is of the last run; the module's own time is shown where a "
      "unit times its calls of the module, the column does)");
  return wrapped(text, "  ", "   ", 103);
}

}  // namespace

namespace {

// Fixed means digits after the point: 12.345 with one digit and " %" gives "12.3 %". A stream of
// its own keeps the format away from the summary's stream.
std::string fixed(double v, int digits, const char* suffix = "") {
  std::ostringstream s;
  s << std::fixed << std::setprecision(digits) << v << suffix;
  return s.str();
}

// Four significant digits, not four decimals: 12.3456 gives "12.35" and 0.123456 gives "0.1235".
// From 10000 on the default format turns to an exponent, so 12345.6 gives "1.235e+04".
std::string seconds(double v) {
  std::ostringstream s;
  s << std::setprecision(4) << v;
  return s.str();
}

// "one run of each mode" or "median of 5 runs of each mode".
std::string runs_text(std::size_t runs) {
  return runs == 1 ? "one run of each mode" : "median of " + std::to_string(runs) + " runs of each mode";
}

// Below this wall time one run's timing swings with the machine's load.
constexpr double kShortRun_s = 5.0;

// What the timings of the speed-up rest on, when that is one run: how long it was and how to
// repeat it.
std::string timing_note(std::size_t runs, const Timings& t) {
  // With several runs the median already damps the swings, so there is no note. The test for empty
  // lists protects the front() calls below.
  if (runs != 1 || t.local_s.empty() || t.rigorous_s.empty()) return {};
  // The shorter of the two runs picks the advice, since the ratio is no steadier than its less
  // steady part: 2 s local against 60 s rigorous still counts as short.
  const double shortest = std::min(t.local_s.front(), t.rigorous_s.front());
  std::string text = "timing: one run of each mode (" + seconds(t.local_s.front()) + " s local, " +
                     seconds(t.rigorous_s.front()) + " s rigorous)";
  text += shortest < kShortRun_s ? ": a run this short swings with the machine's load; --repeat 11 gives the median of 11 "
                                   "runs of each mode, taskset -c 2 pins it to one core"
                                 : "; --repeat 5 gives the median of 5";
  return wrapped(text, "  ", "   ", 103);
}

// What the model-error table shows, so that a row above its limit is not read as a broken rule.
std::string model_error_note(int max_resolves) {
  return wrapped("(the models a step was solved with against a fresh fit at its solution, the largest relative "
                 "difference over the run; enthalpies relative to cp T, T in kelvin. These are the errors after "
                 "a step's first solve (with the models fitted at its predicted end where it had them): a step "
                 "beyond the limit was then solved again with the fresh fit, counted above as a refresh beyond "
                 "tolerance or a re-solve for local-model error, up to " + std::to_string(max_resolves) +
                     " times, so an error above its limit here is the one a re-solve mended)",
                 "  ", "   ", 103);
}

// The summary's sections, one column per run.
class Summary {
 public:
  // Only references are kept, so the case, the list of runs, the runs it points to and the timings
  // must outlive the object. The sections append to one stream in the order they are called.
  Summary(const Case& c, const std::vector<const RunResult*>& runs, const Timings& timings)
      : c_(c), runs_(runs), timings_(timings),
        repeated_(timings.local_s.size() > 1 || timings.rigorous_s.size() > 1) {}

  // The integrator as the case chose it; IDA with its tolerances and output interval.
  std::string integrator_line() const {
    // The text ends in a bare number because header() appends the unit: "step 0.5" becomes "step
    // 0.5 s to 3600 s". Any integrator other than "ida" and "bdf2" is shown as implicit Euler.
    std::ostringstream m;
    const SolverSettings& s = c_.solver;
    if (s.integrator == "ida")
      m << "IDA (variable-order BDF, KLU), tolerances " << s.relative_tolerance << " / " << s.absolute_tolerance
        << ", output every " << s.step_s;
    else
      m << (s.integrator == "bdf2" ? "BDF2" : "implicit Euler") << " with Newton, step " << s.step_s;
    return m.str();
  }

  // Has to come first, for the column titles and because later sections leave fixed or scientific
  // notation set in the stream, which would change how the end time prints.
  void header() {
    o_ << "\nlpsim: " << c_.name << "\n  units:";
    for (const CaseUnit& u : c_.units) o_ << " " << u.id << " (" << u.type << ")";
    o_ << "\n  " << c_.n() << " components, " << c_.property_method << ", " << integrator_line() << " s to "
       << c_.solver.end_s << " s\n\n";
    o_ << std::left << std::setw(38) << "" << std::right;
    for (const RunResult* r : runs_) o_ << std::setw(kWidth) << r->mode;
    o_ << "\n";
  }

  void counts() {
    // For counts that belong to the fitted local models: a dash in the rigorous column says "does
    // not apply", where a 0 would read as a measured result.
    const auto dash_if_rigorous = [](const RunResult& r, long v) {
      return r.mode == "rigorous" ? std::string("-") : std::to_string(v);
    };
    row("time steps", [](const RunResult& r) { return std::to_string(r.steps); });
    row("Newton iterations", [](const RunResult& r) { return std::to_string(r.newton_iterations); });
    row("steps retried in halves", [](const RunResult& r) { return std::to_string(r.step_retries); });
    row("data-set refreshes (negative number)",
        [&](const RunResult& r) { return dash_if_rigorous(r, r.counters.refreshes); });
    row("re-solves for local-model error",
        [&](const RunResult& r) { return dash_if_rigorous(r, r.counters.model_error_resolves); });
    row("parameter-procedure calls (fits)",
        [&](const RunResult& r) { return dash_if_rigorous(r, r.counters.parameter_calls); });
    row("  of them at predicted step ends",
        [&](const RunResult& r) { return dash_if_rigorous(r, r.counters.predicted_fits); });
    row("platform calls (as the platform counts)", [](const RunResult& r) { return std::to_string(r.platform_calls); });
    row("module procedure calls", [](const RunResult& r) { return std::to_string(r.counters.evaluations); });
    row("  of them without derivatives", [](const RunResult& r) {
      return std::to_string(r.counters.value_only_evaluations);
    });
    // The rigorous stage relations by their value-only procedures (residuals without a
    // Jacobian) and by their forms with derivatives.
    row("  rigorous stages, values only (SPYKX*)", [&](const RunResult& r) {
      // The other way round from dash_if_rigorous: here it is the local column that gets the dash.
      return r.mode == "rigorous" ? std::to_string(r.counters.rigorous_stage_value_calls) : std::string("-");
    });
    row("  rigorous stages, with derivatives (*D)", [&](const RunResult& r) {
      return r.mode == "rigorous" ? std::to_string(r.counters.rigorous_stage_derivative_calls) : std::string("-");
    });
  }

  // The first three rows use medians when there are repetitions, while the split below them uses
  // the times of the run itself. With repetitions the parts therefore need not add up to the wall
  // time shown above them.
  void times() {
    row(repeated_ ? "wall time, median of runs [s]" : "wall time [s]", [&](const RunResult& r) { return seconds(wall(r)); });
    row(repeated_ ? "  of it in the platform, median [s]" : "  of it in the platform [s]",
        [&](const RunResult& r) { return seconds(in_platform(r)); });
    // With repetitions this is the ratio of two medians, which may come from different runs. A
    // wall time of zero gives 0 %.
    row("  share in the platform",
        [&](const RunResult& r) { return fixed(wall(r) > 0.0 ? 100.0 * in_platform(r) / wall(r) : 0.0, 1, " %"); });
    // Where the (last) run's time went: the host's linear algebra, the module's own work (timed
    // where a unit times its module calls: the column), the platform, and the rest of the host.
    row("  host linear algebra [s]", [&](const RunResult& r) { return seconds(r.linear_algebra_s); });
    // module_s includes the platform calls made from within the module. These are the platform's
    // total less what the host called itself: 5 s in the module, 4 s in the platform and 1 s of
    // that from the host leave 5 - (4 - 1) = 2 s. The lower bound keeps small timing differences
    // from showing as negative time.
    const auto module_own = [](const RunResult& r) {
      return std::max(0.0, r.counters.module_s - (r.platform_s - r.counters.host_platform_s));
    };
    // A module time of zero means that no unit timed its calls, so a dash is shown; that time then
    // stays in the host's rest below.
    row("  module, outside the platform [s]", [&](const RunResult& r) {
      return r.counters.module_s > 0.0 ? seconds(module_own(r)) : std::string("-");
    });
    // What is left of the wall time: 10 s with 4 s platform, 1 s linear algebra and 2 s module
    // gives 3 s.
    row("  host, the rest [s]", [&](const RunResult& r) {
      return seconds(std::max(0.0, r.wall_s - r.platform_s - r.linear_algebra_s - module_own(r)));
    });
    // Both numbers are joined into one string because a field width holds for the next output
    // only; written separately, they would break the column.
    row("factorisations (new structures)", [](const RunResult& r) {
      return std::to_string(r.factorisations) + " (" + std::to_string(r.symbolic_analyses) + ")";
    });
    if (c_.solver.integrator == "ida") integrator_counts();
  }

  // What IDA did: its internal steps (time steps above are output times), the rejected ones, the
  // highest order, its evaluations (residual-only and with the Jacobian) and factorisations, and
  // the re-initialisations after events and refused refits.
  void integrator_counts() {
    // The counter is passed as a pointer to member, so one lambda serves every counter of type
    // long, read from each run in turn.
    const auto count = [this](const char* label, long IntegratorCounts::*field) {
      row(label, [field](const RunResult& r) { return std::to_string(r.integrator.*field); });
    };
    count("IDA internal steps", &IntegratorCounts::steps);
    count("  rejected (error test, corrector)", &IntegratorCounts::rejected);
    row("  highest order", [](const RunResult& r) { return std::to_string(r.integrator.max_order); });
    count("  nonlinear iterations", &IntegratorCounts::nonlinear_iterations);
    count("  residual evaluations", &IntegratorCounts::residuals);
    count("  Jacobian evaluations", &IntegratorCounts::jacobians);
    count("  factorisations (KLU)", &IntegratorCounts::factorisations);
    count("  re-initialisations", &IntegratorCounts::reinitialisations);
    count("  short steps onto consistent values", &IntegratorCounts::short_steps);
    count("  relations switched at roots", &IntegratorCounts::relation_switches);
  }

  // Prints nothing unless both modes have timings. The speed-up is the median of the ratios of
  // paired runs, not the ratio of the medians, so it can differ slightly from what the wall time
  // rows give.
  void speedups() {
    if (timings_.local_s.empty() || timings_.rigorous_s.empty()) return;
    const RunResult* local = nullptr;
    const RunResult* rigorous = nullptr;
    // If a mode occurs more than once in the list, its last run is taken.
    for (const RunResult* r : runs_) (r->mode == "local" ? local : rigorous) = r;
    std::vector<double> ratios;
    for (std::size_t k = 0; k < std::min(timings_.local_s.size(), timings_.rigorous_s.size()); ++k)
      ratios.push_back(timings_.rigorous_s[k] / timings_.local_s[k]);
    // Leaves the first run's column blank and puts the value under the second; the width is one
    // less than the column's to make room for the "x".
    const auto speedup_row = [&](const std::string& label, double value, const std::string& after) {
      o_ << std::left << std::setw(38) << label << std::right << std::setw(kWidth) << "" << std::setw(kWidth - 1)
         << std::fixed << std::setprecision(2) << value << "x" << after << "\n";
    };
    speedup_row("speed-up (rigorous / local)", median(ratios), "   " + runs_text(ratios.size()));
    // Needs a run of each mode, as wall() and in_platform() take a run to pick the mode's timings.
    // The projection starts from the medians and not from the paired ratios.
    if (local && rigorous)
      for (const double factor : {10.0, 100.0})
        speedup_row("projected, platform " + fixed(factor, 0) + "x costlier",
                    projected_speedup(wall(*local), in_platform(*local), wall(*rigorous), in_platform(*rigorous), factor),
                    "   (projection, " + runs_text(ratios.size()) + ")");
    o_ << timing_note(ratios.size(), timings_);
  }

  void notes() {
    for (const RunResult* r : runs_)
      if (!r->note.empty()) o_ << "  " << r->note << "\n";
    o_ << platform_calls_note(c_);
  }

  void model_errors() {
    for (const RunResult* r : runs_) {
      // Runs without fitted models have no errors to show and get no table.
      if (!r->fitted_models) continue;
      o_ << "\nlargest local-model error over the run,    error      limit   at t [s]\n"
            "measured after a step's first solve\n";
      for (std::size_t p = 0; p < kModelProperties; ++p) {
        // Relies on the order of ModelProperty: K_free_water and everything after it are the
        // optional rows, so a property placed behind it is also hidden while its peak is zero.
        const ModelErrorPeak& e = r->model_error_peaks[p];
        // Free water's and a second liquid's rows only for flowsheets that have them.
        if (p >= static_cast<std::size_t>(ModelProperty::K_free_water) && e.value == 0.0) continue;
        // The widths 38, 12, 11 and 11 match the heading above. The notation is set anew for each
        // number because it stays in force in the stream: scientific for error and limit, fixed
        // for the time.
        o_ << std::left << std::setw(38) << model_property_label(p) << std::right << std::scientific
           << std::setprecision(2) << std::setw(12) << e.value << std::setw(11) << c_.solver.model_error_limit
           << std::fixed << std::setprecision(0) << std::setw(11) << e.t_s << "\n";
      }
      o_ << model_error_note(c_.solver.max_refreshes_per_step);
    }
  }

  // A difference that was not a number arrives here as infinity, so it is marked EXCEEDED against
  // any finite limit. A value equal to its limit is still ok.
  void deviations(const Deviation& dev) {
    const Agreement& a = c_.agreement;
    o_ << "\nlargest deviation, local - rigorous        deviation   accepted   at t [s]\n";
    const auto line = [&](const char* label, const LargestDifference& d, double accepted) {
      o_ << std::left << std::setw(38) << label << std::right << std::scientific << std::setprecision(2)
         << std::setw(12) << d.value << std::setw(11) << accepted << std::fixed << std::setprecision(0) << std::setw(11)
         << d.t_s << (d.value <= accepted ? "   ok" : "   EXCEEDED") << (d.where.empty() ? "" : "   (" + d.where + ")")
         << "\n";
    };
    line("temperature [C]", dev.T_C, a.T_C);
    line("pressure [bar]", dev.P_bar, a.P_bar);
    line("phase fraction of a holdup [-]", dev.vapour_fraction, a.vapour_fraction);
    line("mole fraction, x and y [-]", dev.mole_fraction, a.mole_fraction);
    o_ << (dev.within(a) ? "\nThe two modes agree within the case's tolerances.\n"
                         : "\nThe two modes do NOT agree within the case's tolerances.\n");
  }

  std::string text() const { return o_.str(); }

 private:
  static constexpr int kWidth = 16;

  // Calls value once for each run and prints what it returns right-aligned in that run's column.
  // The width is set again each time because the stream drops it after one output. A label longer
  // than 38 characters is not cut but pushes the row's columns to the right.
  template <class Value>
  void row(const char* label, Value value) {
    o_ << std::left << std::setw(38) << label << std::right;
    for (const RunResult* r : runs_) o_ << std::setw(kWidth) << value(*r);
    o_ << "\n";
  }
  // A run's wall time and platform time: the medians over the repetitions, else the run's own.
  double wall(const RunResult& r) const {
    // Mode chooses the list, so two runs of the same mode show the same median.
    const auto& t = r.mode == "local" ? timings_.local_s : timings_.rigorous_s;
    return t.empty() ? r.wall_s : median(t);
  }
  double in_platform(const RunResult& r) const {
    const auto& t = r.mode == "local" ? timings_.local_platform_s : timings_.rigorous_platform_s;
    return t.empty() ? r.platform_s : median(t);
  }

  const Case& c_;
  const std::vector<const RunResult*>& runs_;
  const Timings& timings_;
  const bool repeated_;
  std::ostringstream o_;
};

}  // namespace

// The order of the calls is the order of the printed sections. A null dev leaves out the
// deviations, and speedups() leaves itself out when a mode has no timings.
std::string summary_table(const Case& c, const std::vector<const RunResult*>& runs, const Deviation* dev,
                          const Timings& timings) {
  Summary s(c, runs, timings);
  s.header();
  s.counts();
  s.times();
  s.speedups();
  s.notes();
  s.model_errors();
  if (dev) s.deviations(*dev);
  return s.text();
}

// Throws if the file cannot be opened. An existing file is overwritten.
void write_trajectory_csv(const std::string& path, const RunResult& r) {
  std::ofstream f(path);
  if (!f) throw std::runtime_error("cannot write " + path);
  f << "t_s";
  for (const Column& c : r.columns) f << ',' << c.name;
  f << ",newton_iterations,refreshes";
  // The same flag governs the header here and the rows below; the two must change together, or the
  // names no longer stand over their values.
  if (r.fitted_models)
    for (std::size_t p = 0; p < kModelProperties; ++p) f << ",model_error_" << model_property_key(p);
  f << '\n' << std::setprecision(10);
  for (const Sample& s : r.samples) {
    f << s.t_s;
    for (double v : s.values) f << ',' << v;
    f << ',' << s.newton_iterations << ',' << s.refreshes;
    if (r.fitted_models)
      for (double e : s.model_error.value) f << ',' << e;
    f << '\n';
  }
  if (!f) throw std::runtime_error("cannot write " + path);
}

// Writes the limits under the names that write_checked_csv puts in its second column, so a reader
// can look up a column's limit through that name. The model_error limit belongs to no checked
// column.
void write_limits_csv(const std::string& path, const Case& c) {
  std::ofstream f(path);
  if (!f) throw std::runtime_error("cannot write " + path);
  const Agreement& a = c.agreement;
  f << "quantity,limit\n" << std::setprecision(10) << "T_C," << a.T_C << "\nP_bar," << a.P_bar << "\nvapour_fraction,"
    << a.vapour_fraction << "\nmole_fraction," << a.mole_fraction << "\nmodel_error," << c.solver.model_error_limit
    << "\n";
  if (!f) throw std::runtime_error("cannot write " + path);
}

void write_checked_csv(const std::string& path, const RunResult& r) {
  std::ofstream f(path);
  if (!f) throw std::runtime_error("cannot write " + path);
  f << "column,limit\n";
  // The second field is the name of a limit and not its value. Columns without a key are left out,
  // as compare skips them too.
  for (const Column& c : r.columns)
    if (const char* key = agreement_key(c.kind)) f << c.name << ',' << key << '\n';
  if (!f) throw std::runtime_error("cannot write " + path);
}

// Keeps the sign, so a positive value means that local is higher, and covers every shared column,
// also those that compare skips. Columns are paired by position under the local run's names, so
// both modes must list their shared columns first and in the same order.
void write_deviation_csv(const std::string& path, const RunResult& local, const RunResult& rigorous) {
  std::ofstream f(path);
  if (!f) throw std::runtime_error("cannot write " + path);
  // The unknowns and reported quantities that both modes have, local - rigorous, under the
  // names of the trajectory files.
  const std::size_t columns = std::min(local.columns.size(), rigorous.columns.size());
  f << "t_s";
  for (std::size_t j = 0; j < columns; ++j) f << ',' << local.columns[j].name;
  f << '\n' << std::setprecision(6);
  const std::size_t count = std::min(local.samples.size(), rigorous.samples.size());
  for (std::size_t k = 0; k < count; ++k) {
    f << local.samples[k].t_s;
    for (std::size_t j = 0; j < columns; ++j) f << ',' << local.samples[k].values[j] - rigorous.samples[k].values[j];
    f << '\n';
  }
  if (!f) throw std::runtime_error("cannot write " + path);
}

namespace {

// How a program ran: whether it started, its exit status (-1: killed by a signal) and the last
// line it wrote to its error output.
struct ProgramRun {
  bool started = false;
  int status = -1;
  std::string last_error_line;
};

// Runs a program with its arguments (no shell); quiet: its standard output is discarded and its
// error output kept for the message.
ProgramRun run_program(const std::vector<std::string>& args, bool quiet) {
  // Holds pointers into the strings of args, which must stay unchanged until the program is
  // started. The closing null pointer marks the end of the list for posix_spawnp.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2] = {-1, -1};
  if (quiet && pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These steps are carried out in the child: output 1 goes to /dev/null, output 2 into the pipe,
  // and the read end, which only the parent uses, is closed.
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  }
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  std::string error_output;
  if (quiet) {
    // The parent has to close its own write end first: read reports the end of the data only once
    // no write end is open, so the loop below would otherwise wait forever.
    close(pipe_fds[1]);
    char buffer[4096];
    // Read before waitpid, because a child that fills the pipe blocks until someone empties it and
    // would never exit. If the start failed there is no child, and the loop is skipped.
    for (ssize_t n; rc == 0 && (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) error_output.append(buffer, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
  }
  if (rc != 0) return run;
  run.started = true;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  while (!error_output.empty() && (error_output.back() == '\n' || error_output.back() == ' ')) error_output.pop_back();
  // Without a newline rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken.
  // Trailing newlines were removed before, or the last line would come out empty.
  run.last_error_line = error_output.substr(error_output.rfind('\n') + 1);
  return run;
}

// What a failed run of python -c code says: its exit status and its last words.
std::string failure_text(const std::string& python, const std::string& code, const ProgramRun& run) {
  std::string text = python + " -c \"" + code + "\" ";
  // started is tested first because a program that never started also has status -1 and would be
  // reported as killed.
  text += !run.started      ? "could not be started"
          : run.status < 0 ? "was killed by a signal"
                           : "exited with status " + std::to_string(run.status);
  return text + (run.last_error_line.empty() ? " without a word" : ": " + run.last_error_line);
}

}  // namespace

// An empty result means that the interpreter works. Importing sys needs no installed package, so a
// failure points to the interpreter itself and not to matplotlib.
std::string interpreter_problem(const std::string& python) {
  const ProgramRun run = run_program({python, "-c", "import sys"}, true);
  if (run.started && run.status == 0) return {};
  return "--python " + python + ": not a Python interpreter that runs (" + failure_text(python, "import sys", run) +
         "); name one with matplotlib, or pass --no-plot";
}

// Returns the path of the picture or a text starting with "note:", so a missing plot does not end
// the program. matplotlib is tried first, which separates a missing package from a fault in the
// script.
std::string make_plot(const std::string& python, const std::string& script, const std::string& out_dir) {
  const ProgramRun import = run_program({python, "-c", "import matplotlib"}, true);
  if (!import.started || import.status != 0)
    return "note: no plot: " + failure_text(python, "import matplotlib", import) +
           " (install Debian's python3-matplotlib); the CSV files are written";
  // Not quiet, so the script's own messages reach the user and the note below need not repeat
  // them.
  const ProgramRun plot = run_program({python, script, out_dir}, false);
  if (!plot.started || plot.status != 0)
    return "note: the plot script " + script + " failed; the CSV files are written";
  // The name is fixed here and must match the one the script gives its picture.
  return out_dir + "/trajectories.png";
}

}  // namespace lpsim
