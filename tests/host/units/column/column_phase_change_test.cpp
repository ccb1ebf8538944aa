// The column's trays under an integrator that locates roots: each tray holds s = 0 while it has
// vapour and V = 0 while it has none, switching where the free factor falls through zero. The
// switched rows' Jacobian against finite differences in both states, and the short column under
// IDA in rigorous mode across the loss and return of the top trays' vapour, against a fine BDF2
// run.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "units/column/column.h"
#include "flowsheet/simulation.h"
#include "app/report.h"
#include "app/session.h"

namespace lpsim {
namespace {

Case column_case(const nlohmann::json& patch = nlohmann::json::object()) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/column_short.json");
  nlohmann::json j = nlohmann::json::parse(in);
  j.merge_patch(patch);
  return parse_case(j, "column_short.json", platform_component_id);
}

std::vector<std::size_t> unknowns_named(const Flowsheet& f, const std::string& part) {
  std::vector<std::size_t> k;
  for (std::size_t j = 0; j < f.size(); ++j)
    if (f.unknown_name(j).find(part) != std::string::npos) k.push_back(j);
  return k;
}

// Every tray in one relation, then the other: the phase-fraction rows hold the factor the relation
// names (s, else V / F) with its derivative alone, the root functions are the other factor, and
// the relations come back as they were set.
TEST(ColumnPhaseChange, SwitchedRowsAndRootFunctionsInBothRelations) {
  const Case c = column_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const std::unique_ptr<PropertyProvider> props = session.provider(Mode::local);
  Flowsheet f;
  build_flowsheet(c, *props, f);
  f.at_time(0.0);
  f.start();
  Vec u = f.initial_guess();
  const std::vector<std::size_t> V = unknowns_named(f, "vapour_kmol_per_s"), s = unknowns_named(f, "K_correction");
  const std::size_t trays = s.size();
  ASSERT_EQ(V.size(), trays + 1);  // the reboiler has no K-value correction
  for (std::size_t k = 0; k < trays; ++k) u[idx(s[k])] = 1e-3 * static_cast<double>(k + 1);
  ASSERT_EQ(f.switch_relations_at_roots(u), trays);  // V / F above s on every tray: all have vapour
  for (const bool vapourless : {false, true}) {
    SCOPED_TRACE(vapourless ? "without vapour" : "with vapour");
    if (vapourless) {
      EXPECT_TRUE(f.switch_relations(std::vector<int>(trays, -1)));
      EXPECT_EQ(f.relations(), std::vector<char>(trays, 1));
    }
    std::vector<double> g(trays);
    f.root_functions(u, g.data());
    Vec R, held;
    Accumulation acc;
    acc.steady = false;
    acc.dt_s = 5.0;
    f.evaluate(u, Accumulation{}, R, held);
    acc.base = 0.99 * held;
    f.evaluate(u, acc, R, held);
    Eigen::MatrixXd J;
    f.jacobian(J);
    const double F = std::as_const(*f.units().front()).outlet(0).flow.value;
    for (std::size_t k = 0; k < trays; ++k) {
      const std::size_t row = s[k];  // the phase-fraction row is the K-value correction's equation
      const double held_factor = vapourless ? u[idx(V[k])] / F : u[idx(s[k])];
      const double free_factor = vapourless ? u[idx(s[k])] : u[idx(V[k])] / F;
      EXPECT_NEAR(R[idx(row)], held_factor, 1e-12 * std::max(1.0, std::fabs(held_factor))) << "tray " << k + 1;
      EXPECT_NEAR(g[k], free_factor, 1e-12 * std::max(1.0, std::fabs(free_factor))) << "tray " << k + 1;
      for (std::size_t j = 0; j < f.size(); ++j) {
        const double h = 1e-6 * std::max(1.0, std::fabs(u[idx(j)]));
        Vec up = u, down = u, Rp, Rm;
        up[idx(j)] += h;
        down[idx(j)] -= h;
        f.evaluate(up, acc, Rp, held);
        f.evaluate(down, acc, Rm, held);
        EXPECT_NEAR(J(idx(row), idx(j)), (Rp[idx(row)] - Rm[idx(row)]) / (2.0 * h), 1e-7)
            << "tray " << k + 1 << ", d/d " << f.unknown_name(j);
      }
    }
  }
  std::vector<char> mixed(trays, 0);
  mixed.front() = 1;
  f.set_relations(mixed);
  EXPECT_EQ(f.relations(), mixed);
}

// Rigorous mode under IDA: the top trays lose their vapour after the duty drop and regain it
// after the rise, each change a root where IDA restarts with the other relation; the run follows
// rigorous BDF2 at a tenth of the case's step within the case's limits. (With the product row's
// history slopes IDA stalled at 150 s, where the top tray's vapour vanishes.)
TEST(ColumnPhaseChange, UnderIdaRigorousModeSwitchesTraysAtRootsAndFollowsAFineReference) {
  const Case ida = column_case({{"solver", {{"integrator", "ida"}}}});
  Session session(ida, LPSIM_DEFAULT_MODULE, true);
  const RunResult rigorous = session.run(Mode::rigorous, nullptr);
  EXPECT_GE(rigorous.integrator.relation_switches, 2);  // tray 1 loses its vapour and regains it
  const Case fine = column_case({{"solver", {{"step_s", ida.solver.step_s / 10.0}}}});
  Session reference_session(fine, LPSIM_DEFAULT_MODULE, true);
  RunResult reference = reference_session.run(Mode::rigorous, nullptr);
  std::vector<Sample> at_outputs;
  for (std::size_t k = 0; k < reference.samples.size(); k += 10) at_outputs.push_back(reference.samples[k]);
  reference.samples = at_outputs;
  ASSERT_EQ(rigorous.samples.size(), reference.samples.size());
  const Deviation d = compare(rigorous, reference);
  EXPECT_TRUE(d.within(ida.agreement)) << summary_table(ida, {&rigorous, &reference}, &d, {});
  // The top tray is without vapour at some output and with it again by the end.
  double least = 1.0;
  std::size_t top = 0;
  for (std::size_t j = 0; j < rigorous.columns.size(); ++j)
    if (rigorous.columns[j].name == "column.tray_01.vapour_fraction") top = j;
  for (const Sample& s : rigorous.samples) least = std::min(least, s.values[top]);
  EXPECT_LT(least, 1e-6);
  EXPECT_GT(rigorous.samples.back().values[top], 0.1);
}

}  // namespace
}  // namespace lpsim
