// The shipped recycle (a fifth of the drum's liquid mixed back into its feed), integrated in both
// modes: at every step the whole flowsheet's component and energy balances close to the Newton
// tolerance, as the integrator formed them (the torn stream's rows converged with the rest).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "app/session.h"
#include "case/case_file.h"
#include "numerics/bdf_stepper.h"
#include "numerics/steady_state.h"
#include "host/in_both_modes.h"

namespace lpsim {
namespace {

// What the flowsheet held and what crossed its boundary at a converged solve.
struct Point {
  Vec holdups;
  std::vector<double> feed, product, vapour;  // component flows [kmol/s]
  double feed_h = 0.0, product_h = 0.0, vapour_h = 0.0, duty = 0.0;  // [GJ/s]
};

// The flowsheet as the integrator sees it, recording each time's last converged solve.
class Recorder final : public DaeSystem {
 public:
  explicit Recorder(Flowsheet& f) : f_(f) {}
  std::map<double, Point> points;

  std::size_t size() const override { return f_.size(); }
  std::size_t holdup_size() const override { return f_.holdup_size(); }
  std::vector<bool> differential() const override { return f_.differential(); }
  std::vector<double> event_times(double t0, double t1) const override { return f_.event_times(t0, t1); }
  void residual(double t, const Vec& y, const Accumulation& acc, Vec& F, Vec& holdups) override {
    f_.residual(t, y, acc, F, holdups);
    t_ = t;
    last_.holdups = holdups;
    // units: feed, mix, drum, split
    const auto flows = [](const Stream& s, std::vector<double>& out, double& h) {
      out.clear();
      for (const Value& z : s.z) out.push_back(s.flow.value * z.value);
      h = s.flow.value * s.h.value;
    };
    const auto outlet = [&](std::size_t unit, std::size_t port) -> const Stream& {
      const UnitOperation& u = *f_.units()[unit];
      return u.outlet(port);
    };
    flows(outlet(0, 0), last_.feed, last_.feed_h);
    flows(outlet(2, 1), last_.vapour, last_.vapour_h);
    flows(outlet(3, 0), last_.product, last_.product_h);
    const auto cols = f_.columns();
    const std::vector<double> v = f_.values(y, t);
    for (std::size_t k = 0; k < cols.size(); ++k)
      if (cols[k].name == "drum.duty_kW") last_.duty = v[k] * 1e-6;
  }
  const Triplets& jacobian_entries() const override { return f_.jacobian_entries(); }
  double step_limit(const Vec& y, const Vec& dy) const override { return f_.step_limit(y, dy); }
  void project(Vec& y) const override { f_.project(y); }
  std::string unknown_name(std::size_t k) const override { return f_.unknown_name(k); }
  std::string why_not_solved(const Vec& y) const override { return f_.why_not_solved(y); }
  void begin_solve() override { f_.begin_solve(); }
  bool before_step(const Vec& predicted) override { return f_.before_step(predicted); }
  bool after_solve(const Vec& y) override {
    points[t_] = last_;
    return f_.after_solve(y);
  }

 private:
  Flowsheet& f_;
  double t_ = 0.0;
  Point last_;
};

TEST(Recycle, TheFlowsheetsBalancesCloseAtEveryStepInBothModes) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/recycle_short.json");
  const Case c = parse_case(nlohmann::json::parse(in), "recycle_short.json", platform_component_id);
  const IntegratorSettings s = c.solver.integrator_settings();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  test::in_both_modes(session, c, [&](Flowsheet& f, PropertyProvider&, Mode) {
    ASSERT_EQ(f.torn_streams(), std::vector<std::string>{"split.recycle"});
    Recorder rec(f);
    f.at_time(0.0);
    f.start();
    Vec y = f.initial_guess(), held;
    LinearSolver solver;
    settle(rec, 0.0, y, held, s, {s.newton_tolerance, s.max_newton_iterations, "test"}, solver);
    FixedStepBdf stepper(rec, s, "test", [](double) {}, solver);
    stepper.start(0.0, y, held);
    for (double t = s.step_s; t <= s.end_s + 1e-9; t += s.step_s) ASSERT_EQ(stepper.advance(t, y).retries, 0);

    // Implicit Euler for the first step, BDF2 (constant steps) after it.
    const double fs = 100.0 / 3600.0, limit_n = 10.0 * s.newton_tolerance * fs, limit_e = 0.01 * limit_n;
    const Point* before = nullptr;
    const Point* now = &rec.points.at(0.0);
    std::size_t checked = 0;
    for (double t = s.step_s; t <= s.end_s + 1e-9; t += s.step_s) {
      const Point& next = rec.points.at(t);
      const std::size_t n = next.feed.size();
      for (std::size_t i = 0; i <= n; ++i) {
        const auto k = static_cast<Eigen::Index>(i);
        const double base = before ? 2.0 * now->holdups[k] - 0.5 * before->holdups[k] : now->holdups[k];
        const double rate = ((before ? 1.5 : 1.0) * next.holdups[k] - base) / s.step_s;
        const double net = i < n ? next.feed[i] - next.product[i] - next.vapour[i]
                                 : next.feed_h + next.duty - next.product_h - next.vapour_h;
        EXPECT_NEAR(rate, net, i < n ? limit_n : limit_e) << "t = " << t << (i < n ? ", component " : ", energy") << i;
        ++checked;
      }
      before = now;
      now = &next;
    }
    EXPECT_EQ(checked, 30u * 7u);
  });
}

}  // namespace
}  // namespace lpsim
