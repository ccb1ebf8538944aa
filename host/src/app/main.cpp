// lpsim: an example host. It loads liblocalprops.so with dlopen, performs the handshake, opens a
// property context on the rigorous platform and solves a dynamic flash drum twice: with the
// module's local models (refreshed by pFlash2_par) and with rigorous properties at every Newton
// iteration; then it compares the two and reports the speed-up.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "case/case_file.h"
#include "case/case_schema.h"
#include "app/install_paths.h"
#include "app/report.h"
#include "app/integrator_comparison.h"
#include "app/scaling.h"
#include "app/session.h"
#include "app/warnings.h"
#include "thermoplatform/platform.h"

using namespace lpsim;

namespace {

// One progress line on the terminal, rewritten in place; a plain line per tenth of the run
// when the output is not a terminal.
class ProgressLine {
 public:
  explicit ProgressLine(bool enabled) : enabled_(enabled), tty_(isatty(2) != 0) {}

  void show(const char* mode, const RunResult& r, double end_s) {
    if (!enabled_) return;
    const Sample& s = r.samples.back();
    // The first temperature, pressure and phase fraction of the flowsheet.
    auto first = [&](Kind k) {
      for (std::size_t j = 0; j < r.columns.size(); ++j)
        if (r.columns[j].kind == k) return s.values[j];
      return 0.0;
    };
    const int tenth = static_cast<int>(10.0 * s.t_s / end_s);
    if (!tty_ && tenth == last_tenth_) return;
    last_tenth_ = tenth;
    std::fprintf(stderr, "%s%-9s t = %6.0f / %.0f s   T = %7.2f C   P = %7.3f bar   vapour %5.2f %%   Newton %2d   refreshes %d%s",
                 tty_ ? "\r" : "", mode, s.t_s, end_s, first(Kind::temperature), first(Kind::pressure),
                 100.0 * first(Kind::phase_fraction),
                 s.newton_iterations, s.refreshes, tty_ ? "\033[K" : "\n");
    shown_ = tty_;
  }
  void clear() {
    if (shown_) std::fprintf(stderr, "\r\033[K");
    shown_ = false;
  }
  void done() {
    if (shown_) std::fprintf(stderr, "\n");
    shown_ = false;
    last_tenth_ = -1;
  }

 private:
  bool enabled_, tty_;
  bool shown_ = false;
  int last_tenth_ = -1;
};

// What is wrong with the interpreter named by --python, in plain words; empty when it can run.
std::string check_python(const std::string& python, bool no_plot) {
  if (no_plot) return {};
  auto runnable = [](const std::string& path) { return access(path.c_str(), X_OK) == 0 && !std::filesystem::is_directory(path); };
  if (python.find('/') != std::string::npos) {
    if (runnable(python)) return interpreter_problem(python);
  } else if (const char* path = std::getenv("PATH")) {
    std::string dirs = path;
    for (std::size_t start = 0; start <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::string candidate = (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + python;
      if (runnable(candidate)) return interpreter_problem(candidate);
      start = end + 1;
    }
  }
  return "--python " + python + ": there is no such program to run (name a Python interpreter with matplotlib, "
         "or pass --no-plot)";
}

// Creates the output directory and makes sure a file can be written in it; the problem in plain
// words, or empty.
std::string check_output_directory(const std::string& out_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  if (ec || !fs::is_directory(out_dir))
    return "--out " + out_dir + ": cannot create the output directory (" + (ec ? ec.message() : "not a directory") + ")";
  const fs::path probe = fs::path(out_dir) / ".lpsim-write-check";
  FILE* f = std::fopen(probe.c_str(), "w");
  if (!f) return "--out " + out_dir + ": cannot write files in the output directory (" + std::strerror(errno) + ")";
  std::fclose(f);
  fs::remove(probe, ec);
  return {};
}

// What is wrong with the words of the command line that it does not take, in the order typed:
// an unknown option with the nearest the program has, or an argument too many.
std::string unexpected_words(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> left = app.remaining(), options;
  for (const CLI::Option* opt : app.get_options())
    for (const std::string& name : opt->get_lnames()) options.push_back("--" + name);
  std::string text;
  for (int k = 1; k < argc && !left.empty(); ++k) {
    const auto it = std::find(left.begin(), left.end(), argv[k]);
    if (it == left.end()) continue;
    const std::string word = argv[k];
    left.erase(it);
    text += text.empty() ? "" : "; ";
    text += word.size() > 1 && word[0] == '-' ? "unknown option " + word + " (the nearest is " + nearest(word, options) + ")"
                                              : "unexpected argument " + word + " (one case file at most)";
  }
  return text;
}

int usage_error(const std::string& what) {
  std::cerr << "lpsim: error: " << what << "\n       (lpsim --help lists the options)\n";
  return 1;
}

// The command line.
struct Options {
  std::string case_path = default_examples_dir() + "/flash_drum.json";
  std::string module_path;
  std::string out_dir = "lpsim-out";
  std::string mode_name = "both";
  std::string python = "/usr/bin/python3";
  int repeat = 1;
  int print_level = 0;
  std::string rigorous_jacobian = "exact";
  bool quiet = false, no_plot = false, reference = false;
  std::string scale_trays;
  bool compare_integrators = false;
};

void add_options(CLI::App& app, Options& o) {
  app.add_option("case", o.case_path, "Case file (JSON)")->capture_default_str();
  app.add_option("--module", o.module_path, "Path of liblocalprops.so (default: the installed module beside this program, else this build's)");
  app.add_option("--out", o.out_dir, "Directory for the CSV files, the summary and the plot")->capture_default_str();
  app.add_option("--mode", o.mode_name, "Which modes to run")->check(CLI::IsMember({"both", "local", "rigorous"}))
      ->capture_default_str();
  app.add_option("--repeat", o.repeat, "Run each mode N times and report the median wall times and speed-up")
      ->check(CLI::Range(1, 1000))->capture_default_str();
  app.add_option("--print-level", o.print_level, "The platform's diagnostic print level (TK_PRINT_LEVEL)")
      ->check(CLI::Range(0, 5))->capture_default_str();
  app.add_option("--python", o.python, "Python interpreter with matplotlib for the plot")->capture_default_str();
  app.add_option("--rigorous-jacobian", o.rigorous_jacobian,
                 "Rigorous mode: the platform's exact composition derivatives of the phase properties at every "
                 "Newton iteration, or once per solve (reuse); \"differences\" is the former name of exact")
      ->check(CLI::IsMember({"exact", "reuse", "differences"}))
      ->capture_default_str();
  app.add_option("--scale-trays", o.scale_trays,
                 "A column case run in both modes at each of these tray counts (e.g. 10,20,40), --repeat times "
                 "each; prints wall time, platform and module calls, the host's linear-algebra time and the "
                 "speed-up per size, and exits")
      ;
  app.add_flag("--compare-integrators", o.compare_integrators,
               "The case under BDF2 at its step and under IDA at its tolerances, each in both modes, --repeat times "
               "each, against rigorous BDF2 at a tenth of the step; prints steps, rejections, evaluations, "
               "factorisations, fits, platform calls, wall time, speed-up and deviation per run, and exits");
  app.add_flag("--quiet", o.quiet, "No progress line and no informational module messages");
  app.add_flag("--no-plot", o.no_plot, "Write the CSV files only");
  app.add_flag("--case-reference", o.reference, "Print the case-file reference (host/CASES.md) and exit");
}

// --scale-trays: the table, or an error; the program's exit code.
int scale_trays(const Options& o) {
  try {
    std::vector<int> trays;
    std::istringstream list(o.scale_trays);
    for (std::string item; std::getline(list, item, ',');) {
      std::size_t used = 0;
      const int n = std::stoi(item, &used);
      if (used != item.size() || n < 3 || n > 400) throw std::invalid_argument(item);
      trays.push_back(n);
    }
    std::cout << tray_scaling_table(o.case_path, trays, o.module_path, o.repeat);
    return 0;
  } catch (const std::invalid_argument& e) {
    std::cerr << "lpsim: error: --scale-trays " << o.scale_trays << ": expected tray counts from 3 to 400 separated by commas\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "lpsim: error: " << e.what() << "\n";
    return 1;
  }
}

// --compare-integrators: the table, or an error; the program's exit code.
int compare_integrators(const Options& o) {
  try {
    std::cout << integrator_comparison_table(o.case_path, o.module_path, o.repeat);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "lpsim: error: " << e.what() << "\n";
    return 1;
  }
}

// The runs of the modes asked for, repeat times each: the last result of each mode that ran,
// and what failed.
struct Runs {
  std::vector<RunResult> results;
  std::vector<std::string> failures;
  Timings timings;
  std::vector<std::string> warnings;
};

Runs run_modes(Session& session, const Options& o) {
  ProgressLine progress_line(!o.quiet);
  session.sink().before_print = [&] { progress_line.clear(); };
  std::vector<Mode> modes;
  if (o.mode_name != "rigorous") modes.push_back(Mode::local);
  if (o.mode_name != "local") modes.push_back(Mode::rigorous);
  // The modes take turns, so both see the same machine load. A mode that fails (a procedure
  // the module lacks, a refusal, no convergence) is reported and the other mode still runs.
  Runs runs;
  std::vector<RunResult> last(modes.size());
  std::vector<bool> failed(modes.size(), false);
  for (int rep = 0; rep < o.repeat; ++rep) {
    for (std::size_t m = 0; m < modes.size(); ++m) {
      if (failed[m]) continue;
      const char* label = modes[m] == Mode::local ? "local" : "rigorous";
      try {
        last[m] = session.run(modes[m], [&](const RunResult& r, double end_s) { progress_line.show(label, r, end_s); });
        progress_line.done();
        runs.timings.add(last[m]);
      } catch (const std::exception& e) {
        progress_line.done();
        failed[m] = true;
        runs.failures.push_back(std::string(label) + " mode failed: " + e.what());
        std::cerr << "lpsim: error: " << runs.failures.back() << "\n";
      }
    }
  }
  session.sink().before_print = nullptr;
  runs.warnings = session.warnings();
  for (std::size_t m = 0; m < modes.size(); ++m)
    if (!failed[m]) runs.results.push_back(std::move(last[m]));
  return runs;
}

// The CSV files, the summary and the plot of the runs; the program's exit code.
int write_outputs(const Case& c, const Runs& runs, const Options& o) {
  const std::vector<RunResult>& results = runs.results;
  const std::string& out_dir = o.out_dir;
  // Files of an earlier run that this one does not write again would be plotted as its own.
  for (const char* stale : {"local.csv", "rigorous.csv", "deviation.csv", "checked.csv", "limits.csv", "summary.txt",
                            "trajectories.png"})
    std::filesystem::remove(std::filesystem::path(out_dir) / stale);
  std::vector<const RunResult*> pointers;
  for (const auto& r : results) pointers.push_back(&r);
  for (const auto& r : results) write_trajectory_csv(out_dir + "/" + r.mode + ".csv", r);
  write_limits_csv(out_dir + "/limits.csv", c);
  Deviation dev;
  const bool both = results.size() == 2;
  if (both) {
    dev = compare(results[0], results[1]);
    write_deviation_csv(out_dir + "/deviation.csv", results[0], results[1]);
    write_checked_csv(out_dir + "/checked.csv", results[0]);
  }
  const std::string table = summary_table(c, pointers, both ? &dev : nullptr, runs.timings) + warnings_section(runs.warnings);
  std::cout << table;
  if (FILE* f = std::fopen((out_dir + "/summary.txt").c_str(), "w")) {
    std::fputs(table.c_str(), f);
    std::fclose(f);
  }
  std::cout << "\nwritten: ";
  for (const auto& r : results) std::cout << out_dir << "/" << r.mode << ".csv  ";
  if (both) std::cout << out_dir << "/deviation.csv  ";
  std::cout << out_dir << "/limits.csv  " << out_dir << "/summary.txt\n";
  if (!o.no_plot) std::cout << "plot:    " << make_plot(o.python, default_plot_script(), out_dir) << "\n";
  for (const auto& f : runs.failures) std::cout << "\nERROR: " << f << "\n";
  if (!runs.failures.empty()) return 1;
  return both && !dev.within(c.agreement) ? 2 : 0;
}

// The case in the modes asked for, with its outputs; the program's exit code.
int run_case(const Options& o) {
  try {
    const Case c = load_case(o.case_path, platform_component_id, platform_component_ids());
    Session session(c, o.module_path, o.quiet);
    std::cout << "case:    " << o.case_path << "\nmodule:  " << o.module_path << "\n";
    TK_PRINT_LEVEL = o.print_level;
    session.set_reuse_rigorous_derivatives(o.rigorous_jacobian == "reuse");
    const Runs runs = run_modes(session, o);
    if (runs.results.empty()) return 1;
    return write_outputs(c, runs, o);
  } catch (const CaseError& e) {
    std::cerr << "lpsim: error: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "\nlpsim: error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"lpsim: a dynamic flowsheet (by default a flash drum) solved with local properties and with rigorous "
               "properties, compared"};
  Options o;
  add_options(app, o);
  // Words the command line does not take are reported by the program itself, in the order typed.
  app.allow_extras();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help exits 0; every usage error exits 1 (CLI11's own codes are not the program's).
    if (e.get_exit_code() == 0) return app.exit(e);
    return usage_error(e.what());
  }
  if (!app.remaining().empty()) return usage_error(unexpected_words(app, argc, argv));
  if (o.reference) {
    std::cout << case_reference();
    return 0;
  }
  if (o.module_path.empty()) o.module_path = default_module_path();
  if (!o.scale_trays.empty()) return scale_trays(o);
  if (o.compare_integrators) return compare_integrators(o);
  for (const std::string& problem : {check_python(o.python, o.no_plot), check_output_directory(o.out_dir)})
    if (!problem.empty()) {
      std::cerr << "lpsim: error: " << problem << "\n";
      return 1;
    }
  return run_case(o);
}
