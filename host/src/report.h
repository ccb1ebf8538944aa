// What a run leaves behind: the comparison of the two modes, the summary table, the CSV files
// and the plot.
#pragma once

#include <string>
#include <vector>

#include "case_file.h"
#include "integrator.h"

namespace lpsim {

// Largest absolute difference local - rigorous over the common time points.
struct Deviation {
  double T_C = 0.0, P_bar = 0.0, vapour_fraction = 0.0, mole_fraction = 0.0;
  double t_T = 0.0, t_P = 0.0, t_vf = 0.0, t_z = 0.0;  // where each occurs
  std::string z_where;                                  // e.g. "y METHANE"
  bool within(const Agreement& a) const {
    return T_C <= a.T_C && P_bar <= a.P_bar && vapour_fraction <= a.vapour_fraction && mole_fraction <= a.mole_fraction;
  }
};

Deviation compare(const Case& c, const RunResult& local, const RunResult& rigorous);

// Timings of repeated runs (seconds, one entry per repetition).
struct Timings {
  std::vector<double> local_s, rigorous_s;
};
double median(std::vector<double> v);

std::string summary_table(const Case& c, const std::vector<const RunResult*>& runs, const Deviation* dev,
                          const Timings& timings);

// <out>/<mode>.csv with one row per sample; <out>/deviation.csv when both modes ran.
void write_trajectory_csv(const std::string& path, const Case& c, const RunResult& r);
void write_deviation_csv(const std::string& path, const Case& c, const RunResult& local, const RunResult& rigorous);

// Runs the plot script; returns a note for the terminal (what was written, or why not).
std::string make_plot(const std::string& python, const std::string& script, const std::string& out_dir);

}  // namespace lpsim
