// lpsim: an example host. It loads liblocalprops.so with dlopen, performs the handshake, opens a
// property context on the rigorous platform and solves a dynamic flash drum twice: with the
// module's local models (refreshed by pFlash2_par) and with rigorous properties at every Newton
// iteration; then it compares the two and reports the speed-up.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "local_properties.h"
#include "report.h"
#include "session.h"
#include "thermoplatform/platform.h"

using namespace lpsim;

namespace {

// One progress line on the terminal, rewritten in place; a plain line per tenth of the run
// when the output is not a terminal.
class ProgressLine {
 public:
  // Descriptor 2 is standard error, the stream the progress text is written to, so redirecting
  // only standard output leaves the in-place rewriting on.
  explicit ProgressLine(bool enabled) : enabled_(enabled), tty_(isatty(2) != 0) {}

  void show(const char* mode, const Sample& s, double end_s) {
    if (!enabled_) return;
    const int tenth = static_cast<int>(10.0 * s.t_s / end_s);
    if (!tty_ && tenth == last_tenth_) return;
    last_tenth_ = tenth;
    std::fprintf(stderr, "%s%-9s t = %6.0f / %.0f s   T = %7.2f C   P = %7.3f bar   vapour %5.2f %%   Newton %2d   refreshes %d%s",
                 tty_ ? "\r" : "", mode, s.t_s, end_s, s.u[0], s.u[1], 100.0 * s.vapour_fraction,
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

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"lpsim: a dynamic flash drum solved with local properties and with rigorous properties, compared"};
  std::string case_path = std::string(LPSIM_EXAMPLES_DIR) + "/flash_drum.json";
  std::string module_path;
  std::string out_dir = "lpsim-out";
  std::string mode_name = "both";
  std::string python = "/usr/bin/python3";
  int repeat = 1;
  int print_level = 0;
  std::string rigorous_jacobian = "differences";
  bool quiet = false, no_plot = false;
  app.add_option("case", case_path, "Case file (JSON)")->capture_default_str();
  app.add_option("--module", module_path, "Path of liblocalprops.so (default: beside this build)");
  app.add_option("--out", out_dir, "Directory for the CSV files, the summary and the plot")->capture_default_str();
  app.add_option("--mode", mode_name, "Which modes to run")->check(CLI::IsMember({"both", "local", "rigorous"}))
      ->capture_default_str();
  app.add_option("--repeat", repeat, "Run each mode N times and report the median wall times and speed-up")
      ->check(CLI::Range(1, 1000))->capture_default_str();
  app.add_option("--print-level", print_level, "The platform's diagnostic print level (TK_PRINT_LEVEL)")
      ->check(CLI::Range(0, 5))->capture_default_str();
  app.add_option("--python", python, "Python interpreter with matplotlib for the plot")->capture_default_str();
  app.add_option("--rigorous-jacobian", rigorous_jacobian,
                 "Rigorous mode: pressure and composition differences at every Newton iteration, or once per "
                 "solve (reuse)")
      ->check(CLI::IsMember({"differences", "reuse"}))
      ->capture_default_str();
  app.add_flag("--quiet", quiet, "No progress line and no informational module messages");
  app.add_flag("--no-plot", no_plot, "Write the CSV files only");
  CLI11_PARSE(app, argc, argv);
  if (module_path.empty()) module_path = default_module_path();

  try {
    const Case c = load_case(case_path, platform_knows_component);
    Session session(c, module_path, quiet);
    TK_PRINT_LEVEL = print_level;
    session.set_reuse_rigorous_derivatives(rigorous_jacobian == "reuse");

    ProgressLine progress_line(!quiet);
    session.sink().before_print = [&] { progress_line.clear(); };
    std::vector<Mode> modes;
    if (mode_name != "rigorous") modes.push_back(Mode::local);
    if (mode_name != "local") modes.push_back(Mode::rigorous);

    // The modes take turns, so both see the same machine load. A mode that fails (a procedure
    // the module lacks, a refusal, no convergence) is reported and the other mode still runs.
    std::vector<RunResult> last(modes.size());
    std::vector<bool> failed(modes.size(), false);
    std::vector<std::string> failures;
    Timings timings;
    for (int rep = 0; rep < repeat; ++rep) {
      for (std::size_t m = 0; m < modes.size(); ++m) {
        if (failed[m]) continue;
        const char* label = modes[m] == Mode::local ? "local" : "rigorous";
        try {
          last[m] = session.run(modes[m], [&](const Sample& s, double end_s) { progress_line.show(label, s, end_s); });
          progress_line.done();
          (modes[m] == Mode::local ? timings.local_s : timings.rigorous_s).push_back(last[m].wall_s);
        } catch (const std::exception& e) {
          progress_line.done();
          failed[m] = true;
          failures.push_back(std::string(label) + " mode failed: " + e.what());
          std::cerr << "lpsim: error: " << failures.back() << "\n";
        }
      }
    }
    std::vector<RunResult> results;
    for (std::size_t m = 0; m < modes.size(); ++m)
      if (!failed[m]) results.push_back(std::move(last[m]));
    if (results.empty()) return 1;

    std::filesystem::create_directories(out_dir);
    // Files of an earlier run that this one does not write again would be plotted as its own.
    for (const char* stale : {"local.csv", "rigorous.csv", "deviation.csv", "summary.txt", "trajectories.png"})
      std::filesystem::remove(std::filesystem::path(out_dir) / stale);
    std::vector<const RunResult*> runs;
    for (const auto& r : results) runs.push_back(&r);
    for (const auto& r : results) write_trajectory_csv(out_dir + "/" + r.mode + ".csv", c, r);
    Deviation dev;
    const bool both = results.size() == 2;
    if (both) {
      dev = compare(c, results[0], results[1]);
      write_deviation_csv(out_dir + "/deviation.csv", c, results[0], results[1]);
    }
    const std::string table = summary_table(c, runs, both ? &dev : nullptr, timings);
    std::cout << table;
    if (FILE* f = std::fopen((out_dir + "/summary.txt").c_str(), "w")) {
      std::fputs(table.c_str(), f);
      std::fclose(f);
    }
    std::cout << "\nwritten: ";
    for (const auto& r : results) std::cout << out_dir << "/" << r.mode << ".csv  ";
    if (both) std::cout << out_dir << "/deviation.csv  ";
    std::cout << out_dir << "/summary.txt\n";
    if (!no_plot) std::cout << "plot:    " << make_plot(python, LPSIM_PLOT_SCRIPT, out_dir) << "\n";
    for (const auto& f : failures) std::cout << "\nERROR: " << f << "\n";
    if (!failures.empty()) return 1;
    return both && !dev.within(c.agreement) ? 2 : 0;
  } catch (const CaseError& e) {
    std::cerr << "lpsim: error: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "\nlpsim: error: " << e.what() << "\n";
    return 1;
  }
}
