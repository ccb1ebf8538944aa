// The host built without SUNDIALS (-DLPSIM_IDA=OFF): its stand-in for the IDA integrator, compiled
// here on its own, says it is not built in and what to install, naming the mode that asked.
#include <gtest/gtest.h>

#include <string>

#include "numerics/ida_integrator.h"

namespace lpsim {
namespace {

// A system the stand-in is never asked about.
class NoSystem final : public DaeSystem {
 public:
  std::size_t size() const override { return 0; }
  std::size_t holdup_size() const override { return 0; }
  std::vector<bool> differential() const override { return {}; }
  std::vector<double> event_times(double, double) const override { return {}; }
  void residual(double, const Vec&, const Accumulation&, Vec&, Vec&) override {}
  const Triplets& jacobian_entries() const override { return none_; }
  double step_limit(const Vec&, const Vec&) const override { return 1.0; }
  void project(Vec&) const override {}
  std::string unknown_name(std::size_t) const override { return {}; }
  std::string why_not_solved(const Vec&) const override { return {}; }
  void begin_solve() override {}
  bool before_step(const Vec&) override { return false; }
  bool after_solve(const Vec&) override { return false; }

 private:
  Triplets none_;
};

TEST(WithoutIda, TheIntegratorIsRefusedSayingWhatToInstall) {
  EXPECT_FALSE(ida_available());
  NoSystem s;
  const IntegratorSettings settings;
  try {
    IdaIntegrator ida(s, settings, "local", [](double) {}, true);
    FAIL() << "constructed";
  } catch (const SolveError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("local mode: ") + kIdaNotBuiltIn);
    for (const char* needed : {"libsundials-dev", "libsuitesparse-dev", "tools/setup"})
      EXPECT_NE(std::string(e.what()).find(needed), std::string::npos) << needed;
  }
}

}  // namespace
}  // namespace lpsim
