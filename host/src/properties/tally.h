// What a run's properties count and measure: calls, fits, refreshes, the time spent in the module
// and the platform, and the local models' error at converged states. A run owns its tally; the
// provider's stages write into the tally of the run they serve.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace lpsim {

// What the properties of a run did, shown in the summary.
struct PropertyCounters {
  long evaluations = 0;        // calls of property procedures (the equations' and the model checks')
  long value_only_evaluations = 0;  // of them without derivatives (residuals without a Jacobian)
  // The rigorous stage relations: by the value-only procedures (SPYKX, SPYKX_MURPHREE) and by
  // their forms with derivatives (SPYKXD, SPYKX_MURPHREED).
  long rigorous_stage_value_calls = 0;
  long rigorous_stage_derivative_calls = 0;
  long refreshes = 0;          // data-set numbers returned negative
  long parameter_calls = 0;    // parameter-procedure calls
  long predicted_fits = 0;     // of them at the state predicted for a step's end, before its solve
  long model_error_resolves = 0;  // solves repeated because the models' values had moved too far
  // Wall time in the module's entry points (the platform calls they make included) and in the
  // host's own platform calls, where a unit times them (the column does); 0 where none does.
  double module_s = 0.0;
  double host_platform_s = 0.0;
};

// The properties whose local-model error is measured after a converged solve.
// The last six belong to stages with free water (its K-value, enthalpy and density) or with a
// second liquid (the liquid-liquid distribution coefficients, its enthalpy and density).
enum class ModelProperty : std::size_t {
  K, h_liquid, h_vapour, rho_liquid, rho_vapour,
  K_free_water, h_free_water, rho_free_water, K_liquid_liquid, h_liquid2, rho_liquid2
};
inline constexpr std::size_t kModelProperties = 11;
// Column names ("K", "h_liquid", ...) and names for the summary ("K-values", ...).
const char* model_property_key(std::size_t p);
const char* model_property_label(std::size_t p);

// The local models' error at a converged state: for each property, the largest relative
// difference between the value of the models the solve used and that of a fresh fit there.
// Enthalpies are relative to cp T (T in kelvin), since an enthalpy's own size is that of its
// reference state: the relative temperature error the difference is worth.
struct ModelError {
  std::array<double, kModelProperties> value{};
  double& operator[](ModelProperty p) { return value[static_cast<std::size_t>(p)]; }
  double operator[](ModelProperty p) const { return value[static_cast<std::size_t>(p)]; }
  double largest() const;
  void raise(const ModelError& e);  // the larger of the two, property by property
};

// One run's counts and the models' error measured since the run last cleared it (before each step).
struct PropertyTally {
  PropertyCounters counters;
  ModelError model_error;
};

// Adds the wall time of its scope to a counter (also when the scope is left by an exception).
class Timed {
 public:
  explicit Timed(double& total) : total_(total), t0_(std::chrono::steady_clock::now()) {}
  ~Timed() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count(); }
  Timed(const Timed&) = delete;
  Timed& operator=(const Timed&) = delete;

 private:
  double& total_;
  std::chrono::steady_clock::time_point t0_;
};

// Adds an estimate of its scope's wall time to a counter, for a site entered very often with
// calls of like cost (a tray's local property evaluations, a few hundred nanoseconds each, where
// reading the clock twice cost a third as much): one scope in kEvery is timed and counts kEvery
// times (every = 1 times them all). calls: the site's own count of entries.
class SampledTimed {
 public:
  SampledTimed(double& total, unsigned& calls, unsigned every)
      : total_(total), every_(every), timed_(calls++ % every == 0) {
    if (timed_) t0_ = std::chrono::steady_clock::now();
  }
  ~SampledTimed() {
    if (timed_) total_ += every_ * std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
  }
  SampledTimed(const SampledTimed&) = delete;
  SampledTimed& operator=(const SampledTimed&) = delete;

 private:
  double& total_;
  unsigned every_;
  bool timed_;
  std::chrono::steady_clock::time_point t0_;
};

}  // namespace lpsim
