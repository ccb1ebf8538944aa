/*
 * Reruns one case at several tray counts and lays out what each size costs in each mode as a
 * fixed-width text table. The file is parsed to JSON once; for each size a copy is edited, parsed
 * into a case and run in a session of its own, local mode before rigorous, so that the rigorous
 * row can be divided by the local one. The linear-algebra cost per factorisation and unknown is
 * collected on the way, and its ratio of last to first size closes the table. The text is
 * returned, not printed.
 */
#include "app/scaling.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "case/case_file.h"
#include "app/report.h"
#include "app/session.h"

namespace lpsim {

namespace {

struct Figures {
  double wall_s = 0.0, platform_s = 0.0, linear_algebra_s = 0.0, module_s = 0.0;
  long platform_calls = 0, module_calls = 0, newton = 0, factorisations = 0, refreshes = 0, resolves = 0, fits = 0;
};

// Only the wall time is a median over the repetitions; every other figure is overwritten in each
// pass and so comes from the last run.
Figures run_mode(Session& session, Mode mode, int repeat) {
  std::vector<double> wall;
  Figures f;
  for (int k = 0; k < repeat; ++k) {
    const RunResult r = session.run(mode, {});
    wall.push_back(r.wall_s);
    f.platform_s = r.platform_s;
    f.linear_algebra_s = r.linear_algebra_s;
    // The module's timer also runs while the module is inside the platform, so that share is taken
    // off: total platform time less the host's own. With 2.0 s in the module, 1.5 s in the
    // platform and 0.3 s of that from the host, 2.0 - 1.2 = 0.8 s remain. The floor keeps timer
    // noise from giving a negative time.
    f.module_s = std::max(0.0, r.counters.module_s - (r.platform_s - r.counters.host_platform_s));
    f.platform_calls = r.platform_calls;
    f.module_calls = r.counters.evaluations + r.counters.parameter_calls;
    f.newton = r.newton_iterations;
    f.factorisations = r.factorisations;
    f.refreshes = r.counters.refreshes;
    f.resolves = r.counters.model_error_resolves;
    f.fits = r.counters.parameter_calls;
  }
  f.wall_s = median(wall);
  return f;
}

}  // namespace

std::string tray_scaling_table(const std::string& case_path, const std::vector<int>& trays,
                               const std::string& module_path, int repeat) {
  std::ifstream in(case_path);
  if (!in) throw CaseError("", "cannot open case file " + case_path + " (" + std::strerror(errno) + ")");
  const nlohmann::json doc = nlohmann::json::parse(in);
  std::ostringstream o;
  char line[320];
  // The widths here must match those of the row format further down, or the headings shift off
  // their columns.
  const char* format = "%6s %9s %-9s %9s %7s %7s %8s %8s %7s %10s %12s %10s %10s %10s %14s %9s\n";
  std::snprintf(line, sizeof line, format, "trays", "unknowns", "mode", "wall [s]", "Newton", "factor-", "data-set",
                "re-solves", "fits", "platform", "module", "platform", "module", "lin. alg.", "lin. alg. per",
                "speed-up");
  o << line;
  std::snprintf(line, sizeof line, format, "", "", "", "", "iter.", "ised", "refresh.", "(error)", "", "calls",
                "calls", "[s]", "own [s]", "[s]", "fact.+unk.[ns]", "");
  o << line;
  // Per mode: the linear algebra per factorisation and unknown of each size, for the ratio of the
  // largest size's over the smallest's (1 for linear growth).
  std::vector<double> per_local, per_rigorous;
  for (const int n_trays : trays) {
    nlohmann::json d = doc;
    bool found = false;
    for (auto& u : d["units"])
      if (u.value("type", "") == "column") {
        u["trays"] = n_trays;
        // Integer division: 9 trays give feed tray 5, and 10 trays give 5 as well.
        u["feed_tray"] = (n_trays + 1) / 2;
        found = true;
      }
    if (!found) throw CaseError("units", "the case has no column whose trays could be varied");
    // Parsed after the edit, so the new tray count passes through the same reading as one written
    // in the file.
    const Case c = parse_case(d, case_path, platform_component_id, platform_component_ids());
    Session session(c, module_path, true);
    const Figures local = run_mode(session, Mode::local, repeat);
    const Figures rigorous = run_mode(session, Mode::rigorous, repeat);
    const std::size_t n = c.n();
    // With 3 components and 10 trays: 4 + 10 * 11 + 10 = 124 unknowns.
    const std::size_t unknowns = n + 1 + static_cast<std::size_t>(n_trays) * (2 * n + 5) + 2 * n + 4;
    for (const auto& [name, f] : {std::pair{"local", local}, std::pair{"rigorous", rigorous}}) {
      const double per = f.factorisations > 0 ? 1e9 * f.linear_algebra_s / (static_cast<double>(f.factorisations) *
                                                                            static_cast<double>(unknowns))
                                              : 0.0;
      (std::string(name) == "local" ? per_local : per_rigorous).push_back(per);
      char speed[32] = "";
      if (std::string(name) == "rigorous") std::snprintf(speed, sizeof speed, "%.2fx", f.wall_s / local.wall_s);
      std::snprintf(line, sizeof line,
                    "%6d %9zu %-9s %9.4f %7ld %7ld %8ld %8ld %7ld %10ld %12ld %10.4f %10.4f %10.4f %14.1f %9s\n",
                    n_trays, unknowns, name, f.wall_s, f.newton, f.factorisations, f.refreshes, f.resolves, f.fits,
                    f.platform_calls,
                    f.module_calls, f.platform_s, f.module_s, f.linear_algebra_s, per, speed);
      o << line;
    }
  }
  // The size test comes first because front() needs a non-empty vector; the others avoid dividing
  // by zero when the first size had no factorisation. First and last follow the order of the given
  // list.
  if (trays.size() > 1 && per_local.front() > 0.0 && per_rigorous.front() > 0.0) {
    std::snprintf(line, sizeof line,
                  "host linear algebra per factorisation and unknown, %d trays over %d trays: local %.2f, "
                  "rigorous %.2f\n",
                  trays.back(), trays.front(), per_local.back() / per_local.front(),
                  per_rigorous.back() / per_rigorous.front());
    o << line;
  }
  o << "(wall: median of " << repeat
    << " run(s) per mode; the rest from the last; Newton iter.: every linear solve with a residual\n"
       " evaluation, chord steps with the last factorisation included; factorised: Jacobians factorised;\n"
       " data-set refreshes: numbers returned negative; re-solves (error): solves repeated for the models'\n"
       " error; fits: parameter-procedure calls; module calls: evaluation, stage and parameter procedures;\n"
       " module own: time in the module's entry points outside the platform; lin. alg.: the host's Jacobian\n"
       " assembly, factorisations and solves, per factorisation and unknown in the next column: flat when the\n"
       " host's linear algebra grows linearly with the trays)\n";
  return o.str();
}

}  // namespace lpsim
