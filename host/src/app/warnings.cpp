/*
 * Recognises cases that run but may mislead, and words the findings as warnings. One check reads
 * the case alone, one counts the repeated steps of a finished run, and a watcher compares the
 * pressures of holdups with those of their inlets while the run goes on. The watcher keeps
 * pointers to the flowsheet's streams, so the flowsheet must outlive it; it observes sample by
 * sample and gives its texts at the end. The section for the summary drops repeated texts.
 */
#include "app/warnings.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace lpsim {

namespace {

// A pressure rise smaller than this is the solver's rounding, not the case's doing.
constexpr double kPressureRiseBar = 1e-3;

std::string number(double v, int digits = 4) {
  std::ostringstream o;
  o.precision(digits);
  o << v;
  return o.str();
}

}  // namespace

std::vector<std::string> case_warnings(const Case& c) {
  std::vector<std::string> w;
  if (!c.free_water_method.empty()) return w;
  for (const CaseUnit& u : c.units)
    if (u.type == "free_water_drum")
      w.push_back("unit " + u.id + " is a free_water_drum and the case names no free_water_method: its free water "
                  "takes the property method " + c.property_method +
                  " (\"free_water_method\": \"STEAM\" gives the steam tables, IAPWS-IF97)");
  return w;
}

std::vector<std::string> run_warnings(const Case& c, const RunResult& r) {
  std::vector<std::string> w;
  if (r.samples.size() < 2) return w;
  // The first sample is the initial steady state, not a step.
  const auto resolved = std::count_if(r.samples.begin() + 1, r.samples.end(), [](const Sample& s) { return s.refreshes > 0; });
  const auto steps = static_cast<long>(r.samples.size() - 1);
  // Exactly half is still accepted: of 100 steps, 50 solved again give no warning and 51 do.
  if (2 * resolved <= steps) return w;
  std::string cause;
  // The settings are tried in this order and the first that applies is named, so k_relaxation
  // hides a refit_at_prediction that is off as well.
  if (c.solver.k_relaxation)
    cause = "solver.k_relaxation is true: the relaxed K-values move the models at every step (false is the default)";
  else if (!c.solver.refit_at_prediction)
    cause = "solver.refit_at_prediction is false: every step starts with the models of its start";
  else
    cause = "solver.refresh_tolerance and solver.model_error_limit (" + number(c.solver.model_error_limit) +
            ") decide when a step is solved again";
  w.push_back(r.mode + " mode solved " + std::to_string(resolved) + " of its " + std::to_string(steps) +
              " steps again (after a refresh beyond tolerance or for local-model error); " + cause);
  return w;
}

PressureWatch::PressureWatch(const Case& c, const Flowsheet& f) {
  const std::vector<Column> columns = f.columns();
  for (const CaseUnit& u : c.units) {
    const auto column = std::find_if(columns.begin(), columns.end(), [&](const Column& k) { return k.name == u.id + ".P_bar"; });
    // Units without a pressure among the run's columns have nothing to compare and are left out.
    if (column == columns.end()) continue;
    const auto& units = f.units();
    // A unit that raises pressure is meant to stand above its inlet.
    if (std::any_of(units.begin(), units.end(), [&](const auto& k) { return k->id() == u.id && k->raises_pressure(); })) continue;
    for (const std::string& inlet : u.inlets) {
      const std::size_t dot = inlet.find('.');
      const std::string source = inlet.substr(0, dot), port = dot == std::string::npos ? "" : inlet.substr(dot + 1);
      for (const auto& unit : f.units()) {
        if (unit->id() != source) continue;
        const std::vector<std::string> ports = unit->outlet_ports();
        // An inlet named by the unit's id alone means outlet 0. A port that is not found gives k =
        // ports.size(), which the test below refuses.
        const auto k = port.empty() ? 0 : static_cast<std::size_t>(std::find(ports.begin(), ports.end(), port) - ports.begin());
        if (k < std::max<std::size_t>(ports.size(), 1))
          entries_.push_back({u.id, inlet, static_cast<std::size_t>(column - columns.begin()), &std::as_const(*unit).outlet(k)});
      }
    }
  }
}

void PressureWatch::observe(const RunResult& r) {
  if (r.samples.empty()) return;
  const Sample& s = r.samples.back();
  // Only the largest rise is kept, with the time and both pressures of that moment. Since rise_bar
  // starts at zero, a holdup that stays below its inlet leaves its entry untouched. A holdup at
  // 5.2 bar on an inlet at 5.0 bar records 0.2 bar, well above the threshold for a warning.
  for (Entry& e : entries_) {
    if (e.column >= s.values.size()) continue;
    const double rise = s.values[e.column] - e.stream->P.value;
    if (rise > e.rise_bar) e.rise_bar = rise, e.t_s = s.t_s, e.holdup_bar = s.values[e.column], e.inlet_bar = e.stream->P.value;
  }
}

std::vector<std::string> PressureWatch::warnings() const {
  std::vector<std::string> w;
  for (const Entry& e : entries_)
    if (e.rise_bar > kPressureRiseBar)
      w.push_back("the pressure of " + e.unit + " rose to " + number(e.holdup_bar) + " bar (at " + number(e.t_s) +
                  " s), above the " + number(e.inlet_bar) + " bar of its inlet " + e.inlet +
                  ": the inlet's flow is held as given, where a real one would fall or turn back");
  return w;
}

std::string warnings_section(const std::vector<std::string>& warnings) {
  std::vector<std::string> once;
  for (const std::string& w : warnings)
    if (std::find(once.begin(), once.end(), w) == once.end()) once.push_back(w);
  if (once.empty()) return {};
  std::string text = "\nwarnings (the case runs, but may not mean what it says):\n";
  for (const std::string& w : once) text += "  - " + w + "\n";
  return text;
}

}  // namespace lpsim
