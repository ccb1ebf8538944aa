// What a run leaves behind: the comparison of the two modes, the summary table, the CSV files
// and the plot.
#pragma once

#include <string>
#include <vector>

#include "case/case_file.h"
#include "flowsheet/simulation.h"

namespace lpsim {

// The largest absolute difference local - rigorous of one kind of quantity over all columns of
// that kind and the common time points: when and where.
struct LargestDifference {
  double value = 0.0;
  double t_s = 0.0;
  std::string where;  // the column, e.g. "drum.y_METHANE"
};

// The kinds the case's agreement limits: temperature, pressure, phase fraction, mole fraction.
struct Deviation {
  LargestDifference T_C, P_bar, vapour_fraction, mole_fraction;
  bool within(const Agreement& a) const {
    return T_C.value <= a.T_C && P_bar.value <= a.P_bar && vapour_fraction.value <= a.vapour_fraction &&
           mole_fraction.value <= a.mole_fraction;
  }
};

Deviation compare(const RunResult& local, const RunResult& rigorous);

// Timings of repeated runs (seconds, one entry per repetition): the wall time of each run and
// the time it spent in the platform.
struct Timings {
  std::vector<double> local_s, rigorous_s;
  std::vector<double> local_platform_s, rigorous_platform_s;
  void add(const RunResult& r);
};

// The speed-up rigorous / local if every platform call cost factor times what it cost in these
// runs (the time outside the platform unchanged).
double projected_speedup(double local_s, double local_platform_s, double rigorous_s, double rigorous_platform_s,
                         double factor);
double median(std::vector<double> v);

std::string summary_table(const Case& c, const std::vector<const RunResult*>& runs, const Deviation* dev,
                          const Timings& timings);

// <out>/limits.csv: the case's accepted deviations and its local-model error limit, for the plot.
void write_limits_csv(const std::string& path, const Case& c);
// <out>/<mode>.csv with one row per sample; <out>/deviation.csv when both modes ran.
void write_trajectory_csv(const std::string& path, const RunResult& r);
void write_deviation_csv(const std::string& path, const RunResult& local, const RunResult& rigorous);

// Runs the plot script; returns a note for the terminal (what was written, or why not).
std::string make_plot(const std::string& python, const std::string& script, const std::string& out_dir);

}  // namespace lpsim
