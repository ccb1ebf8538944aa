// What unit operations need from a property method, with derivatives. A property provider hands
// out one StageProperties instance per stage and phase set; each instance owns what its stage's
// properties need between calls (local models: a data set, the procedure's state vector and the
// packed-call bindings). Implemented by the module's local models, by the rigorous platform, and
// by simple models in the tests.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include <Eigen/Dense>

namespace lpsim {

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

class PropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A scalar property with its derivatives (dz: by the composition entries).
struct Scalar {
  double value = 0.0;
  double dT = 0.0;
  double dP = 0.0;
  Vec dz;
};

// Residuals r_i of the vapour-liquid equilibrium relation of one stage, with derivatives.
struct EquilibriumRows {
  Vec r;
  Mat dy, dx;  // dr_i / dy_j, dr_i / dx_j
  Vec dT, dP;
  // Set by a provider whose row i depends on y_i and x_i alone (dy and dx diagonal), so that
  // the Jacobian holds only those entries.
  bool diagonal = false;
};

// A summation row with its derivatives by T, P, x and y.
struct SummationRow {
  double value = 0.0;
  double dT = 0.0;
  double dP = 0.0;
  Vec dx, dy;
};

// The state of a stage that its properties are fitted at (host units: degrees C, bar).
struct StageState {
  double T_C = 0.0;
  double P_bar = 0.0;
  Vec x, y;
  double liquid_fraction = 0.0;  // moles of liquid over all moles held
  // A stage with a second liquid: its composition and moles over all moles held (free water:
  // the free water's fraction; x2 is then not read).
  Vec x2;
  double liquid2_fraction = 0.0;
};

// The phases a stage may hold. Providers offer the sets they can; asking for another is a
// PropertyError naming it.
enum class PhaseSet { vapour_liquid, vapour_liquid_free_water, vapour_two_liquids };
const char* phase_set_name(PhaseSet s);

// Counters shown in the summary, kept by the provider for all its instances.
struct PropertyCounters {
  long evaluations = 0;        // calls of property procedures (the equations' and the model checks')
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

// The properties of one stage with a vapour and a liquid.
class StageProperties {
 public:
  virtual ~StageProperties() = default;

  // Before the first equation evaluation (local models: the precall and first call).
  virtual void start(const StageState& s) = 0;
  // After a converged solve: true when the properties moved beyond tolerance and the equations
  // must be solved again with the refreshed ones.
  virtual bool refresh(const StageState& s) = 0;
  // Before a time step's solve, at the state predicted for its end: fitted models are refitted
  // there, so that the solve uses models fitted near its solution (the check after the solve,
  // refresh, compares the fit at the solution with them). True when the models in use had moved
  // there as far as the check refuses: the refit saved a re-solve.
  virtual bool prefit(const StageState& s) {
    (void)s;
    return false;
  }
  // Before each Newton solve.
  virtual void begin_solve() {}
  // The data-set number the stage's local models are in, as the evaluation procedures are given
  // it; 0 for properties without one.
  virtual double dataset() const { return 0.0; }

  virtual void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) = 0;
  // Second summation row; by default sum(y) - 1.
  virtual void vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out);
  virtual void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) = 0;      // GJ/kmol
  virtual void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) = 0;      // GJ/kmol
  virtual void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) = 0;  // m3/kmol
  virtual void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) = 0;  // m3/kmol
};

// A stream's phases and enthalpy at its own temperature and pressure.
struct FlashResult {
  double vapour_fraction = 0.0;  // moles of vapour per mole of the stream
  double liquid2_fraction = 0.0;  // moles of the second liquid or free water per mole of the stream
  double enthalpy = 0.0;         // GJ/kmol, of the whole stream (all its phases)
  Vec x, y;                      // liquid and vapour mole fractions (zero for an absent phase)
  Vec x2;                        // the second liquid's or free water's (zero when absent)
};

class PropertyProvider {
 public:
  virtual ~PropertyProvider() = default;
  virtual const char* name() const = 0;
  // A new instance for one stage; label names it in messages ("drum", "feed").
  virtual std::unique_ptr<StageProperties> stage(PhaseSet phases, const std::string& label) = 0;
  // A note for the summary on how the provider formed its derivatives; empty for none.
  virtual std::string note() const { return {}; }
  // The isothermal flash of a stream of composition z at T [C] and P [bar] into the phases
  // given; label names it in messages. A provider that offers none refuses it with a
  // PropertyError.
  virtual FlashResult flash(double T_C, double P_bar, const Vec& z, PhaseSet phases, const std::string& label);

  PropertyCounters counters;
  // Set by providers of models fitted at a state and refitted after every converged solve: they
  // raise model_error at every refit; the integrator clears it before each step and records it
  // with the step.
  bool fitted_models = false;
  ModelError model_error;
};

// The PropertyError for a phase set a provider does not offer.
[[noreturn]] void throw_unsupported(const PropertyProvider& p, PhaseSet s, const std::string& label);

}  // namespace lpsim
