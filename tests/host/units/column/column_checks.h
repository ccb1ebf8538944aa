// What the column's tests share: an example case's JSON, a run's column by name, a state off the
// steady state and the check of the analytic Jacobian there against central differences.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "flowsheet/flowsheet.h"
#include "flowsheet/simulation.h"

namespace lpsim {

inline nlohmann::json example_json(const std::string& file) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/" + file);
  return nlohmann::json::parse(in);
}

// The position of a run's column of that name.
inline std::size_t column_of(const RunResult& r, const std::string& name) {
  for (std::size_t k = 0; k < r.columns.size(); ++k)
    if (r.columns[k].name == name) return k;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// The flowsheet's guess moved a little, every K-value correction small and positive and every
// free-water holdup 0.01 kmol (away from the complementarity corners), with a transient
// accumulation: holdups 1 % below those at u, one step of 5 s.
struct OffSteadyState {
  Vec u;
  Accumulation acc;
};

inline OffSteadyState off_steady_state(Flowsheet& f) {
  OffSteadyState s;
  s.u = f.initial_guess();
  for (Eigen::Index k = 0; k < s.u.size(); ++k) {
    s.u[k] *= 1.0 + 1e-3 * std::sin(static_cast<double>(k));
    const std::string name = f.unknown_name(static_cast<std::size_t>(k));
    if (name.find("K_correction") != std::string::npos) s.u[k] = 1e-3;
    if (name.find("free_water_holdup") != std::string::npos) s.u[k] = 0.01;
  }
  Vec R, held;
  f.evaluate(s.u, Accumulation{}, R, held);
  s.acc.steady = false;
  s.acc.dt_s = 5.0;
  s.acc.base = 0.99 * held;
  return s;
}

// Every entry of the Jacobian at s against central differences of the residuals; how many.
inline int expect_jacobian_matches_central_differences(Flowsheet& f, const OffSteadyState& s, double tolerance) {
  Vec R, held;
  f.evaluate(s.u, s.acc, R, held);
  Eigen::MatrixXd J;
  f.jacobian(J);
  int checked = 0;
  for (Eigen::Index j = 0; j < s.u.size(); ++j) {
    const double h = 1e-6 * std::max(1.0, std::fabs(s.u[j]));
    Vec up = s.u, down = s.u, Rp, Rm;
    up[j] += h;
    down[j] -= h;
    f.evaluate(up, s.acc, Rp, held);
    f.evaluate(down, s.acc, Rm, held);
    const Vec fd = (Rp - Rm) / (2.0 * h);
    for (Eigen::Index i = 0; i < s.u.size(); ++i) {
      EXPECT_NEAR(J(i, j), fd[i], tolerance * std::max({1.0, std::fabs(fd[i]), std::fabs(J(i, j))}))
          << "d(" << f.unknown_name(static_cast<std::size_t>(i)) << ") / d("
          << f.unknown_name(static_cast<std::size_t>(j)) << ")";
      ++checked;
    }
  }
  return checked;
}

}  // namespace lpsim
