// Cases that run but may not mean what the user thinks: what the summary warns of.
#pragma once

#include <string>
#include <vector>

#include "case/case_file.h"
#include "flowsheet/flowsheet.h"
#include "flowsheet/simulation.h"

namespace lpsim {

// Of the case itself: a free-water drum without a free-water method (its free water then takes
// the property method).
std::vector<std::string> case_warnings(const Case& c);

// Of a run: re-solves in more than half its steps, with the setting that causes them.
std::vector<std::string> run_warnings(const Case& c, const RunResult& r);

// Watches, at every sample of a run, whether a holdup's pressure rises above that of a stream
// entering it: a feed of fixed flow keeps flowing where a real one would stop or turn back.
class PressureWatch {
 public:
  PressureWatch(const Case& c, const Flowsheet& f);
  void observe(const RunResult& r);  // at its newest sample
  std::vector<std::string> warnings() const;

 private:
  struct Entry {
    std::string unit, inlet;
    std::size_t column = 0;  // the holdup's pressure among the run's columns
    const Stream* stream = nullptr;
    double rise_bar = 0.0, t_s = 0.0, holdup_bar = 0.0, inlet_bar = 0.0;
  };
  std::vector<Entry> entries_;
};

// The warnings said once each, under a heading; empty when there are none.
std::string warnings_section(const std::vector<std::string>& warnings);

}  // namespace lpsim
