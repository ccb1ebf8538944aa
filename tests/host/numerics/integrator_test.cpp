#include "flowsheet/simulation.h"
#include "numerics/refit_prediction.h"

#include <gtest/gtest.h>

#include "host/simple_properties.h"

namespace lpsim {
namespace {

using test::SimpleProvider;

RunResult run(const Case& c, PropertyProvider& p) {
  const auto f = test::flowsheet_of(c, p);
  return simulate(*f, p, c.solver.integrator_settings(), nullptr, nullptr);
}

// The column of a named quantity.
std::size_t col(const RunResult& r, const std::string& name) {
  for (std::size_t k = 0; k < r.columns.size(); ++k)
    if (r.columns[k].name == name) return k;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST(Integrator, ImplicitEulerConservesEveryComponentStepByStep) {
  const Case c = test::simple_case();
  SimpleProvider props;
  const RunResult r = run(c, props);
  ASSERT_EQ(r.steps, 60);
  ASSERT_EQ(r.samples.size(), 61u);
  const std::size_t ML = col(r, "drum.liquid_holdup_kmol"), MV = col(r, "drum.vapour_holdup_kmol");
  const std::size_t L = col(r, "drum.liquid_kmol_per_h"), V = col(r, "drum.vapour_kmol_per_h");
  const char* ids[] = {"A", "B", "C"};
  const double z0[] = {0.3, 0.3, 0.4}, z1[] = {0.25, 0.35, 0.4};
  for (std::size_t k = 1; k < r.samples.size(); ++k) {
    const auto& now = r.samples[k].values;
    const auto& before = r.samples[k - 1].values;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::size_t x = col(r, std::string("drum.x_") + ids[i]), y = col(r, std::string("drum.y_") + ids[i]);
      const double dN = now[ML] * now[x] + now[MV] * now[y] - before[ML] * before[x] - before[MV] * before[y];
      const double z = r.samples[k].t_s >= 50.0 ? z1[i] : z0[i];
      const double net = (100.0 * z - now[L] * now[x] - now[V] * now[y]) / 3600.0;
      ASSERT_NEAR(dN, c.solver.step_s * net, 1e-10) << "t = " << r.samples[k].t_s << ", component " << i;
    }
  }
  // The composition step and the duty ramp move the drum.
  const std::size_t T = col(r, "drum.T_C");
  EXPECT_GT(std::fabs(r.samples.back().values[T] - r.samples.front().values[T]), 1.0);
}

// Temperature at the end of the run for a given integrator and step.
double end_temperature(const std::string& integrator, double step_s) {
  const Case c = test::simple_case({{"solver", {{"integrator", integrator}, {"step_s", step_s}, {"end_s", 200.0}}}},
                                   {{"composition_step", nullptr}},
                                   {{"heat_duty", {{"ramp", {{"start_s", 0.0}, {"end_s", 400.0}}}}}});
  SimpleProvider props;
  const RunResult r = run(c, props);
  return r.samples.back().values[col(r, "drum.T_C")];
}

TEST(Integrator, BDF2IsSecondOrderAndEulerFirstOrder) {
  const double reference = end_temperature("bdf2", 0.3125);
  const double euler_coarse = std::fabs(end_temperature("implicit-euler", 10.0) - reference);
  const double euler_fine = std::fabs(end_temperature("implicit-euler", 5.0) - reference);
  const double bdf_coarse = std::fabs(end_temperature("bdf2", 10.0) - reference);
  const double bdf_fine = std::fabs(end_temperature("bdf2", 5.0) - reference);
  EXPECT_NEAR(euler_coarse / euler_fine, 2.0, 0.5);
  EXPECT_GT(bdf_coarse / bdf_fine, 3.0);
  EXPECT_LT(bdf_fine, euler_fine);
}

TEST(Integrator, RefreshBeyondToleranceSolvesTheStepAgain) {
  const Case c = test::simple_case({{"solver", {{"max_refreshes_per_step", 20}, {"refit_at_prediction", false}}}});
  SimpleProvider exact;
  SimpleProvider frozen("drum", 0.01);
  const RunResult a = run(c, exact);
  const RunResult b = run(c, frozen);
  EXPECT_GT(b.refreshes, 0);
  EXPECT_EQ(b.refreshes, b.counters.refreshes);
  // One refresh per step at least, plus one per re-solve.
  EXPECT_EQ(b.counters.parameter_calls, b.steps + 1 + b.refreshes);
  long counted = 0;
  double worst = 0.0;
  const std::size_t T = col(a, "drum.T_C");
  for (std::size_t k = 0; k < a.samples.size(); ++k) {
    counted += b.samples[k].refreshes;
    worst = std::max(worst, std::fabs(a.samples[k].values[T] - b.samples[k].values[T]));
  }
  EXPECT_EQ(counted, b.refreshes);
  // Frozen K-values refreshed whenever T moved 0.01 K stay close to the exact ones.
  EXPECT_LT(worst, 0.05);
}

// Frozen K-values that need a refresh nearly every step: refitted at each step's predicted end,
// the steps are rarely solved again, and the trajectory stays as close to the exact one.
TEST(Integrator, RefitsAtPredictedStepEndsSaveTheResolves) {
  auto with_prediction = [](bool on) {
    return test::simple_case({{"solver", {{"max_refreshes_per_step", 20}, {"refit_at_prediction", on}}}});
  };
  SimpleProvider exact, frozen_after("drum", 0.01), frozen_before("drum", 0.01);
  const RunResult a = run(with_prediction(true), exact);
  const RunResult after = run(with_prediction(false), frozen_after);
  const RunResult before = run(with_prediction(true), frozen_before);
  EXPECT_EQ(after.counters.predicted_fits, 0);
  EXPECT_GT(before.counters.predicted_fits, before.steps / 2);
  EXPECT_LT(before.refreshes, after.refreshes / 3);
  EXPECT_LT(before.newton_iterations, after.newton_iterations);
  const std::size_t T = col(a, "drum.T_C");
  double worst_after = 0.0, worst_before = 0.0;
  for (std::size_t k = 0; k < a.samples.size(); ++k) {
    worst_after = std::max(worst_after, std::fabs(a.samples[k].values[T] - after.samples[k].values[T]));
    worst_before = std::max(worst_before, std::fabs(a.samples[k].values[T] - before.samples[k].values[T]));
  }
  EXPECT_LT(worst_before, 0.05);
  EXPECT_LT(worst_before, 2.0 * worst_after + 1e-3);
}

// When the next step refits at its predicted end, after steps told as: predicted (p) or not
// (-), held back (h), its refit found the models moved too far (paid, $), its check asked for a
// re-solve (r).
TEST(RefitPrediction, PredictsWhileItPaysAndHoldsBackOnceAfterARefusedStep) {
  struct Step {
    bool predicted, paid, held_back, refreshed;
  };
  const Step quiet{false, false, false, false}, moved{false, false, false, true};
  const Step paid{true, true, false, false}, unpaid{true, false, false, false}, refused{true, true, false, true};
  const Step held{false, false, true, false}, held_refreshed{false, false, true, true};
  struct Case {
    const char* story;
    std::vector<Step> steps;
    bool predicts;
  };
  const Case cases[] = {
      {"from the start: nothing has moved", {}, false},
      {"quiet steps", {quiet, quiet}, false},
      {"a step re-solved: held back once (it may straddle a jump)", {quiet, moved}, false},
      {"held back after a re-solve, then predicting", {moved, held}, true},
      {"held back and re-solved again: still predicting", {moved, held_refreshed}, true},
      {"predicting while the refits pay", {moved, held, paid, paid}, true},
      {"a refit that did not pay stops predicting", {moved, held, paid, unpaid}, false},
      {"a predicted step the check refused: not predicting", {moved, held, refused}, false},
      {"after a refused prediction, the next re-solve starts it again", {moved, held, refused, moved, held}, true},
  };
  for (const Case& c : cases) {
    RefitPrediction p;
    for (const Step& s : c.steps) p.record(s.predicted, s.paid, s.held_back, s.refreshed);
    EXPECT_EQ(p.wanted(), c.predicts) << c.story;
  }
}

TEST(Integrator, NewtonFailureIsRetriedInHalvesThenReportedWithTheTimeAndTheEquation) {
  const Case c = test::simple_case({{"solver", {{"max_newton_iterations", 1}}}});
  SimpleProvider props;
  try {
    run(c, props);
    FAIL() << "expected a SolveError";
  } catch (const SolveError& e) {
    EXPECT_NE(std::string(e.what()).find("did not converge at t = 0"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("in the equation of drum."), std::string::npos) << e.what();
  }
}

// A stage whose equilibrium is refused from its n-th evaluation on, with a text of its own.
class RefusingStage final : public test::SimpleStage {
 public:
  RefusingStage(const PropertyProvider& p, int refuse_from) : SimpleStage(p), left_(refuse_from) {}
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& o) override {
    if (--left_ < 0) throw std::runtime_error("the refusing stage's equilibrium was refused");
    SimpleStage::equilibrium(T, P, x, y, o);
  }

 private:
  int left_;
};

class RefusingProvider final : public PropertyProvider {
 public:
  explicit RefusingProvider(int refuse_from) : refuse_from_(refuse_from) {}
  const char* name() const override { return "refusing"; }
  std::unique_ptr<StageProperties> two_phase_stage(const std::string&) override {
    return std::make_unique<RefusingStage>(*this, refuse_from_);
  }
  FlashResult flash(double T_C, double P_bar, const Vec& z, PhaseSet phases, const std::string& label) override {
    return simple_.flash(T_C, P_bar, z, phases, label);
  }

 private:
  int refuse_from_;
  SimpleProvider simple_;
};

// IDA reports only that its callback failed; the run's error keeps the callback's own text,
// whether the refusal comes in the start's solve, in IDA's Jacobian (its first step) or in a
// residual many steps on.
TEST(Integrator, UnderIdaAFailingPropertyCallsTextReachesTheError) {
  const Case c = test::simple_case({{"solver", {{"integrator", "ida"}}}});
  for (const int refuse_from : {1, 10, 60}) {
    RefusingProvider props(refuse_from);
    try {
      run(c, props);
      ADD_FAILURE() << "expected a SolveError, refused from evaluation " << refuse_from;
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("the refusing stage's equilibrium was refused"), std::string::npos) << what;
      if (refuse_from > 1) EXPECT_NE(what.find("IDA failed"), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace lpsim
